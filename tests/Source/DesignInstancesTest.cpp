// Design-time instances of plug-in classes and controls as the IDE makes and uses them: the real
// Portage.dll in the host, loading the DesignTime fixture, whose own constructors, callbacks and
// accessors call back into the design-time services through the resolver Portage gave it.
#include "LoaderFixture.h"

#include "DesignTime.h"

#include <cstring>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Both accessors are called Prop, so the declaration handed to FindMethod is what picks the
// reading or the writing one. The writing form takes its value through the trailing assigns
// parameter, which is why SetProp passes the value last.
constexpr const char* kProp = "Prop( propertyName as string ) as Variant";
constexpr const char* kSetProp = "Prop( propertyName as string, assigns value as Variant )";

// Each test starts with the fixture library loaded, its definition, a parent window and the record
// in which the library's own code notes what it saw. A reference a test gets must be either
// released by the test or given to Hold, but not both.
class DesignInstancesTest : public PortageObjectTest {
protected:
    void SetUp() override
    {
        PortageObjectTest::SetUp();
        ASSERT_TRUE(LoadPlugin(BinPath(L"DesignTime.dll")));
        mDefinition = Call(mPortage, "GetPluginDefinition( index as integer ) as PluginDefinition", 0);
        // GetModuleHandleW finds a library that is already loaded and adds no reference to it, so
        // the fixture itself does not keep DesignTime.dll loaded. The unload check in the last
        // test depends on that.
        HMODULE library = GetModuleHandleW(L"DesignTime.dll");
        ASSERT_NE(library, nullptr);
        mResults =
            reinterpret_cast<DesignTimeResultsFunction>(GetProcAddress(library, "DesignTimeResults"))();
        mWindow = tarnhost::NewWindow(300, 200);
    }
    void TearDown() override
    {
        // Goes backwards so that an instance is released before the class or control view it came
        // from: Hold(NewClassInstance(0)) stores the view first and the instance after it.
        for (auto it = mHeld.rbegin(); it != mHeld.rend(); ++it)
            tarnhost::Release(*it);
        // The test that releases the definition itself sets the member to nullptr, so the same
        // reference is not given back twice.
        tarnhost::Release(mDefinition);
        tarnhost::Release(mWindow);
        PortageObjectTest::TearDown();
    }

    // Looks the method up by its declaration and calls it with the object as first argument. The
    // argument types are deduced from the call, so they have to fit the declaration. A method that
    // is not found fails the test without ending it and gives an empty result, nullptr for an
    // object.
    template <typename Result = TULEobject, typename... Args>
    static Result Call(TULEobject object, const char* declaration, Args... args)
    {
        tarnhost::AnyFunction method = tarnhost::FindMethod(object, declaration);
        EXPECT_NE(method, nullptr) << declaration;
        return method ? tarnhost::Call<Result>(method, object, args...) : Result{};
    }
    // Takes over the caller's reference until TearDown and returns the same pointer, so a call can
    // be wrapped in place. Nil is not stored.
    TULEobject Hold(TULEobject object)
    {
        if (object)
            mHeld.push_back(object);
        return object;
    }
    // The class view is held until TearDown, but the instance belongs to the caller, who can
    // release it early to watch its destructor or wrap the call in Hold.
    TULEobject NewClassInstance(int32_t index)
    {
        TULEobject cls = Hold(Call(mDefinition, "GetClass( index as integer ) as PluginClass", index));
        return Call(cls, "Create() as PluginClassInstance");
    }
    // Works as NewClassInstance does, with mWindow as the parent. A test that expects refusal gets
    // nullptr here and has only the held view left over.
    TULEobject NewControlInstance(int32_t index)
    {
        TULEobject control =
            Hold(Call(mDefinition, "GetControl( index as integer ) as PluginControl", index));
        return Call(control, "Create( parent as window ) as PluginControlInstance", mWindow);
    }

