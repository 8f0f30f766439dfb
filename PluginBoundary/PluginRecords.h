/* Plug-in records: the static, read-only records a plug-in library hands to the IDE's
 * registration entry points, laid out byte for byte as the host reads them. 32-bit little-endian,
 * every field 4 bytes, no padding; the static_assert table at the end pins every offset and size.
 *
 * The structs describe the newest layout (version 10 and later for member entries). Older records
 * have shorter entries: a reader picks the entry stride by the record's interface version
 * (TarnPropertyEntryStride and friends) and checks the version thresholds below before it touches
 * a field that the record's version does not have.
 *
 * Plain C11 as well as C++: fixture plug-ins written in C include this header. */
#ifndef TARN_PLUGIN_RECORDS_H
#define TARN_PLUGIN_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TARN_STATIC_ASSERT(condition, text) static_assert(condition, text)
extern "C" {
#else
#define TARN_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

/* Host handles: reference-counted strings and objects owned by the host. Null is allowed
 * wherever the host takes one; a null string is the empty string. */
typedef struct TULEstringOpaque* TULEstring;
typedef struct TULEobjectOpaque* TULEobject;

/* Every host object starts with a header of this many bytes that belongs to the host; a class's
 * instance data follows it, after the data of its superclasses. A host class reference's fourth
 * 32-bit word is the size of its objects, header included. */
enum { kHostObjectHeaderSize = 24 };

/* The IDE's resolver: takes a NUL-terminated service name, returns the service's address or null
 * when the host has no such service. */
typedef void* (*HostResolver)(const char* serviceName);

/* The one export of every plug-in library, undecorated, cdecl. Called once, before anything else. */
typedef void (*TULEPluginMainFunction)(HostResolver resolver);

/* A function field of unspecified signature; cast to the signature of its slot before calling. */
typedef void (*TarnFunction)(void);

/* The host's copy of a string's bytes, filled by "PluginGetStringData" and freed by
 * "PluginDisposeStringData": a heap copy with four zero bytes after it, its length without them,
 * the encoding tag of the copy, and two words that belong to the host. */
typedef struct PluginStringData {
    char* bytes;
    uint32_t length;
    uint32_t encoding;
    uint32_t hostReserved[2];
} PluginStringData;

/* Bounds of a control as "GetControlBounds" gives them. */
typedef struct ControlBounds {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} ControlBounds;

/* Getter or setter word of a property whose value lives directly in the instance data at `param`. */
#define kTarnDirectAccess ((TarnFunction)(uintptr_t)0xFFFFFFFFu)

/* Version thresholds: each feature exists at the listed version and every later one. */
enum {
    kVersionConstants = 6,        /* constants in class and control records */
    kVersionFlags = 7,            /* method flags, class compatibility flags */
    kVersionSharedMembers = 9,    /* class shared members; module properties, structures, enums */
    kVersionAttributes = 10,      /* attribute fields in entries and records */
    kVersionDelegates = 11,       /* delegates and enums in class/control; control shared members */
    kVersionNestedInModules = 13, /* classes, interfaces, modules, controls inside modules */
    kHighestRecordVersion = 13    /* versioned records above this are refused */
};

typedef struct AttributeEntry {
    const char* name;
    const char* value; /* null for none */
} AttributeEntry;

typedef struct PropertyEntry {
    const char* group; /* inspector group; null for none */
    const char* name;
    const char* type;    /* "Integer", "String", "Color" ... */
    uint32_t flags;      /* scope bits, 0x1 invalidates control, 0x2 run time only */
    TarnFunction getter; /* null: write-only; kTarnDirectAccess; else getter(instance, param) */
    TarnFunction setter; /* null: read-only; kTarnDirectAccess; else setter(instance, param, v) */
    int32_t param;       /* offset of a direct value in the instance data, or getter argument */
    TarnFunction editor;
    int32_t enumCount;
    const char* const* enumEntries;
    int32_t attributeCount;           /* from version 10 */
    const AttributeEntry* attributes; /* from version 10 */
} PropertyEntry;

typedef struct MethodEntry {
    TarnFunction function;            /* null in interface declarations */
    TarnFunction setter;              /* second implementation of an "Assigns" method; null otherwise */
    const char* declaration;          /* "GetClass( index as integer ) as PluginClass" */
    uint32_t flags;                   /* from version 7 */
    int32_t attributeCount;           /* from version 10 */
    const AttributeEntry* attributes; /* from version 10 */
} MethodEntry;

typedef struct EventEntry {
    const char* declaration;
    int32_t eventId;                  /* zero in the record; the host writes it at registration */
    int32_t attributeCount;           /* from version 10 */
    const AttributeEntry* attributes; /* from version 10 */
} EventEntry;

typedef struct EventHandlerEntry {
    const char* name; /* the superclass event handled */
    TarnFunction implementation;
} EventHandlerEntry;

typedef struct ConstantEntry {
    const char* declaration; /* "kWindows = 1" */
    int32_t reserved;
    uint32_t flags;
    int32_t attributeCount;           /* from version 10 */
    const AttributeEntry* attributes; /* from version 10 */
} ConstantEntry;

typedef struct DelegateEntry {
    const char* declaration;
    uint32_t flags;
    int32_t attributeCount;
    const AttributeEntry* attributes;
} DelegateEntry;

typedef struct EnumEntry {
    const char* name;
    const char* type; /* null for the default */
    uint32_t flags;
    const char* const* fields;
    int32_t fieldCount;
    int32_t attributeCount;           /* from version 10 */
    const AttributeEntry* attributes; /* from version 10 */
} EnumEntry;

typedef struct StructureEntry {
    const char* name;
    uint32_t flags;
    const char* const* fields;
    int32_t fieldCount;
    int32_t attributeCount;           /* from version 10 */
    const AttributeEntry* attributes; /* from version 10 */
} StructureEntry;

typedef struct ClassRecord {
    int32_t version;
    const char* name;
    const char* superclass; /* host class or plug-in class; null for none */
    int32_t dataSize;       /* bytes of instance data this class adds */
    int32_t dataOffset;     /* written by the host at registration */
    void (*constructor)(TULEobject instance);
    void (*destructor)(TULEobject instance);
    const PropertyEntry* properties;
    int32_t propertyCount;
    const MethodEntry* methods;
    int32_t methodCount;
    EventEntry* events; /* the host writes event identifiers into these */
    int32_t eventCount;
    const EventHandlerEntry* eventHandlers;
    int32_t eventHandlerCount;
    const char* interfaces;           /* implemented interface names as one text; null for none */
    const AttributeEntry* attributes; /* from version 10 */
    int32_t attributeCount;
    const ConstantEntry* constants; /* from version 6 */
    int32_t constantCount;
    uint32_t flags;                        /* compatibility flags, from version 7 */
    const PropertyEntry* sharedProperties; /* from version 9 */
    int32_t sharedPropertyCount;
    const MethodEntry* sharedMethods; /* from version 9 */
    int32_t sharedMethodCount;
    const DelegateEntry* delegates; /* from version 11 */
    int32_t delegateCount;
    const EnumEntry* enums; /* from version 11 */
    int32_t enumCount;
    int32_t reserved;
} ClassRecord;

/* Callbacks of a control, a table the plug-in owns for as long as its record; a null slot is not
 * implemented. Every slot is called on the host's main thread with the instance first. Portage
 * calls slots 0, 1, 2, 9, 10, 12 and 21; the host calls the others; the slots marked as the host's
 * are never called by either product. */
typedef struct ControlBehaviour {
    /* slot 0: right after a design-time instance is made; no result */
    void (*constructor)(TULEobject instance);
    /* slot 1: when the instance is destroyed, after slot 10; no result */
    void (*destructor)(TULEobject instance);
    /* slot 2: draw with the graphics origin at the control's top-left corner (used when slot 12
     * is null); no result */
    void (*redraw)(TULEobject instance, TULEobject graphics);
    /* slot 3, window coordinates: non-zero when the control handled the press, 0 when not */
    int (*mouseDown)(TULEobject instance, int32_t x, int32_t y);
    /* slots 4 and 5, window coordinates; no result */
    void (*mouseDrag)(TULEobject instance, int32_t x, int32_t y);
    void (*mouseUp)(TULEobject instance, int32_t x, int32_t y);
    /* slots 6 and 7; no result */
    void (*gotFocus)(TULEobject instance);
    void (*lostFocus)(TULEobject instance);
    /* slot 8: non-zero when the control handled the key, 0 to leave it to the host */
    int (*keyDown)(TULEobject instance, int32_t character, int32_t keyCode, int32_t modifiers);
    /* slot 9: right after slot 0 at creation; no result */
    void (*open)(TULEobject instance);
    /* slot 10: first step of destruction; no result */
    void (*close)(TULEobject instance);
    /* slot 11: the host's */
    TarnFunction slot11;
    /* slot 12: draw with the origin unchanged, preferred to slot 2; no result */
    void (*draw)(TULEobject instance, TULEobject graphics);
    /* slots 13 to 20: the host's */
    TarnFunction slots13to20[8];
    /* slot 21: the control's native handle; 0 for none, and the host's own is used */
    uint32_t (*handle)(TULEobject instance);
    /* slot 22: the host's */
    TarnFunction slot22;
    /* slot 23: before the host shows a menu, so the control can enable its items; no result */
    void (*enableMenuItems)(TULEobject instance);
} ControlBehaviour;

typedef struct ControlRecord {
    int32_t version;
    const char* name;
    int32_t dataSize;
    uint32_t flags; /* control flags, also its compatibility flags */
    int32_t toolbarPicture;
    int32_t toolbarDownPicture;
    int32_t defaultWidth;
    int32_t defaultHeight;
    const PropertyEntry* properties;
    int32_t propertyCount;
    const MethodEntry* methods;
    int32_t methodCount;
    EventEntry* events;
    int32_t eventCount;
    const ControlBehaviour* behaviour; /* null for none */
    int32_t dataOffset;                /* written by whoever makes an instance */
    const EventHandlerEntry* eventHandlers;
    int32_t eventHandlerCount;
    const char* interfaces;
    const AttributeEntry* attributes; /* from version 10 */
    int32_t attributeCount;
    const ConstantEntry* constants; /* from version 6 */
    int32_t constantCount;
    const PropertyEntry* sharedProperties; /* from version 11 */
    int32_t sharedPropertyCount;
    const MethodEntry* sharedMethods; /* from version 11 */
    int32_t sharedMethodCount;
    const DelegateEntry* delegates; /* from version 11 */
    int32_t delegateCount;
    const EnumEntry* enums; /* from version 11 */
    int32_t enumCount;
} ControlRecord;

typedef struct InterfaceRecord {
    int32_t version;
    const char* name;
    const MethodEntry* methods; /* declarations only; function fields null */
    int32_t methodCount;
    const AttributeEntry* attributes; /* from version 10 */
    int32_t attributeCount;
} InterfaceRecord;

/* 64 bytes below version 13, 96 from version 13: the nested arrays exist only from 13. */
typedef struct ModuleRecord {
    int32_t version;
    const char* name;
    const MethodEntry* methods;
    int32_t methodCount;
    const ConstantEntry* constants;
    int32_t constantCount;
    const PropertyEntry* properties; /* from version 9 */
    int32_t propertyCount;
    const StructureEntry* structures; /* from version 9 */
    int32_t structureCount;
    const EnumEntry* enums; /* from version 9 */
    int32_t enumCount;
    const AttributeEntry* attributes; /* from version 10 */
    int32_t attributeCount;
    const DelegateEntry* delegates; /* from version 11 */
    int32_t delegateCount;
    ClassRecord* const* classes; /* from version 13 */
    int32_t classCount;
    const InterfaceRecord* interfaces; /* from version 13, inline */
    int32_t interfaceCount;
    struct ModuleRecord* const* modules; /* from version 13 */
    int32_t moduleCount;
    ControlRecord* const* controls; /* from version 13 */
    int32_t controlCount;
} ModuleRecord;

/* One column of a table a database engine is asked to create or extend: a list built by Portage
 * for the length of one call (the engine must not keep it). The texts are host strings as the IDE
 * passed them, not locked again. */
typedef struct ColumnEntry {
    struct ColumnEntry* next; /* null at the end */
    TULEstring name;
    int32_t typeId;
    int32_t nullable;    /* allowNull(i) from CreateTable, the mandatory flag from AddColumn */
    TULEstring typeName; /* null when not known */
} ColumnEntry;

/* A database engine's schema functions, all cdecl; db is the engine's own database handle and
 * every text a host string. A null function is not implemented. */
typedef void (*DBCreateTableFunction)(void* db, TULEstring tableName, ColumnEntry* columns,
                                      const uint8_t* primaryKeyFlags, int32_t primaryKeyCount);
typedef void (*DBAddColumnFunction)(void* db, TULEstring tableName, ColumnEntry* column);
/* Sets an array of type ids, one NUL-terminated text of comma-separated type names and the
 * number of ids; all three stay the engine's. */
typedef void (*DBGetSupportedTypesFunction)(const int32_t** typeIds, const char** names, int32_t* count);
typedef void (*DBDropTableFunction)(void* db, TULEstring tableName);
typedef void (*DBDropColumnFunction)(void* db, TULEstring tableName, TULEstring columnName);
typedef void (*DBAlterTableNameFunction)(void* db, TULEstring oldTableName, TULEstring newTableName);
typedef void (*DBAlterColumnNameFunction)(void* db, TULEstring tableName, TULEstring oldColumnName,
                                          TULEstring newColumnName);
typedef void (*DBAlterColumnTypeFunction)(void* db, TULEstring tableName, TULEstring columnName,
                                          TULEstring oldType, TULEstring newType);
typedef void (*DBAlterColumnConstraintFunction)(void* db, TULEstring tableName, TULEstring columnName,
                                                TULEstring whichConstraint, TULEstring oldConstraint,
                                                TULEstring newConstraint);

/* The part of a database engine record ("PluginRegisterDBEngine") that Portage reads; the other
 * fields, and whatever follows the last one here, belong to the host's database interface. */
typedef struct DatabaseEngineRecord {
    uint8_t reserved0[5];
    uint8_t options;
    uint8_t reserved6[22];
    DBCreateTableFunction createTable;
    TarnFunction reserved32[3];
    DBAddColumnFunction addColumn;
    TarnFunction reserved48[6];
    DBGetSupportedTypesFunction getSupportedTypes;
    DBDropTableFunction dropTable;
    DBDropColumnFunction dropColumn;
    DBAlterTableNameFunction alterTableName;
    DBAlterColumnNameFunction alterColumnName;
    DBAlterColumnTypeFunction alterColumnType;
    DBAlterColumnConstraintFunction alterColumnConstraint;
} DatabaseEngineRecord;

/* Entry strides in bytes by the interface version of the record that holds the entries;
 * 0 where the entry does not exist at that version. */
static inline uint32_t TarnPropertyEntryStride(int32_t version) { return version >= 10 ? 48 : 40; }
static inline uint32_t TarnMethodEntryStride(int32_t version)
{
    return version >= 10 ? 24 : version >= 7 ? 16 : 12;
}
static inline uint32_t TarnEventEntryStride(int32_t version) { return version >= 10 ? 16 : 8; }
static inline uint32_t TarnEventHandlerEntryStride(int32_t version)
{
    (void)version;
    return 8;
}
static inline uint32_t TarnConstantEntryStride(int32_t version) { return version >= 10 ? 20 : 12; }
static inline uint32_t TarnEnumEntryStride(int32_t version) { return version >= 10 ? 28 : 20; }
static inline uint32_t TarnStructureEntryStride(int32_t version) { return version >= 10 ? 24 : 16; }
static inline uint32_t TarnDelegateEntryStride(int32_t version) { return version >= 11 ? 16 : 0; }
static inline uint32_t TarnModuleInterfaceStride(int32_t version) { return version >= 13 ? 24 : 0; }

/* Layout table: offset and size of every field, size of every record and entry. */
#define TARN_FIELD(type, field, offset)                                                                      \
    TARN_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " offset")
