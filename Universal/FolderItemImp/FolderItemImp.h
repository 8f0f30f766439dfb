// FolderItemImp: one location in a file system — a file or folder that may or may not exist yet.
// Implementations name a native Windows path (FolderItemImpWin32), an entry of a zip archive or
// an entry of a virtual volume; callers walk folders with Count/Item and Child, read names and
// open files as byte streams without caring which one they hold.
//
// Contract:
// - Every operation that returns an item or a stream returns a new object owned by the caller,
//   or null when there is none. Items are destroyed through the virtual destructor.
// - Nothing throws; failures show in the result (false, null, 0, empty). LastErrorCode carries the
//   cause for the operations that say so (codes below).
// - Paths and names an implementation produces are UTF-8.
// - Dates are seconds since 1904-01-01 00:00:00 local time; type and creator codes are
//   four-character codes, "????" (0x3F3F3F3F) by default.
// - The virtual operations keep a fixed slot order (the numbers below), including the reserved
//   slots, which nothing calls. The base class gives every operation its default.
#pragma once

#include <cstdint>
#include <memory>

#include "ByteStream.h"
#include "TULEstring.h"

// Passed as the flags of Child and Item so that native shortcuts come back resolved.
constexpr int32_t kResolveAliases = 0x40;

constexpr uint32_t kUnknownFourCharCode = 0x3F3F3F3F;  // "????"

// Values of LastErrorCode.
enum : int32_t {
    kFileErrorNone = 0,
    kFileErrorNoDestination = 100,
    kFileErrorNotFound = 101,
    kFileErrorAccessDenied = 102,
    kFileErrorNoSpace = 103,  // out of memory or disk space
    kFileErrorInUse = 104,
    kFileErrorInvalidName = 105,
};

// Maps a Win32 error code (or a small error value of the shell's open operation) to a
// LastErrorCode: the groups above, or the code itself when it belongs to none.
int32_t MapFileError(uint32_t win32Error);

class FolderItemImp {
public:
    virtual ~FolderItemImp();                                   // 0
    virtual FolderItemImp* Clone() = 0;                         // 1
    virtual bool Exists();                                      // 2
    virtual bool IsAlias();                                     // 3
    virtual bool IsDirectory();                                 // 4
    virtual bool IsVirtual();                                   // 5
    virtual bool IsTrashDestination();                          // 6
    virtual EncodedString Name();                               // 7
    virtual bool SetName(const EncodedString& name);            // 8
    virtual EncodedString AlternatePath();                      // 9: NativePath
    virtual EncodedString NativePath();                         // 10: Name
    virtual EncodedString DisplayName();                        // 11: Name
    virtual bool SetNameByValue(const EncodedString& name);     // 12: SetName
    virtual bool ReservedAccessor13();                          // 13: true
    virtual bool ReservedSetter14(bool value);                  // 14
    virtual int32_t ReservedAccessor15();                       // 15
    virtual bool ReservedSetter16(int32_t value);               // 16
    virtual bool ReservedSetter17(const EncodedString& value);  // 17
    virtual EncodedString ReservedAccessor18();                 // 18
    virtual bool ReservedSetter19(const EncodedString& value);  // 19
    virtual EncodedString ReservedAccessor20();                 // 20
    virtual bool Visible();                                     // 21: true
    virtual bool SetVisible(bool visible);                      // 22
    virtual bool Locked();                                      // 23
    virtual bool SetLocked(bool locked);                        // 24
    // A binary record locating this item, absolutely or relative to relativeTo.
    virtual EncodedString SaveInfo(FolderItemImp* relativeTo, int32_t kind);  // 25
    virtual EncodedString ShortPath();                                        // 26: NativePath
    // "file://" followed by the percent-encoded names from the top down, "/" after a folder.
    virtual EncodedString URLPath();                   // 27
    virtual uint32_t MacType();                        // 28: "????"
    virtual bool SetMacType(uint32_t code);            // 29
    virtual uint32_t MacCreator();                     // 30: "????"
    virtual bool SetMacCreator(uint32_t code);         // 31
    virtual double CreationDate();                     // 32: 0
    virtual bool SetCreationDate(double seconds);      // 33
    virtual double ModificationDate();                 // 34: CreationDate
    virtual bool SetModificationDate(double seconds);  // 35
    virtual int32_t ReservedAccessor36();              // 36
    virtual int32_t FolderID();                        // 37: 0
    virtual int32_t Tag();                             // 38: -1
    virtual bool SetTag(int32_t tag);                  // 39
    virtual bool IsReadable();                         // 40: true
    // Default: probes by rewriting one byte, or by creating and deleting a file in the folder,
    // and puts the modification dates back.
    virtual bool IsWriteable();              // 41
    virtual int64_t Length();                // 42: 0
    virtual bool SetLength(int64_t length);  // 43
    virtual int32_t ReservedAccessor44();    // 44
    // Mode 1 opens for reading only, any other mode for reading and writing.
    virtual ByteStream* OpenStream(int32_t mode);           // 45
    virtual ByteStream* OpenStreamExclusive(int32_t mode);  // 46
    virtual FolderItemImp* Parent();                        // 47
    // The entry called name inside this folder, whether or not it exists; null when this item
    // is not a folder.
    virtual FolderItemImp* Child(const EncodedString& name, int32_t flags);  // 48
    virtual int32_t Count();                                                 // 49
    // The entry at a 0-based index (compared unsigned, so negative gives null).
    virtual FolderItemImp* Item(int32_t index, int32_t flags);  // 50
    // Default: a copy of this item.
    virtual FolderItemImp* ResolveAlias(int32_t flags);  // 51
    virtual void ReservedOperation52();                  // 52
    virtual void ReservedOperation53();                  // 53
    virtual bool CreateAsFolder();                       // 54
    // Creates or truncates the file and opens it for reading and writing.
    virtual ByteStream* CreateBinaryFile(const EncodedString& typeCode);  // 55
    // Deletes a file or an empty folder.
    virtual bool Delete();  // 56
    // Default: deletes a folder's contents depth first, then the folder; stops at the first
    // child that fails and takes over its LastErrorCode.
    virtual bool DeleteAll();  // 57
    // Default: copies the bytes through streams; into a folder the copy keeps this item's name.
    // The copy is written beside the target (its name and ".partial") and takes the target's name
    // once whole; an existing target steps aside (".replaced") for it and is deleted, each failing
    // step undoing the ones before. A failed copy is deleted.
    virtual bool CopyTo(FolderItemImp* destination);  // 58
    // Default: CopyTo, then Delete when the copy succeeded.
    virtual bool MoveTo(FolderItemImp* destination);                     // 59
    virtual bool Launch(const EncodedString& arguments, bool activate);  // 60
    virtual bool MoveToTrash();                                          // 61
    // Native items only: stores the path as given, without normalising it.
    virtual void SetPath(const EncodedString& path);  // 62

    int32_t LastErrorCode = 0;

protected:
    // Records a Win32 failure through the mapping above.
    void SetLastErrorFrom(uint32_t win32Error) { LastErrorCode = MapFileError(win32Error); }
    // Starts a copy or move: clears LastErrorCode, and without a destination sets
    // kFileErrorNoDestination and gives false.
    bool BeginTransfer(FolderItemImp* destination);
    // The "file://" form of URLPath. With nativeRoot the topmost component is the root's own
    // text (C: or //server/share) instead of its percent-encoded name.
    EncodedString BuildURLPath(bool nativeRoot);
};

// The owning handle for an item; every item is made with new.
using ItemPointer = std::unique_ptr<FolderItemImp>;
