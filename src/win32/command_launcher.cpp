#include "win32/command_launcher.h"

#include <shellapi.h>

#include <cstring>

namespace {

const char* const interpreter_words[] = {
    "assoc", "break",    "call",  "cd",    "chdir",  "cls",   "color", "copy", "date",   "del",    "dir",
    "echo",  "endlocal", "erase", "exit",  "for",    "ftype", "goto",  "if",   "md",     "mkdir",  "mklink",
    "move",  "path",     "pause", "popd",  "prompt", "pushd", "rd",    "rem",  "ren",    "rename", "rmdir",
    "set",   "setlocal", "shift", "start", "time",   "title", "type",  "ver",  "verify", "vol",
};

// A SHELLEXECUTEINFOA all zero but for its size, the two flags (the process handle is wanted, no
// dialog may be shown), the file, the parameters and SW_SHOW.
// The strings must outlive the request: it only points at them.
SHELLEXECUTEINFOA shell_request(const char* file, const std::string* parameters) {
    SHELLEXECUTEINFOA info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;  // 0x440
    info.lpFile = file;
    info.lpParameters = parameters ? parameters->c_str() : nullptr;
    info.nShow = SW_SHOW;
    return info;
}

HANDLE start_interpreter_probe() {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    char line[] = "cmd.exe /c ver";
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

BOOL shell_execute(SHELLEXECUTEINFOA& info) { return ShellExecuteExA(&info); }

HANDLE start_in_new_console(const std::string& line) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string writable = "command.com /c " + line;
    if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

bool process_ended(HANDLE process, DWORD milliseconds) {
    return WaitForSingleObject(process, milliseconds) != WAIT_TIMEOUT;
}

void close_process(HANDLE process) { CloseHandle(process); }

bool requested(const WindowLink* link) {
    return link && (link->close_requested.load() || link->pause_requested.load());
}

// Waits for the process as long as command_wait_limit_ms allows, then lets go of it.
void wait_and_close(const CommandLauncher& launcher, HANDLE process) {
    if (!process) return;  // the shell handed the file to a program already running
    for (DWORD waited = 0; waited < command_wait_limit_ms && !requested(launcher.link); waited += command_wait_slice_ms)
        if (launcher.system.process_ended(process, command_wait_slice_ms)) break;
    launcher.system.close_process(process);
}

}  // namespace

CommandParts split_command_line(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ' ' && !quoted) return {line.substr(0, i), line.substr(i + 1)};
    }
    return {line, ""};
}

bool is_interpreter_word(const std::string& word) {
    for (const char* known : interpreter_words) {
        if (std::strlen(known) != word.size()) continue;
        bool same = true;
        for (size_t i = 0; i < word.size() && same; ++i) {
            char c = word[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            same = c == known[i];
        }
        if (same) return true;
    }
    return false;
}

LauncherSystem system_launcher() {
    return LauncherSystem{start_interpreter_probe, shell_execute, start_in_new_console, process_ended, close_process};
}

void run_command(CommandLauncher& launcher, const std::string& line) {
    const LauncherSystem& system = launcher.system;
    if (!launcher.probed) {
        const HANDLE probe = system.start_interpreter_probe();
        launcher.interpreter_available = probe != nullptr;
        launcher.probed = true;
        wait_and_close(launcher, probe);
    }
    if (!launcher.interpreter_available) return wait_and_close(launcher, system.start_in_new_console(line));
    // 1. The whole line as a file to open, unless it is one of the interpreter's own words.
    if (!is_interpreter_word(line)) {
        SHELLEXECUTEINFOA info = shell_request(line.c_str(), nullptr);
        if (system.shell_execute(info)) return wait_and_close(launcher, info.hProcess);
    }
    // 2. Program and parameters.
    const CommandParts parts = split_command_line(line);
    if (parts.program.empty()) return;
    if (!parts.parameters.empty() && !is_interpreter_word(parts.program)) {
        SHELLEXECUTEINFOA info = shell_request(parts.program.c_str(), &parts.parameters);
        if (system.shell_execute(info)) return wait_and_close(launcher, info.hProcess);
    }
    // 3. Through the interpreter.
    std::string through_interpreter = " /c " + parts.program;
    if (!parts.parameters.empty()) through_interpreter += " " + parts.parameters;
    SHELLEXECUTEINFOA info = shell_request("cmd", &through_interpreter);
    if (system.shell_execute(info)) wait_and_close(launcher, info.hProcess);
}