#define TARN_SIZE(type, size) TARN_STATIC_ASSERT(sizeof(type) == (size), #type " size")

TARN_STATIC_ASSERT(sizeof(void*) == 4 && sizeof(TarnFunction) == 4, "32-bit records");

TARN_SIZE(PluginStringData, 20);
TARN_FIELD(PluginStringData, bytes, 0);
TARN_FIELD(PluginStringData, length, 4);
TARN_FIELD(PluginStringData, encoding, 8);
TARN_SIZE(ControlBounds, 8);

TARN_SIZE(AttributeEntry, 8);
TARN_FIELD(AttributeEntry, name, 0);
TARN_FIELD(AttributeEntry, value, 4);

TARN_SIZE(PropertyEntry, 48);
TARN_FIELD(PropertyEntry, group, 0);
TARN_FIELD(PropertyEntry, name, 4);
TARN_FIELD(PropertyEntry, type, 8);
TARN_FIELD(PropertyEntry, flags, 12);
TARN_FIELD(PropertyEntry, getter, 16);
TARN_FIELD(PropertyEntry, setter, 20);
TARN_FIELD(PropertyEntry, param, 24);
TARN_FIELD(PropertyEntry, editor, 28);
TARN_FIELD(PropertyEntry, enumCount, 32);
TARN_FIELD(PropertyEntry, enumEntries, 36);
TARN_FIELD(PropertyEntry, attributeCount, 40);
TARN_FIELD(PropertyEntry, attributes, 44);

