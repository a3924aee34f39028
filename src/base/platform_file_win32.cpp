// The program's file access on Windows.
#if defined(_WIN32)

#include "base/platform_file.h"
#include "base/platform_file_win32.h"

#include <windows.h>

#include <direct.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <vector>

namespace {

HANDLE handle_of(PlatformFileHandle file) { return reinterpret_cast<HANDLE>(file); }

// "X:" of a path that starts with a drive letter, else "".
std::string drive_of(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return path.substr(0, 2);
    return "";
}

// Whether the bytes are UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF) and hold at least one byte beyond ASCII.
bool utf8_beyond_ascii(const std::string& bytes) {
    bool beyond_ascii = false;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        beyond_ascii = true;
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char b = static_cast<unsigned char>(bytes[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return beyond_ascii;
}

HANDLE create_file(const SystemPath& path, DWORD access, DWORD share, DWORD disposition,
                   DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    if (!path.wide.empty()) return CreateFileW(path.wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
    return CreateFileA(path.narrow.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

}  // namespace

std::string system_message(unsigned long error) {
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

SystemPath::SystemPath(const std::string& native) : narrow(native) {
    if (!utf8_beyond_ascii(native)) return;
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, native.data(), static_cast<int>(native.size()), nullptr, 0);
    if (length <= 0) return;
    wide.resize(static_cast<size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, native.data(), static_cast<int>(native.size()), &wide[0],
                        length);
}

int32_t failure_of_open_error(unsigned long error, const std::string& path) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return file_not_found;
    case ERROR_PATH_NOT_FOUND: {
        // The system says "path not found" for a drive letter that names no drive as well; that
        // is a device that is not there.
        const std::string drive = drive_of(path);
        if (!drive.empty() && GetDriveTypeA((drive + "\\").c_str()) == DRIVE_NO_ROOT_DIR) return device_unavailable;
        return path_not_found;
    }
    case ERROR_ACCESS_DENIED:  // also a directory, and a file waiting to be deleted
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return permission_denied;
    case ERROR_NOT_READY:
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NO_MEDIA_IN_DRIVE: return device_unavailable;
    default:  // a bad name, a name too long, too many open files, ...: no code of their own
        return file_not_found;
    }
}

int32_t failure_of_read_error(unsigned long error) {
    // A region locked by another opener, or access taken away: "Permission denied"; anything else
    // the system refuses on a read is an access error.
    return error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED ? permission_denied : file_access_error;
}

std::string native_path(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '/') c = '\\';
    return native;
}

// Windows itself finds file names without regard to letter case.
std::string resolve_path_any_case(const std::string& path) { return path; }

int32_t platform_open_for_reading(const std::string& path, PlatformFileHandle& handle) {
    // A byte 0 would end the name early at the system's interface and open another file; the
    // system refuses names longer than this anyway.
    if (path.empty() || path.find('\0') != std::string::npos || path.size() >= 32767) return file_not_found;
    const std::string native = native_path(path);
    // Shared for reading, writing and deleting: the decoder goes on appending to the log (and may
    // rotate it) while it is read.
    HANDLE file = create_file(SystemPath(native), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return failure_of_open_error(GetLastError(), native);
    // Devices ("NUL", "CON", "COM1") and pipes are refused: one never ends, another waits for a
    // writer, and none is a file the program could sensibly read as a log.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return file_access_error;
    }
    handle = reinterpret_cast<PlatformFileHandle>(file);
    return file_ok;
}

int64_t platform_read_at(PlatformFileHandle handle, uint64_t offset, uint8_t* dest, size_t size, int32_t& failure) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return 0;
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD got = 0;
    if (ReadFile(handle_of(handle), dest, wanted, &got, &at)) return got;
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    failure = failure_of_read_error(error);
    return -1;
}

bool platform_look_at(PlatformFileHandle handle, uint64_t offset, uint64_t length,
                      void (*take)(void* context, const uint8_t* bytes, size_t count), void* context) {
    // Read a piece at a time: a mapped view would keep the decoder from shortening its log meanwhile.
    std::vector<uint8_t> buffer(256 * 1024);
    for (uint64_t at = offset, end = offset + length; at < end;) {
        int32_t failure = 0;
        const size_t wanted = static_cast<size_t>(end - at < buffer.size() ? end - at : buffer.size());
        const int64_t got = platform_read_at(handle, at, buffer.data(), wanted, failure);
        if (got <= 0) return false;
        take(context, buffer.data(), static_cast<size_t>(got));
        at += static_cast<uint64_t>(got);
    }
    return true;
}

bool platform_file_size(PlatformFileHandle handle, uint64_t& size) {
    LARGE_INTEGER bytes;
    if (!GetFileSizeEx(handle_of(handle), &bytes)) return false;
    size = static_cast<uint64_t>(bytes.QuadPart);
    return true;
}

void platform_close(PlatformFileHandle handle) {
    if (handle != no_platform_file) CloseHandle(handle_of(handle));
}

std::string platform_replace_file(const std::string& path, const std::string& bytes) {
    // A fresh name beside the target in the same folder, so that the replacement is a rename.
    static std::atomic<unsigned> serial{0};
    const SystemPath native(native_path(path));
    SystemPath temporary(native.narrow);
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = SystemPath(native.narrow + "." + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(serial++) + ".tmp");
        file = create_file(temporary, GENERIC_WRITE, 0, CREATE_NEW);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return path + ": " + system_message(GetLastError());
    DWORD error = 0;
    for (size_t done = 0; done < bytes.size() && !error;) {
        const size_t rest = bytes.size() - done;
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, rest > (1u << 30) ? (1u << 30) : static_cast<DWORD>(rest), &written,
                       nullptr))
            error = GetLastError();
        done += written;
    }
    if (!CloseHandle(file) && !error) error = GetLastError();
    if (!error) {
        const BOOL moved = native.wide.empty()
                               ? MoveFileExA(temporary.narrow.c_str(), native.narrow.c_str(), MOVEFILE_REPLACE_EXISTING)
                               : MoveFileExW(temporary.wide.c_str(), native.wide.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (!moved) error = GetLastError();
    }
    if (!error) return "";
    if (temporary.wide.empty()) DeleteFileA(temporary.narrow.c_str());
    else DeleteFileW(temporary.wide.c_str());
    return path + ": " + system_message(error);
}

