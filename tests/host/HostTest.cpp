// The stand-in host's own behaviour: its ledger, object layout, declarations and captured output.
#include "HostFixture.h"

#include "PluginRecords.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

using RegisterClass = void (*)(ClassRecord*);

class HostTest : public HostFixture {};

// Each entry gives kind, name or text, and reference count. The object comes first although the
// string was made before it.
TEST_F(HostTest, LedgerNamesALeakedStringAndObject)
{
    TULEstring kept = tarnhost::NewString("left behind");
    TULEobject dictionary = tarnhost::NewObject("Dictionary");
    EXPECT_THAT(tarnhost::Leaks(),
                ElementsAre("object Dictionary (1 references)", "string \"left behind\" (1 references)"));

    // The count goes from 1 to 2 and back to 1, so the object stays in the ledger until the next
    // release.
    tarnhost::Retain(dictionary);
    tarnhost::Release(dictionary);
    EXPECT_THAT(tarnhost::Leaks(), SizeIs(2)) << "one release of two references keeps it";
    tarnhost::Release(dictionary);
    tarnhost::ReleaseString(kept);
    EXPECT_THAT(tarnhost::Leaks(), IsEmpty());
}

// The stale pointers are passed to the host on purpose: its ledger has to recognise them as dead
// and record a misuse instead of acting on them.
TEST_F(HostTest, ReleasingWhatIsNoLongerAliveIsReportedAsMisuse)
{
    TULEstring s = tarnhost::NewString("once");
    TULEobject dictionary = tarnhost::NewObject("Dictionary");
    tarnhost::ReleaseString(s);
    tarnhost::Release(dictionary);
    // The last releases themselves are in order; reports begin only with the calls on the dead
    // string and object.
    EXPECT_THAT(tarnhost::Misuses(), IsEmpty());

    Service<void (*)(TULEstring)>("TULEUnlockString")(s);
    Service<void (*)(TULEobject)>("TULEUnlockObject")(dictionary);
    Service<void (*)(TULEobject)>("TULELockObject")(dictionary);
    Service<void (*)(TULEobject)>("RuntimeRaiseException")(nullptr);
    // Unlocking a null string is allowed and adds no entry, so five calls give four reports.
    Service<void (*)(TULEstring)>("TULEUnlockString")(nullptr);
    EXPECT_THAT(tarnhost::Misuses(), ElementsAre("TULEUnlockString of a string that is not alive",
                                                 "TULEUnlockObject of an object that is not alive",
                                                 "TULELockObject of an object that is not alive",
                                                 "RuntimeRaiseException without a live exception object"));
    // Puts a fresh host in place, since the fixture's TearDown would fail the test for the misuses
    // provoked above.
    tarnhost::Install();
}

// A bad registration is reported and the call returns normally. A null class record and a null
// method entry get different texts, so a report shows which kind of registration went wrong.
TEST_F(HostTest, NullRecordsAndUnknownSuperclassesAreReportedAsMisuse)
{
    static ClassRecord orphan = {.version = 11, .name = "Orphan", .superclass = "NoSuchClass"};
    auto registerClass = Service<RegisterClass>("PluginRegisterClass");
    registerClass(&orphan);
    registerClass(nullptr);
    Service<void (*)(MethodEntry*)>("PluginRegisterMethod")(nullptr);
    EXPECT_THAT(tarnhost::Misuses(),
                ElementsAre("class Orphan names the unknown superclass NoSuchClass",
                            "registration of a null record", "registration of a null entry"));
    tarnhost::Install();
}

TEST_F(HostTest, DatabaseServicesReachTheirObjects)
{
    int engineDatabase = 0, engineRecord = 0;
    TULEobject database =
        Service<TULEobject (*)(void*, void*)>("TULEdbDatabaseFromDBDatabase")(&engineDatabase, &engineRecord);
    TULEobject dictionary = tarnhost::NewObject("Dictionary");
    auto engineOf = Service<void* (*)(TULEobject)>("TULEGetDBFromTULEdbDatabase");
    // Of the two pointers given, the first one comes back. An object of another class answers null
    // and causes no misuse.
    EXPECT_EQ(engineOf(database), &engineDatabase);
    EXPECT_EQ(engineOf(dictionary), nullptr);
    for (TULEobject object : {dictionary, database})
        tarnhost::Release(object);
}