TARN_SIZE(MethodEntry, 24);
TARN_FIELD(MethodEntry, function, 0);
TARN_FIELD(MethodEntry, setter, 4);
TARN_FIELD(MethodEntry, declaration, 8);
TARN_FIELD(MethodEntry, flags, 12);
TARN_FIELD(MethodEntry, attributeCount, 16);
TARN_FIELD(MethodEntry, attributes, 20);

TARN_SIZE(EventEntry, 16);
TARN_FIELD(EventEntry, declaration, 0);
TARN_FIELD(EventEntry, eventId, 4);
TARN_FIELD(EventEntry, attributeCount, 8);
TARN_FIELD(EventEntry, attributes, 12);

TARN_SIZE(EventHandlerEntry, 8);
TARN_FIELD(EventHandlerEntry, name, 0);
TARN_FIELD(EventHandlerEntry, implementation, 4);

TARN_SIZE(ConstantEntry, 20);
TARN_FIELD(ConstantEntry, declaration, 0);
TARN_FIELD(ConstantEntry, reserved, 4);
TARN_FIELD(ConstantEntry, flags, 8);
TARN_FIELD(ConstantEntry, attributeCount, 12);
TARN_FIELD(ConstantEntry, attributes, 16);

TARN_SIZE(DelegateEntry, 16);
TARN_FIELD(DelegateEntry, declaration, 0);
TARN_FIELD(DelegateEntry, flags, 4);
TARN_FIELD(DelegateEntry, attributeCount, 8);
TARN_FIELD(DelegateEntry, attributes, 12);

