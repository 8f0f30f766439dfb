/* A database plug-in whose every function records exactly what it receives (DatabaseProbe.h).
 *
 * It registers one data source interface, "ProbeConnection", whose action runs a connection dialog
 * through every dialog service and then adds a data source at design time; three data sources:
 * "ProbeSource" opens a database of the full engine, "BareSource" one of the engine without
 * functions, "NilSource" opens nothing; and both engines. The full engine lists the type ids 1, 2
 * and 3 with the two names "Integer,Text". */
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>

#include "DatabaseProbe.h"
#include "PluginRecords.h"

/* The action travels as a plain void pointer, so the compiler can't check its signature: an
   interface action takes the object, a source action takes data and size. */
typedef void (*RegisterPairFunction)(const void* name, void* action);
typedef void (*RegisterRecordFunction)(const void* record);
typedef TULEobject (*DatabaseFromEngineFunction)(void* engineDatabase, const void* engine);
typedef TULEobject (*DialogCreateFunction)(void);
typedef void (*DialogAddFieldFunction)(TULEobject dialog, TULEstring label, TULEstring defaultText,
                                       bool isMasked);
typedef TULEstring (*DialogShowFunction)(TULEobject dialog, TULEstring title);
typedef void (*DialogDeleteFunction)(TULEobject dialog);
typedef void (*DesignAddDataSourceFunction)(const char* displayName, const char* sourceName, const void* data,
                                            int32_t length);
typedef const char* (*StringBytesFunction)(TULEstring s);
/* The length counts bytes without the terminator, as NewText passes strlen. */
typedef TULEstring (*BuildStringFunction)(const char* bytes, uint32_t length);
typedef void (*UnlockStringFunction)(TULEstring s);

/* Set once by the entry, before anything is registered, because the helpers look up their services
   through it when the host calls them later. */
static HostResolver gResolver;
static DatabaseProbeLog gLog;
/* Only its address matters: OpenDatabase hands it to the host, and Handle checks that the same
   address comes back. */
static int gDatabase; /* the engine's database handle */
static const char kConnectionData[] = "host=localhost";

DatabaseProbeLog* ProbeLog(void) { return &gLog; }

/* Appends formatted text at the current length and keeps the buffer terminated. The length never
   passes 8191, the index of the last byte. When a text is cut, vsnprintf returns the full length
   it wanted, so the step is limited to room - 1: with 10 bytes left and 25 wanted, 9 are added.
   After that room is 1, and later calls add nothing. */
static void Log(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int room = (int)sizeof gLog.text - gLog.length;
    int written = vsnprintf(gLog.text + gLog.length, (size_t)room, format, arguments);
    va_end(arguments);
    if (written > 0)
        gLog.length += written < room ? written : room - 1;
}

/* Gives a printable form of a host string: "nil" for null, "?" when the service is missing. The
   pointer is borrowed from the string, so the text has to be logged before the string is released. */
static const char* Text(TULEstring s)
{
    StringBytesFunction bytes = (StringBytesFunction)gResolver("StringGetCString");
    return !s ? "nil" : bytes ? bytes(s) : "?";
}

static const char* Handle(void* db) { return db == &gDatabase ? "ok" : "?"; }

/* Walks the linked list to its end and writes name:typeId:nullable:typeName, with a comma only
   where another column follows. A null list leaves just " columns=". */
static void LogColumns(const ColumnEntry* column)
{
    Log(" columns=");
    for (; column; column = column->next)
        Log("%s:%d:%d:%s%s", Text(column->name), (int)column->typeId, (int)column->nullable,
            Text(column->typeName), column->next ? "," : "");
}

/* Logs the keys as numbers, so keys {0, 2} with a count of 2 give " keys=0,2 n=2". A null array is
   written as "nil" and never read, whatever the count says; the count is still logged as received. */
