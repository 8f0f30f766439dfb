/*
 * Turns the report model into JSON and back. Put writes and Get reads; for most types both go
 * through the type's Fields function, called with a Writer or a Reader, so the keys are stated
 * once for both directions. Types whose JSON has another shape, such as instances, attributes and
 * check results, have overloads of their own on each side, which must be changed together. Get is
 * lenient and falls back to defaults, so ReadSavedReport tests the version and the main keys
 * before it hands the JSON on.
 */
#include "ReportJson.h"

#include <cstdlib>
#include <type_traits>

#include "ReportKeys.h"

namespace {

using namespace report;
using namespace report::keys;

// A type is described when Fields can be called on it with a Writer. Only Writer is tested, though
// the concept also selects the types that a Reader fills.
template <typename T>
concept Described = requires(T& t, struct Writer& w)
{
    Fields(w, t);
};

// ---- Writing ----

Json Put(const std::string& text) { return text; }
Json Put(int64_t value) { return value; }
Json Put(int value) { return value; }
Json Put(bool value) { return value; }
// None is written as null, which Get reads back as None, since null is neither of the two words.
Json Put(Access access)
{
    return access == Access::None ? Json() : Json(access == Access::Direct ? "direct" : "function");
}
Json Put(const Value& value)
{
    return std::visit(
        [](const auto& held) -> Json {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return Json();
            else
                return held;
        },
        value);
}
// Declared ahead of the templates because they call each other for nested types. An overload for a
// vector of report types that came later would not be found from inside a template, and the
// general list overload would be used without any error.
Json Put(const Instance& instance);
Json Put(const std::vector<Attribute>& attributes);
Json Put(const std::vector<Target>& targets);
Json Put(const std::vector<Library>& libraries);
Json Put(const std::vector<CheckResult>& checks);
template <typename T>
Json Put(const std::optional<T>& value);
template <typename T>
Json Put(const std::vector<T>& list);
template <typename T>
Json Put(const std::vector<std::pair<std::string, T>>& pairs);
template <typename T>
requires Described<T> Json Put(const T& item);

// The visitor that Fields calls when writing; kWriting lets Fields tell the two directions apart.
// A plain call writes its key every time, with null for an empty optional.
struct Writer {
    static constexpr bool kWriting = true;
    Json& out;

    template <typename T>
    void operator()(const char* key, const T& field)
    {
        out[key] = Put(field);
    }
    // Leaves the key out when there is no value, where a plain call would write null.
    template <typename T>
    void Omitted(const char* key, const std::optional<T>& field)
    {
        if (field)
            out[key] = Put(*field);
    }
    // Puts the fields of the inner item straight into the current object. The key is not used
    // here; Reader needs it to tell whether the item is there.
    template <typename T>
    void Inline(const char*, const std::optional<T>& field)
    {
        if (field)
            Fields(*this, *field);
    }
};

template <typename T>
Json Put(const std::optional<T>& value)
{
    return value ? Put(*value) : Json();
}

template <typename T>
Json Put(const std::vector<T>& list)
{
    Json array = Json::array();
    for (const T& item : list)
        array.push_back(Put(item));
    return array;
}

template <typename T>
Json Put(const std::vector<std::pair<std::string, T>>& pairs)
{
    // Becomes an object keyed by the first of each pair, so of two pairs with the same key the
    // later one stays.
    Json object = Json::object();
    for (const auto& [key, value] : pairs)
        object[key] = Put(value);
    return object;
}

template <typename T>
requires Described<T> Json Put(const T& item)
{
    // A nil entry is written as null and not left out, so the items after it keep their positions
    // in the list. Get turns the null back into nil.
    if constexpr (std::is_base_of_v<Entry, T>)
        if (item.nil)
            return Json();
    Json object = Json::object();
    Writer writer{object};
    Fields(writer, item);
    return object;
}

Json Put(const std::vector<Attribute>& attributes)
{
    Json object = Json::object();
    for (const Attribute& attribute : attributes)
        object[attribute.key] = Put(attribute.value);
    return object;
}

Json Put(const std::vector<Target>& targets)
{
    Json object = Json::object();
    for (const Target& target : targets)
        object[target.name] = Put(target.present);
    return object;
}

Json Put(const std::vector<Library>& libraries)
{
    Json object = Json::object();
    // The target number becomes the key, as text because JSON keys are strings, and Get turns it
    // back into a number. Two libraries of one target would share a key, and the later would
    // replace the earlier.
    for (const Library& library : libraries)
        object[std::to_string(library.target)] = Put<Library>(library);
    return object;
}

Json Put(const Instance& instance)
{
    // An instance that was not created is null, which Get reads back as not created.
    if (!instance.created)
        return Json();
    Json object = Json::object();
    object["properties"] = Put(instance.properties);
    // Get takes the presence of enabledAfterCreate as the sign of a control, so it must not be
    // written for any other type.
    if (instance.isControl) {
        object["enabledAfterCreate"] = instance.enabledAfterCreate;
        object["visibleAfterCreate"] = instance.visibleAfterCreate;
    }
    if (instance.render)
        object["render"] = Put(*instance.render);
    return object;
}

Json Put(const std::vector<CheckResult>& checks)
{
    Json array = Json::array();
    // The check pointer must not be null. The severity is for readers of the JSON only; Get takes
    // it from the check found by id.
    for (const CheckResult& check : checks)
        array.push_back({{"id", check.check->id},
                         {"severity", SeverityName(check.check->severity)},
                         {"outcome", OutcomeName(check.outcome)},
                         {"message", check.message}});
    return array;
}

// ---- Reading ----

void Get(const Json& in, std::string& text) { text = in.is_string() ? in.get<std::string>() : ""; }
// A value of another JSON type reads as the default and not as an error: for an integer, both "5"
// and 5.0 give 0.
void Get(const Json& in, int64_t& value) { value = in.is_number_integer() ? in.get<int64_t>() : 0; }
void Get(const Json& in, int& value) { value = in.is_number_integer() ? in.get<int>() : 0; }
void Get(const Json& in, bool& value) { value = in.is_boolean() && in.get<bool>(); }
void Get(const Json& in, Access& access)
{
    const std::string word = in.is_string() ? in.get<std::string>() : "";
    access = word == "direct" ? Access::Direct : word == "function" ? Access::Function : Access::None;
}
void Get(const Json& in, Value& value)
{
    // Integers are tested first because is_number holds for them too; in the other order they
    // would all become doubles.
    if (in.is_number_integer())
        value = in.get<int64_t>();
    else if (in.is_number())
        value = in.get<double>();
    else if (in.is_boolean())
        value = in.get<bool>();
    else if (in.is_string())
        value = in.get<std::string>();
    else
        value = std::monostate();
}
void Get(const Json& in, Instance& instance);
void Get(const Json& in, std::vector<Attribute>& attributes);
void Get(const Json& in, std::vector<Target>& targets);
void Get(const Json& in, std::vector<Library>& libraries);
void Get(const Json& in, std::vector<CheckResult>& checks);
template <typename T>
void Get(const Json& in, std::optional<T>& value);
template <typename T>
void Get(const Json& in, std::vector<T>& list);
template <typename T>
void Get(const Json& in, std::vector<std::pair<std::string, T>>& pairs);
template <typename T>
requires Described<T>
void Get(const Json& in, T& item);

// The visitor that Fields calls when reading. A missing key leaves its field as it was, so the
// item to fill should be freshly made.
struct Reader {
    static constexpr bool kWriting = false;
    const Json& in;