TARN_SIZE(EnumEntry, 28);
TARN_FIELD(EnumEntry, name, 0);
TARN_FIELD(EnumEntry, type, 4);
TARN_FIELD(EnumEntry, flags, 8);
TARN_FIELD(EnumEntry, fields, 12);
TARN_FIELD(EnumEntry, fieldCount, 16);
TARN_FIELD(EnumEntry, attributeCount, 20);
TARN_FIELD(EnumEntry, attributes, 24);

TARN_SIZE(StructureEntry, 24);
TARN_FIELD(StructureEntry, name, 0);
TARN_FIELD(StructureEntry, flags, 4);
TARN_FIELD(StructureEntry, fields, 8);
TARN_FIELD(StructureEntry, fieldCount, 12);
TARN_FIELD(StructureEntry, attributeCount, 16);
TARN_FIELD(StructureEntry, attributes, 20);

TARN_SIZE(ClassRecord, 120);
TARN_FIELD(ClassRecord, version, 0);
TARN_FIELD(ClassRecord, name, 4);
TARN_FIELD(ClassRecord, superclass, 8);
TARN_FIELD(ClassRecord, dataSize, 12);
TARN_FIELD(ClassRecord, dataOffset, 16);
TARN_FIELD(ClassRecord, constructor, 20);
TARN_FIELD(ClassRecord, destructor, 24);
TARN_FIELD(ClassRecord, properties, 28);
TARN_FIELD(ClassRecord, propertyCount, 32);
TARN_FIELD(ClassRecord, methods, 36);
TARN_FIELD(ClassRecord, methodCount, 40);
TARN_FIELD(ClassRecord, events, 44);
TARN_FIELD(ClassRecord, eventCount, 48);
TARN_FIELD(ClassRecord, eventHandlers, 52);
TARN_FIELD(ClassRecord, eventHandlerCount, 56);
TARN_FIELD(ClassRecord, interfaces, 60);
TARN_FIELD(ClassRecord, attributes, 64);
TARN_FIELD(ClassRecord, attributeCount, 68);
TARN_FIELD(ClassRecord, constants, 72);
TARN_FIELD(ClassRecord, constantCount, 76);
TARN_FIELD(ClassRecord, flags, 80);
TARN_FIELD(ClassRecord, sharedProperties, 84);
TARN_FIELD(ClassRecord, sharedPropertyCount, 88);
TARN_FIELD(ClassRecord, sharedMethods, 92);
TARN_FIELD(ClassRecord, sharedMethodCount, 96);
TARN_FIELD(ClassRecord, delegates, 100);
TARN_FIELD(ClassRecord, delegateCount, 104);
TARN_FIELD(ClassRecord, enums, 108);
TARN_FIELD(ClassRecord, enumCount, 112);
TARN_FIELD(ClassRecord, reserved, 116);

