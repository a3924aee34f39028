// The operating system's side of the item reader: opening, reading, sizing and closing a file, and
// finding a file name without regard to letter case; the one file the program's tools write; and the
// feed's files: the heard log it appends to and the decoders' files it follows.
// Every system call on files lives behind these few functions, in platform_file_posix.cpp and
// platform_file_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An open file of the system (a file descriptor on POSIX; a HANDLE fits as well).
using PlatformFileHandle = intptr_t;
constexpr PlatformFileHandle no_platform_file = -1;

// The failure codes that the system's refusals turn into (messages in base/failure.cpp).
enum FileFailure : int32_t {
    file_ok = 0,
    file_not_found = 53,  // also every refusal without a code of its own
    device_unavailable = 68,
    permission_denied = 70,
    file_access_error = 75,
    path_not_found = 76,
};

// The program writes its paths Windows-style; here a backslash (on Windows a forward slash too)
// becomes the system's separator.
std::string native_path(const std::string& path);

// The name under which `path` (a native path) is found without regard to ASCII letter case, the one
// lookup of a file name for every part of the program (the item reader, the editor's file). Each
// component, the directories and the file name alike, is found in the directory before it as the
// entry whose name equals it ignoring case; where several entries do (a file system that tells
// case apart may hold "Hearmap.SET" and "Hearmap.set" side by side), the byte-wise smallest of them,
// whatever the case asked, so that two spellings of one name always reach the same file. From the
// first component that no entry matches, or in a directory that cannot be listed, the path stays as
// written, and the open that follows reports why. "." and ".." stay as they are. (Windows ignores
// the case of names itself and leaves the path as it is.)
std::string resolve_path_any_case(const std::string& path);

// Opens the existing regular file `path` (as the program writes it) for reading only, shared with
// processes that go on reading and writing it. Returns file_ok and sets `handle`, or a failure code.
int32_t platform_open_for_reading(const std::string& path, PlatformFileHandle& handle);

// Reads up to `size` bytes at `offset`. Returns the number of bytes read, 0 at the end of the file, or
// -1 with `failure` set when the system refuses the read.
int64_t platform_read_at(PlatformFileHandle handle, uint64_t offset, uint8_t* dest, size_t size, int32_t& failure);

// Hands the bytes [offset, offset + length) of the file to `take`, piece by piece and in order, as
// cheaply as the system allows (on Linux the file is mapped a few megabytes at a time, so nothing is
// copied). False when they cannot all be had: the file is shorter, a read fails, or it shrinks
// while it is looked at; `take` may then have been handed some of them.
bool platform_look_at(PlatformFileHandle handle, uint64_t offset, uint64_t length,
                      void (*take)(void* context, const uint8_t* bytes, size_t count), void* context);

// The file's size at this moment; false when the system cannot tell it.
bool platform_file_size(PlatformFileHandle handle, uint64_t& size);

void platform_close(PlatformFileHandle handle);

// Writes `bytes` as the file `path`, replacing a file of that name: they go to a new file beside it
// that then takes its name, so that a reader never sees half of one. Returns "" on success, else
// the path and what went wrong.
std::string platform_replace_file(const std::string& path, const std::string& bytes);

// Makes `path` the working directory. Returns "" or the system's reason.
std::string platform_change_directory(const std::string& path);

// `path` (a native path) as a full one, for telling the user which file is meant: a relative path
// joined to the working directory, without its leading "./" (on Windows as GetFullPathName makes
// it). A full path, or one whose working directory cannot be told, stays as it is.
std::string platform_full_path(const std::string& path);

// ---- the feed's side: the heard log it appends to and the decoders' files it follows ----

// Opens `path` for appending and reading, creating it when it is not there, shared with readers
// (hearmap) on every system and on Windows also with a rename or delete by others. A link at the
// name itself is never followed (a symbolic link, on Windows also a junction): it is refused with
// platform_link_refusal, and a dangling one creates nothing. Returns "" and sets `handle` and the
// file's `size`, or says why it cannot be written.
std::string platform_open_for_append(const std::string& path, PlatformFileHandle& handle, uint64_t& size);
extern const char* const platform_link_refusal;

// Where the link at `path` leads, followed link after link up to a name that is no link (a file,
// a folder, or nothing yet): "" and `target`, or why not. A path that is no link leads to itself.
std::string platform_link_target(const std::string& path, std::string& target);

// Whether `path` itself is a link (a symbolic link, on Windows also a junction), dangling or not.
bool platform_is_link(const std::string& path);

struct AppendOutcome {
    std::string problem;  // "" when every byte was written
    // Part of the bytes stayed in the file and could not be taken back (another writer appended
    // after them, or the file cannot be cut): the file now ends inside them.
    bool torn = false;
};

// Appends `bytes` whole or not at all: with one write of the system (one WriteFile), so that a
// reader sees a record whole or not at all; when the system takes part of them and then refuses
// the rest (a full disk), the part is taken back (the file cut to where they began).
AppendOutcome platform_append(PlatformFileHandle handle, const std::string& bytes);

// Cuts the open file back to `size` bytes. False when the system refuses.
bool platform_cut_to(PlatformFileHandle handle, uint64_t size);

// The open file was deleted: no name reaches it any more (on Windows: its deletion waits only for
// its handles to close).
bool platform_file_deleted(PlatformFileHandle handle);

// Which file a path names, or an open handle is: compared to see a file moved aside or replaced.
struct FileIdentity {
    uint64_t device = 0, file = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && file == other.file; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

bool identity_of_handle(PlatformFileHandle handle, FileIdentity& identity);
bool identity_of_path(const std::string& path, FileIdentity& identity);
// Of what has the name `path` itself: a link there is not followed.
bool identity_of_name(const std::string& path, FileIdentity& identity);

// Renames `from` to `to`, never replacing a file of that name. Returns "" or the system's reason
// (with `busy` set when another program's open of the file is what stops it, so that a later try
// may succeed).
std::string platform_move_aside(const std::string& from, const std::string& to, bool& busy);

// Something (a file, a folder, a dangling link) has the name `path`.
bool platform_path_exists(const std::string& path);

// When the file was last written, in seconds since 1970-01-01 UTC.
bool platform_modification_time(const std::string& path, int64_t& unix_seconds);

// What tells one state of a file from the next: written since, or replaced, or cut. Where the file
// system keeps finer times than seconds (ext4 and NTFS do), they count.
struct FileStamp {
    int64_t written = 0;  // the modification time in the system's finest unit
    uint64_t size = 0;
    FileIdentity identity;
    bool operator==(const FileStamp& other) const {
        return written == other.written && size == other.size && identity == other.identity;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
bool platform_file_stamp(const std::string& path, FileStamp& stamp);

// `path` names a folder (a directory, or a link to one).
bool is_folder(const std::string& path);

// Whether a follower of a file may keep it open from one look to the next. On POSIX systems it
// may: a file moved aside is then read to its end through the open descriptor, however late the
// decoder wrote to it. On Windows it may not: an open handle would keep the decoder or the user
// from replacing the file by a rename, and a deleted file would stay "delete pending" until the
// handle closes; the file is opened at each look instead and known again by its identity.
bool keep_followed_file_open();
