// The program thread on the scripted desktop: start-up, passes and refreshes, keys, waits with
// pause and close, failure dialogs and the endings.
#include <gtest/gtest.h>

#include "app/program.h"
#include "desktop/bios_keys.h"
#include "unit/expected_picture.h"
#include "fake/fake_desktop.h"
#include "unit/temp_dir.h"

namespace {

const char* const demo_settings = "heard.log\nY\nG4OWN\nK1ABC\nDL2XYZ\nJA1QRP\nVK3AB\nW9ZZZ\nF5OOO\n";
const char* const demo_log =
    "Heard log\n"
    "K1ABC,FN42,12:00:00,14.074,-5,FT8\n"
    "DL2XYZ,JO62,12:00:15,14.074,3,FT8\n"
    "EA1AAA,IN53,12:01:00,14.074,-12,FT8\n";

// Pass p of the main cycle starts at 1000 + 100 (p - 1) ms on the fake clock: the start-up wait
// takes one second and every pass waits 0.1 s.
int64_t pass_start(int pass) { return 1000 + 100 * static_cast<int64_t>(pass - 1); }

// Every case runs twice: with the waits in slices of 9 ms, as on a desktop whose sleeps nothing
// cuts short, and with sleeps that the window side's requests cut short (the woken waits).
struct CycleFixture : ::testing::TestWithParam<bool> {
    TempDir dir;
    FakeDesktop fake;
    std::unique_ptr<WorkingDirectory> working;
    std::unique_ptr<Program> program;