// Shared by the four hooks below. The records take plain function pointers, which cannot capture a
// local list.
std::vector<std::string> sCalls;
void BaseConstructor(TULEobject) { sCalls.push_back("base constructor"); }
void BaseDestructor(TULEobject) { sCalls.push_back("base destructor"); }
void DerivedConstructor(TULEobject) { sCalls.push_back("derived constructor"); }
void DerivedDestructor(TULEobject) { sCalls.push_back("derived destructor"); }

// Data areas are laid end to end. If RuntimeException ended at byte 24, Base would have bytes 24
// to 35, Derived would start at 36, and a whole Derived object would take 24 + 12 + 20 = 56 bytes.
TEST_F(HostTest, ClassDataFollowsTheHeaderAndEachSuperclass)
{
    ClassRecord base = {.version = 11,
                        .name = "Base",
                        .superclass = "RuntimeException",
                        .dataSize = 12,
                        .constructor = BaseConstructor,
                        .destructor = BaseDestructor};
    ClassRecord derived = {.version = 11,
                           .name = "Derived",
                           .superclass = "Base",
                           .dataSize = 20,
                           .constructor = DerivedConstructor,
                           .destructor = DerivedDestructor};
    auto registerClass = Service<RegisterClass>("PluginRegisterClass");
    // The superclass goes first, because a record that names an unknown superclass is reported as
    // a misuse.
    registerClass(&base);
    registerClass(&derived);

    // The fourth 32-bit word of a class reference holds the size of an instance, superclass data
    // included, which is where a subclass's data starts.
    auto* exceptionSize = static_cast<uint32_t*>(tarnhost::ClassReference("RuntimeException"));
    const int32_t runtimeExceptionEnd = static_cast<int32_t>(exceptionSize[3]);
    // Even a class without data of its own has the 24-byte object header in front.
    EXPECT_GE(runtimeExceptionEnd, 24);
    // Registration writes dataOffset into the caller's record, which is how a plug-in learns where
    // its data lies.
    EXPECT_EQ(base.dataOffset, runtimeExceptionEnd);
    EXPECT_EQ(derived.dataOffset, runtimeExceptionEnd + 12);
    EXPECT_EQ(static_cast<uint32_t*>(tarnhost::ClassReference("Base"))[3],
              uint32_t(runtimeExceptionEnd + 12));
    EXPECT_EQ(static_cast<uint32_t*>(tarnhost::ClassReference("Derived"))[3],
              uint32_t(runtimeExceptionEnd + 32));

    sCalls.clear();
    TULEobject object = tarnhost::NewObject("Derived");
    // The data is part of the object's own block, so its address is simply the object plus the
    // offset.
    EXPECT_EQ(tarnhost::InstanceData(object, "Derived"),
              reinterpret_cast<char*>(object) + derived.dataOffset);
    EXPECT_TRUE(tarnhost::IsA(object, "RuntimeException"));
    tarnhost::Release(object);
    // Constructors run from the superclass down and destructors in reverse, so the derived hooks
    // can rely on the base data in both.
    EXPECT_THAT(sCalls, ElementsAre("base constructor", "derived constructor", "derived destructor",
                                    "base destructor"));
}

TEST_F(HostTest, ClassWithoutSuperclassStartsAfterTheHeader)
{
    ClassRecord plain = {.version = 6, .name = "Plain", .dataSize = 8};
    Service<RegisterClass>("PluginRegisterClass")(&plain);
    // The data starts right after the 24-byte header, and 24 + 8 gives the size of 32. The lookup
    // below uses a lower-case name because class names match without regard to case.
    EXPECT_EQ(plain.dataOffset, 24);
    EXPECT_EQ(static_cast<uint32_t*>(tarnhost::ClassReference("plain"))[3], 32u);
}

// The record is passed over without a misuse, which the fixture would report. The offset keeps the
// zero it was initialised with, and the class cannot be found.
TEST_F(HostTest, RecordsAboveVersion13AreNotRegistered)
{
    ClassRecord tooNew = {.version = 14, .name = "TooNew", .dataSize = 4};
    Service<RegisterClass>("PluginRegisterClass")(&tooNew);
    EXPECT_EQ(tarnhost::ClassReference("TooNew"), nullptr);
    EXPECT_EQ(tooNew.dataOffset, 0);
}

// The host passes the entry's param to the getter, so one function can serve several properties; 7
// gives 70 here.
int32_t ReadCount(TULEobject, int32_t param) { return param * 10; }

