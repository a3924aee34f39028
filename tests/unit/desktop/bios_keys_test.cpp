/*
 * Checks the translation of a key press into a character byte and a scan byte, and what delivering
 * a press does to the state shared by the window and the program. Small builders make the presses,
 * and a table runs them through bios_code. The delivery tests then pass presses to
 * deliver_key_press and look at the three things it can change in a WindowLink: the key queue, the
 * pause and close flags, and the wakeup. The queue is read by draining it, so those tests look at
 * it last or expect it to be empty afterwards. The wakeup is also tested alone, once across two
 * threads.
 */
#include "desktop/bios_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The modifier and keypad marks keep the defaults of PressedKey. The builders below take a key by
// value and return the changed copy, so they nest in any order: ctrl(shift(character('C'))) sets
// both marks on one key.
PressedKey character(uint8_t c) {
    PressedKey key;
    key.character = c;
    return key;
}
PressedKey keypad(uint8_t c) {
    PressedKey key = character(c);
    key.keypad = true;
    return key;
}
// Sets no character, so the key is known by its name alone.
PressedKey named(NamedKey name) {
    PressedKey key;
    key.named = name;
    return key;
}
// Only sets the mark and leaves the character as it is. The caller gives the character that Shift
// already produced, as in shift(character('!')) for Shift+1.
PressedKey shift(PressedKey key) {
    key.shift = true;
    return key;
}
// Here too the character is the one without Ctrl: Ctrl+C is ctrl(character('c')), and turning it
// into byte 3 is the work of bios_code.
PressedKey ctrl(PressedKey key) {
    key.ctrl = true;
    return key;
}
PressedKey alt(PressedKey key) {
    key.alt = true;
    return key;
}

// One row of the table. When has_code is false the two bytes are written as 0, 0 and are never
// compared.
struct Case {
    const char* what;
    PressedKey key;
    bool has_code;
    // The character byte is 0 for keys that are told apart by their scan byte only, such as the
    // arrows and the Alt combinations.
    uint8_t character, scan;
};