    template <typename T>
    void operator()(const char* key, T& field)
    {
        if (in.is_object())
            if (auto found = in.find(key); found != in.end())
                Get(*found, field);
    }
    template <typename T>
    void Omitted(const char* key, std::optional<T>& field)
    {
        if (!in.is_object())
            return;
        // A key that is present makes the field hold a value, even when the key holds null. A
        // plain call on an optional empties it for null instead.
        if (auto found = in.find(key); found != in.end()) {
            field.emplace();
            Get(*found, *field);
        }
    }
    template <typename T>
    void Inline(const char* marker, std::optional<T>& field)
    {
        // The marker key decides whether the inner item exists; its fields are then read from this
        // same object.
        if (in.is_object() && in.contains(marker)) {
            field.emplace();
            Fields(*this, *field);
        }
    }
};

template <typename T>
void Get(const Json& in, std::optional<T>& value)
{
    if (in.is_null()) {
        value.reset();
        return;
    }
    T held{};
    Get(in, held);
    value = std::move(held);
}

// A scalar optional holds a value only of its own JSON type.
template <>
void Get(const Json& in, std::optional<std::string>& value)
{
    // The general template would turn a number here into a string that is present but empty. This
    // gives no value, so a wrong type looks the same as a missing text.
    value = in.is_string() ? std::optional(in.get<std::string>()) : std::nullopt;
}
template <>
void Get(const Json& in, std::optional<int64_t>& value)
{
    value = in.is_number_integer() ? std::optional(in.get<int64_t>()) : std::nullopt;
}
template <>
void Get(const Json& in, std::optional<bool>& value)
{
    value = in.is_boolean() ? std::optional(in.get<bool>()) : std::nullopt;
}

template <typename T>
void Get(const Json& in, std::vector<T>& list)
{
    list.clear();
    if (!in.is_array())
        return;
    for (const Json& item : in) {
        // Each element is kept, null ones too, so the list has the length and order of the array.
        list.emplace_back();
        Get(item, list.back());
    }
}

template <typename T>
void Get(const Json& in, std::vector<std::pair<std::string, T>>& pairs)
{
    pairs.clear();
    if (!in.is_object())
        return;
    for (const auto& [key, value] : in.items()) {
        pairs.emplace_back(key, T{});
        Get(value, pairs.back().second);
    }
}

// As deep as the report of a plug-in nests modules (PluginReport.h); deeper ones read as nil.
constexpr int kModuleDepthLimit = 32;
// The recursion passes through Fields, which has no depth parameter, so the depth is counted here,
// separately for each thread. It must be back at its old value when a module has been read.
thread_local int tModuleDepth = 0;

template <typename T>
requires Described<T>
void Get(const Json& in, T& item)
{
    // The fields are still visited for a null, but Reader finds no object and leaves them at their
    // defaults.
    if constexpr (std::is_base_of_v<Entry, T>)
        item.nil = in.is_null();
    if constexpr (std::is_same_v<T, Module>) {
        // Modules are read at depths 0 to 31, so the 33rd level becomes nil and nothing inside it
        // is read.
        if (tModuleDepth >= kModuleDepthLimit) {
            item.nil = true;
            return;
        }
        ++tModuleDepth;
        Reader reader{in};
        Fields(reader, item);
        --tModuleDepth;
        return;
    }
    if constexpr (std::is_same_v<T, Package>) {
        // Looks at the keys themselves, because an empty list of definitions and a missing one
        // leave the same empty vector behind.
        item.described = in.is_object() && in.contains("definitions");
        item.checked = in.is_object() && in.contains("checks");
    }
    Reader reader{in};
    Fields(reader, item);
}

void Get(const Json& in, std::vector<Attribute>& attributes)
{
    std::vector<std::pair<std::string, Text>> pairs;
    Get(in, pairs);
    attributes.clear();
    for (auto& [key, value] : pairs)
        attributes.push_back({key, std::move(value)});
}

void Get(const Json& in, std::vector<Target>& targets)
{
    std::vector<std::pair<std::string, Flag>> pairs;
    Get(in, pairs);
    targets.clear();
    for (auto& [name, present] : pairs)
        targets.push_back({name, present});
}

void Get(const Json& in, std::vector<Library>& libraries)
{
    std::vector<std::pair<std::string, Library>> pairs;
    Get(in, pairs);
    libraries.clear();
    for (auto& [key, library] : pairs) {
        // atoi gives 0 for a key that is not a number, so such a library is kept with target 0.
        library.target = std::atoi(key.c_str());
        libraries.push_back(std::move(library));
    }
}

void Get(const Json& in, Instance& instance)
{
    // Clears what an earlier read may have left, so anything but an object ends as an instance
    // that was not created.
    instance = Instance();
    if (!in.is_object())
        return;
    instance.created = true;
    Reader reader{in};
    reader("properties", instance.properties);
    instance.isControl = in.contains("enabledAfterCreate");
    reader("enabledAfterCreate", instance.enabledAfterCreate);
    reader("visibleAfterCreate", instance.visibleAfterCreate);
    reader.Omitted("render", instance.render);
}

void Get(const Json& in, std::vector<CheckResult>& checks)
{
    checks.clear();
    if (!in.is_array())
        return;
    for (const Json& item : in) {
        std::string id, outcome, message;
        Reader reader{item};
        reader("id", id);
        reader("outcome", outcome);
        reader("message", message);
        const CheckInfo* check = CheckById(id);
        Outcome value;
        // Rows with an unknown id or outcome are dropped. The order of the test matters, as value
        // is set only once OutcomeByName succeeds.
        if (check && OutcomeByName(outcome, &value))
            checks.push_back({check, value, message});
    }
}

}  // namespace