    // Prop(name) as "Type text", "" for nil; the Variant is released.
    static std::string Prop(TULEobject instance, const char* name)
    {
        TULEstring text = tarnhost::NewString(name);
        TULEobject variant = Call(instance, kProp, text);
        tarnhost::ReleaseString(text);
        std::string shown;
        if (variant)
            shown = tarnhost::VariantType(variant) + " " + tarnhost::VariantText(variant);
        // An object without a Variant type is shown by its class name instead, replacing the text
        // built above. A picture read from a control's Photo therefore shows as "Picture".
        if (variant && tarnhost::VariantType(variant).empty())
            shown = tarnhost::ClassNameOf(variant);
        tarnhost::Release(variant);
        return shown;
    }
    // Prop(name) = value; the value is released.
    static void SetProp(TULEobject instance, const char* name, TULEobject value)
    {
        TULEstring text = tarnhost::NewString(name);
        Call<void>(instance, kSetProp, text, value);
        tarnhost::ReleaseString(text);
        tarnhost::Release(value);
    }
    // A service as the fixture's code sees it: through the resolver Portage gave it.
    template <typename Function>
    Function Bridge(const char* name) const
    {
        // The function type comes entirely from the caller, so each use must spell out the exact
        // signature of the service it names.
        return reinterpret_cast<Function>(mResults->bridge(name));
    }

    TULEobject mDefinition = nullptr;
    TULEobject mWindow = nullptr;
    // Handed out by the library and not owned here, so TearDown leaves it alone. The last test
    // reads it for the last time while objects still keep the library loaded.
    DesignTimeResultsRecord* mResults = nullptr;
    std::vector<TULEobject> mHeld;
};

TEST_F(DesignInstancesTest, ClassConstructorAsksTheHostAboutItselfThroughTheBridge)
{
    // The folder and the font must be set before the instance is made, because the constructor
    // asks for them while Create runs and the record keeps the answers it got then.
    TULEobject folder = FolderItem(L"C:\\projects\\demo");
    tarnhost::Call<void>(tarnhost::FindGlobalMethod("PortageSetProjFolder( file as FolderItem )"), folder);
    TULEstring font = tarnhost::NewString("Verdana");
    auto setFont =
        tarnhost::FindGlobalMethod("PortageSetDefaultFontAndSize( fontName as String, size as Integer )");
    tarnhost::Call<void>(setFont, font, int32_t{13});
    tarnhost::ReleaseString(font);

    // Settled during SetUp already, as the library's entry runs while the plug-in is being loaded.
    EXPECT_TRUE(mResults->instanceDuringEntry) << "CreateInstance of its own class while its entry runs";
    TULEobject counter = NewClassInstance(0);
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(tarnhost::IsA(counter, "PluginClassInstance"));
    EXPECT_EQ(mResults->counterConstructed, 1);
    // The constructor wrote 7 under one spelling and read it under another, so this holds only if
    // property names ignore case.
    EXPECT_EQ(mResults->countReadBack, 7) << "written as COUNT, read as count";
    EXPECT_FALSE(mResults->wrongTypeWritten) << "Count is no Double";
    EXPECT_FALSE(mResults->unknownWritten);
    EXPECT_EQ(Prop(counter, "Label"), "String made");
    // The fourth lookup is expected to find nothing. The other three must give the very functions
    // the library lists as its own.
    EXPECT_THAT(mResults->methodsFound, ElementsAre(mResults->ownMethods[0], mResults->ownMethods[1],
                                                    mResults->ownMethods[2], nullptr));
    // Compares pointers: the constructor must be given the same FolderItem object that was set,
    // not an equal one.
    EXPECT_EQ(mResults->projectFolder, folder);
    EXPECT_EQ(mResults->debugMode, 1);
    EXPECT_EQ(mResults->runtime, 0);
    EXPECT_EQ(Prop(counter, "Font"), "String Verdana");
    EXPECT_EQ(mResults->fontSize, 13);

    // The counter was not given to Hold, so this is its last reference and the destructor has run
    // by the next line.
    tarnhost::Release(counter);
    EXPECT_EQ(mResults->counterDestroyed, 1);
    // Both settings were made through global methods, not on an object this test owns, so they are
    // reset by hand before the folder's reference is given back.
    tarnhost::Call<void>(tarnhost::FindGlobalMethod("PortageSetProjFolder( file as FolderItem )"), nullptr);
    tarnhost::Call<void>(setFont, nullptr, int32_t{0});
    tarnhost::Release(folder);
}

