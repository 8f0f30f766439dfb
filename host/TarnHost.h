// The stand-in IDE host: the host side of the plug-in interface, for tests and tools.
//
// Contract
// - One host per process (the resolver handed to plug-ins is a bare C function pointer). Install()
//   gives a fresh host with its built-in classes; Reset() destroys every object it still holds,
//   unloads the libraries it loaded and forgets every registration. Tests call Install() first and
//   Reset() last; a test fixture usually releases the raised exceptions and checks that Leaks()
//   is empty before Reset().
// - Resolver() answers every host service name, null for unknown names and for names withheld
//   with Withhold(). Lookups() counts how often each name was asked for.
// - LoadPlugin() loads a plug-in DLL by path and calls its TULEPluginMain with Resolver().
//   Registration reads the plug-in's records itself (any version up to 13; higher versions are
//   ignored), writes each class's instance-data offset into the record's dataOffset word and a
//   fresh identifier into every event entry.
// - Objects: a 24-byte header followed by the data of each class of the chain, base class first,
//   each at its own offset; a class reference's fourth 32-bit word is the object size including
//   the header. Constructors run base first, destructors derived first. Objects and strings are
//   reference counted; the ledger (Leaks()) lists every one still alive.
// - Strings carry an encoding tag; conversions go through Windows code pages. The empty string
//   is null.
// - Nothing the host hands out through this API carries a reference unless it says "owned".
//
// Built-in classes: RuntimeException (property "Message"), NilObjectException,
// OutOfMemoryException, UnsupportedFormatException, Control, FolderItem, Dictionary, Collection,
// MemoryBlock, Variant, Picture, Graphics, Window (these three below), Brume.Rect ("Left", "Top",
// "Width", "Height" and a constructor of all four), Database (made by
// "TULEdbDatabaseFromDBDatabase"). Built-in global methods: "StrComp(lhs as string, rhs as string,
// compareMode as integer) as integer" (mode 0 compares bytes, any other mode text without regard to
// case; the result is -1, 0 or 1), "LenB( s as string ) as integer".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" {
typedef struct TULEstringOpaque* TULEstring;
typedef struct TULEobjectOpaque* TULEobject;
}