TEST_F(HostTest, PropertiesReadDirectStorageOrCallTheGetter)
{
    // With kTarnDirectAccess, param is a byte offset into the class's data; with a real getter it
    // is just a number handed to that function. Omitting the getter or the setter forbids that
    // direction.
    PropertyEntry properties[] = {
        {.name = "Direct",
         .type = "Integer",
         .getter = kTarnDirectAccess,
         .setter = kTarnDirectAccess,
         .param = 4},
        {.name = "Computed",
         .type = "Integer",
         .getter = reinterpret_cast<TarnFunction>(ReadCount),
         .param = 7},
        {.name = "WriteOnly", .type = "Integer", .setter = kTarnDirectAccess, .param = 0},
    };
    ClassRecord record = {
        .version = 11, .name = "Props", .dataSize = 8, .properties = properties, .propertyCount = 3};
    Service<RegisterClass>("PluginRegisterClass")(&record);
    TULEobject object = tarnhost::NewObject("Props");

    EXPECT_TRUE(tarnhost::SetInt(object, "direct", 1234));
    // Reads the storage itself, 4 bytes into the class data, to show that the setter wrote there
    // and not to a copy.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(static_cast<char*>(tarnhost::InstanceData(object, "Props")) + 4),
              1234);
    int32_t value = 0;
    // Property names match without regard to case, as the two spellings of Direct show.
    EXPECT_TRUE(tarnhost::GetInt(object, "DIRECT", &value));
    EXPECT_EQ(value, 1234);
    EXPECT_TRUE(tarnhost::GetInt(object, "Computed", &value));
    EXPECT_EQ(value, 70);
    // The refused accesses return false and record no misuse.
    EXPECT_FALSE(tarnhost::GetInt(object, "WriteOnly", &value));
    EXPECT_FALSE(tarnhost::SetInt(object, "Computed", 1)) << "no setter: read-only";
    EXPECT_FALSE(tarnhost::GetInt(object, "Missing", &value));
    tarnhost::Release(object);
}

TEST_F(HostTest, DirectStringAndObjectPropertiesHoldTheirOwnReference)
{
    // The two properties fill the 8 bytes of class data with one 4-byte pointer each, the string
    // at offset 0 and the object at 4.
    PropertyEntry properties[] = {
        {.name = "Title",
         .type = "String",
         .getter = kTarnDirectAccess,
         .setter = kTarnDirectAccess,
         .param = 0},
        {.name = "Target",
         .type = "Object",
         .getter = kTarnDirectAccess,
         .setter = kTarnDirectAccess,
         .param = 4},
    };
    // The host does not release direct properties when the object dies, so the class's destructor
    // has to. The lambda captures nothing and therefore converts to the plain function pointer the
    // record needs.
    void (*release)(TULEobject) = [](TULEobject self) {
        auto* data = static_cast<void**>(tarnhost::InstanceData(self, "Holder"));
        tarnhost::ReleaseString(static_cast<TULEstring>(data[0]));
        tarnhost::Release(static_cast<TULEobject>(data[1]));
    };
    ClassRecord record = {.version = 11,
                          .name = "Holder",
                          .dataSize = 8,
                          .destructor = release,
                          .properties = properties,
                          .propertyCount = 2};
    Service<RegisterClass>("PluginRegisterClass")(&record);
    TULEobject holder = tarnhost::NewObject("Holder");
    TULEobject target = tarnhost::NewObject("Collection");

    EXPECT_TRUE(tarnhost::SetString(holder, "Title", "first"));
    // Replacing the value must release the string "first"; otherwise the ledger would show it as a
    // leak at the end.
    EXPECT_TRUE(tarnhost::SetString(holder, "Title", "second"));
    auto setObject = Service<bool (*)(TULEobject, const char*, TULEobject)>("TULESetPropValueObject");
    EXPECT_TRUE(setObject(holder, "Target", target));
    // One reference is the test's and one the holder's, so the setter took its own.
    EXPECT_EQ(tarnhost::ReferenceCount(target), 2);

    std::string title;
    EXPECT_TRUE(tarnhost::GetString(holder, "Title", &title));
    EXPECT_EQ(title, "second");
    TULEobject got = nullptr;
    // Reading adds a third reference, which the caller has to give back.
    EXPECT_TRUE(tarnhost::GetOwnedObject(holder, "Target", &got));
    EXPECT_EQ(got, target);
    tarnhost::Release(got);

    // Only the holder's reference is left after this, and it goes when the destructor runs on the
    // next line.
    tarnhost::Release(target);
    tarnhost::Release(holder);
}