TEST_F(DesignInstancesTest, ClassPropertiesReadAndWriteThroughVariants)
{
    TULEobject counter = Hold(NewClassInstance(0));
    ASSERT_NE(counter, nullptr);
    // All writes are done before the first read, so a write that spills into a neighbouring
    // property shows up below. Names differ in case from those in the read table, and for a name
    // written twice the later value must win. SetProp releases each value.
    struct Write {
        const char* name;
        TULEobject value;
    } writes[] = {
        {"count", tarnhost::NewVariant(12)},
        {"Ratio", tarnhost::NewDoubleVariant(0.5)},
        {"FLAG", tarnhost::NewBooleanVariant(true)},
        {"Tint", tarnhost::NewColorVariant(0xFF8000)},
        {"width", tarnhost::NewVariant(640)},
        {"Twice", tarnhost::NewVariant(5)},
        {"Title", tarnhost::NewVariant(std::string("first"))},
        {"Title", tarnhost::NewVariant(std::string("second"))},
        {"Label", tarnhost::NewVariant(std::string("one"))},
        {"Label", tarnhost::NewVariant(std::string("two"))},
        {"Shade", tarnhost::NewSingleVariant(2.5f)},
        {"Photo", tarnhost::NewPicture(1, 1)},
        {"Stop", tarnhost::NewVariant(3)},
        {"Hidden", tarnhost::NewVariant(9)},
        {"Count", tarnhost::NewVariant(std::string("not a number"))},
    };
    for (const Write& write : writes)
        SetProp(counter, write.name, write.value);

    // Count was first set to 12 and last to a text, so 0 shows that the text replaced the number.
    // Tint is 0xFF8000, which is 16744448 in decimal. A property that cannot be read gives nil,
    // which Prop shows as "".
    struct Read {
        const char* name;
        const char* shown;
    } reads[] = {
        {"COUNT", "Integer 0"},  // the text reads as 0
        {"Ratio", "Double 0.5"},
        {"flag", "Boolean True"},
        {"Tint", "Color 16744448"},
        {"WIDTH", "Integer 640"},
        {"Twice", "Integer 5"},
        {"Title", "String second"},
        {"Label", "String two"},
        {"Shade", ""},          // no Single for classes
        {"Photo", ""},          // nor Picture
        {"Stop", "Integer 0"},  // the first Stop has no setter: nothing more is set
        {"Hidden", ""},         // shared properties are not the instance's
        {"WriteOnly", ""},      // no getter
        {"ReadOnly", "Integer 0"},
        {"NoSuch", ""},
    };
    for (const Read& read : reads)
        EXPECT_EQ(Prop(counter, read.name), read.shown) << read.name;

    // The class's own data begins 8 bytes into the block, or two int32_t, so offset 28 is element
    // 2 + 7 = 9 and offset 32 is element 10. The single write of 5 to Twice must have reached both
    // fields, since two properties share that name.
    auto* data = static_cast<int32_t*>(tarnhost::InstanceData(counter, "PluginClassInstance"));
    EXPECT_EQ(data[2 + 28 / 4], 5) << "the first Twice";
    EXPECT_EQ(data[2 + 32 / 4], 5) << "the second Twice";
}

// Uses the typed object services, which go around the Variant accessors: the same Photo property
// gives nothing through Prop on a class instance.
TEST_F(DesignInstancesTest, ObjectsStoredDirectlyInAClassInstanceAreItsOwn)
{
    TULEobject counter = NewClassInstance(0);
    ASSERT_NE(counter, nullptr);
    TULEobject picture = tarnhost::NewPicture(1, 1);
    EXPECT_TRUE(Bridge<bool (*)(TULEobject, const char*, TULEobject)>("TULESetPropValueObject")(
        counter, "photo", picture));
    // The test drops its own reference before reading back, so from here the picture stays alive
    // only if the instance took a reference of its own.
    tarnhost::Release(picture);
    TULEobject read = nullptr;
    EXPECT_TRUE(Bridge<bool (*)(TULEobject, const char*, TULEobject*)>("TULEGetPropValueObject")(
        counter, "Photo", &read));
    EXPECT_EQ(read, picture);
    // The count goes from 1, held by the instance alone, to 2 because the read hands its caller a
    // new reference. The two releases below bring it to 0.
    EXPECT_EQ(tarnhost::ReferenceCount(picture), 2) << "one for the instance, one for this reader";
    tarnhost::Release(read);
    tarnhost::Release(counter);  // the ledger check after the test sees the picture released
}

