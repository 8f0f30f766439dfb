/*
 * Flattens a report into one list of labelled texts for the checks to read. RegisteredTexts sends
 * each definition that is not nil through one Walk, which visits types, modules and global items
 * and adds to a shared list. Names and superclasses enter it through Add, with no problem and no
 * form; declarations and properties enter through Declaration, with the result of their parse. The
 * list stays in walk order, a type's name before its members, and repeats are kept.
 */
#include "RegisteredTexts.h"

#include "DeclarationSyntax.h"
#include "Utf8Text.h"

namespace {

using report::Of;
using report::Text;

// Walks every registered type of a definition with its members' declarations.
class Walk {
public:
    std::vector<RegisteredText> texts;

    void Definition(const report::Definition& definition)
    {
        Types(definition.classes, "class");
        Types(definition.controls, "control");
        Types(definition.classExtensions, "class extension");
        Interfaces(definition.interfaces);
        Modules(definition.modules, 0);
        Methods("", definition.methods, "global method");
        Names("", definition.structures);
        Names("", definition.enums);
    }

private:
    // Depth counts from 0 at the definition, and a module at depth 32 is still listed while the
    // modules inside it are not, so the recursion ends after 33 levels.
    void Modules(const std::vector<report::Module>& modules, int depth)
    {
        for (const report::Module& module : modules) {
            if (module.nil)
                continue;
            const std::string where = "module " + Quoted(Of(module.name));
            Name("", module.name);
            Methods(where, module.methods, "method");
            Constants(where, module.constants);
            Properties(where, module.properties);
            Delegates(where, module.delegates);
            Names(where, module.structures);
            Names(where, module.enums);
            // Types in a module start a label of their own: class "Mixer" in module "Kit" is
            // labelled as class "Mixer", without the module.
            Types(module.classes, "class");
            Types(module.controls, "control");
            Interfaces(module.interfaces);
            if (depth < 32)
                Modules(module.modules, depth + 1);
        }
    }

    template <typename Type>
    void Types(const std::vector<Type>& types, const char* kind)
    {
        for (const Type& type : types) {
            if (type.nil)
                continue;
            const std::string where = std::string(kind) + " " + Quoted(Of(type.name));
            Name("", type.name);
            // Only report::Class has a superclass to list, so this is decided at compile time and
            // controls skip it.
            if constexpr (std::is_same_v<Type, report::Class>)
                Add(where + "'s superclass", Of(type.superclass));
            Methods(where, type.members.methods, "method");
            Methods(where, type.members.events, "event");
            Methods(where, type.members.newEvents, "event");
            Constants(where, type.members.constants);
            Properties(where, type.members.properties);
            Delegates(where, type.members.delegates);
            Names(where, type.members.enums);
        }
    }

    void Interfaces(const std::vector<report::Interface>& interfaces)
    {
        for (const report::Interface& interface : interfaces) {
            if (interface.nil)
                continue;
            Name("", interface.name);
            Methods("interface " + Quoted(Of(interface.name)), interface.methods, "method");
        }
    }

    // Takes methods, events and delegates alike, as it reads nothing but their declaration. Nil
    // entries are not skipped here, unlike in Names.
    template <typename Callable>
    void Methods(const std::string& where, const std::vector<Callable>& list, const char* kind)
    {
        for (const Callable& method : list)
            Declaration(where, kind, Of(method.declaration),
                        DeclarationProblem(Of(method.declaration), DeclarationKind::Method),
                        "Name(parameter As Type, ...) As Type");
    }

    void Delegates(const std::string& where, const std::vector<report::Delegate>& list)
    {
        Methods(where, list, "delegate");
    }

    void Constants(const std::string& where, const std::vector<report::Constant>& list)
    {
        for (const report::Constant& constant : list)
            Declaration(where, "constant", Of(constant.declaration),
                        DeclarationProblem(Of(constant.declaration), DeclarationKind::Constant),
                        "Name = value or Name As Type = value");
    }

    void Properties(const std::string& where, const std::vector<report::Property>& list)
    {
        // A nil member reads as empty texts, which do not parse either.
        for (const report::Property& property : list) {
            // A property has no declaration text of its own, so one is joined from its two parts,
            // such as "Level As Integer". The UTF-8 check reads that joined text and so covers
            // both parts.
            const std::string name = Of(property.name), type = Of(property.returnType);
            Declaration(where, "property", name + " As " + type, PropertyProblem(name, type),
                        "a plain name with a type name");
        }
    }

    // The text is listed even when it parses; an empty problem is what marks it as good.
    void Declaration(const std::string& where, const char* kind, const std::string& text,
                     const std::string& problem, const char* form)
    {
        texts.push_back(
            {(where.empty() ? "" : where + ": ") + kind + " " + Quoted(text), text, problem, form});
    }

    template <typename Named>
    void Names(const std::string& where, const std::vector<Named>& list)
    {
        // A nil item has no name worth checking, so it is left out of the list.
        for (const Named& item : list)
            if (!item.nil)
                Name(where, item.name);
    }

    void Name(const std::string& where, const Text& name)
    {
        Add((where.empty() ? "" : where + ": ") + "the name " + Quoted(Of(name)), Of(name));
    }

    // The empty problem makes CheckDeclarations pass over a plain name, while CheckNames still
    // tests its bytes.
    void Add(const std::string& label, const std::string& text) { texts.push_back({label, text, "", ""}); }
};

}  // namespace

std::vector<RegisteredText> RegisteredTexts(const report::Package& report)
{
    Walk walk;
    for (const report::Definition& definition : report.definitions)
        if (!definition.nil)
            walk.Definition(definition);
    return walk.texts;
}
