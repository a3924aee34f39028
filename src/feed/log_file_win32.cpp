// The heard-log writer's file access on Windows.
#if defined(_WIN32)

#include "feed/log_file.h"

#include "base/platform_file_win32.h"

#include <windows.h>

#include "feed/utc_day.h"

namespace {

HANDLE handle_of(LogFileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// Every opener shares everything: hearmap reads the log while it grows, and the day's move
// renames it while hearmap has it open (hearmap opens it sharing delete, as this does).
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The log's path is given to the system as the chart's reader gives it, so that both reach the same
// file whatever letters its name holds.
HANDLE create_file(const std::string& path, DWORD access, DWORD disposition) {
    const SystemPath system(path);
    if (!system.wide.empty())
        return CreateFileW(system.wide.c_str(), access, share_all, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    return CreateFileA(system.narrow.c_str(), access, share_all, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool identity_of(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) { return GetFileInformationByHandle(file, &info) != 0; }

}  // namespace

std::string open_log_for_append(const std::string& path, LogFileHandle& handle, uint64_t& size) {
    HANDLE file = create_file(path, FILE_APPEND_DATA | SYNCHRONIZE | FILE_READ_ATTRIBUTES, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return system_message(GetLastError());
    LARGE_INTEGER length;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length)) {
        CloseHandle(file);
        return "not a regular file";
    }
    handle = reinterpret_cast<LogFileHandle>(file);
    size = static_cast<uint64_t>(length.QuadPart);
    return "";
}

std::string append_to_log(LogFileHandle handle, const std::string& bytes) {
    DWORD wrote = 0;
    if (!WriteFile(handle_of(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr))
        return system_message(GetLastError());
    if (wrote != bytes.size()) return "the disk is full";
    return "";
}

void close_log(LogFileHandle handle) {
    if (handle != no_log_file) CloseHandle(handle_of(handle));
}

bool log_still_named(const std::string& path, LogFileHandle handle) {
    HANDLE named = create_file(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    const bool same = identity_of(named, a) && identity_of(handle_of(handle), b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                      a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

std::string move_log_aside(const std::string& from, const std::string& to, bool& busy) {
    busy = false;
    // Without MOVEFILE_REPLACE_EXISTING: a file of the new name is never replaced.
    // The moved-aside name is the log's own with the day added, so both are UTF-8 or neither is.
    const SystemPath old_name(from), new_name(to);
    const BOOL moved = !old_name.wide.empty() && !new_name.wide.empty()
                           ? MoveFileExW(old_name.wide.c_str(), new_name.wide.c_str(), MOVEFILE_WRITE_THROUGH)
                           : MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    if (moved) return "";
    const DWORD error = GetLastError();
    // Another program has the log open without sharing its deletion (an editor, a virus
    // scanner): the move can work once it lets go.
    busy = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
    return system_message(error);
}

bool log_path_exists(const std::string& path) {
    const SystemPath system(path);
    const DWORD attributes =
        system.wide.empty() ? GetFileAttributesA(path.c_str()) : GetFileAttributesW(system.wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES;
}

bool log_modification_day(const std::string& path, UtcDay& day) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const SystemPath system(path);
    if (!(system.wide.empty() ? GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)
                              : GetFileAttributesExW(system.wide.c_str(), GetFileExInfoStandard, &data)))
        return false;
    // 100-ns intervals since 1601-01-01.
    const uint64_t ticks =
        (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    day = day_of_moment(static_cast<int64_t>(ticks / 10000000ull) - 11644473600ll);
    return true;
}

#endif