// Class 1 is over the limit and class 2 sits exactly on it, so the two together fix the boundary:
// 4096 bytes are still accepted.
TEST_F(DesignInstancesTest, ClassDataLimitIs4096Bytes)
{
    // ElementsAre below compares the whole debug output, so anything written while loading has to
    // go first.
    tarnhost::ClearDebugOutput();
    EXPECT_EQ(NewClassInstance(1), nullptr);
    EXPECT_THAT(tarnhost::DebugOutput(),
                ElementsAre("Couldn't create instance of Hugebecause the instance data is more than 4K."));
    TULEobject exact = Hold(NewClassInstance(2));
    ASSERT_NE(exact, nullptr);
    auto* data = static_cast<uint8_t*>(tarnhost::InstanceData(exact, "PluginClassInstance"));
    // The data starts after 8 bytes, so its last byte is at 8 + 4095 = 4103.
    EXPECT_EQ(data[8 + 4095], 0x5A) << "the constructor wrote the last of its 4096 bytes";
}

// Both sizes must be turned down before any of the control's code runs; the empty call record
// shows that not even a constructor was reached.
TEST_F(DesignInstancesTest, ControlsWhoseDataSizeNoBlockCanHoldGiveNil)
{
    EXPECT_EQ(NewControlInstance(2), nullptr) << "a negative data size";
    EXPECT_EQ(NewControlInstance(3), nullptr) << "a block far beyond 64 MiB";
    EXPECT_STREQ(mResults->calls, "") << "no callback of a refused control runs";
}

TEST_F(DesignInstancesTest, ControlCallbacksSeeTheirBlockThroughTheBridge)
{
    // Not given to Hold, because the test needs to release the last reference itself and look at
    // the record afterwards. Two callbacks are recorded by the end of Create, and the release adds
    // two more.
    TULEobject gauge = NewControlInstance(0);
    ASSERT_NE(gauge, nullptr);
    EXPECT_STREQ(mResults->calls, "co");
    const ControlBounds& b = mResults->boundsAtConstruction;
    // The bounds are ordered top, left, bottom, right, so a new control is 100 wide and 50 high at
    // the parent's corner. The positions below give the same size as width and height.
    EXPECT_THAT((std::vector<int>{b.top, b.left, b.bottom, b.right}), ElementsAre(0, 0, 50, 100));
    EXPECT_THAT(mResults->positionsAtOpen, ElementsAre(0, 0, 100, 50, 0));
    EXPECT_EQ(mResults->visibleAtOpen, 1);
    EXPECT_EQ(mResults->enabledAtOpen, 1);
    EXPECT_EQ(mResults->windowAtOpen, mWindow);
    EXPECT_EQ(mResults->pokeFound, mResults->pokeFunction) << "found by name, result and parameters";
    EXPECT_EQ(Prop(gauge, "Tint"), "Color 3368652") << "set by its constructor";

    EXPECT_EQ(Prop(gauge, "NativeHandle"),
              "Integer " + std::to_string(reinterpret_cast<uintptr_t>(tarnhost::WindowHandle(mWindow))))
        << "no handle of its own: the parent window's";
    // A value set here takes the place of the parent's handle: 0x1234 is 4660.
    SetProp(gauge, "HandleValue", tarnhost::NewVariant(0x1234));
    EXPECT_EQ(Prop(gauge, "NativeHandle"), "Integer 4660");

    // This raw pointer is kept past the release on purpose. The services are asked about it once
    // while the gauge lives and again when it is gone, and must tell the two apart.
    void* instance = mResults->lastGauge;
    auto visible = Bridge<uint8_t (*)(void*)>("GetControlVisible");
    EXPECT_EQ(visible(instance), 1);
    tarnhost::Release(gauge);
    EXPECT_STREQ(mResults->calls, "coxd");
    EXPECT_EQ(visible(instance), 0) << "a destroyed instance is no longer one: the host is asked";
    int32_t value = -1;
    EXPECT_FALSE(
        Bridge<bool (*)(void*, const char*, int32_t*)>("TULEGetPropValueInt")(instance, "Level", &value));
}

