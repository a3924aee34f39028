// The menus behind the menu functions of the drawn bar: building, counting and reading items as
// the program does, the caption copy bounded by cch, the highlight as MFS_HILITE, and refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "desktop/drawn_menu.h"

namespace {

// Value-initialising leaves every field the caller does not set at zero or null. The size of 44 is
// part of the contract: the last test has records of size 0, 48 and 80 refused.
MENUITEMINFOA record(uint32_t mask) {
    MENUITEMINFOA info{};
    info.cbSize = 44;
    info.fMask = mask;
    return info;
}

// Inserts a captioned item as the program does: position = identifier = the current count.
int insert(DrawnMenus& menus, MenuHandle menu, const char* caption, uint32_t state = 0) {
    // The caption must fit in 1000 bytes with its NUL, since strcpy does not check. The buffer
    // dies on return, so the menu has to keep its own copy of the text.
    char buffer[1000];
    std::strcpy(buffer, caption);
    MENUITEMINFOA info = record(MIIM_STATE | MIIM_ID | MIIM_TYPE);
    const int count = drawn_menu_item_count(menus, menu);
    // Taking the count before the insertion makes identifier and position agree: the first item
    // gets 0, the second 1. The polling test relies on this when it compares wID with the
    // position.
    info.wID = static_cast<uint32_t>(count);
    info.fState = state;
    info.dwTypeData = buffer;
    info.cch = 4;  // plays no part in an insertion
    return insert_drawn_menu_item(menus, menu, static_cast<uint32_t>(count), 1, &info);
}

TEST(DrawnMenu, BuiltAndPolledAsTheProgramDoes) {
    DrawnMenus menus;
    const MenuHandle handle = create_drawn_menu(menus);
    ASSERT_NE(handle, nullptr);
    DrawnMenu* menu = drawn_menu_of(menus, handle);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(drawn_menu_item_count(menus, handle), 0);
    EXPECT_EQ(insert(menus, handle, "Edit setup file"), 1);
    EXPECT_EQ(insert(menus, handle, "Help"), 1);
    EXPECT_EQ(drawn_menu_item_count(menus, handle), 2);
    ASSERT_EQ(menu->items.size(), 2u);
    // All 15 characters are kept although the record said cch = 4.
    EXPECT_EQ(menu->items[0].caption, "Edit setup file");
    EXPECT_EQ(menu->items[1].caption, "Help");

    char buffer[1000];
    std::memset(buffer, 'x', sizeof buffer);
    // -1 highlights no item, so the three rounds expect the highlight on neither item, on the
    // first, then on the second.
    for (const int held : {-1, 0, 1}) {
        menu->highlighted.store(held);
        for (uint32_t position : {0u, 1u}) {
            // The record is rebuilt for each read because the call changes cch. Reusing it would
            // pass 3 instead of 4 and copy only two characters.
            MENUITEMINFOA info = record(MIIM_STATE | MIIM_ID | MIIM_TYPE);
            // These starting values differ from the expected results, so a field the call failed
            // to write would show up.
            info.fType = 0x100;
            info.fState = 0x1234;
            info.wID = 77;
            info.dwTypeData = buffer;
            info.cch = 4;
            EXPECT_EQ(drawn_menu_item_info(menus, handle, position, 1, &info), 1);
            EXPECT_EQ(info.fState, static_cast<int>(position) == held ? MFS_HILITE : 0u) << held << " " << position;
            EXPECT_EQ(info.wID, position);
            EXPECT_EQ(info.fType, MFT_STRING);
            EXPECT_EQ(std::string(buffer), position == 0 ? "Edi" : "Hel");
            // On return cch counts the characters copied without the NUL: 4 bytes allowed, "Edi"
            // plus NUL written, 3 reported.
            EXPECT_EQ(info.cch, 3u);
            EXPECT_EQ(buffer[4], 'x');
        }
    }
}

TEST(DrawnMenu, CaptionCopyTakesAtMostCchBytesWithTheNul) {
    DrawnMenus menus;
    const MenuHandle handle = create_drawn_menu(menus);
    insert(menus, handle, "Help");
    // With no room (cch 0) or no buffer, nothing is copied and cch becomes the full caption
    // length, 4 for "Help". Otherwise at most cch - 1 characters are copied and cch becomes that
    // number.
    const struct {
        bool buffer;
        uint32_t cch;
        const char* copied;  // null: nothing is written
        uint32_t cch_after;
    } cases[] = {{true, 0, nullptr, 4}, {true, 1, "", 0},       {true, 2, "H", 1},        {true, 4, "Hel", 3},
                 {true, 5, "Help", 4},  {true, 1000, "Help", 4}, {false, 10, nullptr, 4}};
    for (const auto& c : cases) {
        // The case with cch 1000 claims more than these 16 bytes, so it depends on the copy
        // stopping after the caption's NUL and not padding up to cch.
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        MENUITEMINFOA info = record(MIIM_TYPE);
        info.dwTypeData = c.buffer ? buffer : nullptr;
        info.cch = c.cch;
        EXPECT_EQ(drawn_menu_item_info(menus, handle, 0, 1, &info), 1);
        EXPECT_EQ(info.cch, c.cch_after) << c.cch;
        if (c.copied) {
            EXPECT_STREQ(buffer, c.copied) << c.cch;
            // The index is the first byte after the NUL: for "Hel" the NUL is at 3 and byte 4 must
            // still be 'x'.
            EXPECT_EQ(buffer[std::strlen(c.copied) + 1], 'x') << c.cch;
        } else {
            EXPECT_EQ(buffer[0], 'x') << c.cch;
        }
    }
}

TEST(DrawnMenu, OnlyTheFieldsTheMaskNamesAreRead) {
    DrawnMenus menus;
    const MenuHandle handle = create_drawn_menu(menus);
    insert(menus, handle, "Help", 0x8 | MFS_HILITE);  // a highlight cannot be inserted; other state bits stay
    DrawnMenu* menu = drawn_menu_of(menus, handle);
    char buffer[8] = "zzzzzzz";
    // Expected values after the read. 0x55, 99, 0x100 and the z's are what the loop puts in
    // beforehand, so they mark fields the mask left out.
    const struct {
        uint32_t mask;
        uint32_t state, id, type;
        bool caption;
    } cases[] = {{MIIM_STATE, 0x8, 99, 0x100, false},
                 {MIIM_ID, 0x55, 0, 0x100, false},
                 {MIIM_TYPE, 0x55, 99, MFT_STRING, true},
                 {MIIM_STATE | MIIM_ID | MIIM_TYPE, 0x8, 0, MFT_STRING, true}};
    for (const auto& c : cases) {
        std::strcpy(buffer, "zzzzzzz");
        MENUITEMINFOA info = record(c.mask);
        info.fState = 0x55;
        info.wID = 99;
        info.fType = 0x100;
        info.dwTypeData = buffer;
        info.cch = sizeof buffer;
        EXPECT_EQ(drawn_menu_item_info(menus, handle, 0, 1, &info), 1);
        EXPECT_EQ(info.fState, c.state) << c.mask;
        EXPECT_EQ(info.wID, c.id) << c.mask;
        EXPECT_EQ(info.fType, c.type) << c.mask;
        EXPECT_EQ(std::string(buffer), c.caption ? "Help" : "zzzzzzz") << c.mask;
    }
    // The highlight lives in the menu, not in the item's state, and is merged in on reading: 0x8
    // becomes 0x8 | MFS_HILITE.
    menu->highlighted.store(0);
    MENUITEMINFOA info = record(MIIM_STATE);
    drawn_menu_item_info(menus, handle, 0, 1, &info);
    EXPECT_EQ(info.fState, 0x8 | MFS_HILITE);
}

TEST(DrawnMenu, ItemsGoWhereThePositionOrIdentifierSays) {
    DrawnMenus menus;
    const MenuHandle handle = create_drawn_menu(menus);
    DrawnMenu* menu = drawn_menu_of(menus, handle);
    char caption[8] = "";
    // All insertions share one caption buffer, which holds at most 7 characters. If items kept the
    // pointer instead of a copy, each would end up reading "e".
    const auto insert_at = [&](uint32_t item, int by_position, uint32_t id, const char* text) {
        std::strcpy(caption, text);
        MENUITEMINFOA info = record(MIIM_ID | MIIM_TYPE);
        info.wID = id;
        info.dwTypeData = caption;
        return insert_drawn_menu_item(menus, handle, item, by_position, &info);
    };
    // The list grows as a, then a b, then c a b, then c a d b. The refused fifth insertion leaves
    // it unchanged.
    EXPECT_EQ(insert_at(0, 1, 10, "a"), 1);
    EXPECT_EQ(insert_at(7, 1, 11, "b"), 1);   // past the end: appended
    EXPECT_EQ(insert_at(0, 1, 12, "c"), 1);   // before the first
    EXPECT_EQ(insert_at(11, 0, 13, "d"), 1);  // before the item with identifier 11
    EXPECT_EQ(insert_at(42, 0, 14, "e"), 0);  // no item has identifier 42
    std::string order;
    for (const DrawnMenuItem& item : menu->items) order += item.caption + std::to_string(item.id) + " ";
    EXPECT_EQ(order, "c12 a10 d13 b11 ");

    MENUITEMINFOA info = record(MIIM_TYPE);
    char buffer[8];
    info.dwTypeData = buffer;
    info.cch = sizeof buffer;
    EXPECT_EQ(drawn_menu_item_info(menus, handle, 13, 0, &info), 1);  // by identifier
    EXPECT_STREQ(buffer, "d");
    // Valid positions are 0 to 3. Reading past the end fails, whereas inserting past the end
    // appends.
    EXPECT_EQ(drawn_menu_item_info(menus, handle, 4, 1, &info), 0);  // no fifth item
    EXPECT_EQ(drawn_menu_item_info(menus, handle, 42, 0, &info), 0);
}

TEST(DrawnMenu, RefusesUnknownMenusAndRecordsOfAnotherSize) {
    DrawnMenus menus;
    const MenuHandle handle = create_drawn_menu(menus);
    insert(menus, handle, "Help");
    int stranger = 0;
    MENUITEMINFOA info = record(MIIM_ID);
    // The address of a local int is a non-null handle that create_drawn_menu never returned, so a
    // lookup has to recognise handles, not merely reject null.
    for (MenuHandle unknown : {static_cast<MenuHandle>(nullptr), static_cast<MenuHandle>(&stranger)}) {
        EXPECT_EQ(drawn_menu_of(menus, unknown), nullptr);
        // -1 tells an unknown menu apart from an empty one, which counts 0.
        EXPECT_EQ(drawn_menu_item_count(menus, unknown), -1);
        EXPECT_EQ(insert_drawn_menu_item(menus, unknown, 0, 1, &info), 0);
        EXPECT_EQ(drawn_menu_item_info(menus, unknown, 0, 1, &info), 0);
    }
    for (uint32_t size : {0u, 48u, 80u}) {
        info.cbSize = size;
        EXPECT_EQ(insert_drawn_menu_item(menus, handle, 0, 1, &info), 0) << size;
        EXPECT_EQ(drawn_menu_item_info(menus, handle, 0, 1, &info), 0) << size;
    }
    EXPECT_EQ(insert_drawn_menu_item(menus, handle, 0, 1, nullptr), 0);
    EXPECT_EQ(drawn_menu_item_info(menus, handle, 0, 1, nullptr), 0);
    // Only the first "Help" is there, so none of the refused insertions added an item.
    EXPECT_EQ(drawn_menu_item_count(menus, handle), 1);

    // A second menu keeps its own items and highlight.
    const MenuHandle other = create_drawn_menu(menus);
    EXPECT_NE(other, handle);
    EXPECT_EQ(drawn_menu_item_count(menus, other), 0);
    drawn_menu_of(menus, handle)->highlighted.store(0);
    // A new menu starts at -1, no highlight, and setting the first menu's highlight to 0 does not
    // change that.
    EXPECT_EQ(drawn_menu_of(menus, other)->highlighted.load(), -1);
}

}  // namespace