namespace tarnhost {

using Resolver = void* (*)(const char* serviceName);
using AnyFunction = void (*)();

constexpr uint32_t kEncodingUTF8 = 0x08000100;
constexpr uint32_t kEncodingUTF16 = 0x100;
constexpr uint32_t kEncodingASCII = 0x600;
constexpr uint32_t kEncodingWindowsLatin1 = 0x0500;
constexpr uint32_t kEncodingUnknown = 0xFFFF;

// ---- Life cycle and resolver ----
void Install();
void Reset();
Resolver HostResolver();
void Withhold(const std::string& serviceName);
void WithholdNothing();
int Lookups(const std::string& serviceName);
std::vector<std::string> ServiceNames();

// ---- Plug-ins ----
// Loads the library and runs its entry; false with a message when either is missing.
bool LoadPlugin(const std::wstring& path, std::string* error);
// A file in the folder of the running program, where the build puts every plug-in and tool.
std::wstring BesideProgram(const std::wstring& name);
int AnnouncedVersion();  // last "RegisterPluginVersion" value; -1 when none

// ---- What was registered, in registration order ----
// What a registration is, each kind with the name KindName gives it: one list for both.
#define TARNHOST_KINDS(X)                                                                                    \
    X(Class, "class")                                                                                        \
    X(ClassExtension, "classExtension")                                                                      \
    X(Control, "control")                                                                                    \
    X(Interface, "interface")                                                                                \
    X(Module, "module")                                                                                      \
    X(GlobalMethod, "globalMethod")                                                                          \
    X(Structure, "structure")                                                                                \
    X(Enum, "enum")
enum class Kind {
#define TARNHOST_KIND(name, text) name,
    TARNHOST_KINDS(TARNHOST_KIND)
#undef TARNHOST_KIND
};
const char* KindName(Kind kind);

struct Member {
    std::string kind;                // "property", "method", "event", "eventHandler", "constant",
                                     // "sharedProperty", "sharedMethod", "delegate", "enum", "field"
    std::string text;                // declaration, or "Name As Type" for properties
    AnyFunction function = nullptr;  // methods and shared methods: the entry's function word
};

struct Registered {
    Kind kind;
    std::string name;        // declaration for global methods
    std::string superclass;  // classes and controls; empty for none
    int32_t version = 0;     // record version; announced version for single entries
    int32_t dataSize = 0;
    int32_t dataOffset = 0;
    int32_t objectSize = 0;  // including the header
    bool hasConstructor = false;
    bool hasDestructor = false;
    std::vector<Member> members;
    const void* record = nullptr;
};
std::vector<Registered> Registrations();
const Registered* FindRegistered(Kind kind, const std::string& name);

// ---- Objects ----
void* ClassReference(const std::string& className);  // as "pluginObjectType"; null if unknown
TULEobject NewObject(const std::string& className);  // constructed; owned by the caller
void Retain(TULEobject object);
void Release(TULEobject object);
std::string ClassNameOf(TULEobject object);
bool IsA(TULEobject object, const std::string& className);
void* InstanceData(TULEobject object, const std::string& className);  // that class's data
int32_t ReferenceCount(TULEobject object);

// Method of an object's class chain, or a global method, by declaration; null when none. A
// method entry with a setter word also answers its assigning form: "Prop( name as string ) as
// Variant" with a setter is found as "Prop( name as string, assigns value as Variant )".
AnyFunction FindMethod(TULEobject object, const std::string& declaration);
AnyFunction FindGlobalMethod(const std::string& declaration);
// A method of a registered module, or a shared method of a registered class (called without an
// instance), by declaration; null when none.
AnyFunction FindModuleMethod(const std::string& moduleName, const std::string& declaration);
AnyFunction FindSharedMethod(const std::string& className, const std::string& declaration);

template <typename Result, typename... Args>
Result Call(AnyFunction function, Args... args)
{
    return reinterpret_cast<Result (*)(Args...)>(function)(args...);
}

// Events: the identifier the host wrote into a class's or control's event entry (0 when none),
// and the handler "GetEventInstance" gives for that control and identifier.
// A plug-in calls a handler as handler(control, the event's arguments...), cdecl; Boolean results
// are bool.
int32_t EventId(const std::string& className, const std::string& eventName);
void SetEventHandler(TULEobject control, int32_t eventId, AnyFunction handler);

// ---- Control callbacks ----
// Calls of a registered control's behaviour slots with the arguments the IDE passes: the redraw
// slot with a Graphics, mouse slots with coordinates in the window that holds the control, focus
// and menu slots with the control alone, and the key slot with the IDE's key character code (Home
// 1, Enter 3, End 4, Insert 5, Backspace 8, Tab 9, Page Up 11, Page Down 12, Return 13, Left 28,
// Right 29, Up 30, Down 31, Delete 127, any other key its character), the virtual key code and the
// modifier bits below. Each tells whether the control has the slot, and what it returned.
// A control made by NewControl gets these calls from the messages reaching the host's procedure
// of its native window too: WM_KEYDOWN and WM_SYSKEYDOWN the key slot (modifiers from the thread's
// keyboard state; a key the slot handled goes no further), the left button's messages the mouse
// slots in the holding window's coordinates, WM_SETFOCUS and WM_KILLFOCUS the focus slots.
constexpr int32_t kShiftModifier = 0x200;
constexpr int32_t kAltModifier = 0x800;
constexpr int32_t kControlModifier = 0x1000;

struct SlotResult {
    bool called = false;
    int32_t value = 0;
};
bool ControlRedraw(TULEobject control, TULEobject graphics);
SlotResult ControlMouseDown(TULEobject control, int32_t x, int32_t y);
bool ControlMouseDrag(TULEobject control, int32_t x, int32_t y);
bool ControlMouseUp(TULEobject control, int32_t x, int32_t y);
bool ControlGotFocus(TULEobject control);
bool ControlLostFocus(TULEobject control);
SlotResult ControlKeyDown(TULEobject control, int32_t character, int32_t keyCode, int32_t modifiers);
SlotResult ControlNativeHandle(TULEobject control);
bool ControlEnableMenuItems(TULEobject control);

// ---- Arrays ("RuntimeArrayCreateSingleDimBoundedArray" and its services) ----
// Element kind 3 holds strings and 4 objects, each element with a reference of its own; any other
// kind holds plain 32-bit values.
TULEobject NewArray(int32_t elementKind, int32_t upperBound);  // owned; null below -1
bool IsArray(TULEobject object);
int32_t ArrayElementKind(TULEobject array);  // -1 for anything that is not an array
int32_t ArrayUBound(TULEobject array);       // -1 for an empty array or a non-array

// ---- Strings ----
TULEstring NewString(const std::string& bytes, uint32_t encoding = kEncodingUTF8);  // owned
void RetainString(TULEstring s);
void ReleaseString(TULEstring s);
std::string Bytes(TULEstring s);
uint32_t Encoding(TULEstring s);
std::string Utf8(TULEstring s);  // through UTF-16, so ill-formed UTF-8 reads as U+FFFD
int32_t StringReferenceCount(TULEstring s);

// ---- Properties (the same lookup the TULEGetPropValue services use) ----
bool GetInt(TULEobject object, const std::string& name, int32_t* value);
bool GetBool(TULEobject object, const std::string& name, bool* value);
bool GetDouble(TULEobject object, const std::string& name, double* value);
bool GetString(TULEobject object, const std::string& name, std::string* utf8);
bool GetOwnedString(TULEobject object, const std::string& name, TULEstring* owned);  // caller releases
bool GetOwnedObject(TULEobject object, const std::string& name, TULEobject* owned);  // caller releases
bool SetInt(TULEobject object, const std::string& name, int32_t value);
bool SetString(TULEobject object, const std::string& name, const std::string& utf8);
bool SetBool(TULEobject object, const std::string& name, bool value);
bool SetObject(TULEobject object, const std::string& name, TULEobject value);  // takes its own reference

// ---- Variants ----
// A Variant holds one value of a type: "Integer", "Double", "Single", "Boolean", "String",
// "Color" (made by Int32ToVariant, DoubleToVariant, SingleToVariant, BooleanToVariant,
// StringToVariant, ColorToVariant) and is read through "IntegerValue", "DoubleValue",
// "SingleValue", "BooleanValue", "StringValue" (each converting what it can) and "ObjectValue".
// Any object stands for a Variant holding itself: "ObjectValue" of an object without such a
// property is the object (TULEGetPropValueObject gives it with a reference for the caller).
TULEobject NewVariant(int32_t value);  // owned, each of these
TULEobject NewVariant(const std::string& utf8);
TULEobject NewDoubleVariant(double value);
TULEobject NewSingleVariant(float value);
TULEobject NewBooleanVariant(bool value);
TULEobject NewColorVariant(uint32_t color);
std::string VariantType(TULEobject variant);  // one of the type names above; "" for a non-variant
std::string VariantText(TULEobject variant);  // "StringValue" in UTF-8

// ---- Windows, controls, graphics and pictures ----
// A "Window" owns a hidden native top-level window (client area 640 × 480 unless set), made on the
// calling thread, which must also release it. Its "Handle" property and "TULEGetWindowHandle" give
// the HWND; "Left", "Top", "Width" and "Height" are its client area on the screen.
// A control made by NewControl owns a native child window of the given window at the given bounds,
// made before the control's constructor and open callbacks run, so that they already see its
// "Handle"; it goes after the close and destructor callbacks. Controls made by NewObject have no
// native window; their "Handle" is 0 until a test sets it. "GetControlBounds" gives top, left,
// bottom, right from the control's "Left", "Top", "Width" and "Height".
// A "Graphics" draws on a 32-bit bitmap through a memory device context: "Handle(type as integer)
// as integer" with type 1 gives that HDC, "ForeColor" (Color, 0xRRGGBB) is used by "FillRect( X as
// Integer, Y as Integer, Width as Integer, Height as Integer )", "DrawLine( X1 as Integer, Y1 as
// Integer, X2 as Integer, Y2 as Integer )" (both end points drawn) and "DrawPicture( Image as
// Picture, X, Y, DestWidth, DestHeight, SourceX, SourceY, SourceWidth, SourceHeight as Integer )"
// (a negative source size means the rest of the picture, a destination size that is not positive
// the source size). "Width", "Height" are the bitmap's. The origin ("OriginX", "OriginY",
// "TULEGetGraphicsOrigin", "TULESetGraphicsOrigin") is where logical (0, 0) lands on the bitmap, for
// the methods and the HDC alike. A Graphics made by NewObject has no bitmap and draws nothing.
// A "Picture" ("Constructor( width as integer, height as integer, depth as integer )", any depth
// taken as 32 bits, or "TULEBuildPictureFromBuffer"(width, height, 1, 24-bit rows, bytesPerRow),
// which needs width, height and rows and bytesPerRow holding a whole row) has "Width", "Height" and
// "Graphics", the same Graphics object on every read. A new bitmap is black.
// A test draws a control into NewGraphics(w, h) or into a picture's Graphics and reads the result
// with PictureContents(...)->At(x, y).
TULEobject NewWindow(int32_t width, int32_t height);  // owned
// The native window of a Window or of a control made by NewControl; null otherwise.
void* WindowHandle(TULEobject windowOrControl);
// The messages that reached the host's own procedure of that native window, oldest first: behind
// any procedure a plug-in put in front of it, they are what the plug-in passed on.
struct NativeMessage {
    uint32_t message;
    uint32_t wParam;
};
std::vector<NativeMessage> MessagesReceived(TULEobject windowOrControl);
// A new object of a registered control class (or of "Control") on window; owned; null when the
// class is no control class or window has no native window.
TULEobject NewControl(const std::string& className, TULEobject window, int32_t left, int32_t top,
                      int32_t width, int32_t height);
TULEobject NewGraphics(int32_t width, int32_t height);  // owned; no bitmap unless both positive
TULEobject NewPicture(int32_t width, int32_t height);   // owned; empty unless both positive

struct PicturePixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;                 // red, green, blue; top row first, rows not padded
    uint32_t At(int32_t x, int32_t y) const;  // 0xRRGGBB; 0xFFFFFFFF outside
};
// The pixels of a Picture or Graphics as they are now; null for other objects and for empty ones.
// Valid until the next call for the same bitmap or until its last object dies.
const PicturePixels* PictureContents(TULEobject pictureOrGraphics);
// The bitmap of a Picture or Graphics where it lies, not copied: width × height pixels 0x00RRGGBB,
// top row first; pixels is null for other objects and for empty ones. Valid while the bitmap lives
// and nothing draws on it.
struct PictureBitmap {
    int32_t width = 0;
    int32_t height = 0;
    const uint32_t* pixels = nullptr;
};
PictureBitmap PictureBits(TULEobject pictureOrGraphics);

// ---- Built-in containers ----
std::vector<std::pair<TULEobject, TULEobject>> DictionaryPairs(TULEobject dictionary);
std::vector<std::pair<TULEobject, std::string>> CollectionItems(TULEobject collection);

// ---- What plug-ins reported ----
struct AssertReport {
    std::string source;
    int32_t line;
    std::string condition;
};
const std::vector<AssertReport>& AssertReports();
std::vector<TULEobject> RaisedExceptions();  // each held by the host until released below
// Calls the real host would not survive, one line each: locking or releasing an object or string
// that is not (or no longer) alive, raising something that is not a live object, registering a
// null record or a class whose superclass the host does not know. The host
// itself carries on.
const std::vector<std::string>& Misuses();
void ReleaseRaisedExceptions();
std::vector<std::string> DebugOutput();  // OutputDebugString texts, UTF-8
void ClearDebugOutput();

// ---- Ledger ----
// One line per object or string still alive, naming its class or its bytes.
std::vector<std::string> Leaks();

}  // namespace tarnhost
