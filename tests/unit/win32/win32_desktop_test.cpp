// The Windows desktop's parts that run without a screen: the menu functions bound by name, the
// bar built on a real user32 menu and its records, the command launcher's line split and order of
// attempts and its bounded wait, and key presses in the BIOS key table's form.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "win32/command_launcher.h"
#include "win32/menu_functions.h"
#include "win32/window_keys.h"
#include "win32/win32_desktop.h"

namespace {

// ---- binding: a loader that records what it is asked for and lacks what a test names ----------

struct StubLoader {
    // The loader functions are static and carry no object, so their log and settings are static
    // too. load notes its request with the word "load" in front, find notes the bare name, and one
    // list thus shows the order of both.
    static std::vector<std::string> asked;
    static bool library_present;
    static std::string missing;
    static HMODULE WINAPI load(LPCSTR name) {
        asked.push_back(std::string("load ") + name);
        // The handle is that of the real user32, so that find can hand it on to GetProcAddress and
        // return working functions for the names that are not held back.
        return library_present ? GetModuleHandleA("user32.dll") : nullptr;
    }
    static FARPROC WINAPI find(HMODULE module, LPCSTR name) {
        asked.push_back(name);
        // This compares text, not pointers, since missing is a std::string. An empty missing
        // equals none of the names asked for, so nothing is held back.
        return name == missing ? nullptr : GetProcAddress(module, name);
    }
};
std::vector<std::string> StubLoader::asked;
bool StubLoader::library_present = true;
std::string StubLoader::missing;

TEST(Win32MenuBinding, FiveFunctionsByNameInOrderAndTheFirstMissingStops) {
    const std::vector<std::string> all = {"load user32.dll", "CreateMenu",       "SetMenu",
                                          "InsertMenuItemA", "GetMenuItemCount", "GetMenuItemInfoA"};
    const struct {
        bool library;
        const char* missing;
        // The result expected of the binding: 0 when all is found, 259 when the library does not
        // load, 260 when a function is lacking, whichever one it is.
        int32_t code;
        // The load itself counts as the first request. With CreateMenu missing, the load and that
        // one name make 2; GetMenuItemCount is fifth in `all`, so its absence gives 5.
        size_t asked;  // how many of `all` are asked for
    } cases[] = {
        {true, "", 0, 6},
        {false, "", 259, 1},
        {true, "CreateMenu", 260, 2},
        {true, "GetMenuItemCount", 260, 5},
        {true, "GetMenuItemInfoA", 260, 6},
    };
    for (const auto& c : cases) {
        // The stub's state outlasts a case, so all three parts are set anew before each binding.
        StubLoader::asked.clear();
        StubLoader::library_present = c.library;
        StubLoader::missing = c.missing;
        Win32MenuBar bar;
        EXPECT_EQ(bind_menu_functions(bar, MenuLibraryLoader{StubLoader::load, StubLoader::find}), c.code) << c.missing;
        // The log must equal the first `asked` entries of `all`. This checks the order of the
        // names and also that nothing more is asked for after the first failure.
        EXPECT_EQ(StubLoader::asked, std::vector<std::string>(all.begin(), all.begin() + c.asked)) << c.missing;
    }
}

TEST(Win32MenuBinding, TheRealLibraryHasAllFive) {
    Win32MenuBar bar;
    ASSERT_EQ(bind_menu_functions(bar), 0);
    // The default loader has to arrive at the same addresses as this test program's own import of
    // user32.
    EXPECT_EQ(bar.create_menu, &CreateMenu);
    EXPECT_EQ(bar.get_menu_item_info, &GetMenuItemInfoA);
}

// ---- the bar on a real menu of a real window --------------------------------------------------

struct TestWindow {
    HWND window = nullptr;
    explicit TestWindow(const char* caption) {
        // Windows keeps a class name registered for the whole process. A second TestWindow would
        // find the name taken, and its window would be made from the first registration.
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = DefWindowProcA;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "HearmapTestWindow";
        RegisterClassA(&window_class);
        // The style lacks WS_VISIBLE, so the window exists and can be found by its caption but
        // does not appear on the screen.
        window = CreateWindowExA(0, "HearmapTestWindow", caption, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    }
    // DestroyWindow also destroys the menu attached to the window, so a test that has put a bar on
    // it does not destroy the menu itself.
    ~TestWindow() { DestroyWindow(window); }
};

std::string item_caption(HMENU menu, UINT position) {
    char text[64] = {};
    MENUITEMINFOA info = {};
    info.cbSize = menu_item_record_size;
    info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE;
    info.dwTypeData = text;
    // cch is the room in the buffer on the way in; the system replaces it with the caption's
    // length.
    info.cch = sizeof text;
    if (!GetMenuItemInfoA(menu, position, TRUE, &info)) return "<none>";
    return std::string(text) + " id " + std::to_string(info.wID) + " state " + std::to_string(info.fState);
}

TEST(Win32MenuBar, TwoItemsByPositionOnTheWindowFoundByItsCaption) {
    const TestWindow window("Hearmap V0.09 28/06/16 (menu test)");
    ASSERT_NE(window.window, nullptr);
    Win32MenuBar bar;
    ASSERT_EQ(bind_menu_functions(bar), 0);
    attach_menu_bar(bar, "Hearmap V0.09 28/06/16 (menu test)", {"Edit setup file", "Help"});

    EXPECT_EQ(bar.window, window.window);
    ASSERT_NE(bar.menu, nullptr);
    EXPECT_EQ(GetMenu(window.window), bar.menu);
    EXPECT_EQ(GetMenuItemCount(bar.menu), 2);
    // State 0 means enabled, with no check mark and no highlight. The ids equal the positions,
    // counted from 0.
    EXPECT_EQ(item_caption(bar.menu, 0), "Edit setup file id 0 state 0");
    EXPECT_EQ(item_caption(bar.menu, 1), "Help id 1 state 0");
    EXPECT_EQ(bar.item_ids, (std::vector<UINT>{0, 1}));

    // The blank record is zero but for its size; the work record still holds the second insertion.
    MENUITEMINFOA blank;
    // memset rather than an empty initializer: the memcmp below compares every byte of the record,
    // and any padding between the fields has to be zero as well.
    std::memset(&blank, 0, sizeof blank);
    blank.cbSize = menu_item_record_size;
    EXPECT_EQ(std::memcmp(&bar.blank_item, &blank, sizeof blank), 0);
    EXPECT_EQ(bar.work_item.cbSize, menu_item_record_size);
    // 19 is MIIM_STATE (1) + MIIM_ID (2) + MIIM_TYPE (16). With MIIM_TYPE the text is given by
    // fType, where 0 is a plain string, together with dwTypeData and cch.
    EXPECT_EQ(bar.work_item.fMask, 19u);
    EXPECT_EQ(bar.work_item.fType, 0u);
    EXPECT_EQ(bar.work_item.wID, 1u);
    EXPECT_EQ(bar.work_item.dwTypeData, bar.caption_buffer);
    // The length of "Help" without its closing zero. The polls below work with this small cch,
    // which is why the caption comes back cut.
    EXPECT_EQ(bar.work_item.cch, 4u);
    EXPECT_STREQ(bar.caption_buffer, "Help");

    // Nobody holds an item: no highlight. Each poll has the item's caption copied into the
    // record's buffer, cut to cch (how the cut ends differs between systems; nothing reads it).
    EXPECT_FALSE(menu_item_highlighted(bar, 0));
    EXPECT_FALSE(menu_item_highlighted(bar, 1));
    EXPECT_EQ(bar.work_item.dwTypeData, bar.caption_buffer);
    // Item 1 was polled last, so the buffer holds the start of "Help" and not of "Edit setup
    // file". Three letters are what both ways of ending the cut have in common.
    EXPECT_EQ(std::string(bar.caption_buffer, 3), "Hel");
    // The highlight is the MFS_HILITE bit of the item's state, as the system sets it.
    HiliteMenuItem(window.window, bar.menu, 1, MF_BYPOSITION | MF_HILITE);
    EXPECT_FALSE(menu_item_highlighted(bar, 0));
    EXPECT_TRUE(menu_item_highlighted(bar, 1));
    // Position 2 is past the last item: the answer is a plain no, even though the poll before it
    // found a highlight.
    EXPECT_FALSE(menu_item_highlighted(bar, 2));
}

TEST(Win32MenuBar, NoWindowOfTheCaptionNoBarAndNoHighlight) {
    Win32MenuBar bar;
    EXPECT_FALSE(menu_item_highlighted(bar, 0));  // never attached
    ASSERT_EQ(bind_menu_functions(bar), 0);
    attach_menu_bar(bar, "No window bears this caption 7f3a", {"Edit setup file", "Help"});
    EXPECT_EQ(bar.window, nullptr);
    // Here the functions are bound but there is no window, unlike the first poll above, which was
    // made before the binding. Both must answer no.
    EXPECT_FALSE(menu_item_highlighted(bar, 0));
    EXPECT_FALSE(menu_item_highlighted(bar, 1));
}

// ---- the command launcher ----------------------------------------------------------------------

TEST(Win32CommandLauncher, SplitAtTheFirstBlankOutsideQuotes) {
    // Quotes stay in the program part and may open in the middle of a word, as in a"b c"d. The
    // dividing blank is dropped. A quote left open runs to the end of the line and leaves no
    // parameters; a blank at the very start gives an empty program.
    const struct {
        const char* line;
        const char* program;
        const char* parameters;
    } cases[] = {
        {"CMD /C start notepad Hearmap.set", "CMD", "/C start notepad Hearmap.set"},
        {"CMD /C start notepad Hearmap Help.txt", "CMD", "/C start notepad Hearmap Help.txt"},
        {"\"C:\\Program Files\\x.exe\" a b", "\"C:\\Program Files\\x.exe\"", "a b"},
        {"a\"b c\"d e", "a\"b c\"d", "e"},
        {"notepad", "notepad", ""},
        {"\"unclosed quote a b", "\"unclosed quote a b", ""},
        {" leading", "", "leading"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_command_line(c.line), (CommandParts{c.program, c.parameters})) << c.line;
}

TEST(Win32CommandLauncher, InterpreterWordsInAnyCase) {
    for (const char* word : {"start", "START", "Dir", "echo", "ver"}) EXPECT_TRUE(is_interpreter_word(word)) << word;
    // The whole text must be the word: "starts" is too long, and a line that merely contains start
    // does not count. cmd itself is not one of the words.
    for (const char* word : {"cmd", "notepad", "CMD /C start", "", "starts"})
        EXPECT_FALSE(is_interpreter_word(word)) << word;
}

// A system that records each attempt; the attempts numbered in `succeeds` succeed. A started
// process runs for `running_slices` slices of a wait (then `on_slice` is called each time), and
// each handle given out is closed once.
struct StubSystem {
    static bool interpreter;
    static std::vector<std::string> calls;
    // The numbers are places in `calls` counted from 1, so probes and waits count as well as
    // launches. Only shell looks at them.
    static std::vector<int> succeeds;
    static int running_slices;
    // Slices waited for the present process: close sets it back to 0, so the next process gets a
    // "wait" entry of its own.
    static int slices_waited;
    static std::function<void()> on_slice;
    static std::vector<intptr_t> open;
    // The handles are plain numbers in disguise, noted as open until close takes them off the
    // list. A launch by shell gets 1000 plus its place in `calls`, the probe 1001 and the console
    // 2000.
    static HANDLE process(intptr_t number) {
        open.push_back(number);
        return reinterpret_cast<HANDLE>(number);
    }
    static HANDLE probe() {
        calls.push_back("probe");
        // A null handle stands for a system without the interpreter; the launcher must then go on
        // without a wait or a close for the probe.
        return interpreter ? process(1001) : nullptr;
    }
    static BOOL shell(SHELLEXECUTEINFOA& info) {
        EXPECT_EQ(info.cbSize, sizeof(SHELLEXECUTEINFOA));
        // 0x440 is SEE_MASK_NOCLOSEPROCESS (0x40), which makes the system fill in hProcess, the
        // handle to wait on, and SEE_MASK_FLAG_NO_UI (0x400), which keeps a failed attempt from
        // putting up an error box.
        EXPECT_EQ(info.fMask, 0x440u);
        EXPECT_EQ(info.nShow, SW_SHOW);
        EXPECT_EQ(info.lpVerb, nullptr);
        // Null parameters are written as NULL, so that they can be told from an empty string,
        // which would show as [].
        calls.push_back(std::string("shell [") + info.lpFile + "] [" +
                        (info.lpParameters ? info.lpParameters : "NULL") + "]");
        const int attempt = static_cast<int>(calls.size());
        for (int n : succeeds)
            if (n == attempt) {
                info.hProcess = process(1000 + attempt);
                return TRUE;
            }
        return FALSE;
    }
    static HANDLE console(const std::string& line) {
        calls.push_back("console [" + line + "]");
        return process(2000);
    }
    static bool ended(HANDLE process, DWORD milliseconds) {
        EXPECT_EQ(milliseconds, command_wait_slice_ms);
        // Only the first slice is logged, so a wait of many slices is one entry and does not shift
        // the attempt numbers.
        if (slices_waited++ == 0) calls.push_back("wait " + std::to_string(reinterpret_cast<intptr_t>(process)));
        if (on_slice) on_slice();
        // With running_slices 0 the process ends in its first slice; with 2 it ends in the third.
        return slices_waited > running_slices;
    }
    static void close(HANDLE process) {
        const auto found = std::find(open.begin(), open.end(), reinterpret_cast<intptr_t>(process));
        // Fails on a handle that was not given out or is closed already. Handles not closed at all
        // stay in `open`, which the tests check to be empty.
        ASSERT_NE(found, open.end());
        open.erase(found);
        slices_waited = 0;
    }
    static void reset() {
        calls.clear();
        succeeds.clear();
        running_slices = slices_waited = 0;
        // The hook may refer to local variables of the case that set it, so it must not stay in
        // place for the next one.
        on_slice = nullptr;
        open.clear();
    }
    static LauncherSystem system() { return LauncherSystem{probe, shell, console, ended, close}; }
};
bool StubSystem::interpreter = true;
std::vector<std::string> StubSystem::calls;
std::vector<int> StubSystem::succeeds;
int StubSystem::running_slices = 0;
int StubSystem::slices_waited = 0;
std::function<void()> StubSystem::on_slice;
std::vector<intptr_t> StubSystem::open;

// The first attempt that succeeds is waited for and ends the run; if all three fail there is no
// wait. Without the interpreter, the whole line goes to the console call and shell is not tried.
TEST(Win32CommandLauncher, TheWholeLineThenProgramAndParametersThenTheInterpreter) {
    const std::string line = "CMD /C start notepad Hearmap Help.txt";
    const struct {
        bool interpreter;
        std::vector<int> succeeds;  // which calls succeed (1 is the probe, 2 its wait)
        std::vector<std::string> calls;
    } cases[] = {
        {true, {3}, {"probe", "wait 1001", "shell [" + line + "] [NULL]", "wait 1003"}},
        {true,
         {4},
         {"probe", "wait 1001", "shell [" + line + "] [NULL]", "shell [CMD] [/C start notepad Hearmap Help.txt]",
          "wait 1004"}},
        {true,
         {5},
         {"probe", "wait 1001", "shell [" + line + "] [NULL]", "shell [CMD] [/C start notepad Hearmap Help.txt]",
          "shell [cmd] [ /c CMD /C start notepad Hearmap Help.txt]", "wait 1005"}},
        {true,
         {},
         {"probe", "wait 1001", "shell [" + line + "] [NULL]", "shell [CMD] [/C start notepad Hearmap Help.txt]",
          "shell [cmd] [ /c CMD /C start notepad Hearmap Help.txt]"}},
        {false, {}, {"probe", "console [" + line + "]", "wait 2000"}},
    };
    for (const auto& c : cases) {
        StubSystem::reset();
        StubSystem::interpreter = c.interpreter;
        StubSystem::succeeds = c.succeeds;
        CommandLauncher launcher;
        launcher.system = StubSystem::system();
        run_command(launcher, line);
        EXPECT_EQ(StubSystem::calls, c.calls);
        EXPECT_TRUE(StubSystem::open.empty()) << "a process handle left open";
        // The interpreter is looked for once per run.
        StubSystem::calls.clear();
        // With no successes left, "ver" runs through its attempts on the same launcher. What
        // counts is that its log does not begin with a second probe.
        StubSystem::succeeds = {};
        run_command(launcher, "ver");
        EXPECT_TRUE(StubSystem::calls.empty() || StubSystem::calls[0] != "probe");
    }
}

// "dir" alone goes straight to the interpreter. "start notepad x" as a whole is not such a word
// and is tried as a file, but its program part is, so the split attempt is left out. " x" has an
// empty program, and nothing follows the first attempt. "notepad" has no parameters, so no split
// attempt is made either.
TEST(Win32CommandLauncher, AnInterpreterWordIsNeverOfferedAsAFileAndAnEmptyProgramEndsIt) {
    const struct {
        const char* line;
        std::vector<std::string> calls;
    } cases[] = {
        {"dir", {"probe", "wait 1001", "shell [cmd] [ /c dir]"}},
        {"start notepad x",
         {"probe", "wait 1001", "shell [start notepad x] [NULL]", "shell [cmd] [ /c start notepad x]"}},
        {" x", {"probe", "wait 1001", "shell [ x] [NULL]"}},
        {"notepad", {"probe", "wait 1001", "shell [notepad] [NULL]", "shell [cmd] [ /c notepad]"}},
    };
    for (const auto& c : cases) {
        StubSystem::reset();
        StubSystem::interpreter = true;
        CommandLauncher launcher;
        launcher.system = StubSystem::system();
        // reset has emptied `succeeds`, so every shell attempt fails and the log shows the full
        // row of attempts for the line.
        run_command(launcher, c.line);
        EXPECT_EQ(StubSystem::calls, c.calls) << c.line;
    }
}

// A started process that does not end holds the program no longer than the limit, and not at all
// once the window asks to close or pause; its handle is let go either way.
TEST(Win32CommandLauncher, AProcessThatDoesNotEndHoldsTheProgramOnlySoLong) {
    // The limit expressed in slices, so the test counts calls and does not depend on real time
    // passing.
    const int limit_slices = static_cast<int>(command_wait_limit_ms / command_wait_slice_ms);
    const struct {
        const char* what;
        int request_after_slices;  // 0: none
        bool pause;
        int slices;  // the slices waited for the launch
    } cases[] = {
        {"no request", 0, false, limit_slices},
        {"the close box", 3, false, 3},
        {"Pause", 7, true, 7},
    };
    for (const auto& c : cases) {
        StubSystem::reset();
        StubSystem::interpreter = true;
        // The first shell call is the third entry, after the two put into `calls` below, so the
        // launch succeeds at once with handle 1003.
        StubSystem::succeeds = {3};
        WindowLink link;
        CommandLauncher launcher;
        launcher.system = StubSystem::system();
        launcher.link = &link;
        // Marked as probed already, so that no wait for a probe adds to the slices counted.
        launcher.probed = launcher.interpreter_available = true;
        // Far more slices than the limit allows, so the process does not end by itself and only
        // the limit or a request can stop the wait.
        StubSystem::running_slices = 1 << 30;
        int slices = 0;
        StubSystem::on_slice = [&] {
            // The request arrives during a slice and must be seen before the next one begins: set
            // in slice 3, it leaves the count at 3.
            if (++slices == c.request_after_slices) (c.pause ? link.pause_requested : link.close_requested).store(true);
        };
        StubSystem::calls = {"probe", "wait 1001"};  // the attempt numbers as after the probe
        run_command(launcher, "CMD /C start notepad Hearmap.set");
        EXPECT_EQ(slices, c.slices) << c.what;
        EXPECT_TRUE(StubSystem::open.empty()) << c.what;
    }
}

TEST(Win32CommandLauncher, TheEditorLineIsThePrefixAndTheNameAsItIs) {
    // The 21 characters include the blank at the end, so the name can be joined on directly. It
    // gets no quotes, even where it has a blank of its own.
    EXPECT_EQ(editor_prefix.size(), 21u);
    EXPECT_EQ(editor_prefix + "Hearmap Help.txt", "CMD /C start notepad Hearmap Help.txt");
}

// ---- keys --------------------------------------------------------------------------------------

TEST(Win32Keys, PressesInTheFormOfTheBiosTable) {
    // Key states in the form of GetKeyboardState, one byte for each virtual key: the bit 0x80 says
    // the key is down, the bit 1 that it is toggled on.
    BYTE none[256] = {};
    BYTE shift[256] = {};
    shift[VK_SHIFT] = shift[VK_LSHIFT] = 0x80;
    BYTE ctrl[256] = {};
    ctrl[VK_CONTROL] = ctrl[VK_LCONTROL] = 0x80;
    BYTE alt[256] = {};
    alt[VK_MENU] = alt[VK_LMENU] = 0x80;
    // In a key message's data, bits 16 to 23 hold the scan code and bit 24 marks an extended key.
    // For "a", 0x1e0000 carries scan code 0x1e; for Up, 0x480000 carries 0x48, which is 72.
    const LPARAM extended = 1 << 24;
    const struct {
        const char* what;
        UINT key;
        LPARAM data;
        const BYTE* state;
        // Keys without a character have character 0 and are told apart by the scan code, as Up, F1
        // and Alt+x are. Ctrl+a gives character 1, with the scan code of a.
        BiosCode code;  // {0, 0}: no code
    } cases[] = {
        {"Esc", VK_ESCAPE, 0x010000, none, {27, 1}},      {"Shift+Esc", VK_ESCAPE, 0x010000, shift, {27, 1}},
        {"Enter", VK_RETURN, 0x1c0000, none, {13, 0x1c}}, {"a", 'A', 0x1e0000, none, {'a', 0x1e}},
        {"Shift+a", 'A', 0x1e0000, shift, {'A', 0x1e}},   {"Ctrl+a", 'A', 0x1e0000, ctrl, {1, 0x1e}},
        {"Alt+x", 'X', 0x2d0000, alt, {0, 0x2d}},         {"Up", VK_UP, 0x480000 | extended, none, {0, 72}},
        {"F1", VK_F1, 0x3b0000, none, {0, 59}},           {"Shift alone", VK_SHIFT, 0x2a0000, shift, {0, 0}},
        {"Alt+Esc", VK_ESCAPE, 0x010000, alt, {0, 0}},
    };
    for (const auto& c : cases) {
        const PressedKey key = pressed_key_of(c.key, c.data, c.state);
        const std::optional<BiosCode> code = bios_code(key);
        if (c.code.character == 0 && c.code.scan == 0) {
            EXPECT_FALSE(code.has_value()) << c.what;
        } else {
            ASSERT_TRUE(code.has_value()) << c.what;
            EXPECT_EQ(code->character, c.code.character) << c.what;
            EXPECT_EQ(code->scan, c.code.scan) << c.what;
        }
    }
    EXPECT_EQ(pressed_key_of(VK_PAUSE, 0, none).named, NamedKey::pause);
    EXPECT_EQ(pressed_key_of(VK_CANCEL, extended, ctrl).named, NamedKey::break_key);
    // Both Enter keys share VK_RETURN; the extended bit marks the one on the keypad, and without
    // it, as in the last check below, the key is the main one.
    EXPECT_TRUE(pressed_key_of(VK_RETURN, extended, none).keypad);
    BYTE num_lock[256] = {};
    num_lock[VK_NUMLOCK] = 1;  // toggled on
    // The extended bit is not set here: VK_NUMPAD5 itself tells that the key is on the keypad.
    const PressedKey five = pressed_key_of(VK_NUMPAD5, 0x4c0000, num_lock);
    EXPECT_EQ(five.character, '5');
    EXPECT_TRUE(five.keypad);
    EXPECT_FALSE(pressed_key_of(VK_RETURN, 0, none).keypad);
}

// ---- the seam table ----------------------------------------------------------------------------

TEST(Win32DesktopTable, EveryEntryFilled) {
    WindowLink link;
    Win32Desktop context;
    context.link = &link;
    // An empty answer means that no entry is missing. The test itself calls none of the entries.
    EXPECT_EQ(missing_desktop_entries(make_win32_desktop(context)), "");
}

}  // namespace
