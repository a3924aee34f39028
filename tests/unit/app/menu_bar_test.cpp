// The program's side of the menu bar on the scripted desktop: the bar it attaches, the rising-edge
// rule of its polls and the files it opens, alone and in the running cycle.
#include <gtest/gtest.h>

#include "app/program.h"
#include "unit/expected_picture.h"
#include "fake/fake_desktop.h"
#include "unit/temp_dir.h"

namespace {

const std::string edit_file = "Hearmap.set";
const std::string help_file = "Hearmap Help.txt";

// A bar bound and attached on the fake desktop, whose window bears the program's caption.
struct BuiltBar {
    FakeDesktop fake;
    FailureState failures;
    MenuBar bar;

    BuiltBar() {
        fake.titles.push_back(program_title_text);
        bind_menu_functions(fake.desktop, failures);
        build_menu_bar(fake.desktop, program_title_text);
    }
    void poll(bool edit, bool help) {
        fake.set_highlight(0, edit);
        fake.set_highlight(1, help);
        poll_menu_bar(bar, fake.desktop);
    }
};

TEST(MenuBar, AttachesTheTwoItemsToTheWindowOfTheProgramsCaption) {
    BuiltBar built;
    EXPECT_EQ(built.failures.pending_failure, 0);
    ASSERT_EQ(built.fake.attached.size(), 1u);
    EXPECT_EQ(built.fake.attached[0].window_caption, "Hearmap V0.09 28/06/16");
    EXPECT_EQ(built.fake.attached[0].items, (std::vector<std::string>{"Edit setup file", "Help"}));
    EXPECT_TRUE(built.fake.bar_shown);
    EXPECT_TRUE(built.fake.opened.empty());
}

// Each poll sets both items' highlight, then polls; an item opens its file when a poll finds it
// highlighted and its own previous poll did not.
TEST(MenuBar, AnItemOpensItsFileOnceEachTimeItBecomesHighlighted) {
    const std::string E = edit_file, H = help_file;
    struct Case {
        const char* what;
        std::vector<std::pair<bool, bool>> polls;  // (edit, help) highlighted at each poll
        std::vector<std::string> opened;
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
        EXPECT_EQ(built.fake.opened, c.opened) << c.what;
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
        // Each launch is recorded with the time it was asked for.
        fake.desktop.open_in_editor = [](void* context, const std::string& file_name) {
            FakeDesktop& self = *static_cast<FakeDesktop*>(context);
            self.opened.push_back(file_name + " @" + std::to_string(self.now_ms));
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

    EXPECT_EQ(fake.opened, (std::vector<std::string>{edit_file + " @1200", edit_file + " @2100", edit_file + " @2600",
                                                     help_file + " @2800"}));
    // Passes 1 to 21 (1000 to 3000 ms), each polling "Edit setup file", then "Help".
    std::vector<int> polled;
    for (int pass = 1; pass <= 21; ++pass) polled.insert(polled.end(), {0, 1});
    EXPECT_EQ(fake.polled, polled);
    EXPECT_TRUE(fake.dialogs.empty());
}

TEST_F(CycleWithBar, WithoutTheCaptionedWindowNoBarIsSetAndTheProgramRunsOn) {
    fake.window_exists = false;
    fake.at(1000 + 100 * 150 + 50, [&] { fake.link.close_requested = true; });
    EXPECT_THROW(run_program(*program), ProgramEnded);

    ASSERT_EQ(fake.attached.size(), 1u);  // the program asked once
    EXPECT_FALSE(fake.bar_shown);
    EXPECT_TRUE(fake.opened.empty());
    EXPECT_TRUE(fake.dialogs.empty());
    EXPECT_EQ(program->refresh_counter, 50);  // refreshed on passes 1 and 101
    EXPECT_TRUE(cells_show(*program->surface, 22, 50, "EA1AAA 12:01:00 -12 dB", 15));
    EXPECT_EQ(fake.end_calls, 1);
}

}  // namespace
