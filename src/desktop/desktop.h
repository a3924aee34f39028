// The seam between Hearmap's logic and the desktop it runs on. The logic calls only these
// services; each platform (X11, the headless renderer, the scripted fake of the tests, later
// Win32) fills one Desktop table. Nothing here names a window system.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "desktop/key_queue.h"

// What the window side shares with the program thread besides the surface: the key queue and
// the two requests the program honours at every step boundary.
struct WindowLink {
    KeyQueue keys;
    std::atomic<bool> close_requested{false};
    std::atomic<bool> pause_requested{false};
};

enum class DialogButtons { yes_no, ok };
enum class DialogAnswer { yes, no, ok };

// Handles as the menu functions see them: opaque, 0 (null) when absent.
using WindowHandle = void*;
using MenuHandle = void*;
using LibraryHandle = void*;

// Calling convention of the menu functions: the system's own on 32-bit Windows, plain elsewhere.
#if defined(_WIN32)
#define HEARMAP_WINAPI __stdcall
#else
#define HEARMAP_WINAPI
#endif

// The menu item record in its 44-byte form (the form whose last field is cch). On 32-bit Windows
// this is the system's own layout; elsewhere the fields are the same and only cbSize says 44.
struct MENUITEMINFOA {
    uint32_t cbSize;
    uint32_t fMask;
    uint32_t fType;
    uint32_t fState;
    uint32_t wID;
    MenuHandle hSubMenu;
    void* hbmpChecked;
    void* hbmpUnchecked;
    uintptr_t dwItemData;
    char* dwTypeData;
    uint32_t cch;
};

constexpr uint32_t MIIM_STATE = 0x1;
constexpr uint32_t MIIM_ID = 0x2;
constexpr uint32_t MIIM_TYPE = 0x10;
constexpr uint32_t MFT_STRING = 0x0;
constexpr uint32_t MFS_HILITE = 0x80;

// The five menu functions, looked up by name at start-up.
using CreateMenuFunction = MenuHandle(HEARMAP_WINAPI*)();
using SetMenuFunction = int(HEARMAP_WINAPI*)(WindowHandle window, MenuHandle menu);
using InsertMenuItemAFunction = int(HEARMAP_WINAPI*)(MenuHandle menu, uint32_t item, int by_position,
                                                     const MENUITEMINFOA* info);
using GetMenuItemCountFunction = int(HEARMAP_WINAPI*)(MenuHandle menu);
using GetMenuItemInfoAFunction = int(HEARMAP_WINAPI*)(MenuHandle menu, uint32_t item, int by_position,
                                                      MENUITEMINFOA* info);

struct Desktop {
    void* context = nullptr;

    // Monotonic wall clock in whole milliseconds from the start of the program.
    int64_t (*clock_ms)(void* context) = nullptr;
    // Sleeps the calling thread; 0 only yields the processor.
    void (*sleep_ms)(void* context, int64_t milliseconds) = nullptr;

    // Sets the window's caption; returns when the caption is in place.
    void (*set_window_title)(void* context, const std::string& title) = nullptr;
    // A modal message box above the program's window; waits for the answer.
    DialogAnswer (*message_box)(void* context, const std::string& title, const std::string& text,
                                DialogButtons buttons) = nullptr;

    // Run-time binding of the menu library and its functions; null when absent.
    LibraryHandle (*load_library)(void* context, const char* name) = nullptr;
    void* (*get_proc_address)(void* context, LibraryHandle library, const char* name) = nullptr;
    // The top-level window whose caption is exactly `caption` (class name null: any class).
    WindowHandle (*find_window)(void* context, const char* class_name, const char* caption) = nullptr;

    // Runs a command line and returns when the process it started has ended; a line that
    // cannot be run is dropped.
    void (*run_command)(void* context, const std::string& command_line) = nullptr;

    // Ends the process with exit code 0 after the program has closed its files. Never returns
    // (the test fake and the headless renderer unwind with ProgramEnded instead of exiting).
    void (*end_program)(void* context) = nullptr;

    WindowLink* link = nullptr;  // keys and requests shared with the window side
};

// Thrown by seams that must not end the process (tests, the headless renderer) to unwind the
// program thread when the program ends.
struct ProgramEnded {};