TARN_SIZE(ControlBehaviour, 96);
TARN_FIELD(ControlBehaviour, constructor, 0);
TARN_FIELD(ControlBehaviour, destructor, 4);
TARN_FIELD(ControlBehaviour, redraw, 8);
TARN_FIELD(ControlBehaviour, mouseDown, 12);
TARN_FIELD(ControlBehaviour, mouseDrag, 16);
TARN_FIELD(ControlBehaviour, mouseUp, 20);
TARN_FIELD(ControlBehaviour, gotFocus, 24);
TARN_FIELD(ControlBehaviour, lostFocus, 28);
TARN_FIELD(ControlBehaviour, keyDown, 32);
TARN_FIELD(ControlBehaviour, open, 36);
TARN_FIELD(ControlBehaviour, close, 40);
TARN_FIELD(ControlBehaviour, slot11, 44);
TARN_FIELD(ControlBehaviour, draw, 48);
TARN_FIELD(ControlBehaviour, slots13to20, 52);
TARN_FIELD(ControlBehaviour, handle, 84);
TARN_FIELD(ControlBehaviour, slot22, 88);
TARN_FIELD(ControlBehaviour, enableMenuItems, 92);

TARN_SIZE(ControlRecord, 124);
TARN_FIELD(ControlRecord, version, 0);
TARN_FIELD(ControlRecord, name, 4);
TARN_FIELD(ControlRecord, dataSize, 8);
TARN_FIELD(ControlRecord, flags, 12);
TARN_FIELD(ControlRecord, toolbarPicture, 16);
TARN_FIELD(ControlRecord, toolbarDownPicture, 20);
TARN_FIELD(ControlRecord, defaultWidth, 24);
TARN_FIELD(ControlRecord, defaultHeight, 28);
TARN_FIELD(ControlRecord, properties, 32);
TARN_FIELD(ControlRecord, propertyCount, 36);
TARN_FIELD(ControlRecord, methods, 40);
TARN_FIELD(ControlRecord, methodCount, 44);
TARN_FIELD(ControlRecord, events, 48);
TARN_FIELD(ControlRecord, eventCount, 52);
TARN_FIELD(ControlRecord, behaviour, 56);
TARN_FIELD(ControlRecord, dataOffset, 60);
TARN_FIELD(ControlRecord, eventHandlers, 64);
TARN_FIELD(ControlRecord, eventHandlerCount, 68);
TARN_FIELD(ControlRecord, interfaces, 72);
TARN_FIELD(ControlRecord, attributes, 76);
TARN_FIELD(ControlRecord, attributeCount, 80);
TARN_FIELD(ControlRecord, constants, 84);
TARN_FIELD(ControlRecord, constantCount, 88);
TARN_FIELD(ControlRecord, sharedProperties, 92);
TARN_FIELD(ControlRecord, sharedPropertyCount, 96);
TARN_FIELD(ControlRecord, sharedMethods, 100);
TARN_FIELD(ControlRecord, sharedMethodCount, 104);
TARN_FIELD(ControlRecord, delegates, 108);
TARN_FIELD(ControlRecord, delegateCount, 112);
TARN_FIELD(ControlRecord, enums, 116);
TARN_FIELD(ControlRecord, enumCount, 120);