static void CreateTable(void* db, TULEstring table, ColumnEntry* columns, const uint8_t* keys,
                        int32_t keyCount)
{
    Log("createTable db=%s table=%s", Handle(db), Text(table));
    LogColumns(columns);
    Log(" keys=");
    if (!keys)
        Log("nil");
    for (int32_t i = 0; keys && i < keyCount; ++i)
        Log("%d%s", keys[i], i + 1 < keyCount ? "," : "");
    Log(" n=%d\n", (int)keyCount);
}

/* Shares LogColumns with CreateTable, so if the entry's next pointer is set, the columns chained
   behind it are logged too. */
static void AddColumn(void* db, TULEstring table, ColumnEntry* column)
{
    Log("addColumn db=%s table=%s", Handle(db), Text(table));
    LogColumns(column);
    Log("\n");
}

static const int32_t kTypeIds[] = {1, 2, 3};

/* Hands out pointers to static storage, so the caller has nothing to free and they stay valid
   after the return. The count is that of the ids, not of the names: id 3 has no name beside it. */
static void GetSupportedTypes(const int32_t** typeIds, const char** names, int32_t* count)
{
    *typeIds = kTypeIds;
    *names = "Integer,Text";
    *count = 3;
}

static void DropTable(void* db, TULEstring table) { Log("dropTable db=%s %s\n", Handle(db), Text(table)); }

static void DropColumn(void* db, TULEstring table, TULEstring column)
{
    Log("dropColumn db=%s %s %s\n", Handle(db), Text(table), Text(column));
}

static void AlterTableName(void* db, TULEstring from, TULEstring to)
{
    Log("alterTableName db=%s %s %s\n", Handle(db), Text(from), Text(to));
}

static void AlterColumnName(void* db, TULEstring table, TULEstring from, TULEstring to)
{
    Log("alterColumnName db=%s %s %s %s\n", Handle(db), Text(table), Text(from), Text(to));
}

static void AlterColumnType(void* db, TULEstring table, TULEstring column, TULEstring from, TULEstring to)
{
    Log("alterColumnType db=%s %s %s %s %s\n", Handle(db), Text(table), Text(column), Text(from), Text(to));
}

static void AlterColumnConstraint(void* db, TULEstring table, TULEstring column, TULEstring which,
                                  TULEstring from, TULEstring to)
{
    Log("alterColumnConstraint db=%s %s %s %s %s %s\n", Handle(db), Text(table), Text(column), Text(which),
        Text(from), Text(to));
}

/* The same record is registered by the entry and passed by ProbeSourceAction when it opens a
   database, so both refer to one address. */
static DatabaseEngineRecord gEngine = {
    .options = 0x5A,
    .createTable = CreateTable,
    .addColumn = AddColumn,
    .getSupportedTypes = GetSupportedTypes,
    .dropTable = DropTable,
    .dropColumn = DropColumn,
    .alterTableName = AlterTableName,
    .alterColumnName = AlterColumnName,
    .alterColumnType = AlterColumnType,
    .alterColumnConstraint = AlterColumnConstraint,
};

/* The members left out are zero by the rules of C, so its function pointers are null and a caller
   has to test them before use. */
static DatabaseEngineRecord gBareEngine = {.options = 3};

/* Logs before it asks for the service, so the call is on record even when no database results. The
   data needs no terminator, since size limits what is printed: "host=localhost" with 14 gives
   "data=host=localhost size=14". Null data prints as empty text, but the size is still shown as
   given. */
static TULEobject OpenDatabase(const char* source, void* data, int32_t size,
                               const DatabaseEngineRecord* engine)
{
    Log("%s data=%.*s size=%d\n", source, data ? (int)size : 0, data ? (const char*)data : "", (int)size);
    DatabaseFromEngineFunction open = (DatabaseFromEngineFunction)gResolver("TULEdbDatabaseFromDBDatabase");
    return open ? open(&gDatabase, engine) : NULL;
}