// A declaration to look up, and whether the host should find a global method for it.
struct DeclarationCase {
    const char* lookedUp;
    bool found;
};

class GlobalDeclarationTest : public HostFixture, public ::testing::WithParamInterface<DeclarationCase> {};

TEST_P(GlobalDeclarationTest, MatchesNameParameterTypesAndResultWithoutCase)
{
    EXPECT_EQ(tarnhost::FindGlobalMethod(GetParam().lookedUp) != nullptr, GetParam().found);
}

// Parameter names, spacing and case are ignored. The parameters' types and number and the result
// must agree: leaving out the result of LenB or the third parameter of StrComp finds nothing. Nor
// does Len match, although LenB begins with it.
INSTANTIATE_TEST_SUITE_P(
    Declarations, GlobalDeclarationTest,
    ::testing::Values(DeclarationCase{"LenB( s as string ) as integer", true},
                      DeclarationCase{"lenb(text As String) As Integer", true},
                      DeclarationCase{"LenB(s as string)", false},
                      DeclarationCase{"LenB(s as integer) as integer", false},
                      DeclarationCase{"StrComp(a as String, b as String, mode as Integer) as Integer", true},
                      DeclarationCase{"StrComp(a as String, b as String) as Integer", false},
                      DeclarationCase{"Len( s as string ) as integer", false}),
    [](const ::testing::TestParamInfo<DeclarationCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the index
        // stands in for the declaration.
        return "Case" + std::to_string(info.index);
    });

TEST_F(HostTest, GlobalStringFunctionsWork)
{
    TULEstring upper = tarnhost::NewString("ABC");
    TULEstring lower = tarnhost::NewString("abc");
    auto strComp = tarnhost::FindGlobalMethod(
        "StrComp(lhs as string, rhs as string, compareMode as integer) as integer");
    // Mode 0 compares bytes: 'A' is 0x41 and 'a' is 0x61, so the upper-case string comes first and
    // the result is -1. Mode 1 ignores case and finds them equal.
    EXPECT_EQ((tarnhost::Call<int32_t>(strComp, upper, lower, int32_t{0})), -1);
    EXPECT_EQ((tarnhost::Call<int32_t>(strComp, upper, lower, int32_t{1})), 0);
    auto lenB = tarnhost::FindGlobalMethod("LenB( s as string ) as integer");
    EXPECT_EQ(tarnhost::Call<int32_t>(lenB, upper), 3);
    // A null string counts as an empty one, not as a misuse.
    EXPECT_EQ(tarnhost::Call<int32_t>(lenB, static_cast<TULEstring>(nullptr)), 0);
    tarnhost::ReleaseString(upper);
    tarnhost::ReleaseString(lower);
}

TEST_F(HostTest, ConversionGoesThroughWindowsCodePages)
{
    // The accented letter is U+00E9: two bytes in UTF-8, the single byte E9 in Latin-1, and E9 00
    // in little-endian UTF-16.
    TULEstring utf8 = tarnhost::NewString("caf\xC3\xA9");
    auto convert = Service<TULEstring (*)(TULEstring, uint32_t)>("TULEConvertString");
    TULEstring latin1 = convert(utf8, tarnhost::kEncodingWindowsLatin1);
    EXPECT_EQ(tarnhost::Bytes(latin1), "caf\xE9");
    EXPECT_EQ(tarnhost::Encoding(latin1), tarnhost::kEncodingWindowsLatin1);
    TULEstring utf16 = convert(latin1, tarnhost::kEncodingUTF16);
    // The length of 8 is given because the text contains zero bytes, at which a plain literal
    // would be cut off.
    EXPECT_EQ(tarnhost::Bytes(utf16), std::string("c\0a\0f\0\xE9\0", 8));
    // An encoding that cannot be converted to yields null, so there is no new string to release.
    EXPECT_EQ(convert(utf8, tarnhost::kEncodingUnknown), nullptr);
    for (TULEstring s : {utf8, latin1, utf16})
        tarnhost::ReleaseString(s);
}

// Bytes tagged UTF-8 that are not UTF-8 read with U+FFFD in their place; nothing else is lost.
TEST_F(HostTest, IllFormedUtf8ReadsWithReplacementCharacters)
{
    const std::string replacement = "\xEF\xBF\xBD";
    // A lead byte without its continuation costs one replacement and keeps the next character. A
    // sequence cut short at the end costs one for both its bytes. C0 can never start a character,
    // so C0 AF costs two. The first and last rows are well formed and come back unchanged.
    const struct {
        std::string bytes;
        std::string read;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF"
         "b",
         "a" + replacement + "b"},
        {"\xC3(", replacement + "("},
        {"end\xE2\x82", "end" + replacement},
        {"\xC0\xAF", replacement + replacement},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        TULEstring s = tarnhost::NewString(c.bytes);
        EXPECT_EQ(tarnhost::Utf8(s), c.read) << c.bytes;
        tarnhost::ReleaseString(s);
    }
}