TARN_SIZE(InterfaceRecord, 24);
TARN_FIELD(InterfaceRecord, version, 0);
TARN_FIELD(InterfaceRecord, name, 4);
TARN_FIELD(InterfaceRecord, methods, 8);
TARN_FIELD(InterfaceRecord, methodCount, 12);
TARN_FIELD(InterfaceRecord, attributes, 16);
TARN_FIELD(InterfaceRecord, attributeCount, 20);

TARN_SIZE(ModuleRecord, 96);
TARN_FIELD(ModuleRecord, version, 0);
TARN_FIELD(ModuleRecord, name, 4);
TARN_FIELD(ModuleRecord, methods, 8);
TARN_FIELD(ModuleRecord, methodCount, 12);
TARN_FIELD(ModuleRecord, constants, 16);
TARN_FIELD(ModuleRecord, constantCount, 20);
TARN_FIELD(ModuleRecord, properties, 24);
TARN_FIELD(ModuleRecord, propertyCount, 28);
TARN_FIELD(ModuleRecord, structures, 32);
TARN_FIELD(ModuleRecord, structureCount, 36);
TARN_FIELD(ModuleRecord, enums, 40);
TARN_FIELD(ModuleRecord, enumCount, 44);
TARN_FIELD(ModuleRecord, attributes, 48);
TARN_FIELD(ModuleRecord, attributeCount, 52);
TARN_FIELD(ModuleRecord, delegates, 56);
TARN_FIELD(ModuleRecord, delegateCount, 60);
TARN_FIELD(ModuleRecord, classes, 64);
TARN_FIELD(ModuleRecord, classCount, 68);
TARN_FIELD(ModuleRecord, interfaces, 72);
TARN_FIELD(ModuleRecord, interfaceCount, 76);
TARN_FIELD(ModuleRecord, modules, 80);
TARN_FIELD(ModuleRecord, moduleCount, 84);
TARN_FIELD(ModuleRecord, controls, 88);
TARN_FIELD(ModuleRecord, controlCount, 92);