std::string platform_change_directory(const std::string& path) {
    if (_chdir(path.c_str()) == 0) return "";
    return std::strerror(errno);
}

std::string platform_full_path(const std::string& path) {
    if (path.empty()) return path;
    const SystemPath system(path);
    if (system.wide.empty()) {
        const DWORD length = GetFullPathNameA(system.narrow.c_str(), 0, nullptr, nullptr);
        if (length == 0) return path;
        std::string full(length, '\0');
        const DWORD written = GetFullPathNameA(system.narrow.c_str(), length, full.data(), nullptr);
        if (written == 0 || written >= length) return path;
        full.resize(written);
        return full;
    }
    const DWORD length = GetFullPathNameW(system.wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(system.wide.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return path;
    // Back into UTF-8, the form the path came in.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, full.data(), static_cast<int>(written), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return path;
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, full.data(), static_cast<int>(written), narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

namespace {

// Every opener of a file the feed writes or follows shares everything: hearmap reads the log while
// it grows, the day's move renames it while hearmap has it open, and a decoder goes on writing, and
// may rename or delete, the file that the feed follows.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

const char* const platform_link_refusal = "it is a symbolic link";

namespace {

enum class Reparse { none, link, other };

// A link that stands for another name: a symbolic link or a junction (a mount point). Other
// reparse points (the placeholders of a cloud drive, deduplicated files) are files of their own.
Reparse reparse_of(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return Reparse::none;
    return IsReparseTagNameSurrogate(tag.ReparseTag) ? Reparse::link : Reparse::other;
}

bool is_link(HANDLE file) { return reparse_of(file) == Reparse::link; }

}  // namespace

std::string platform_open_for_append(const std::string& path, PlatformFileHandle& handle, uint64_t& size) {
    // The log's path is given to the system as the chart's reader gives it, so that both reach the
    // same file whatever letters its name holds. FILE_FLAG_OPEN_REPARSE_POINT opens a link at the
    // name itself rather than what it leads to, so that it is refused below and a dangling one
    // creates nothing.
    const DWORD access = FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE | FILE_READ_ATTRIBUTES;
    HANDLE file = create_file(SystemPath(path), access, share_all, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (file == INVALID_HANDLE_VALUE) return system_message(GetLastError());
    const Reparse reparse = reparse_of(file);
    if (reparse == Reparse::link) {
        CloseHandle(file);
        return platform_link_refusal;
    }
    if (reparse == Reparse::other) {
        // A file behind a reparse point of its own (a cloud drive's): opened as its filter shows it.
        CloseHandle(file);
        file = create_file(SystemPath(path), access, share_all, OPEN_EXISTING);
        if (file == INVALID_HANDLE_VALUE) return system_message(GetLastError());
    }
    LARGE_INTEGER length;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length)) {
        CloseHandle(file);
        return "not a regular file";
    }
    handle = reinterpret_cast<PlatformFileHandle>(file);
    size = static_cast<uint64_t>(length.QuadPart);
    return "";
}

std::string platform_link_target(const std::string& path, std::string& target) {
    target = path;
    if (!platform_is_link(path)) return "";
    // Opened through the links, and asked for the name of the file it reached.
    HANDLE file = create_file(SystemPath(path), FILE_READ_ATTRIBUTES, share_all, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS);
    if (file == INVALID_HANDLE_VALUE) return system_message(GetLastError());
    std::wstring name(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, &name[0], static_cast<DWORD>(name.size()), 0);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (length == 0 || length >= name.size()) return system_message(error);
    name.resize(length);
    if (name.compare(0, 8, L"\\\\?\\UNC\\") == 0) name = L"\\\\" + name.substr(8);
    else if (name.compare(0, 4, L"\\\\?\\") == 0) name = name.substr(4);
    // As UTF-8, which the file functions take for a path beyond ASCII.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return system_message(GetLastError());
    target.assign(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), &target[0], bytes, nullptr, nullptr);
    return "";
}

bool platform_is_link(const std::string& path) {
    HANDLE file = create_file(SystemPath(path), FILE_READ_ATTRIBUTES, share_all, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool link = is_link(file);
    CloseHandle(file);
    return link;
}

AppendOutcome platform_append(PlatformFileHandle handle, const std::string& bytes) {
    AppendOutcome outcome;
    DWORD wrote = 0;
    if (!WriteFile(handle_of(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr))
        outcome.problem = system_message(GetLastError());
    else if (wrote != bytes.size()) outcome.problem = "the disk is full";
    if (outcome.problem.empty() || wrote == 0) return outcome;
    // Cut short: the part written, at the end of the file, is taken back.
    LARGE_INTEGER length;
    outcome.torn = !(GetFileSizeEx(handle_of(handle), &length) && static_cast<uint64_t>(length.QuadPart) >= wrote &&
                     platform_cut_to(handle, static_cast<uint64_t>(length.QuadPart) - wrote));
    return outcome;
}

bool platform_cut_to(PlatformFileHandle handle, uint64_t size) {
    // The handle appends only; a second one to the same file may set its end.
    HANDLE writer = ReOpenFile(handle_of(handle), GENERIC_WRITE, share_all, 0);
    if (writer == INVALID_HANDLE_VALUE) return false;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    const bool cut = SetFileInformationByHandle(writer, FileEndOfFileInfo, &end, sizeof end) != 0;
    CloseHandle(writer);
    return cut;
}

bool platform_file_deleted(PlatformFileHandle handle) {
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(handle_of(handle), FileStandardInfo, &info, sizeof info)) return false;
    return info.DeletePending || info.NumberOfLinks == 0;
}

bool identity_of_handle(PlatformFileHandle handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle_of(handle), &info)) return false;
    identity = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

bool identity_of_path(const std::string& path, FileIdentity& identity) {
    // Opened for its attributes only; a folder as well.
    HANDLE file = create_file(SystemPath(native_path(path)), FILE_READ_ATTRIBUTES, share_all, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = identity_of_handle(reinterpret_cast<PlatformFileHandle>(file), identity);
    CloseHandle(file);
    return known;
}

bool identity_of_name(const std::string& path, FileIdentity& identity) {
    HANDLE file = create_file(SystemPath(native_path(path)), FILE_READ_ATTRIBUTES, share_all, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = identity_of_handle(reinterpret_cast<PlatformFileHandle>(file), identity);
    CloseHandle(file);
    return known;
}

std::string platform_move_aside(const std::string& from, const std::string& to, bool& busy) {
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

namespace {

DWORD attributes_of(const SystemPath& path) {
    return path.wide.empty() ? GetFileAttributesA(path.narrow.c_str()) : GetFileAttributesW(path.wide.c_str());
}

}  // namespace

bool platform_path_exists(const std::string& path) {
    return attributes_of(SystemPath(path)) != INVALID_FILE_ATTRIBUTES;
}

bool platform_modification_time(const std::string& path, int64_t& unix_seconds) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const SystemPath system(path);
    if (!(system.wide.empty() ? GetFileAttributesExA(system.narrow.c_str(), GetFileExInfoStandard, &data)
                              : GetFileAttributesExW(system.wide.c_str(), GetFileExInfoStandard, &data)))
        return false;
    // 100-ns intervals since 1601-01-01.
    const uint64_t ticks =
        (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    unix_seconds = static_cast<int64_t>(ticks / 10000000ull) - 11644473600ll;
    return true;
}

bool platform_file_stamp(const std::string& path, FileStamp& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const SystemPath system(path);
    if (!(system.wide.empty() ? GetFileAttributesExA(system.narrow.c_str(), GetFileExInfoStandard, &data)
                              : GetFileAttributesExW(system.wide.c_str(), GetFileExInfoStandard, &data)))
        return false;
    // The time in 100-ns intervals; a file replaced by another shows in its time or size (its
    // identity would take an open, which could stand in a writer's way).
    stamp.written = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                         data.ftLastWriteTime.dwLowDateTime);
    stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.identity = {};
    return true;
}

bool is_folder(const std::string& path) {
    const DWORD attributes = attributes_of(SystemPath(native_path(path)));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool keep_followed_file_open() { return false; }

#endif  // _WIN32