TEST_F(HostTest, DictionaryKeepsPairsInInsertionOrderAndReplacesEqualKeys)
{
    TULEobject dictionary = tarnhost::NewObject("Dictionary");
    auto setValue = tarnhost::FindMethod(dictionary, "Value(key As Variant, assigns value As Variant)");
    ASSERT_NE(setValue, nullptr);
    // Keys compare without regard to case, so "B" meets the pair stored for "b". That pair keeps
    // its key and its first place and gets the value 3, which leaves two pairs from three calls.
    TULEobject keys[] = {tarnhost::NewVariant("b"), tarnhost::NewVariant("a"), tarnhost::NewVariant("B")};
    TULEobject values[] = {tarnhost::NewVariant(1), tarnhost::NewVariant(2), tarnhost::NewVariant(3)};
    for (int i = 0; i < 3; ++i)
        tarnhost::Call<void>(setValue, dictionary, keys[i], values[i]);
    // The dictionary holds references of its own, so the pairs can still be read after the test
    // gives up its variants.
    for (int i = 0; i < 3; ++i) {
        tarnhost::Release(keys[i]);
        tarnhost::Release(values[i]);
    }
    // The pairs are borrowed from the dictionary: they are not released here and must be read
    // before the dictionary is.
    auto pairs = tarnhost::DictionaryPairs(dictionary);
    ASSERT_THAT(pairs, SizeIs(2));
    EXPECT_EQ(tarnhost::VariantText(pairs[0].first), "b");
    EXPECT_EQ(tarnhost::VariantText(pairs[0].second), "3");
    EXPECT_EQ(tarnhost::VariantText(pairs[1].first), "a");
    tarnhost::Release(dictionary);
}

// A withheld service looks just like an unknown one to the caller, which lets a test play a host
// that lacks it.
TEST_F(HostTest, WithheldServicesResolveToNullAndEveryLookupIsCounted)
{
    tarnhost::Withhold("TULELockString");
    EXPECT_EQ(tarnhost::HostResolver()("TULELockString"), nullptr);
    EXPECT_EQ(tarnhost::HostResolver()("NoSuchService"), nullptr);
    tarnhost::WithholdNothing();
    EXPECT_NE(tarnhost::HostResolver()("TULELockString"), nullptr);
    // The lookup answered with null counts as well as the later successful one.
    EXPECT_EQ(tarnhost::Lookups("TULELockString"), 2);
}

TEST_F(HostTest, DebugOutputIsCapturedInBothForms)
{
    // Empties the capture first, because the list below is compared as a whole.
    tarnhost::ClearDebugOutput();
    OutputDebugStringA("narrow text");
    OutputDebugStringW(L"wide \u00e9");
    // Wide text is stored as UTF-8, so U+00E9 shows up as the bytes C3 A9.
    EXPECT_THAT(tarnhost::DebugOutput(), ElementsAre("narrow text", "wide \xC3\xA9"));
}

}  // namespace

