// What the Windows file access shares with the other Windows code: how a path is given to the
// system, and how the system's error codes turn into the program's failure codes (apart so that the
// table can be checked for errors that a test cannot make happen: a drive that is not ready, a
// region locked by another process).
#pragma once

#include <cstdint>
#include <string>

// `error` is the system's last-error code of a refused CreateFileA of the native path `path`.
int32_t failure_of_open_error(unsigned long error, const std::string& path);
// The system's own words for its last-error code `error`, without the line break and full stop
// it ends them with.
std::string system_message(unsigned long error);

// `error` is the system's last-error code of a refused ReadFile.
int32_t failure_of_read_error(unsigned long error);

// A path as the system's functions take it. Today's editors (Notepad among them) save UTF-8, so a
// path whose bytes are UTF-8 beyond ASCII is taken as that and given to the wide-character
// functions; any other path is given as it is, in the ANSI code page, as ever.
struct SystemPath {
    std::string narrow;
    std::wstring wide;  // empty when the narrow form is the one to use

    explicit SystemPath(const std::string& native);
};
