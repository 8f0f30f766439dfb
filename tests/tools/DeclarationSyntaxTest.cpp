/*
 * Checks DeclarationProblem and PropertyProblem, which return an empty string for text they accept
 * and otherwise a phrase saying what is wrong. The phrases are compared whole, so rewording a
 * message means changing the expected text here too.
 */
#include "DeclarationSyntax.h"

#include <gtest/gtest.h>

namespace {

// The accepted rows include a bare name without parentheses, array parameters, and a quoted
// default holding a comma and parentheses that must not split the list. Parameters are numbered
// from 1: in "Ping(a As Integer,)" the trailing comma leaves parameter 2 empty.
TEST(DeclarationSyntax, MethodsAndConstants)
{
    const struct {
        const char* text;
        DeclarationKind kind;
        const char* problem;  // "" when it parses
    } cases[] = {
        {"GetClass( index as integer ) as PluginClass", DeclarationKind::Method, ""},
        {"Reset()", DeclarationKind::Method, ""},
        {"Open", DeclarationKind::Method, ""},
        {"Value(key As Variant, assigns value As Variant)", DeclarationKind::Method, ""},
        {"Fill(m(,) as Double, ByRef n As Integer = 3) As Color()", DeclarationKind::Method, ""},
        {"Say(Optional text As String = \"a, (b)\")", DeclarationKind::Method, ""},
        {"Make() as System.Object", DeclarationKind::Method, ""},
        {"", DeclarationKind::Method, "it is empty"},
        {"2Fast()", DeclarationKind::Method, "it does not start with a name"},
        {"Ping( count ) As Integer", DeclarationKind::Method, "the parameter \"count\" has no type"},
        {"Ping( count As ) As Integer", DeclarationKind::Method,
         "the parameter \"count\" has no type after \"As\""},
        {"Ping(a As Integer,)", DeclarationKind::Method, "parameter 2 is empty"},
        {"Ping(a As Integer", DeclarationKind::Method, "its parameter list has no closing \")\""},
        {"Ping() As", DeclarationKind::Method, "it has \"As\" but no return type"},
        {"Ping() Integer", DeclarationKind::Method,
         "\"Integer\" follows where \"As\" and a return type or the end belong"},
        {"Ping() As Integer Integer", DeclarationKind::Method, "the return type is followed by \"Integer\""},
        {"kLimit = 10", DeclarationKind::Constant, ""},
        {"kName As String = \"x\"", DeclarationKind::Constant, ""},
        {"kEmpty =", DeclarationKind::Constant, "it has \"=\" but no value"},
        {"kNothing", DeclarationKind::Constant, "it has no \"=\" and value"},
    };
    // The row's text is added to the failure message because all rows share this one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(DeclarationProblem(c.text, c.kind), c.problem) << c.text;
}

// A type may end in "()", but a space is refused in the name and in the type alike, each with its
// own message.
TEST(DeclarationSyntax, Properties)
{
    EXPECT_EQ(PropertyProblem("Caption", "String"), "");
    EXPECT_EQ(PropertyProblem("Items", "Collection()"), "");
    EXPECT_EQ(PropertyProblem("Back Colour", "Color"), "\"Back Colour\" is not a plain name");
    EXPECT_EQ(PropertyProblem("Level", ""), "it has no type");
    EXPECT_EQ(PropertyProblem("Level", "Int eger"), "its type \"Int eger\" is not a type name");
}

}  // namespace
