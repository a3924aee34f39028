#include "desktop/bios_keys.h"

#include <iterator>

namespace {

// Codes are written as the BIOS returns them in one 16-bit word: scan byte high, character byte
// low (0x011B is Esc: scan 1, character 27). `none` marks a combination without a code.
constexpr uint16_t none = 0xFFFF;

struct CharacterKey {
    uint8_t unshifted;
    uint8_t shifted;
    uint16_t normal, shift, ctrl, alt;
};

// The keys of the main block of the US keyboard, found by the character they give.
// clang-format off
constexpr CharacterKey character_keys[] = {
    {27, 27, 0x011B, 0x011B, 0x011B, none},  // Esc: Alt+Esc has no code
    {'1', '!', 0x0231, 0x0221, none, 0x7800},
    {'2', '@', 0x0332, 0x0340, 0x0300, 0x7900},
    {'3', '#', 0x0433, 0x0423, none, 0x7A00},
    {'4', '$', 0x0534, 0x0524, none, 0x7B00},
    {'5', '%', 0x0635, 0x0625, none, 0x7C00},
    {'6', '^', 0x0736, 0x075E, 0x071E, 0x7D00},
    {'7', '&', 0x0837, 0x0826, none, 0x7E00},
    {'8', '*', 0x0938, 0x092A, none, 0x7F00},
    {'9', '(', 0x0A39, 0x0A28, none, 0x8000},
    {'0', ')', 0x0B30, 0x0B29, none, 0x8100},
    {'-', '_', 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {'=', '+', 0x0D3D, 0x0D2B, none, 0x8300},
    {8, 8, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
    {9, 9, 0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab
    {'q', 'Q', 0x1071, 0x1051, 0x1011, 0x1000},
    {'w', 'W', 0x1177, 0x1157, 0x1117, 0x1100},
    {'e', 'E', 0x1265, 0x1245, 0x1205, 0x1200},
    {'r', 'R', 0x1372, 0x1352, 0x1312, 0x1300},
    {'t', 'T', 0x1474, 0x1454, 0x1414, 0x1400},
    {'y', 'Y', 0x1579, 0x1559, 0x1519, 0x1500},
    {'u', 'U', 0x1675, 0x1655, 0x1615, 0x1600},
    {'i', 'I', 0x1769, 0x1749, 0x1709, 0x1700},
    {'o', 'O', 0x186F, 0x184F, 0x180F, 0x1800},
    {'p', 'P', 0x1970, 0x1950, 0x1910, 0x1900},
    {'[', '{', 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {']', '}', 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {13, 13, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
    {'a', 'A', 0x1E61, 0x1E41, 0x1E01, 0x1E00},
    {'s', 'S', 0x1F73, 0x1F53, 0x1F13, 0x1F00},
    {'d', 'D', 0x2064, 0x2044, 0x2004, 0x2000},
    {'f', 'F', 0x2166, 0x2146, 0x2106, 0x2100},
    {'g', 'G', 0x2267, 0x2247, 0x2207, 0x2200},
    {'h', 'H', 0x2368, 0x2348, 0x2308, 0x2300},
    {'j', 'J', 0x246A, 0x244A, 0x240A, 0x2400},
    {'k', 'K', 0x256B, 0x254B, 0x250B, 0x2500},
    {'l', 'L', 0x266C, 0x264C, 0x260C, 0x2600},
    {';', ':', 0x273B, 0x273A, none, 0x2700},
    {'\'', '"', 0x2827, 0x2822, none, 0x2800},
    {'`', '~', 0x2960, 0x297E, none, 0x2900},
    {'\\', '|', 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {'z', 'Z', 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
    {'x', 'X', 0x2D78, 0x2D58, 0x2D18, 0x2D00},
    {'c', 'C', 0x2E63, 0x2E43, 0x2E03, 0x2E00},
    {'v', 'V', 0x2F76, 0x2F56, 0x2F16, 0x2F00},
    {'b', 'B', 0x3062, 0x3042, 0x3002, 0x3000},
    {'n', 'N', 0x316E, 0x314E, 0x310E, 0x3100},
    {'m', 'M', 0x326D, 0x324D, 0x320D, 0x3200},
    {',', '<', 0x332C, 0x333C, none, 0x3300},
    {'.', '>', 0x342E, 0x343E, none, 0x3400},
    {'/', '?', 0x352F, 0x353F, none, 0x3500},
    {' ', ' ', 0x3920, 0x3920, 0x3920, 0x3920},
};

// The numeric keypad's character keys (digits as Num Lock gives them). Alt with a keypad digit
// is the BIOS's way of typing a character by its number, which is not offered: no code.
constexpr CharacterKey keypad_keys[] = {
    {'7', '7', 0x4737, 0x4737, none, none},
    {'8', '8', 0x4838, 0x4838, none, none},
    {'9', '9', 0x4939, 0x4939, none, none},
    {'4', '4', 0x4B34, 0x4B34, none, none},
    {'5', '5', 0x4C35, 0x4C35, none, none},
    {'6', '6', 0x4D36, 0x4D36, none, none},
    {'1', '1', 0x4F31, 0x4F31, none, none},
    {'2', '2', 0x5032, 0x5032, none, none},
    {'3', '3', 0x5133, 0x5133, none, none},
    {'0', '0', 0x5230, 0x5230, none, none},
    {'.', '.', 0x532E, 0x532E, none, none},
    {'*', '*', 0x372A, 0x372A, 0x9600, 0x3700},
    {'-', '-', 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {'+', '+', 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {'/', '/', 0x352F, 0x352F, 0x9500, 0xA400},
    {13, 13, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
};

struct ExtendedKey {
    NamedKey key;
    uint16_t normal, shift, ctrl, alt;
};

// Keys without a character: the character byte is 0 in every variant.
constexpr ExtendedKey extended_keys[] = {
    {NamedKey::f1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {NamedKey::f2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {NamedKey::f3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {NamedKey::f4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {NamedKey::f5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {NamedKey::f6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {NamedKey::f7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {NamedKey::f8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {NamedKey::f9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {NamedKey::f10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {NamedKey::f11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {NamedKey::f12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {NamedKey::home, 0x4700, 0x4700, 0x7700, 0x9700},
    {NamedKey::up, 0x4800, 0x4800, 0x8D00, 0x9800},
    {NamedKey::page_up, 0x4900, 0x4900, 0x8400, 0x9900},
    {NamedKey::left, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {NamedKey::right, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {NamedKey::end, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {NamedKey::down, 0x5000, 0x5000, 0x9100, 0xA000},
    {NamedKey::page_down, 0x5100, 0x5100, 0x7600, 0xA100},
    {NamedKey::insert, 0x5200, 0x5200, 0x9200, 0xA200},
    {NamedKey::delete_key, 0x5300, 0x5300, 0x9300, 0xA300},
};
// clang-format on

std::optional<BiosCode> from_word(uint16_t word) {
    if (word == none) return std::nullopt;
    return BiosCode{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

uint16_t pick(const PressedKey& key, bool shifted, uint16_t normal, uint16_t shift, uint16_t ctrl, uint16_t alt) {
    if (key.alt) return alt;
    if (key.ctrl) return ctrl;
    return shifted ? shift : normal;
}

std::optional<BiosCode> character_code(const PressedKey& key) {
    const auto* begin = key.keypad ? std::begin(keypad_keys) : std::begin(character_keys);
    const auto* end = key.keypad ? std::end(keypad_keys) : std::end(character_keys);
    for (const auto* entry = begin; entry != end; ++entry) {
        if (key.character != entry->unshifted && key.character != entry->shifted) continue;
        // A key whose two characters differ says by its character which variant it is (Caps
        // Lock gives 'A' without Shift); otherwise the Shift flag decides (Shift+Tab).
        const bool shifted = entry->unshifted != entry->shifted ? key.character == entry->shifted : key.shift;
        return from_word(pick(key, shifted, entry->normal, entry->shift, entry->ctrl, entry->alt));
    }
    // Characters beyond the US keyboard (bytes 128-255 of other layouts) have no scan code; they
    // are given as they are, and only without Ctrl and Alt.
    if (key.character >= 128 && !key.ctrl && !key.alt) return BiosCode{key.character, 0};
    return std::nullopt;
}

}  // namespace

std::optional<BiosCode> bios_code(const PressedKey& key) {
    if (key.named == NamedKey::none) return character_code(key);
    for (const ExtendedKey& entry : extended_keys) {
        if (entry.key == key.named)
            return from_word(pick(key, key.shift, entry.normal, entry.shift, entry.ctrl, entry.alt));
    }
    return std::nullopt;  // Pause, Break, modifiers and other keys have no code
}

namespace {

// What the key press asks of the program; whether it asked anything.
bool take_key_press(WindowLink& link, const PressedKey& key) {
    if (key.named == NamedKey::modifier) return false;
    const bool pause_key = key.named == NamedKey::pause || key.named == NamedKey::break_key;
    if (pause_key && key.ctrl) {
        link.close_requested.store(true);
        return true;
    }
    if (link.pause_requested.load()) {
        link.pause_requested.store(false);
        return true;
    }
    if (pause_key) {
        link.pause_requested.store(true);
        return true;
    }
    if (key.alt && key.named == NamedKey::none && key.character == 13) return false;
    const auto code = bios_code(key);
    return code && push_key(link.keys, code->character, code->scan);
}

}  // namespace

void deliver_key_press(WindowLink& link, const PressedKey& key) {
    if (take_key_press(link, key)) link.program_wakeup.signal();
}
