#include "base/program_folder_win32.h"

#include <windows.h>

#include <string>

void work_in_program_folder() {
    char path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    std::string folder(path, length);
    const size_t separator = folder.find_last_of("\\/");
    if (separator == std::string::npos) return;
    folder.resize(separator == 2 && folder[1] == ':' ? separator + 1 : separator);  // "C:\" keeps its backslash
    SetCurrentDirectoryA(folder.c_str());
}
