// Hostile contents in the settings file and the heard log: bytes 0 and 255, thousands of control
// bytes in calls, numbers of hundreds of digits, time texts of odd lengths, random settings files.
// Each is run through a real refresh on real files and must behave as the rules say.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "unit/expected_picture.h"
#include "fake/fake_desktop.h"
#include "unit/temp_dir.h"
#include "unit/program_in_temp_dir.h"
#include "unit/refresh_outcome.h"

namespace {

struct HostileFixture : ::testing::Test, ProgramInTempDir {
    void SetUp() override { prepare_display_as_the_program_does(program); }
    void TearDown() override { close_all_files(program.files); }

    void write_settings(const std::string& own, const std::string& watch1) {
        dir.write("Hearmap.SET", "heard.log\nY\n" + own + "\n" + watch1 + "\nW2\nW3\nW4\nW5\nW6\n");
    }
    // The settings part and the frame of a refresh; returns the picture the scan starts from.
    ExpectedPicture settings_and_frame() {
        read_settings(program);
        draw_frame_and_legend(*program.surface, program.chart, program.settings, program_step_boundary(program));
        flush_surface(*program.surface);
        return ExpectedPicture(*program.surface);
    }
    void scan() {
        ScanContext context{program.settings, program.chart,    program.scan,
                            program.files,    *program.surface, program_step_boundary(program)};
        scan_spot_log(context);
        close_file(program.files, log_file);
    }
    std::vector<FailureReport> reports() const {
        std::vector<FailureReport> found;
        for (const FakeDialog& dialog : fake.dialogs) {
            const int code = std::stoi(dialog.title.substr(dialog.title.find('#') + 1));
            const int step = std::stoi(dialog.text.substr(5));  // "Line:<n>\n..."
            found.push_back({step, code});
        }
        return found;
    }
    std::string difference(const ExpectedPicture& expected) { return surface_difference(*program.surface, expected); }
};

std::string record(const std::string& call, const std::string& time, const std::string& snr) {
    return call + ",m," + time + ",x," + snr + ",y\n";
}
// A quoted item keeps commas, line breaks and blanks at its ends.
std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }
// The leading item and a first record, which is read but never drawn.
const std::string log_start = "HEARD\n" + record("Z9ZZ", "00:00:00", "0");

TEST_F(HostileFixture, BytesZeroAndHighPassThroughAndCompareByteForByte) {
    const std::string own("\xff\0", 2), watched("\0\xfe", 2), other("\x80\0\xff", 3);
    write_settings(own, watched);
    dir.write("heard.log", log_start + record(watched, "12:00:00", "0") + record(other, "06:00:00", "10"));
    ExpectedPicture expected = settings_and_frame();
    EXPECT_EQ(program.settings.own_call, own);
    EXPECT_EQ(program.settings.watch_calls[1], watched);

    scan();
    EXPECT_TRUE(fake.dialogs.empty());
    expected.pixel(320, 215, 2);  // the watched call at 12:00, 0 dB
    expected.marker(320, 215, 2);
    expected.pixel(176, 151, 15);  // the other call at 06:00, 10 dB
    latest_spot(expected, other + " 06:00:00  10 dB    ");
    other_calls_rows(expected, other + " ");
    EXPECT_EQ(difference(expected), "");
}

TEST_F(HostileFixture, FormFeedsInACallLeaveABlankSurface) {
    // Each print of the call clears the surface; the last one is the other-calls row 29.
    write_settings("G4OWN", "W1");
    dir.write("heard.log", log_start + record(std::string(2000, '\f'), "12:00:00", "5"));
    settings_and_frame();
    scan();
    EXPECT_TRUE(fake.dialogs.empty());
    EXPECT_EQ(difference(ExpectedPicture()), "");
}

TEST_F(HostileFixture, LineFeedsInACallScrollRows1To29AwayAndKeepRow30) {
    // 40 line breaks from row 23 (the fit rule breaks first) scroll 34 times; the other-calls row
    // 26 scrolls 37 times more, after the spot was drawn. Row 30 never moves.
    write_settings("G4OWN", "W1");
    dir.write("heard.log", log_start + record(in_quotes(std::string(40, '\n')), "12:00:00", "5"));
    ExpectedPicture expected = settings_and_frame();
    scan();
    EXPECT_TRUE(fake.dialogs.empty());
    expected.fill(0, 0, 639, 463, 0);
    EXPECT_EQ(difference(expected), "");
}

TEST_F(HostileFixture, EveryBellPrintedPausesAQuarterSecond) {
    // The call is printed on the latest-spot line (1000 bells) and, as the first other call, in the
    // four other-calls rows (224 of its bells).
    write_settings("G4OWN", "W1");
    dir.write("heard.log", log_start + record(std::string(1000, '\a'), "12:00:00", "5"));
    settings_and_frame();
    const int64_t before = fake.now_ms;
    scan();
    EXPECT_TRUE(fake.dialogs.empty());
    EXPECT_EQ(fake.now_ms - before, (1000 + 224) * 250);
}