namespace {

// The control slots below add to this list in the order the host calls them.
std::vector<std::string> sControlCalls;
void ControlSlot0(TULEobject) { sControlCalls.push_back("constructor"); }
void ControlSlot1(TULEobject) { sControlCalls.push_back("destructor"); }
void ControlSlot9(TULEobject) { sControlCalls.push_back("open"); }
void ControlSlot10(TULEobject) { sControlCalls.push_back("close"); }

TEST_F(HostTest, ControlsGetTheirDataOffsetEventIdentifiersAndBehaviourCalls)
{
    // The identifiers start at zero, and registration fills them in within this same array, which
    // the checks below read.
    EventEntry events[] = {{.declaration = "Paint(g as Graphics)"}, {.declaration = "GotFocus()"}};
    ControlBehaviour behaviour = {.constructor = ControlSlot0,
                                  .destructor = ControlSlot1,
                                  .open = ControlSlot9,
                                  .close = ControlSlot10};
    ControlRecord record = {.version = 12,
                            .name = "Canvas",
                            .dataSize = 8,
                            .events = events,
                            .eventCount = 2,
                            .behaviour = &behaviour};
    Service<void (*)(ControlRecord*)>("PluginRegisterControl")(&record);

    auto* control = static_cast<uint32_t*>(tarnhost::ClassReference("Control"));
    // A control's data starts where that of the built-in Control class ends, given by the fourth
    // word of its class reference.
    EXPECT_EQ(record.dataOffset, static_cast<int32_t>(control[3]));
    EXPECT_NE(events[0].eventId, 0);
    EXPECT_NE(events[1].eventId, 0);
    EXPECT_NE(events[0].eventId, events[1].eventId);
    // The event is found by its bare name, without the parentheses and parameters of its
    // declaration.
    EXPECT_EQ(tarnhost::EventId("Canvas", "GotFocus"), events[1].eventId);

    sControlCalls.clear();
    TULEobject canvas = tarnhost::NewObject("Canvas");
    EXPECT_TRUE(tarnhost::IsA(canvas, "Control"));
    tarnhost::Release(canvas);
    // Open and close come inside the constructor and destructor calls, even for a control that is
    // on no window.
    EXPECT_THAT(sControlCalls, ElementsAre("constructor", "open", "close", "destructor"));
}

// The host reads member arrays at the stride of the record's version.
struct StrideCase {
    // The strides are the sizes in bytes of one method entry and one property entry in a record of
    // this version.
    int32_t version;
    uint32_t methodStride;
    uint32_t propertyStride;
};

class HostStrideTest : public HostFixture, public ::testing::WithParamInterface<StrideCase> {};

TEST_P(HostStrideTest, MembersAreReadAtTheVersionsStride)
{
    const StrideCase& c = GetParam();
    // Two entries as 32-bit words, hence the division by 4. The filler lies in the fields not set
    // below, so a host that steps by a wrong stride reads 0xDEADBEEF where it expects a pointer.
    std::vector<uint32_t> methods(2 * c.methodStride / 4, 0xDEADBEEF);
    std::vector<uint32_t> properties(2 * c.propertyStride / 4, 0xDEADBEEF);
    const char* declarations[] = {"First()", "Second() as Integer"};
    const char* names[] = {"Width", "Height"};
    for (int i = 0; i < 2; ++i) {
        // Entry i starts at its byte offset divided by 4: for version 6 the second method is at
        // word 3, for version 10 at word 6.
        uint32_t* method = &methods[i * c.methodStride / 4];
        method[0] = method[1] = 0;
        // The third word of a method entry is its declaration; in a property entry, the second and
        // third words are name and type. Addresses fit because pointers have 32 bits here.
        method[2] = reinterpret_cast<uintptr_t>(declarations[i]);
        uint32_t* property = &properties[i * c.propertyStride / 4];
        property[0] = 0;
        property[1] = reinterpret_cast<uintptr_t>(names[i]);
        property[2] = reinterpret_cast<uintptr_t>("Integer");
    }
    // The casts only satisfy the field types: the version tells the host how far apart the entries
    // really are.
    ClassRecord record = {.version = c.version,
                          .name = "Strided",
                          .properties = reinterpret_cast<PropertyEntry*>(properties.data()),
                          .propertyCount = 2,
                          .methods = reinterpret_cast<MethodEntry*>(methods.data()),
                          .methodCount = 2};
    Service<RegisterClass>("PluginRegisterClass")(&record);
    const tarnhost::Registered* registered = tarnhost::FindRegistered(tarnhost::Kind::Class, "Strided");
    ASSERT_NE(registered, nullptr);
    std::vector<std::string> members;
    for (const tarnhost::Member& member : registered->members)
        members.push_back(member.kind + " " + member.text);
    // Properties come before methods. A property's text is put together from its name and type,
    // while a method's is its declaration as written.
    EXPECT_THAT(members, ElementsAre("property Width As Integer", "property Height As Integer",
                                     "method First()", "method Second() as Integer"));
}

// Methods grow from 12 to 16 to 24 bytes over these versions, properties only from 40 to 48 at
// version 10, so the two strides have to be chosen separately.
INSTANTIATE_TEST_SUITE_P(Versions, HostStrideTest,
                         ::testing::Values(StrideCase{6, 12, 40}, StrideCase{9, 16, 40},
                                           StrideCase{10, 24, 48}),
                         [](const ::testing::TestParamInfo<StrideCase>& info) {
                             return "Version" + std::to_string(info.param.version);
                         });

}  // namespace