TEST_F(DesignInstancesTest, ControlPropertiesAndPositionServices)
{
    TULEobject gauge = Hold(NewControlInstance(0));
    ASSERT_NE(gauge, nullptr);
    // Gives the control a left edge of 10 and a width of 100. When Left becomes 30 below, the
    // width must still be 100; keeping the right edge at 110 would give 80.
    Call<void>(gauge, "Move( x as integer, y as integer, width as integer, height as integer )", 10, 0, 100,
               50);
    // Unlike classes, controls also take Single and Picture values. Units is written as 0x102 and
    // read back as 2, as only its low byte is kept; Active at 256 has a low byte of 0 for the same
    // reason. The second Caption and the second Photo replace the first.
    struct Write {
        const char* name;
        TULEobject value;
    } writes[] = {
        {"level", tarnhost::NewVariant(3)},
        {"Ratio", tarnhost::NewDoubleVariant(1.25)},
        {"Speed", tarnhost::NewSingleVariant(0.5f)},
        {"Sized", tarnhost::NewSingleVariant(0.75f)},
        {"On", tarnhost::NewBooleanVariant(true)},
        {"Caption", tarnhost::NewVariant(std::string("first"))},
        {"Caption", tarnhost::NewVariant(std::string("second"))},
        {"Units", tarnhost::NewVariant(0x102)},
        {"Photo", tarnhost::NewPicture(1, 1)},
        {"Photo", tarnhost::NewPicture(2, 2)},
        {"Left", tarnhost::NewVariant(30)},     // ctlPosSetter 0 keeps the width
        {"Shown", tarnhost::NewVariant(256)},   // any non-zero value shows
        {"Active", tarnhost::NewVariant(256)},  // only the low byte counts: disabled
    };
    for (const Write& write : writes)
        SetProp(gauge, write.name, write.value);
    // Enabled is not among the writes. It must show the state that writing Active left behind.
    struct Read {
        const char* name;
        const char* shown;
    } reads[] = {
        {"LEVEL", "Integer 3"},       {"Ratio", "Double 1.25"}, {"Speed", "Single 0.5"},
        {"Sized", "Single 0.75"},     {"on", "Boolean True"},   {"Caption", "String second"},
        {"Units", "Integer 2"},       {"Photo", "Picture"},     {"Left", "Integer 30"},
        {"Width", "Integer 100"},     {"Shown", "Integer 1"},   {"Active", "Integer 0"},
        {"Enabled", "Boolean False"}, {"NoSuch", ""},
    };
    for (const Read& read : reads)
        EXPECT_EQ(Prop(gauge, read.name), read.shown) << read.name;

    SetProp(gauge, "Mirror", tarnhost::NewVariant(9));
    EXPECT_EQ(Prop(gauge, "Level"), "Integer 9") << "its setter wrote Level through the bridge";
    EXPECT_EQ(Prop(gauge, "Mirror"), "Integer 9") << "its getter read Level through the bridge";
    // Active is set back to 1 first. It was 0 already from the write of 256, so without this step
    // the 0 read below would prove nothing about Enabled.
    SetProp(gauge, "Active", tarnhost::NewVariant(1));
    SetProp(gauge, "Enabled", tarnhost::NewBooleanVariant(false));
    EXPECT_EQ(Prop(gauge, "Active"), "Integer 0") << "Enabled = False without such a property";

    // The position is kept in 16 bits: 70000 - 65536 = 4464, while -5 fits and keeps its sign.
    Call<void>(gauge, "Move( x as integer, y as integer, width as integer, height as integer )", 70000, -5,
               10, 10);
    EXPECT_EQ(Prop(gauge, "Left"), "Integer 4464") << "70000 truncated to 16 bits";
    EXPECT_EQ(Prop(gauge, "Top"), "Integer -5");
    EXPECT_EQ(Prop(gauge, "Height"), "Integer 10");
}

