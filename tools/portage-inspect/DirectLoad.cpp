/*
 * Loads each loadable library of a survey into the plug-in host and returns what the host noted.
 * Libraries that are files on disk are loaded from where they are; the others are written to
 * temporary files first. The host is installed before the loop and reset after its notes are
 * taken, and the temporary files go last, when the function returns.
 */
#include "DirectLoad.h"

#include <windows.h>

#include <memory>

#include "TarnHost.h"
#include "Utf8Text.h"

namespace {

// A disk copy of a library inside an archive or volume, made from the bytes the survey read,
// deleted with this object.
class LibraryCopy {
public:
    explicit LibraryCopy(const std::vector<uint8_t>& bytes)
    {
        wchar_t folder[MAX_PATH], name[MAX_PATH];
        // GetTempFileNameW with 0 also creates the file, hence CREATE_ALWAYS below. If it fails
        // the path stays empty.
        if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"pin", 0, name))
            return;
        mPath = name;
        HANDLE file =
            CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        const bool good =
            file != INVALID_HANDLE_VALUE &&
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        // A partly written copy is removed at once; the empty path tells LoadDirectly to skip the
        // library.
        if (!good) {
            DeleteFileW(mPath.c_str());
            mPath.clear();
        }
    }
    ~LibraryCopy()
    {
        if (!mPath.empty())
            DeleteFileW(mPath.c_str());
    }
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;
    const std::wstring& Path() const { return mPath; }

private:
    std::wstring mPath;
};

}  // namespace

std::vector<std::string> LoadDirectly(const Survey& survey)
{
    // Holds the copies until the function returns, after Reset, so their files exist as long as
    // the host may use them.
    std::vector<std::unique_ptr<LibraryCopy>> copies;
    tarnhost::Install();
    for (const LibraryFile& library : survey.libraries) {
        if (!library.Loadable())
            continue;
        std::wstring path;
        if (survey.kind == PackageKind::kBareLibrary || survey.kind == PackageKind::kFolder) {
            EncodedString native = library.item->NativePath();
            path = WideOf(std::string(native.Data(), native.Length()));
        } else {
            copies.push_back(std::make_unique<LibraryCopy>(library.bytes));
            path = copies.back()->Path();
        }
        if (!path.empty())
            tarnhost::LoadPlugin(path, nullptr);
    }
    // The notes are taken before Reset.
    std::vector<std::string> misuses = tarnhost::Misuses();
    tarnhost::ReleaseRaisedExceptions();
    tarnhost::Reset();
    return misuses;
}