TEST(BiosKeys, KeysGiveTheirCharacterAndScanBytes) {
    // Some rows pin a rule rather than a key. The character given decides the letter's case, not
    // the Shift mark: Shift+a under Caps Lock stays 'a'. Alt wins over Ctrl: Ctrl+Alt+X gives 0,
    // 45 like Alt+X. F1 to F10 move by a fixed step for each modifier: F1 is 59, and 84 with Shift
    // (+25), 94 with Ctrl (+35), 104 with Alt (+45), so Alt+F4 is 59 + 3 + 45 = 107. F11 and F12
    // start at 133 and move by 2, 4 and 6: Ctrl+F12 is 134 + 4 = 138.
    const Case cases[] = {
        {"Esc", character(27), true, 27, 1},
        {"Shift+Esc", shift(character(27)), true, 27, 1},
        {"Ctrl+Esc", ctrl(character(27)), true, 27, 1},
        {"Alt+Esc", alt(character(27)), false, 0, 0},
        {"Enter", character(13), true, 13, 28},
        {"Shift+Enter", shift(character(13)), true, 13, 28},
        {"Ctrl+Enter", ctrl(character(13)), true, 10, 28},
        {"Backspace", character(8), true, 8, 14},
        {"Ctrl+Backspace", ctrl(character(8)), true, 127, 14},
        {"Alt+Backspace", alt(character(8)), true, 0, 14},
        {"Tab", character(9), true, 9, 15},
        {"Shift+Tab", shift(character(9)), true, 0, 15},
        {"Ctrl+Tab", ctrl(character(9)), true, 0, 148},
        {"Alt+Tab", alt(character(9)), true, 0, 165},
        {"Space", character(' '), true, ' ', 57},
        {"Ctrl+Space", ctrl(character(' ')), true, ' ', 57},
        {"a", character('a'), true, 'a', 30},
        {"Shift+a", shift(character('A')), true, 'A', 30},
        {"Caps Lock a", character('A'), true, 'A', 30},
        {"Shift+a under Caps Lock", shift(character('a')), true, 'a', 30},
        {"q", character('q'), true, 'q', 16},
        {"p", character('p'), true, 'p', 25},
        {"z", character('z'), true, 'z', 44},
        {"m", character('m'), true, 'm', 50},
        {"Ctrl+A", ctrl(character('a')), true, 1, 30},
        {"Ctrl+C", ctrl(character('c')), true, 3, 46},
        {"Ctrl+Shift+C", ctrl(shift(character('C'))), true, 3, 46},
        {"Ctrl+Z", ctrl(character('z')), true, 26, 44},
        {"Alt+X", alt(character('x')), true, 0, 45},
        {"Alt+Shift+X", alt(shift(character('X'))), true, 0, 45},
        {"Ctrl+Alt+X", ctrl(alt(character('x'))), true, 0, 45},
        {"1", character('1'), true, '1', 2},
        {"0", character('0'), true, '0', 11},
        {"Shift+1", shift(character('!')), true, '!', 2},
        {"Shift+2", shift(character('@')), true, '@', 3},
        {"Alt+1", alt(character('1')), true, 0, 120},
        {"Alt+9", alt(character('9')), true, 0, 128},
        {"Alt+0", alt(character('0')), true, 0, 129},
        {"Alt+-", alt(character('-')), true, 0, 130},
        {"Alt+=", alt(character('=')), true, 0, 131},
        {"Ctrl+2", ctrl(character('2')), true, 0, 3},
        {"Ctrl+3", ctrl(character('3')), false, 0, 0},
        {"Ctrl+6", ctrl(character('6')), true, 30, 7},
        {"Ctrl+-", ctrl(character('-')), true, 31, 12},
        {"Ctrl+[", ctrl(character('[')), true, 27, 26},
        {"Ctrl+\\", ctrl(character('\\')), true, 28, 43},
        {"Ctrl+;", ctrl(character(';')), false, 0, 0},
        {"Shift+/", shift(character('?')), true, '?', 53},
        {"`", character('`'), true, '`', 41},
        {"Alt+;", alt(character(';')), true, 0, 39},
        {"F1", named(NamedKey::f1), true, 0, 59},
        {"F10", named(NamedKey::f10), true, 0, 68},
        {"F11", named(NamedKey::f11), true, 0, 133},
        {"F12", named(NamedKey::f12), true, 0, 134},
        {"Shift+F1", shift(named(NamedKey::f1)), true, 0, 84},
        {"Ctrl+F1", ctrl(named(NamedKey::f1)), true, 0, 94},
        {"Alt+F1", alt(named(NamedKey::f1)), true, 0, 104},
        {"Alt+F4", alt(named(NamedKey::f4)), true, 0, 107},
        {"Shift+F10", shift(named(NamedKey::f10)), true, 0, 93},
        {"Alt+F10", alt(named(NamedKey::f10)), true, 0, 113},
        {"Shift+F11", shift(named(NamedKey::f11)), true, 0, 135},
        {"Ctrl+F12", ctrl(named(NamedKey::f12)), true, 0, 138},
        {"Alt+F12", alt(named(NamedKey::f12)), true, 0, 140},
        {"Up", named(NamedKey::up), true, 0, 72},
        {"Down", named(NamedKey::down), true, 0, 80},
        {"Left", named(NamedKey::left), true, 0, 75},
        {"Right", named(NamedKey::right), true, 0, 77},
        {"Home", named(NamedKey::home), true, 0, 71},
        {"End", named(NamedKey::end), true, 0, 79},
        {"Page Up", named(NamedKey::page_up), true, 0, 73},
        {"Page Down", named(NamedKey::page_down), true, 0, 81},
        {"Insert", named(NamedKey::insert), true, 0, 82},
        {"Delete", named(NamedKey::delete_key), true, 0, 83},
        {"Shift+Up", shift(named(NamedKey::up)), true, 0, 72},
        {"Ctrl+Left", ctrl(named(NamedKey::left)), true, 0, 115},
        {"Ctrl+Right", ctrl(named(NamedKey::right)), true, 0, 116},
        {"Ctrl+Home", ctrl(named(NamedKey::home)), true, 0, 119},
        {"Ctrl+End", ctrl(named(NamedKey::end)), true, 0, 117},
        {"Ctrl+Page Up", ctrl(named(NamedKey::page_up)), true, 0, 132},
        {"Ctrl+Page Down", ctrl(named(NamedKey::page_down)), true, 0, 118},
        {"Ctrl+Up", ctrl(named(NamedKey::up)), true, 0, 141},
        {"Ctrl+Down", ctrl(named(NamedKey::down)), true, 0, 145},
        {"Ctrl+Insert", ctrl(named(NamedKey::insert)), true, 0, 146},
        {"Ctrl+Delete", ctrl(named(NamedKey::delete_key)), true, 0, 147},
        {"Alt+Home", alt(named(NamedKey::home)), true, 0, 151},
        {"Alt+Up", alt(named(NamedKey::up)), true, 0, 152},
        {"Alt+Page Up", alt(named(NamedKey::page_up)), true, 0, 153},
        {"Alt+Left", alt(named(NamedKey::left)), true, 0, 155},
        {"Alt+Right", alt(named(NamedKey::right)), true, 0, 157},
        {"Alt+End", alt(named(NamedKey::end)), true, 0, 159},
        {"Alt+Down", alt(named(NamedKey::down)), true, 0, 160},
        {"Alt+Page Down", alt(named(NamedKey::page_down)), true, 0, 161},
        {"Alt+Insert", alt(named(NamedKey::insert)), true, 0, 162},
        {"Alt+Delete", alt(named(NamedKey::delete_key)), true, 0, 163},
        {"keypad 7", keypad('7'), true, '7', 71},
        {"keypad 0", keypad('0'), true, '0', 82},
        {"keypad .", keypad('.'), true, '.', 83},
        {"keypad *", keypad('*'), true, '*', 55},
        {"keypad -", keypad('-'), true, '-', 74},
        {"keypad +", keypad('+'), true, '+', 78},
        {"Ctrl+keypad +", ctrl(keypad('+')), true, 0, 144},
        {"keypad Enter", keypad(13), true, 13, 28},
        {"Alt+keypad 5", alt(keypad('5')), false, 0, 0},
        {"Latin-1 e acute", character(0xE9), true, 0xE9, 0},
        {"Alt+Latin-1 e acute", alt(character(0xE9)), false, 0, 0},
        {"a control byte no key gives", character(1), false, 0, 0},
        {"Pause", named(NamedKey::pause), false, 0, 0},
        {"Ctrl+Break", ctrl(named(NamedKey::break_key)), false, 0, 0},
        {"Shift alone", shift(named(NamedKey::modifier)), false, 0, 0},
        {"another key", named(NamedKey::other), false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<BiosCode> code = bios_code(c.key);
        // A wrong presence ends the whole test here, so the rows after it are not run. Wrong bytes
        // below are only noted and the loop goes on.
        ASSERT_EQ(code.has_value(), c.has_code) << c.what;
        if (code) {
            // Cast to int so that a failure prints numbers; a uint8_t would be printed as a
            // character.
            EXPECT_EQ(int(code->character), int(c.character)) << c.what;
            EXPECT_EQ(int(code->scan), int(c.scan)) << c.what;
        }
    }
}

// Empties the queue and joins the keys in the order they come out. An empty string from pop_key
// marks the end, so a second call without new presses gives "".
std::string queued(WindowLink& link) {
    std::string all;
    for (std::string key = pop_key(link.keys); !key.empty(); key = pop_key(link.keys)) all += key;
    return all;
}

// All presses go to one link that is drained once, so the order of the queued keys is checked
// along with which of them are queued.
TEST(DeliverKeyPress, KeysWithACodeAreQueuedAndOthersAreNot) {
    WindowLink link;
    deliver_key_press(link, character(27));
    deliver_key_press(link, alt(character(27)));  // no code
    deliver_key_press(link, named(NamedKey::up));
    deliver_key_press(link, ctrl(named(NamedKey::modifier)));  // Ctrl alone
    deliver_key_press(link, alt(character(13)));               // Alt+Enter belongs to the window
    deliver_key_press(link, alt(keypad(13)));
    deliver_key_press(link, alt(named(NamedKey::f4)));  // Alt+F4 is only a key
    deliver_key_press(link, ctrl(character('c')));
    // A key with a character is queued as that one byte, a key without one as a 0 byte followed by
    // its scan byte: Up is 0, 72 and Alt+F4 is 0, 107. The pairs are built from lists of chars
    // because a 0 byte in a plain literal would end the string there.
    const std::string expected = std::string("\x1b") + std::string{'\0', 72} + std::string{'\0', 107} + "\x03";
    EXPECT_EQ(queued(link), expected);
    EXPECT_FALSE(link.pause_requested.load());
    // Alt+F4 was among the presses, so this also shows that it does not ask for the close.
    EXPECT_FALSE(link.close_requested.load());
}

TEST(DeliverKeyPress, PauseHoldsUntilTheNextKeyWhichIsNotQueued) {
    WindowLink link;
    deliver_key_press(link, named(NamedKey::pause));
    EXPECT_TRUE(link.pause_requested.load());
    deliver_key_press(link, shift(named(NamedKey::modifier)));  // a modifier alone is no key press
    EXPECT_TRUE(link.pause_requested.load());
    // This press is used up by ending the pause. Only the 'b' that follows it reaches the queue.
    deliver_key_press(link, character('a'));
    EXPECT_FALSE(link.pause_requested.load());
    EXPECT_EQ(queued(link), "");
    deliver_key_press(link, character('b'));
    EXPECT_EQ(queued(link), "b");
}

// Ending the pause does not depend on bios_code: Alt+Esc has no code and still ends it.
TEST(DeliverKeyPress, AKeyWithoutACodeAlsoEndsThePause) {
    WindowLink link;
    deliver_key_press(link, named(NamedKey::pause));
    deliver_key_press(link, alt(character(27)));
    EXPECT_FALSE(link.pause_requested.load());
    deliver_key_press(link, named(NamedKey::pause));
    deliver_key_press(link, named(NamedKey::pause));  // Pause again is the next key press
    EXPECT_FALSE(link.pause_requested.load());
    EXPECT_EQ(queued(link), "");
}

TEST(DeliverKeyPress, CtrlBreakRequestsTheCloseEvenWhilePaused) {
    WindowLink link;
    deliver_key_press(link, ctrl(named(NamedKey::break_key)));
    EXPECT_TRUE(link.close_requested.load());
    EXPECT_EQ(queued(link), "");

    // A fresh link, since the close request of the first one is already set and would hide a press
    // that did nothing.
    WindowLink paused;
    deliver_key_press(paused, named(NamedKey::pause));
    deliver_key_press(paused, ctrl(named(NamedKey::pause)));  // Ctrl with the Pause key is Break
    EXPECT_TRUE(paused.close_requested.load());
    EXPECT_EQ(queued(paused), "");
}

// Every press that asks something of the program wakes it; one that asks nothing does not.
TEST(DeliverKeyPress, APressThatAsksSomethingWakesTheProgram) {
    const struct {
        const char* what;
        bool paused;
        PressedKey key;
        bool wakes;
    } cases[] = {
        {"a queued key", false, character('a'), true},
        {"Pause", false, named(NamedKey::pause), true},
        {"the key that ends a pause", true, alt(character(27)), true},
        {"Ctrl+Break", false, ctrl(named(NamedKey::break_key)), true},
        {"a modifier alone", false, ctrl(named(NamedKey::modifier)), false},
        {"a modifier alone while paused", true, shift(named(NamedKey::modifier)), false},
        {"a key without a code", false, alt(character(27)), false},
        {"Alt+Enter", false, alt(character(13)), false},
    };
    for (const auto& c : cases) {
        WindowLink link;
        // Set directly and not by a Pause press, which would itself signal the wakeup and make the
        // rows that expect no wakeup fail.
        link.pause_requested = c.paused;
        deliver_key_press(link, c.key);
        // A wait of no time only asks whether a signal is pending, so rows that expect none cost
        // no delay.
        EXPECT_EQ(link.program_wakeup.wait_for(0), c.wakes) << c.what;
    }
    WindowLink full;
    // Fifteen keys are as many as the queue takes.
    for (int i = 0; i < 15; ++i) deliver_key_press(full, character('x'));
    // Takes the signal left by those presses, which count as one however many there were. Without
    // this the check below would see the old signal.
    full.program_wakeup.wait_for(0);
    deliver_key_press(full, character('y'));  // dropped: nothing new for the program
    EXPECT_FALSE(full.program_wakeup.wait_for(0));
}

TEST(Wakeup, ASignalIsKeptUntilAWaitTakesIt) {
    Wakeup wakeup;
    EXPECT_FALSE(wakeup.wait_for(0));
    EXPECT_FALSE(wakeup.wait_for(1));  // the time runs out
    wakeup.signal();
    wakeup.signal();  // two signals before a wait are one
    EXPECT_TRUE(wakeup.wait_for(0));
    EXPECT_FALSE(wakeup.wait_for(0));
    // Given by another thread while this one sleeps without a time limit.
    std::thread signaller([&] { wakeup.signal(); });
    // Holds whichever thread is first: a signal given before this wait is kept, so the wait can't
    // hang.
    wakeup.wait();
    signaller.join();
    // The wait without a limit took the signal as well.
    EXPECT_FALSE(wakeup.wait_for(0));
}

TEST(DeliverKeyPress, AFullQueueDropsTheKey) {
    WindowLink link;
    // Sends 'a' to 'p', sixteen keys. The last one, 'p', is missing from the result, so a full
    // queue keeps its older keys and drops the new one.
    for (int i = 0; i < 16; ++i) deliver_key_press(link, character(static_cast<uint8_t>('a' + i)));
    EXPECT_EQ(queued(link), "abcdefghijklmno");
}

}  // namespace