TARN_SIZE(ColumnEntry, 20);
TARN_FIELD(ColumnEntry, next, 0);
TARN_FIELD(ColumnEntry, name, 4);
TARN_FIELD(ColumnEntry, typeId, 8);
TARN_FIELD(ColumnEntry, nullable, 12);
TARN_FIELD(ColumnEntry, typeName, 16);

TARN_SIZE(DatabaseEngineRecord, 100);
TARN_FIELD(DatabaseEngineRecord, options, 5);
TARN_FIELD(DatabaseEngineRecord, createTable, 28);
TARN_FIELD(DatabaseEngineRecord, addColumn, 44);
TARN_FIELD(DatabaseEngineRecord, getSupportedTypes, 72);
TARN_FIELD(DatabaseEngineRecord, dropTable, 76);
TARN_FIELD(DatabaseEngineRecord, dropColumn, 80);
TARN_FIELD(DatabaseEngineRecord, alterTableName, 84);
TARN_FIELD(DatabaseEngineRecord, alterColumnName, 88);
TARN_FIELD(DatabaseEngineRecord, alterColumnType, 92);
TARN_FIELD(DatabaseEngineRecord, alterColumnConstraint, 96);

#undef TARN_FIELD
#undef TARN_SIZE

#ifdef __cplusplus
}
#endif

#endif