TEST_F(DesignInstancesTest, DrawPrefersTheNewerSlotAndShiftsTheOriginForTheOlderOne)
{
    TULEobject gauge = Hold(NewControlInstance(0));
    ASSERT_NE(gauge, nullptr);
    // The size of 4 by 3 is smaller than the 6 by 5 picture, so the picture has pixels outside the
    // control that must stay untouched.
    Call<void>(gauge, "Move( x as integer, y as integer, width as integer, height as integer )", 20, 10, 4,
               3);
    TULEobject graphics = tarnhost::NewGraphics(6, 5);
    auto setOrigin = Service<void (*)(TULEobject, int32_t, int32_t)>("TULESetGraphicsOrigin");
    // The origin starts at something other than 0 so that restoring it can be told from resetting
    // it.
    setOrigin(graphics, 1, 1);
    Call<void>(gauge, "Draw( g as Graphics )", graphics);
    // The gauge draws at (20, 10) in its parent's coordinates, so an origin of (-20, -10) brings
    // its corner to pixel (0, 0). The earlier origin of (1, 1) is replaced for the call, not added
    // to.
    EXPECT_THAT(mResults->originAtRedraw, ElementsAre(-20, -10));
    int32_t x = 0, y = 0;
    Service<void (*)(TULEobject, int32_t*, int32_t*)>("TULEGetGraphicsOrigin")(graphics, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 1)) << "restored";
    const tarnhost::PicturePixels* pixels = tarnhost::PictureContents(graphics);
    EXPECT_EQ(pixels->At(0, 0), 0x3366CCu) << "drawn at its place in the parent, landing top-left";
    // Pixel (3, 2) is the last one inside the 4 by 3 area, and (4, 2) is the first one to its
    // right.
    EXPECT_EQ(pixels->At(3, 2), 0x3366CCu);
    EXPECT_EQ(pixels->At(4, 2), 0u);

    // Cleared before the dial is made, so the single letter expected below covers both its
    // creation and its drawing.
    std::memset(mResults->calls, 0, sizeof mResults->calls);
    TULEobject dial = Hold(NewControlInstance(1));
    setOrigin(graphics, 2, 3);
    Call<void>(dial, "Draw( g as Graphics )", graphics);
    EXPECT_STREQ(mResults->calls, "w") << "only the newer slot";
    Service<void (*)(TULEobject, int32_t*, int32_t*)>("TULEGetGraphicsOrigin")(graphics, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(2, 3));
    tarnhost::Release(graphics);
}

TEST_F(DesignInstancesTest, MethodLookupOnOtherObjectsIsTheHosts)
{
    TULEobject dictionary = tarnhost::NewObject("Dictionary");
    const char* declaration = "HasKey(key As Variant) As Boolean";
    // The bridged lookup must give the same function pointer as asking the host directly, here for
    // an object the plug-in did not define.
    auto load = Bridge<tarnhost::AnyFunction (*)(TULEobject, const char*)>("TULELoadObjectMethod");
    EXPECT_EQ(load(dictionary, declaration), tarnhost::FindMethod(dictionary, declaration));
    tarnhost::Release(dictionary);
}

TEST_F(DesignInstancesTest, ViewsAndInstancesKeepTheLibraryLoadedUntilTheLastGoes)
{
    // Taken without Hold, because the held views are all released below and this one has to
    // outlive them.
    TULEobject counterClass = Call(mDefinition, "GetClass( index as integer ) as PluginClass", 0);
    TULEobject gauge = NewControlInstance(0);
    TULEobject counter = NewClassInstance(0);
    tarnhost::Release(mDefinition);
    mDefinition = nullptr;
    tarnhost::Release(mPortage);
    mPortage = nullptr;
    // Released and cleared here so that TearDown does not release them again. From now on only
    // counterClass, gauge and counter keep the library in use.
    for (TULEobject view : mHeld)
        tarnhost::Release(view);
    mHeld.clear();
    ASSERT_NE(GetModuleHandleW(L"DesignTime.dll"), nullptr);

    SetProp(counter, "Count", tarnhost::NewVariant(4));
    EXPECT_EQ(Prop(counter, "Count"), "Integer 4");
    EXPECT_EQ(Prop(gauge, "Tint"), "Color 3368652");
    std::string name;
    EXPECT_TRUE(tarnhost::GetString(counterClass, "Name", &name));
    EXPECT_EQ(name, "Counter");
    TULEobject another = Call(counterClass, "Create() as PluginClassInstance");
    EXPECT_NE(another, nullptr);

    tarnhost::Release(gauge);
    EXPECT_STREQ(mResults->calls, "coxd");
    // The library must still be there before each release, including the last one, and be gone
    // right after the loop. Making another instance from the view first adds one more holder to
    // the chain.
    for (TULEobject object : {counter, another, counterClass}) {
        ASSERT_NE(GetModuleHandleW(L"DesignTime.dll"), nullptr);
        tarnhost::Release(object);
    }
    EXPECT_EQ(GetModuleHandleW(L"DesignTime.dll"), nullptr) << "the last holder unloaded it";
    // The inherited member was released above, so a new object is put in its place before the
    // fixture's TearDown runs.
    mPortage = tarnhost::NewObject("Portage");
}

}  // namespace