static TULEobject ProbeSourceAction(void* data, int32_t size)
{
    return OpenDatabase("ProbeSource", data, size, &gEngine);
}

static TULEobject BareSourceAction(void* data, int32_t size)
{
    return OpenDatabase("BareSource", data, size, &gBareEngine);
}

/* Logs in the same form as OpenDatabase but always answers null, which gives the host a source
   that fails to open. */
static TULEobject NilSourceAction(void* data, int32_t size)
{
    Log("NilSource data=%.*s size=%d\n", data ? (int)size : 0, data ? (const char*)data : "", (int)size);
    return NULL;
}

/* The caller owns the result and gives it back through ReleaseText. Null means the service is
   missing or built nothing. */
static TULEstring NewText(const char* text)
{
    BuildStringFunction build = (BuildStringFunction)gResolver("TULEBuildString");
    return build ? build(text, (uint32_t)strlen(text)) : NULL;
}

static void ReleaseText(TULEstring s)
{
    UnlockStringFunction unlock = (UnlockStringFunction)gResolver("TULEUnlockString");
    if (unlock && s)
        unlock(s);
}

/* Looks up its services at the time of the call, through the resolver the entry stored. The dialog
   is created, filled, shown and deleted in that order, and the data source is added only
   afterwards. */
static void ConnectionAction(TULEobject self)
{
    gLog.interfaceSelf = self;
    DialogCreateFunction create = (DialogCreateFunction)gResolver("TULEDBConnectionDialogCreate");
    DialogAddFieldFunction addField = (DialogAddFieldFunction)gResolver("TULEDBConnectionDialogAddField");
    DialogShowFunction show = (DialogShowFunction)gResolver("TULEDBConnectionDialogShow");
    DialogDeleteFunction delete = (DialogDeleteFunction)gResolver("TULEDBConnectionDialogDelete");
    DesignAddDataSourceFunction addSource = (DesignAddDataSourceFunction)gResolver("DesignAddDataSource");

    TULEobject dialog = create();
    TULEstring host = NewText("Host"), localhost = NewText("localhost"), password = NewText("Password");
    TULEstring title = NewText("Connect");
    addField(dialog, host, localhost, false);
    /* The password field has no default text, so null is passed in its place, and it is the masked
       one. */
    addField(dialog, password, NULL, true);
    TULEstring shown = show(dialog, title);
    /* This has to come before the releases below, because Text reads the bytes out of the string
       itself. A null result is logged as "nil", and ReleaseText then skips it. */
    Log("dialog=%s shown=%s\n", dialog ? "made" : "nil", Text(shown));
    ReleaseText(shown);
    ReleaseText(host);
    ReleaseText(localhost);
    ReleaseText(password);
    ReleaseText(title);
    delete (dialog);
    /* The second argument is the name under which ProbeSourceAction is registered, and the length,
       14, leaves out the terminator. */
    addSource("Probe DB", "ProbeSource", kConnectionData, (int32_t)strlen(kConnectionData));
}

void TULEPluginMain(HostResolver resolver)
{
    /* Stored first, since the callbacks registered below depend on it. */
    gResolver = resolver;
    RegisterPairFunction registerInterface = (RegisterPairFunction)resolver("RegisterDataSourceInterface");
    RegisterPairFunction registerSource = (RegisterPairFunction)resolver("RegisterDataSource");
    RegisterRecordFunction registerEngine = (RegisterRecordFunction)resolver("PluginRegisterDBEngine");
    /* With one of the three services missing nothing is registered at all, so the host never sees
       half a plug-in. */
    if (!registerInterface || !registerSource || !registerEngine)
        return;
    registerInterface("ProbeConnection", (void*)ConnectionAction);
    registerSource("ProbeSource", (void*)ProbeSourceAction);
    registerSource("BareSource", (void*)BareSourceAction);
    registerSource("NilSource", (void*)NilSourceAction);
    registerEngine(&gEngine);
    registerEngine(&gBareEngine);
}
