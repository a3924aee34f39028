// The seam table of the Windows desktop: the services as the program thread calls them, each made
// of the system's own calls (SetWindowTextA, MessageBoxA, the user32 menu functions bound at run
// time, ShellExecuteExA with the command interpreter and notepad).
#pragma once

#include <windows.h>

#include <chrono>

#include "desktop/desktop.h"
#include "win32/command_launcher.h"
#include "win32/menu_functions.h"

// The editor command line: these 21 bytes, then the file name as it is (a blank in it unquoted).
inline const std::string editor_prefix = "CMD /C start notepad ";

struct Win32Desktop {
    std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();
    HWND window = nullptr;  // the program's window, created before the program thread starts
    WindowLink* link = nullptr;
    Win32MenuBar menu_bar;     // the program thread's alone
    CommandLauncher launcher;  // the program thread's alone
};

Desktop make_win32_desktop(Win32Desktop& context);