Json PackageJson(const Package& package) { return Put(package); }

Package PackageFromJson(const Json& json)
{
    Package package;
    Get(json, package);
    return package;
}

bool ReadSavedReport(const std::string& text, Package* package, std::string* error)
{
    Json json;
    // If the whole text does not parse, its first line is tried alone, so a report on one line may
    // be followed by other output. When both fail, the error kept is that of the whole text; the
    // one for the line goes to ignored.
    const size_t end = text.find('\n');
    std::string ignored;
    if (!ParseJson(text, &json, error) &&
        (end == std::string::npos || !ParseJson(text.substr(0, end), &json, &ignored))) {
        *error = "is not JSON (" + *error + ")";
        return false;
    }
    // Must come before the lookups below, as value() throws on JSON that is not an object.
    if (!json.is_object()) {
        *error = "holds a JSON " + std::string(json.type_name()) + ", not a report saved with --json";
        return false;
    }
    // Fetched as Json and not as a number, so a version of the wrong type reaches the message
    // below instead of throwing.
    const Json version = json.value("schemaVersion", Json());
    if (!version.is_number_integer() || version.get<int64_t>() != kSchemaVersion) {
        *error = "holds no report of schema version " + std::to_string(kSchemaVersion) +
                 " (its \"schemaVersion\" is " +
                 (json.contains("schemaVersion") ? version.dump() : "missing") +
                 "): save the report again with --json";
        return false;
    }
    // Names only the first key that is absent or of the wrong type. The package is not written
    // until all these tests have passed, so a failure leaves the caller's copy unchanged.
    const char* missing = nullptr;
    if (!json.value("location", Json()).is_string())
        missing = "\"location\"";
    else if (!json.value("definitions", Json()).is_array())
        missing = "\"definitions\" (a run that crashed or was skipped describes no API)";
    if (missing) {
        *error = "is no report saved with --json: it has no " + std::string(missing);
        return false;
    }
    *package = PackageFromJson(json);
    return true;
}