    void SetUp() override {
        if (GetParam()) fake.offer_woken_sleeps();
        dir.write("Hearmap.SET", demo_settings);
        dir.write("heard.log", demo_log);
        working = std::make_unique<WorkingDirectory>(dir.path);
        program = std::make_unique<Program>(fake.desktop);
    }
    void run() { EXPECT_THROW(run_program(*program), ProgramEnded); }
    bool prompt_shown() const { return cells_show(*program->surface, 30, 1, "Press any key to continue", 15); }
    bool latest_spot_shows(const std::string& text) const { return cells_show(*program->surface, 22, 50, text, 15); }
};

TEST_P(CycleFixture, RefreshesOnPasses1_101_201AndPicksUpTheGrowingLog) {
    std::vector<int32_t> counters;
    for (int pass = 1; pass <= 250; ++pass)
        fake.at(pass_start(pass) + 50, [&] { counters.push_back(program->refresh_counter); });
    fake.at(5000, [&] { dir.append("heard.log", "NEW1,FN42,13:00:00,14.074,7,FT8\n"); });
    bool before = true, after = false;
    fake.at(pass_start(101) - 50, [&] { before = latest_spot_shows("EA1AAA 12:01:00 -12 dB"); });
    fake.at(pass_start(101) + 50, [&] { after = latest_spot_shows("NEW1 13:00:00  7 dB"); });
    fake.at(pass_start(250) + 60, [&] { fake.link.close_requested = true; });
    run();

    ASSERT_EQ(counters.size(), 250u);
    for (int pass = 1; pass <= 250; ++pass) EXPECT_EQ(counters[pass - 1], (pass - 1) % 100) << "pass " << pass;
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(fake.titles, std::vector<std::string>{"Hearmap V0.09 28/06/16"});
    EXPECT_TRUE(fake.dialogs.empty());
    EXPECT_FALSE(prompt_shown());
    EXPECT_EQ(fake.end_calls, 1);
}

// The window side looks at the surface only when told that it may have changed: in a refresh
// pass, and when the prompt is drawn; never in a pass that draws nothing.
TEST_P(CycleFixture, TheWindowSideIsToldOfAChangedSurfaceOnlyWhenSomethingWasDrawn) {
    std::vector<bool> told;
    const auto look = [&] { told.push_back(fake.link.surface_changed.wait_for(0)); };
    for (int pass : {1, 2, 3, 50, 101, 102}) fake.at(pass_start(pass) + 50, look);
    fake.at(pass_start(103) + 10, [&] { fake.type_key(27, 1); });
    fake.at(pass_start(104) + 50, look);  // the prompt
    fake.at(pass_start(106), [&] { fake.type_key('b', 48); });
    run();
    EXPECT_EQ(told, (std::vector<bool>{true, false, false, false, true, false, true}));
}

TEST_P(CycleFixture, EscIsReadOnlyAfterTheWholeScanAndQueuedKeysDoNotEndThePrompt) {
    fake.type_key(27, 1);
    fake.type_key('a', 30);  // typed before the prompt: discarded
    bool prompt_at_pass_one = false;
    fake.at(pass_start(1) + 50, [&] { prompt_at_pass_one = prompt_shown(); });
    fake.at(3000, [&] { fake.type_key('b', 48); });
    run();

    EXPECT_TRUE(prompt_at_pass_one);
    EXPECT_TRUE(prompt_shown());
    EXPECT_TRUE(latest_spot_shows("EA1AAA 12:01:00 -12 dB"));
    EXPECT_GE(fake.now_ms, 3000);
    EXPECT_LE(fake.now_ms, 3100);
    EXPECT_TRUE(program->files.open_files.empty());
    EXPECT_EQ(fake.end_calls, 1);
}

TEST_P(CycleFixture, EscBehindThreeKeysEndsOnTheFourthPass) {
    fake.at(pass_start(41) + 50, [&] {
        for (uint8_t key : {'x', 'y', 'z'}) fake.type_key(key, 0);
        fake.type_key(27, 1);
    });
    bool early = true, later = false;
    fake.at(pass_start(45) - 10, [&] { early = prompt_shown(); });
    fake.at(pass_start(45) + 50, [&] { later = prompt_shown(); });
    fake.at(20000, [&] { fake.type_key(13, 28); });
    run();
    EXPECT_FALSE(early);
    EXPECT_TRUE(later);
}

TEST_P(CycleFixture, ExtendedKeysNeverEndTheProgram) {
    fake.at(1050, [&] {
        fake.type_key(0, 27);  // an extended key whose second byte is 27
        fake.type_key(0, 72);  // Up
        fake.type_key(0, 1);
    });
    fake.at(2000, [&] { fake.link.close_requested = true; });
    run();
    EXPECT_FALSE(prompt_shown());
    EXPECT_LT(fake.now_ms, 2010);
}

TEST_P(CycleFixture, CloseDuringAWaitEndsWithinTheSlice) {
    fake.at(1550, [&] { fake.link.close_requested = true; });
    run();
    EXPECT_GE(fake.now_ms, 1550);
    EXPECT_LT(fake.now_ms, GetParam() ? 1551 : 1560);  // a woken wait ends at once
    EXPECT_FALSE(prompt_shown());
    EXPECT_EQ(fake.end_calls, 1);
}

TEST_P(CycleFixture, PauseHoldsTheCycleUntilReleased) {
    int32_t held_early = -1, held_late = -1, resumed = -1;
    fake.at(1550, [&] { fake.link.pause_requested = true; });
    fake.at(2000, [&] { held_early = program->refresh_counter; });
    fake.at(9000, [&] { held_late = program->refresh_counter; });
    fake.at(9500, [&] { fake.link.pause_requested = false; });
    fake.at(9800, [&] { resumed = program->refresh_counter; });
    fake.at(9900, [&] { fake.link.close_requested = true; });
    run();
    EXPECT_EQ(held_early, 5);
    EXPECT_EQ(held_late, 5);
    EXPECT_GT(resumed, 5);
}

TEST_P(CycleFixture, MissingSettingsFileGivesTenReportsThenNoEndsAtOnce) {
    unlink(dir.file("Hearmap.SET").c_str());
    for (int i = 0; i < 10; ++i) fake.answers.push_back(DialogAnswer::yes);
    fake.answers.push_back(DialogAnswer::no);
    run();

    ASSERT_EQ(fake.dialogs.size(), 11u);
    EXPECT_EQ(fake.dialogs[0].title, "Unhandled Error #53");
    EXPECT_EQ(fake.dialogs[0].text, "Line:152\nFile not found\nContinue?");
    for (int step = 153; step <= 161; ++step) {
        EXPECT_EQ(fake.dialogs[step - 152].title, "Unhandled Error #52");
        EXPECT_EQ(fake.dialogs[step - 152].text,
                  "Line:" + std::to_string(step) + "\nBad file name or number\nContinue?");
    }
    // The scan then opens the empty log path.
    EXPECT_EQ(fake.dialogs[10].title, "Unhandled Error #53");
    EXPECT_EQ(fake.dialogs[10].text, "Line:261\nFile not found\nContinue?");
    for (const FakeDialog& dialog : fake.dialogs) EXPECT_EQ(dialog.buttons, DialogButtons::yes_no);
    EXPECT_EQ(fake.end_calls, 1);
    EXPECT_FALSE(prompt_shown());
    EXPECT_LT(fake.now_ms, 1100);  // No ends at once, in the first pass
}

// A log that cannot be opened costs each refresh four reports; the cycle goes on, Esc and the
// prompt end it, and every refresh tries the log again.
TEST_P(CycleFixture, MissingLogCostsFourReportsPerRefreshAndEscStillEnds) {
    unlink(dir.file("heard.log").c_str());
    size_t dialogs_by_pass_50 = 0;
    fake.at(pass_start(50), [&] { dialogs_by_pass_50 = fake.dialogs.size(); });
    fake.at(pass_start(150), [&] { dir.write("heard.log", demo_log); });
    bool drawn_at_pass_201 = false;
    fake.at(pass_start(201) + 50, [&] { drawn_at_pass_201 = latest_spot_shows("EA1AAA 12:01:00 -12 dB"); });
    fake.at(pass_start(210) + 10, [&] { fake.type_key(27, 1); });
    fake.at(pass_start(215), [&] { fake.type_key('q', 16); });
    run();

    const std::vector<std::pair<std::string, std::string>> one_refresh = {
        {"Unhandled Error #53", "Line:261\nFile not found\nContinue?"},
        {"Unhandled Error #52", "Line:262\nBad file name or number\nContinue?"},
        {"Unhandled Error #52", "Line:263\nBad file name or number\nContinue?"},
        {"Unhandled Error #52", "Line:264\nBad file name or number\nContinue?"}};
    EXPECT_EQ(dialogs_by_pass_50, 4u);
    ASSERT_EQ(fake.dialogs.size(), 8u);  // passes 1 and 101; the log is there again at pass 201
    for (size_t i = 0; i < fake.dialogs.size(); ++i) {
        EXPECT_EQ(fake.dialogs[i].title, one_refresh[i % 4].first);
        EXPECT_EQ(fake.dialogs[i].text, one_refresh[i % 4].second);
    }
    EXPECT_TRUE(drawn_at_pass_201);
    EXPECT_TRUE(prompt_shown());
    EXPECT_GE(fake.now_ms, pass_start(215));
    EXPECT_EQ(fake.end_calls, 1);
}

TEST_P(CycleFixture, CloseRequestedDuringADialogTakesEffectAfterYes) {
    dir.write("heard.log", "");  // the leading item meets the end of the file
    fake.on_dialog = [&](const FakeDialog&) { fake.link.close_requested = true; };
    run();
    ASSERT_EQ(fake.dialogs.size(), 1u);
    EXPECT_EQ(fake.dialogs[0].text, "Line:262\nInput past end of file\nContinue?");
    EXPECT_EQ(fake.end_calls, 1);
}

// Without the desktop's menu library (259) or one of its menu functions (260) the only thing
// shown is the critical box; the program ends before the title is set.
TEST_P(CycleFixture, AFailedMenuBindingIsCriticalAndNothingElseRuns) {
    const struct {
        int32_t code;
        const char* message;
    } cases[] = {{259, "Cannot find dynamic library file"}, {260, "Sub/Function does not exist in dynamic library"}};
    for (const auto& c : cases) {
        FakeDesktop fake;
        Program program(fake.desktop);
        fake.bind_menu_answer = c.code;
        EXPECT_THROW(run_program(program), ProgramEnded);
        ASSERT_EQ(fake.dialogs.size(), 1u) << c.code;
        EXPECT_EQ(fake.dialogs[0].title, "Critical Error");
        EXPECT_EQ(fake.dialogs[0].text, c.message);
        EXPECT_EQ(fake.dialogs[0].buttons, DialogButtons::ok);
        EXPECT_TRUE(fake.titles.empty());
        EXPECT_EQ(fake.now_ms, 0);
        EXPECT_EQ(fake.end_calls, 1);
        EXPECT_EQ(fake.journal, (std::vector<std::string>{"bind_menu @0", "show_dialog @0", "end_process @0"}));
    }
}

// Start-up: the menu is bound first, then the title is set; the bar is attached to the window of
// that title after the one-second wait, and the first pass follows at once.
TEST_P(CycleFixture, StartUpBindsTheMenuTitlesTheWindowAndAttachesTheBarAfterTheWait) {
    fake.at(1050, [&] { fake.link.close_requested = true; });
    run();
    // The close comes in the first pass's wait: it ends that wait at the next slice, or at once.
    const std::string end = GetParam() ? "end_process @1050" : "end_process @1054";
    EXPECT_EQ(fake.journal,
              (std::vector<std::string>{"bind_menu @0", "set_window_title @0", "attach_menu_bar @1000", end}));
    ASSERT_EQ(fake.attached.size(), 1u);
    EXPECT_EQ(fake.attached[0].window_caption, "Hearmap V0.09 28/06/16");
    EXPECT_EQ(fake.attached[0].items, (std::vector<std::string>{"Edit setup file", "Help"}));
    EXPECT_EQ(fake.polled, (std::vector<int>{0, 1}));
}

INSTANTIATE_TEST_SUITE_P(Waits, CycleFixture, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Woken" : "Slices"; });

TEST(Waits, WaitSecondsSleepsInSlicesAndRejectsBadTimes) {
    FakeDesktop fake;
    Program program(fake.desktop);
    std::vector<int64_t> sleeps;
    int64_t last = 0;
    fake.on_sleep = [&](int64_t now) {
        sleeps.push_back(now - last);
        last = now;
    };
    wait_seconds(program, 0.1);
    EXPECT_EQ(fake.now_ms, 100);
    EXPECT_EQ(sleeps, (std::vector<int64_t>{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1}));

    for (double bad : {-0.001, 2147483.648}) {
        wait_seconds(program, bad);
        EXPECT_EQ(program.failures.pending_failure, 5);
        step_boundary(program, 7);
        ASSERT_FALSE(fake.dialogs.empty());
        EXPECT_EQ(fake.dialogs.back().title, "Unhandled Error #5");
        EXPECT_EQ(fake.dialogs.back().text, "Line:7\nIllegal function call\nContinue?");
        EXPECT_EQ(program.failures.pending_failure, 0);
    }
    EXPECT_EQ(fake.now_ms, 100);
}

// Where the desktop can cut a sleep short, a wait is one sleep to its end; a wake-up that asks
// nothing of the wait (a key) only shortens a sleep, and the wait sleeps on to its end; a wait
// shorter than a slice is slept as the rule says; a pause is held in sleeps until a request
// changes, and a key that lets it go ends the hold at once.
TEST(Waits, AWokenWaitSleepsToItsEndAndAWakeUpOnlyShortensOneSleep) {
    const struct {
        const char* name;
        double seconds;
        std::function<void(FakeDesktop&)> meanwhile;
        std::vector<int64_t> woken_sleeps;
        std::vector<int64_t> sleeps;  // every sleep of the wait in order, woken or not
        int64_t ends_at;
    } cases[] = {
        {"quiet", 0.1, [](FakeDesktop&) {}, {100}, {100}, 100},
        {"a key at 30 ms",
         0.1,
         [](FakeDesktop& fake) { fake.at(30, [&fake] { fake.type_key('a', 30); }); },
         {100, 70},
         {30, 70},
         100},
        {"a wake-up without a change at 40 ms",
         0.1,
         [](FakeDesktop& fake) { fake.at(40, [&fake] { fake.link.program_wakeup.signal(); }); },
         {100, 60},
         {40, 60},
         100},
        {"shorter than a slice", 0.008, [](FakeDesktop&) {}, {}, {8}, 8},
        {"one slice and a piece", 0.012, [](FakeDesktop&) {}, {12}, {12}, 12},
    };
    for (const auto& c : cases) {
        FakeDesktop fake;
        fake.offer_woken_sleeps();
        Program program(fake.desktop);
        std::vector<int64_t> sleeps;
        int64_t last = 0;
        fake.on_sleep = [&](int64_t now) {
            sleeps.push_back(now - last);
            last = now;
        };
        c.meanwhile(fake);
        wait_seconds(program, c.seconds);
        EXPECT_EQ(fake.woken_sleeps, c.woken_sleeps) << c.name;
        EXPECT_EQ(sleeps, c.sleeps) << c.name;
        EXPECT_EQ(fake.now_ms, c.ends_at) << c.name;
    }
}

TEST(Waits, AWokenPauseHoldsUntilAKeyLetsItGoAndACloseEndsItAtOnce) {
    FakeDesktop fake;
    fake.offer_woken_sleeps();
    Program program(fake.desktop);
    PressedKey pause;
    pause.named = NamedKey::pause;
    PressedKey letter;
    letter.character = 'q';
    fake.at(10, [&] { deliver_key_press(fake.link, pause); });
    fake.at(5432, [&] { deliver_key_press(fake.link, letter); });
    wait_seconds(program, 0.1);
    EXPECT_EQ(fake.now_ms, 5432);  // the key let the pause go at once; the wait was long over
    EXPECT_FALSE(fake.link.pause_requested.load());
    EXPECT_EQ(pop_key(fake.link.keys), "");  // the key that ended the pause is not queued
    // Held for about 5.4 s in sleeps of up to a second, not in 540 looks.
    EXPECT_LE(fake.woken_sleeps.size(), 8u);

    fake.at(6000, [&] { deliver_key_press(fake.link, pause); });
    fake.at(7777, [&] { request_close(fake.link); });
    EXPECT_THROW(wait_seconds(program, 10.0), ProgramEnded);
    EXPECT_EQ(fake.now_ms, 7777);
    EXPECT_EQ(fake.end_calls, 1);
}

}  // namespace