TEST_F(HostileFixture, ThousandsOfMixedControlBytesInCalls) {
    const std::string controls = "\t\n\r\x0b\x0c\x1c\x1d\x1e\x1f\a";
    std::string log = log_start;
    std::mt19937 random(7);
    int bells = 0;
    std::string other_calls;
    for (int r = 0; r < 4; ++r) {
        std::string call;
        for (int i = 0; i < 3000; ++i) call += controls[random() % controls.size()];
        call += static_cast<char>('A' + r);  // calls differ, so each is listed
        log += record(in_quotes(call), "12:00:00", "5");
        for (char c : call) bells += c == '\a';
        other_calls += call + " ";
        for (char c : other_calls.substr(0, 224)) bells += c == '\a';
    }
    write_settings("G4OWN", "W1");
    dir.write("heard.log", log);
    settings_and_frame();
    const int64_t before = fake.now_ms;
    scan();
    EXPECT_TRUE(fake.dialogs.empty());
    EXPECT_EQ(fake.now_ms - before, bells * 250);
    EXPECT_EQ(program.scan.other_calls, other_calls);
    const DrawingSurface& surface = *program.surface;
    EXPECT_TRUE(surface.text.cursor_row >= 1 && surface.text.cursor_row <= 30 && surface.text.cursor_column >= 1 &&
                surface.text.cursor_column <= 80);
}

TEST_F(HostileFixture, SnrsOfHundredsOfDigitsOrHugeExponents) {
    const struct {
        std::string snr;
        int16_t value;
        bool overflow;
    } cases[] = {
        {std::string(300, '0') + "7", 7, false}, {"0." + std::string(250, '0') + "1e251", 1, false},
        {"1e-999999999999999999", 0, false},     {"1" + std::string(300, '0'), 0, true},
        {"-" + std::string(400, '9'), 0, true},  {"1e999999999999999999", 0, true},
        {"1e1000000000000000000", 0, true},      {"&H" + std::string(100, 'F'), 0, true},
    };
    write_settings("G4OWN", "W1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.snr.substr(0, 40));
        fake.dialogs.clear();
        dir.write("heard.log", log_start + record("K1ABC", "12:00:00", c.snr));
        settings_and_frame();
        scan();
        if (c.overflow) {
            // Item 6 is left unread and begins the next record, which meets the end of the file.
            EXPECT_EQ(reports(), (std::vector<FailureReport>{{266, 6}, {266, 62}}));
            EXPECT_EQ(program.scan.current.call, "y");
            EXPECT_EQ(program.scan.current.snr, 0);
        } else {
            EXPECT_EQ(reports(), std::vector<FailureReport>{});
            EXPECT_EQ(program.scan.current.snr, c.value);
        }
    }
}

TEST_F(HostileFixture, TimeTextsOfNoneOneAndThirtyCharacters) {
    const std::string thirty = "12:34:" + std::string(22, '0') + "56";
    const struct {
        std::string time;
        int32_t seconds;
        int x;
    } cases[] = {
        {"", 0, 32},                       // every slice empty
        {"7", 7 * 3600 + 7, 32 + 7 * 24},  // hours and the last two characters are "7"
        {thirty, 12 * 3600 + 34 * 60 + 56, 32 + 302},
    };
    write_settings("G4OWN", "W1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        dir.write("heard.log", log_start + record("K1", c.time, "5"));
        ExpectedPicture expected = settings_and_frame();
        scan();
        EXPECT_TRUE(fake.dialogs.empty());
        EXPECT_EQ(program.scan.seconds, c.seconds);
        expected.pixel(c.x, 280 - 97, 15);  // 5 dB: 65 + 32 pixels up
        if (c.time.size() == 30) {
            // The time does not fit after "K1 " in column 53: the fit rule puts it at row 23.
            expected.text(22, 35, "Latest spot:", 15);
            expected.text(22, 50, std::string(22, ' '), 15);
            expected.text(22, 50, "K1 ", 15);
            expected.text(23, 1, thirty + "  5 dB    ", 15);
        } else {
            latest_spot(expected, "K1 " + c.time + "  5 dB    ");
        }
        other_calls_rows(expected, "K1 ");
        EXPECT_EQ(difference(expected), "");
    }
}

TEST_F(HostileFixture, SettingsFilesOfRandomBytes) {
    // Whatever the bytes, each report is one the rules allow at its step, the settings part asks
    // at most once per step and in order, and the run ends only by the answer No.
    const std::set<int> open_codes = {53, 68, 70, 75, 76}, read_codes = {52, 62, 70, 75};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::string bytes(4096, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        if (seed % 3 == 0) bytes[random() % 64] = '\n';  // sometimes a short first item
        dir.write("Hearmap.SET", bytes);
        fake.dialogs.clear();
        fake.answers.assign(30, DialogAnswer::yes);
        fake.answers.push_back(DialogAnswer::no);
        Program fresh(fake.desktop);
        prepare_display_as_the_program_does(fresh);
        bool ended = false;
        try {
            run_refresh(fresh);
            close_file(fresh.files, log_file);
        } catch (const ProgramEnded&) {
            ended = true;
        }
        close_all_files(fresh.files);
        EXPECT_EQ(ended, fake.dialogs.size() == 31);
        int last_settings_step = 151;
        for (const FailureReport& r : reports()) {
            const int step = r.first, code = r.second;
            if (step == 152 || step == 261) {
                EXPECT_TRUE(open_codes.count(code)) << step << " " << code;
            } else if (step >= 153 && step <= 161) {
                EXPECT_TRUE(read_codes.count(code)) << step << " " << code;
            } else if (step == 262 || step == 264) {
                EXPECT_TRUE(read_codes.count(code)) << step << " " << code;
            } else {
                EXPECT_TRUE(step == 263 || step == 266) << step;
                EXPECT_TRUE(code == 6 || read_codes.count(code)) << step << " " << code;
            }
            if (step <= 161) {
                EXPECT_GT(step, last_settings_step);
                last_settings_step = step;
            }
        }
    }
}

}  // namespace
