// The program's side of the menu bar on the scripted desktop: the bar it builds, the rising-edge
// rule of its polls and the editor command lines, alone and in the running cycle.
#include <gtest/gtest.h>

#include <cstring>

#include "app/program.h"
#include "expected_picture.h"
#include "fake/fake_desktop.h"
#include "temp_dir.h"

namespace {

const std::string edit_line = "CMD /C start notepad Hearmap.set";
const std::string help_line = "CMD /C start notepad Hearmap Help.txt";

// A bar bound and built on the fake desktop, whose window bears the program's caption.
struct BuiltBar {
    FakeDesktop fake;
    FailureState failures;
    MenuBar bar;

    BuiltBar() {
        fake.titles.push_back(program_title_text);
        bind_menu_functions(bar, fake.desktop, failures);
        build_menu_bar(bar, fake.desktop, program_title_text);
    }
    void poll(bool edit, bool help) {
        fake.set_highlight(0, edit);
        fake.set_highlight(1, help);
        poll_menu_bar(bar, fake.desktop);
    }
};

TEST(MenuBar, BuildsTwoItemsWhoseIdentifiersArePositionsOnTheCaptionedWindow) {
    BuiltBar built;
    EXPECT_EQ(built.failures.pending_failure, 0);
    EXPECT_EQ(built.fake.looked_up, (std::vector<std::string>{"CreateMenu", "SetMenu", "InsertMenuItemA",
                                                              "GetMenuItemCount", "GetMenuItemInfoA"}));
    EXPECT_EQ(built.fake.menus_created, 1);
    ASSERT_EQ(built.fake.menu_items.size(), 2u);
    EXPECT_EQ(built.fake.menu_items[0].caption, "Edit setup file");
    EXPECT_EQ(built.fake.menu_items[0].id, 0u);
    EXPECT_EQ(built.fake.menu_items[0].state, 0u);
    EXPECT_EQ(built.fake.menu_items[1].caption, "Help");
    EXPECT_EQ(built.fake.menu_items[1].id, 1u);
    EXPECT_EQ(built.fake.menu_items[1].state, 0u);
    EXPECT_EQ(built.fake.menu_window, &fake_main_window);
    EXPECT_EQ(built.bar.edit_item_id, 0);
    EXPECT_EQ(built.bar.help_item_id, 1);

    MENUITEMINFOA blank{};
    blank.cbSize = 44;
    EXPECT_EQ(std::memcmp(&built.bar.blank_item, &blank, sizeof blank), 0);
    // The work record still holds the second insertion when polling begins.
    const MENUITEMINFOA& work = built.bar.work_item;
    EXPECT_EQ(work.cbSize, 44u);
    EXPECT_EQ(work.fMask, 19u);
    EXPECT_EQ(work.fType, 0u);
    EXPECT_EQ(work.fState, 0u);
    EXPECT_EQ(work.wID, 1u);
    EXPECT_EQ(work.dwTypeData, built.bar.caption_buffer);
    EXPECT_EQ(work.cch, 4u);
    EXPECT_STREQ(built.bar.caption_buffer, "Help");
    EXPECT_TRUE(built.fake.commands.empty());
}

// Each poll sets both items' highlight, then polls; an item opens its file when a poll finds it
// highlighted and its own previous poll did not.
TEST(MenuBar, AnItemOpensItsFileOnceEachTimeItBecomesHighlighted) {
    const std::string E = edit_line, H = help_line;
    struct Case {
        const char* what;
        std::vector<std::pair<bool, bool>> polls;  // (edit, help) highlighted at each poll
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"nothing held", {{false, false}, {false, false}}, {}},
        {"edit held across several polls", {{true, false}, {true, false}, {true, false}, {true, false}}, {E}},
        {"help held across several polls", {{false, true}, {false, true}, {false, true}}, {H}},
        {"released and pressed again", {{true, false}, {true, false}, {false, false}, {true, false}}, {E, E}},
        {"dragged from edit to help", {{true, false}, {true, false}, {false, true}, {false, true}}, {E, H}},
        {"dragged to help and back", {{true, false}, {false, true}, {true, false}, {false, false}}, {E, H, E}},
        {"dragged off the items and back", {{false, true}, {false, false}, {false, true}}, {H, H}},
        {"both at once: each item has its own edge", {{true, true}, {true, true}, {false, true}}, {E, H}},
    };
    for (const Case& c : cases) {
        BuiltBar built;
        for (const auto& [edit, help] : c.polls) built.poll(edit, help);
        EXPECT_EQ(built.fake.commands, c.commands) << c.what;
    }
}

// Pass p of the main cycle polls at 1000 + 100 (p - 1) ms on the fake clock.
struct CycleWithBar : ::testing::Test {
    TempDir dir;
    FakeDesktop fake;
    std::unique_ptr<WorkingDirectory> working;
    std::unique_ptr<Program> program;

    void SetUp() override {
        dir.write("Hearmap.SET", "heard.log\nY\nG4OWN\nK1ABC\nDL2XYZ\nJA1QRP\nVK3AB\nW9ZZZ\nF5OOO\n");
        dir.write("heard.log", "Heard log\nK1ABC,FN42,12:00:00,14.074,-5,FT8\nEA1AAA,IN53,12:01:00,14.074,-12,FT8\n");
        working = std::make_unique<WorkingDirectory>(dir.path);
        program = std::make_unique<Program>(fake.desktop);
        // Each command is recorded with the time it was given.
        fake.desktop.run_command = [](void* context, const std::string& line) {
            FakeDesktop& self = *static_cast<FakeDesktop*>(context);
            self.commands.push_back(line + " @" + std::to_string(self.now_ms));
        };
    }
    void hold(int item, int64_t from_ms, int64_t to_ms) {
        fake.at(from_ms, [this, item] { fake.set_highlight(static_cast<size_t>(item), true); });
        fake.at(to_ms, [this, item] { fake.set_highlight(static_cast<size_t>(item), false); });
    }
};

TEST_F(CycleWithBar, PollsSeeHeldPressesAndMissShortOnes) {
    hold(0, 1150, 1750);  // seen by the polls of 1200 to 1700
    hold(0, 2050, 2150);  // seen by the poll of 2100 alone
    hold(1, 2320, 2380);  // between two polls: never seen
    hold(0, 2550, 2750);  // a press dragged from "Edit setup file" to "Help"
    hold(1, 2750, 2950);
    fake.at(3050, [&] { fake.link.close_requested = true; });
    EXPECT_THROW(run_program(*program), ProgramEnded);

    EXPECT_EQ(fake.commands, (std::vector<std::string>{edit_line + " @1200", edit_line + " @2100",
                                                       edit_line + " @2600", help_line + " @2800"}));
    EXPECT_TRUE(fake.dialogs.empty());
}

TEST_F(CycleWithBar, WithoutTheCaptionedWindowNoBarIsSetAndTheProgramRunsOn) {
    fake.window_exists = false;
    fake.at(1000 + 100 * 150 + 50, [&] { fake.link.close_requested = true; });
    EXPECT_THROW(run_program(*program), ProgramEnded);

    EXPECT_EQ(fake.menu_window, nullptr);
    EXPECT_EQ(fake.menus_created, 1);
    EXPECT_TRUE(fake.commands.empty());
    EXPECT_TRUE(fake.dialogs.empty());
    EXPECT_EQ(program->refresh_counter, 50);  // refreshed on passes 1 and 101
    EXPECT_TRUE(cells_show(*program->surface, 22, 50, "EA1AAA 12:01:00 -12 dB", 15));
    EXPECT_EQ(fake.end_calls, 1);
}

}  // namespace
