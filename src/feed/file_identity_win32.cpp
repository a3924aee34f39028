/*
 * Identifies a file by its volume serial number and file index, which are read through a handle; a
 * path is opened just long enough to get one. Paths go to the system in wide form when SystemPath
 * gives one, else in narrow form.
 */
#if defined(_WIN32)

#include "feed/file_identity.h"

#include "base/platform_file_win32.h"

#include <windows.h>

bool identity_of_handle(PlatformFileHandle handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &info)) return false;
    // The cast must come before the shift, as a 32-bit value cannot be shifted by 32: high 1 and
    // low 5 make 0x100000005.
    identity = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

bool identity_of_path(const std::string& path, FileIdentity& identity) {
    // Opened for its attributes only, sharing everything: the decoder goes on writing, and may
    // rename or delete the file, while this looks.
    const SystemPath system(native_path(path));
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = system.wide.empty() ? CreateFileA(system.narrow.c_str(), FILE_READ_ATTRIBUTES, share, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                      : CreateFileW(system.wide.c_str(), FILE_READ_ATTRIBUTES, share, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = identity_of_handle(reinterpret_cast<PlatformFileHandle>(file), identity);
    CloseHandle(file);
    return known;
}

bool is_folder(const std::string& path) {
    const SystemPath system(native_path(path));
    const DWORD attributes =
        system.wide.empty() ? GetFileAttributesA(system.narrow.c_str()) : GetFileAttributesW(system.wide.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so a failed query has to be
    // ruled out before the bit counts.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool keep_followed_file_open() { return false; }

#endif
