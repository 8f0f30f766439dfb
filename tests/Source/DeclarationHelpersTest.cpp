/*
 * Tests that declarations are split into name, parameters, types and return type, that attribute
 * pairs become a host dictionary, and that encoded strings become host strings. The code under
 * test reaches the host through a resolver, so SetUp installs a simulated host and hands its
 * resolver over before a test body runs. Strings and dictionaries come back with a reference the
 * test must release, and TearDown fails a test that leaves one behind. Some tests withhold single
 * host services to see how the results degrade.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "AttributeDictionary.h"
#include "DeclarationTexts.h"
#include "EncodedHostString.h"
#include "HostServices.h"
#include "TarnHost.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Lets one table column expect either a text or a null result, and keeps null apart from an empty
// string.
constexpr const char* kNull = "<null>";

class DeclarationHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        tarnhost::Install();
        SetHostResolver(tarnhost::HostResolver());
    }
    void TearDown() override
    {
        // Leaks are read before Reset, while the host is still in the state the test left it in.
        EXPECT_THAT(tarnhost::Leaks(), IsEmpty());
        tarnhost::Reset();
        SetHostResolver(nullptr);
    }

    // Withholds a service (or, for an empty name, none) and stores the resolver again, so that
    // nothing bound earlier is still cached.
    static void Withhold(const std::string& service)
    {
        // Starting from nothing withheld means calls don't add up: after withholding two services
        // in turn, just the second is missing.
        tarnhost::WithholdNothing();
        if (!service.empty())
            tarnhost::Withhold(service);
        SetHostResolver(tarnhost::HostResolver());
    }

    // The string's UTF-8 bytes (kNull for null), releasing the caller's reference.
    static std::string Take(TULEstring s)
    {
        if (!s)
            return kNull;
        // The bytes are copied out first, since the string can't be read once its reference is
        // given up.
        const std::string bytes = tarnhost::Bytes(s);
        EXPECT_EQ(tarnhost::Encoding(s), tarnhost::kEncodingUTF8);
        tarnhost::ReleaseString(s);
        return bytes;
    }

    static std::vector<std::string> Types(const char* declaration)
    {
        SimpleVector<EncodedString> types;
        // The list starts with an entry of its own, so a ParameterTypes that appended without
        // clearing would fail every expectation, including those for an empty list.
        types.Append(EncodedString::CreateFromCString("left over"));
        ParameterTypes(declaration, &types);
        std::vector<std::string> texts;
        for (const EncodedString& type : types) {
            // An empty type is exempt from the encoding check.
            EXPECT_TRUE(type.IsEmpty() || type.Encoding() == kEncodingUTF8);
            texts.emplace_back(type.Data(), type.Length());
        }
        return texts;
    }

    static std::vector<std::pair<std::string, std::string>> Pairs(TULEobject dictionary)
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [key, value] : tarnhost::DictionaryPairs(dictionary))
            pairs.emplace_back(tarnhost::VariantText(key), tarnhost::VariantText(value));
        return pairs;
    }
};
}  // namespace

TEST_F(DeclarationHelpers, NameParametersAndReturnType)
{
    // The return type is sought after the closing parenthesis, so "Foo(x As Integer)" has none.
    // Without that parenthesis, "Foo(a as Integer" yields "Integer" both within the parameters and
    // as return type. Empty parentheses give null parameters, not an empty text.
    struct Case {
        const char* declaration;
        const char* name;
        const char* parameters;
        const char* returnType;
    } cases[] = {
        {"Foo2( x as Integer )", "Foo2", " x as Integer ", kNull},
        {"2Foo", kNull, kNull, kNull},
        {"Foo()", "Foo", kNull, kNull},
        {"Foo(", "Foo", kNull, kNull},
        {"Foo(a as Integer, b() as String) as Boolean", "Foo", "a as Integer, b() as String", "Boolean"},
        {"Foo(a as Integer", "Foo", "a as Integer", "Integer"},
        {"Foo(x As Integer) As String", "Foo", "x As Integer", "String"},
        {"Foo(x As Integer)", "Foo", "x As Integer", kNull},
        {"Get_It~x\xC3\xA9(f as Pair(Integer, String)) AS Pair(Integer, String)", "Get_It~x\xC3\xA9",
         "f as Pair(Integer, String)", "Pair(Integer, String)"},
        {"Count As Integer", "Count", kNull, "Integer"},
        {" As X", kNull, kNull, kNull},
        {"", kNull, kNull, kNull},
        {nullptr, kNull, kNull, kNull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration ? c.declaration : "(null)");
        EXPECT_EQ(Take(DeclarationName(c.declaration)), c.name);
        EXPECT_EQ(Take(DeclarationParameters(c.declaration)), c.parameters);
        EXPECT_EQ(Take(DeclarationReturnType(c.declaration)), c.returnType);
    }
}

TEST_F(DeclarationHelpers, ParameterTypesAreTheLastWordOfEachParameter)
{
    // Parentheses after a parameter's name mark an array, and the number added to the type counts
    // the commas inside: y() gives 0 and m(,) gives 1. Those commas don't separate parameters.
    EXPECT_THAT(Types("Foo(x as Integer, y() as String)"), ElementsAre("Integer", "String(0)"));
    EXPECT_THAT(Types("Foo(a as Integer,b as String)"), ElementsAre("Integer", "String"));
    EXPECT_THAT(Types("Foo(m(,) as Double, ByRef t\tas Text)"), ElementsAre("Double(1)", "Text"));
    // Nine commas is the highest count that is written out; with ten the type comes back without a
    // suffix.
    EXPECT_THAT(Types(("Foo(m(" + std::string(9, ',') + ") as Double)").c_str()), ElementsAre("Double(9)"));
    EXPECT_THAT(Types(("Foo(m(" + std::string(10, ',') + ") as Double)").c_str()), ElementsAre("Double"));
    // A blank parameter after a comma keeps its place as an empty type, so the list still has two
    // entries.
    EXPECT_THAT(Types("Foo(x as Integer, )"), ElementsAre("Integer", ""));
    EXPECT_THAT(Types("Foo()"), IsEmpty());
    EXPECT_THAT(Types("Foo"), IsEmpty());
    EXPECT_THAT(Types(nullptr), IsEmpty());
}

TEST_F(DeclarationHelpers, AttributeDictionaryKeepsPairsWithKeysInOrder)
{
    const AttributeEntry pairs[] = {
        {"Name", "Value"},
        {nullptr, "skipped"},
        {"NoValue", nullptr},
        {"Caf\xC3\xA9", "\xE2\x82\xAC"},
    };
    // The count of 4 includes the entry with a null key, which is left out, while a null value is
    // stored as empty text.
    TULEobject dictionary = MakeAttributeDictionary(pairs, 4);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(tarnhost::ClassNameOf(dictionary), "Dictionary");
    EXPECT_EQ(tarnhost::ReferenceCount(dictionary), 1);
    EXPECT_THAT(Pairs(dictionary),
                ElementsAre(std::pair<std::string, std::string>("Name", "Value"),
                            std::pair<std::string, std::string>("NoValue", ""),
                            std::pair<std::string, std::string>("Caf\xC3\xA9", "\xE2\x82\xAC")));
    tarnhost::Release(dictionary);
}

TEST_F(DeclarationHelpers, AttributeDictionaryWithoutPairsIsEmpty)
{
    const AttributeEntry pair = {"Name", "Value"};
    // A zero or negative count, or a null array with a positive count, still gives a dictionary
    // that the caller must release.
    for (auto [pairs, count] :
         {std::pair<const AttributeEntry*, int32_t>{&pair, 0}, {&pair, -3}, {nullptr, 5}}) {
        TULEobject dictionary = MakeAttributeDictionary(pairs, count);
        ASSERT_NE(dictionary, nullptr);
        EXPECT_THAT(Pairs(dictionary), IsEmpty());
        tarnhost::Release(dictionary);
    }
}

TEST_F(DeclarationHelpers, AttributeDictionaryWithoutHostSupport)
{
    const AttributeEntry pair = {"Name", "Value"};
    Withhold("CreateInstance");
    EXPECT_EQ(MakeAttributeDictionary(&pair, 1), nullptr);
    // Without either of these services the dictionary is created but stays empty, whereas without
    // CreateInstance there is no object at all.
    for (const char* service : {"TULELoadObjectMethod", "StringToVariant"}) {
        Withhold(service);
        TULEobject dictionary = MakeAttributeDictionary(&pair, 1);
        ASSERT_NE(dictionary, nullptr);
        EXPECT_THAT(Pairs(dictionary), IsEmpty());
        tarnhost::Release(dictionary);
    }
    Withhold("");
}

TEST_F(DeclarationHelpers, TheDictionaryClassIsAskedForOncePerResolver)
{
    const AttributeEntry pair = {"Name", "Value"};
    Withhold("pluginObjectType");
    EXPECT_EQ(MakeAttributeDictionary(&pair, 1), nullptr);
    // The service is back but the resolver isn't stored again, so the failed class lookup is still
    // remembered and the next call also gives null. Withhold("") then stores the resolver, which
    // clears it.
    tarnhost::WithholdNothing();
    EXPECT_EQ(MakeAttributeDictionary(&pair, 1), nullptr);
    Withhold("");
    TULEobject dictionary = MakeAttributeDictionary(&pair, 1);
    EXPECT_NE(dictionary, nullptr);
    tarnhost::Release(dictionary);
}

TEST_F(DeclarationHelpers, EncodedStringsBecomeHostStringsWithTheirTag)
{
    struct Case {
        EncodedString s;
        std::string bytes;
        uint32_t encoding;
    } cases[] = {
        {EncodedString::Create("caf\xE9", kEncodingWindowsLatin1, 4), "caf\xE9", kEncodingWindowsLatin1},
        {EncodedString::Create("caf\xC3\xA9", kEncodingUTF8, 5), "caf\xC3\xA9", kEncodingUTF8},
    };
    for (const Case& c : cases) {
        TULEstring s = ToHostString(c.s);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(tarnhost::Bytes(s), c.bytes);
        EXPECT_EQ(tarnhost::Encoding(s), c.encoding);
        // Both cases spell the same word, in 4 bytes as Latin-1 and 5 as UTF-8. The bytes and tag
        // pass through unchanged, and converting to UTF-8 gives equal text.
        EXPECT_EQ(tarnhost::Utf8(s), "caf\xC3\xA9");
        tarnhost::ReleaseString(s);
    }
    // An empty encoded string maps to a null host string, so null here doesn't signal a failure.
    EXPECT_EQ(ToHostString(EncodedString()), nullptr);
    Withhold("TULEBuildStringWithEncoding");
    EXPECT_EQ(ToHostString(cases[0].s), nullptr);
    Withhold("");
}
