// The spot log scan, run on real log files and a real surface; pictures are compared whole with
// expectations built from the drawing rules on a copy of the surface taken before the scan.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "display/frame.h"
#include "unit/expected_picture.h"
#include "spotlog/scan.h"
#include "unit/temp_dir.h"
#include "unit/refresh_outcome.h"

namespace {

struct StopScan {};  // thrown by the boundary hook where the user answers No

// A test writes a log, copies the surface with picture_now(), scans, replays the expected drawing
// on that copy and compares the two with difference(). The copy must come after SetUp() has drawn
// the frame and before the scan; taken later, it would already hold the spots and the replay would
// be laid over them. The replay follows the scan's own order, because later text and pixels cover
// earlier ones.
struct ScanFixture : ::testing::Test {
    // Declared first and so destroyed last: the directory outlives the files opened in it.
    TempDir dir;
    // Declared before `files` and `surface`, which both keep a pointer to it from SetUp() on.
    FailureState failures;
    ItemFiles files;
    Settings settings;
    // Expected positions count from the 32 and the 280: right by one pixel per 150 seconds (24 per
    // hour), and up by SNR * 6.4 + 65, both rounded. For 06:30:15 at 10 dB, 23415 / 150 = 156.1
    // gives x = 32 + 156 = 188, and 64 + 65 = 129 gives y = 280 - 129 = 151.
    ChartConstants chart{32, 280, 572};
    // Lives as long as the test, so one scan starts with what the last one left. A test that needs
    // a first scan assigns ScanState{} itself.
    ScanState state;
    std::unique_ptr<DrawingSurface> surface = std::make_unique<DrawingSurface>();
    std::vector<FailureReport> reports;
    size_t answer_no_at = 1000;  // the report with this count is answered No

    // Tests with several cases call this again for each case. It redraws the frame and puts the
    // settings back to these values, so a case changes own call, watched calls or echo display
    // only after the call. It does not reset `state`, `reports` or `files`.
    void SetUp() override {
        files.failures = &failures;
        surface->failures = &failures;
        ChartConstants drawn;
        // `drawn` is dropped: the scans use the `chart` member, so the positions written out in
        // the tests rest on fixed numbers.
        prepare_display(*surface, drawn, {});
        settings.log_path = dir.file("heard.log");
        settings.echo_display = "Y";
        settings.own_call = "G4OWN";
        const char* watched[7] = {"", "W1AW", "DL2XYZ", "JA1QRP", "VK3AB", "W9ZZZ", "F5OOO"};
        // Watched calls are numbered from 1; slot 0 is not set here, and the empty first entry of
        // `watched` only keeps the two indexes equal.
        for (int k = 1; k <= 6; ++k) settings.watch_calls[k] = watched[k];
        draw_frame_and_legend(*surface, chart, settings, {});
    }
    // Closes a log that is still open when a test leaves before its own close_file(), for instance
    // through an exception out of scan().
    void TearDown() override { close_all_files(files); }

    // Answers like the failure dialog: Yes clears the failure, No stops the run.
    static void boundary_hook(void* context, uint32_t step_number) {
        // The hook is a plain function, so the fixture comes back through the context pointer that
        // was put into the StepBoundary beside it.
        ScanFixture& rig = *static_cast<ScanFixture*>(context);
        if (rig.failures.pending_failure == 0) return;
        // The report is stored before the answer is chosen, so the one that stops the run is also
        // in `reports`. On No the exception leaves before the failure is cleared, and it stays
        // pending.
        rig.reports.push_back({step_number, rig.failures.pending_failure});
        if (rig.reports.size() >= rig.answer_no_at) throw StopScan{};
        rig.failures.pending_failure = 0;
    }

    // One scan as a refresh runs it; the cycle closes file 1 afterwards.
    void scan() {
        // The context is put together anew for each scan around the fixture's own state, files and
        // surface, which is how results carry over and can be checked afterwards.
        ScanContext context{settings, chart, state, files, *surface, StepBoundary{boundary_hook, this}};
        scan_spot_log(context);
        close_file(files, log_file);
    }
    void write_log(const std::string& bytes) { dir.write("heard.log", bytes); }
    ExpectedPicture picture_now() {
        // Flushed before the copy is taken, so that everything drawn so far is in it; difference()
        // does the same before it compares.
        flush_surface(*surface);
        return ExpectedPicture(*surface);
    }
    // Empty when the surface and the expectation are alike, so tests compare the result with ""
    // and a failure prints the text.
    std::string difference(const ExpectedPicture& expected) {
        flush_surface(*surface);
        return surface_difference(*surface, expected);
    }
};

// A log of one leading item and one record per line.
std::string log_of(const std::vector<std::string>& records, const std::string& line_break = "\n") {
    // The heading is a single item without a comma. The scan takes one leading item before the
    // records, so each record then begins at the start of a line.
    std::string bytes = "HEARD LOG" + line_break;
    for (const std::string& record : records) bytes += record + line_break;
    return bytes;
}
// Six items, of which the fourth and sixth are always "x" and "y". Nothing is quoted, so a comma
// in an argument would shift all the items after it.
std::string record(const std::string& call, const std::string& match, const std::string& time, int snr) {
    return call + "," + match + "," + time + ",x," + std::to_string(snr) + ",y";
}
// A first record unlike every other one: it is read, never drawn.
const std::string first_record = record("Z9ZZ", "q", "00:00:00", 0);

// Row 24 from column 38: 25 blanks, then the call of the echo when echo display is on.
void echo_line(ExpectedPicture& picture, const std::string* call) {
    // The blanks cover columns 38 to 62 and come first, so a shorter call leaves nothing of a
    // longer one. A null `call` stands for an echo found while echo display is off: the line is
    // blanked and stays blank.
    picture.text(24, 38, std::string(25, ' '), 15);
    if (call) picture.text(24, 38, *call + " (LDE)", 15);
}
void watched_spot(ExpectedPicture& picture, int x, int y, int colour) {
    picture.pixel(x, y, colour);
    picture.marker(x, y, colour);
}
// An own spot is a watched spot in colour 15 with two rings in 12 around it.
void own_spot(ExpectedPicture& picture, int x, int y) {
    watched_spot(picture, x, y, 15);
    for (int radius : {5, 6}) picture.ring(x, y, radius, 12);
}
void echo_spot(ExpectedPicture& picture, int x, int y) {
    // The rings in 15 come after those of the own spot and have the same radii, so 15 is the
    // colour left showing.
    own_spot(picture, x, y);
    for (int radius : {5, 6}) picture.ring(x, y, radius, 15);
}

// Looks for the number 1 among the open files, which is the number the log is scanned under.
bool file_one_open(const ItemFiles& files) {
    for (const ItemFile& file : files.open_files)
        if (file.number == 1) return true;
    return false;
}

TEST_F(ScanFixture, OneLeadingItemThenOneRecordPerLine) {
    for (const char* line_break : {"\n", "\r\n", "no final break"}) {
        SCOPED_TRACE(line_break);
        const std::vector<std::string> records = {record("K1ABC", "x", "12:00:00", -5),
                                                  record("W1AW", "x", "06:30:15", 10),
                                                  record("DL2XY", "y", "18:45:00", -3)};
        std::string bytes = log_of(records, std::string(line_break) == "\r\n" ? "\r\n" : "\n");
        // Drops the last "\n", so the final item is ended by the end of the file alone.
        if (std::string(line_break) == "no final break") bytes.pop_back();
        write_log(bytes);
        SetUp();  // a fresh frame for every variant
        state = ScanState{};
        ExpectedPicture expected = picture_now();

        // Written out instead of calling scan(), which closes the log before the test could see
        // that it is still open.
        ScanContext context{settings, chart, state, files, *surface, StepBoundary{boundary_hook, this}};
        scan_spot_log(context);
        EXPECT_TRUE(file_one_open(files)) << "the scan leaves the log open for the cycle to close";
        close_file(files, log_file);

        // The first record (K1ABC at 12:00) is neither shown, drawn nor listed.
        latest_spot(expected, "W1AW 06:30:15  10 dB    ");
        watched_spot(expected, 188, 151, 2);
        latest_spot(expected, "DL2XY 18:45:00 -3 dB    ");
        expected.pixel(482, 234, 15);
        other_calls_rows(expected, "DL2XY ");
        EXPECT_EQ(difference(expected), "");
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(state.other_calls, "DL2XY ");
        EXPECT_EQ(state.prev_call, "W1AW");
        EXPECT_EQ(state.prev_seconds, 6 * 3600 + 30 * 60 + 15);
        EXPECT_EQ(state.seconds, 18 * 3600 + 45 * 60);
        // The last item of the last line is exactly "y" in all three variants: neither a carriage
        // return nor the missing break gets into it.
        EXPECT_EQ(state.current.item6, "y");
    }
}

TEST_F(ScanFixture, SixItemsOnEveryLineAreReadShiftedByOneItem) {
    // The leading item is "L1"; each record takes items 2 to 6 of a line and item 1 of the next,
    // and the one that starts in the last line meets the end of the file at its sixth item.
    write_log("L1,W1AW,M,06:30:15,J,10\nL2,DL2XY,M,18:45:00,J,-3\nL3,G4ABC,M,12:00:00,J,5\n");
    ExpectedPicture expected = picture_now();
    scan();
    scan();  // again at the next refresh: the same report, the same picture
    // The expectation is replayed twice as well, since the second scan draws over the first one's
    // text and starts its list again with DL2XY alone.
    for (int refresh = 0; refresh < 2; ++refresh) {
        latest_spot(expected, "DL2XY 18:45:00 -3 dB    ");
        expected.pixel(482, 234, 15);
        other_calls_rows(expected, "DL2XY ");
        latest_spot(expected, "G4ABC 12:00:00  5 dB    ");
        expected.pixel(320, 183, 15);
        other_calls_rows(expected, "DL2XY G4ABC ");
    }
    EXPECT_EQ(difference(expected), "");
    // One report per scan, for the sixth item that G4ABC lacks. The record is drawn all the same,
    // and its item6 ends up empty rather than holding the "L3" of the record before.
    EXPECT_EQ(reports, (std::vector<FailureReport>{{266, 62}, {266, 62}}));
    EXPECT_EQ(state.current.call, "G4ABC");
    EXPECT_EQ(state.current.item6, "");
    EXPECT_EQ(state.prev_call, "DL2XY");
}

TEST_F(ScanFixture, ALogOfOneRecordDrawsNothing) {
    // At the first scan the latest-spot line stays blank.
    write_log(log_of({record("W1AW", "x", "06:30:15", 10)}));
    const ExpectedPicture untouched = picture_now();
    scan();
    EXPECT_EQ(difference(untouched), "");

    // After a scan that drew, the areas keep what it wrote; the list itself starts afresh.
    write_log(log_of({first_record, record("DL2XY", "y", "18:45:00", -3)}));
    scan();
    EXPECT_EQ(state.other_calls, "DL2XY ");
    const ExpectedPicture after_first = picture_now();
    write_log(log_of({record("W1AW", "x", "06:30:15", 10)}));
    scan();
    EXPECT_EQ(difference(after_first), "");
    EXPECT_EQ(state.other_calls, "");
    EXPECT_TRUE(reports.empty());
}

TEST_F(ScanFixture, SpotPositions) {
    // Covers rounding, both ends of the 16-bit SNR range, positions off the surface and times that
    // are not times. For "-9:-9:00", -32940 seconds / 150 = -219.6 rounds to -220, left of the
    // chart. For ".5:00:00", half an hour gives 1800 / 150 = 12, so x = 44.
    const struct {
        const char* time;
        int snr;
        int x, y;  // may lie off the surface: nothing is drawn there
        const char* latest;
    } cases[] = {
        {"23:59:59", 0, 608, 215, "K1XX 23:59:59  0 dB    "},
        {"00:00:00", 25, 32, 55, "K1XX 00:00:00  25 dB    "},
        {"12:00:00", -10, 320, 279, "K1XX 12:00:00 -10 dB    "},
        {"06:30:15", 10, 188, 151, "K1XX 06:30:15  10 dB    "},
        {"18:45:00", -3, 482, 234, "K1XX 18:45:00 -3 dB    "},
        {"00:01:00", 7, 32, 170, "K1XX 00:01:00  7 dB    "},      // 0.4 px -> 0; 109.8 -> 110
        {"00:02:00", 1, 33, 209, "K1XX 00:02:00  1 dB    "},      // 0.8 -> 1; 71.4 -> 71
        {"12:00:00", -20, 320, 343, "K1XX 12:00:00 -20 dB    "},  // below the chart, on a text row
        {"12:00:00", 30, 320, 23, "K1XX 12:00:00  30 dB    "},
        {"12:00:00", 32767, 320, 280 - 209774, "K1XX 12:00:00  32767 dB    "},
        {"12:00:00", -32768, 320, 280 + 209650, "K1XX 12:00:00 -32768 dB    "},
        {"99:99:99", 0, 32 + 2416, 215, "K1XX 99:99:99  0 dB    "},
        {"-9:-9:00", 0, 32 - 220, 215, "K1XX -9:-9:00  0 dB    "},
        {"ab:cd:ef", 0, 32, 215, "K1XX ab:cd:ef  0 dB    "},
        {"1", 0, 56, 215, "K1XX 1  0 dB    "},
        {".5:00:00", 0, 44, 215, "K1XX .5:00:00  0 dB    "},
        {"", 0, 32, 215, "K1XX   0 dB    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time + std::string(" ") + std::to_string(c.snr));
        SetUp();
        // The spot has to be the second record, as the first is never drawn. `state` carries over
        // from case to case, but first_record differs from K1XX in call and match text, so no case
        // turns into an echo.
        write_log(log_of({first_record, record("K1XX", "m", c.time, c.snr)}));
        ExpectedPicture expected = picture_now();
        scan();
        latest_spot(expected, c.latest);
        expected.pixel(c.x, c.y, 15);
        other_calls_rows(expected, "K1XX ");
        EXPECT_EQ(difference(expected), "");
    }
    EXPECT_TRUE(reports.empty());
}

// A call is compared with the six watched calls and then with the own call, and the last match
// decides. With W1AW as both watched 1 and watched 6 it gets colour 4, not 2; with JA1QRP as both
// watched 3 and own call it is drawn as own. Matching is exact: "w1aw", "W1AWX" and "DL2XY" count
// as other calls.
TEST_F(ScanFixture, ClassificationLastMatchWins) {
    const char* const calls[] = {"W1AW",  "DL2XYZ", "JA1QRP", "VK3AB", "W9ZZZ",
                                 "F5OOO", "G4OWN",  "w1aw",   "W1AWX", "DL2XY"};
    const struct {
        const char* name;
        const char* own_call;
        const char* watch_6;
        int colours[10];  // per call above; -1 for an unlisted call
        const char* other_calls;
    } cases[] = {
        {"all apart", "G4OWN", "F5OOO", {2, 12, 7, 13, 1, 4, 15, -1, -1, -1}, "w1aw W1AWX DL2XY "},
        {"own call also watched 3",
         "JA1QRP",
         "F5OOO",
         {2, 12, 15, 13, 1, 4, -1, -1, -1, -1},
         "G4OWN w1aw W1AWX DL2XY "},
        {"watched 1 also watched 6", "G4OWN", "W1AW", {4, 12, 7, 13, 1, -1, 15, -1, -1, -1}, "F5OOO w1aw W1AWX DL2XY "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        settings.own_call = c.own_call;
        settings.watch_calls[6] = c.watch_6;
        std::vector<std::string> records = {first_record};
        for (size_t i = 0; i < std::size(calls); ++i)
            records.push_back(record(calls[i], "m", "0" + std::to_string(i) + ":00:00", 0));
        write_log(log_of(records));
        ExpectedPicture expected = picture_now();
        scan();
        std::string listed_as_other;
        for (size_t i = 0; i < std::size(calls); ++i) {
            const std::string call = calls[i];
            const int x = 32 + 24 * static_cast<int>(i), y = 215;
            latest_spot(expected, call + " 0" + std::to_string(i) + ":00:00  0 dB    ");
            if (c.colours[i] == -1) {
                expected.pixel(x, y, 15);
                // Follows the scan's rule for the list: a call is added with a blank after it, and
                // only if its text is not yet found anywhere in the list.
                if (listed_as_other.find(call) == std::string::npos) listed_as_other += call + " ";
                other_calls_rows(expected, listed_as_other);
            } else if (c.colours[i] == 15) {
                own_spot(expected, x, y);
            } else {
                watched_spot(expected, x, y, c.colours[i]);
            }
        }
        EXPECT_EQ(difference(expected), "");
        EXPECT_EQ(state.other_calls, c.other_calls);
    }
    EXPECT_TRUE(reports.empty());
}

// An echo is a record whose call and match text, joined, equal those of the record before and
// whose time is less than 20 seconds later. An earlier time counts too: 09:00:00 after 10:00:00
// gives -3600. Because only the joined text is compared, "AB" + "C" and "A" + "BC" are alike.
TEST_F(ScanFixture, Echoes) {
    // How a spot is expected to be drawn. With echo display not exactly "Y", a found echo is drawn
    // as `unlisted` and its call joins the other calls, even when it is the own call or a watched
    // one.
    enum Kind { unlisted, watched_1, own, echo };
    const struct {
        const char* name;
        const char* echo_display;
        const char *call1, *match1, *time1;
        const char *call2, *match2, *time2;
        Kind kind1, kind2;
        bool echo_found;
        const char* other_calls;
    } cases[] = {
        {"19 s apart", "Y", "W1AW", "FT8", "10:00:00", "W1AW", "FT8", "10:00:19", watched_1, echo, true, ""},
        {"20 s apart", "Y", "W1AW", "FT8", "10:00:00", "W1AW", "FT8", "10:00:20", watched_1, watched_1, false, ""},
        {"earlier time", "Y", "W1AW", "FT8", "10:00:00", "W1AW", "FT8", "09:00:00", watched_1, echo, true, ""},
        {"other match text", "Y", "W1AW", "FT8", "10:00:00", "W1AW", "FT4", "10:00:05", watched_1, watched_1, false,
         ""},
        {"joined texts", "Y", "AB", "C", "10:00:00", "A", "BC", "10:00:10", unlisted, echo, true, "AB "},
        {"own call", "Y", "G4OWN", "x", "10:00:00", "G4OWN", "x", "10:00:05", own, echo, true, ""},
        {"display off", "N", "W1AW", "FT8", "10:00:00", "W1AW", "FT8", "10:00:19", watched_1, unlisted, true, "W1AW "},
        {"display y", "y", "G4OWN", "x", "10:00:00", "G4OWN", "x", "10:00:05", own, unlisted, true, "G4OWN "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        settings.echo_display = c.echo_display;
        // Something on the echo line from before: the echo blanks exactly 25 cells of it.
        locate_text(*surface, 24, 38);
        // Thirty cells from column 38 reach column 67. A found echo blanks 38 to 62 and leaves the
        // last five X; without an echo all thirty stay.
        print_text(*surface, std::string(30, 'X'));
        write_log(log_of({first_record, record(c.call1, c.match1, c.time1, 0), record(c.call2, c.match2, c.time2, 5)}));
        ExpectedPicture expected = picture_now();
        scan();

        std::string other_calls;
        const struct {
            const char* call;
            const char* time;
            int snr;
            Kind kind;
        } drawn[2] = {{c.call1, c.time1, 0, c.kind1}, {c.call2, c.time2, 5, c.kind2}};
        for (int i = 0; i < 2; ++i) {
            const std::string call = drawn[i].call;
            // The hour alone is enough here: the seconds in the cases move a spot by at most 20 /
            // 150 = 0.13 pixel, which rounds away.
            const int x = 32 + 24 * std::stoi(std::string(drawn[i].time).substr(0, 2));
            const int y = drawn[i].snr == 0 ? 215 : 183;
            latest_spot(expected, call + " " + drawn[i].time + (drawn[i].snr == 0 ? "  0" : "  5") + " dB    ");
            if (i == 1 && c.echo_found) {
                const std::string shown = call;
                echo_line(expected, c.echo_display == std::string("Y") ? &shown : nullptr);
            }
            switch (drawn[i].kind) {
            case unlisted:
                expected.pixel(x, y, 15);
                if (other_calls.find(call) == std::string::npos) other_calls += call + " ";
                other_calls_rows(expected, other_calls);
                break;
            case watched_1: watched_spot(expected, x, y, 2); break;
            case own: own_spot(expected, x, y); break;
            case echo: echo_spot(expected, x, y); break;
            }
        }
        EXPECT_EQ(difference(expected), "");
        EXPECT_EQ(state.other_calls, c.other_calls);
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(ScanFixture, LongCallsAndTheFitRule) {
    // Each of the six pieces meets the fit rule on its own. With an eight-character time and a
    // two-digit negative SNR, "dB    " fits after a call of 11 characters (ending in column 80)
    // and moves to row 23, column 1 after one of 12; a call of 31 characters fills row 22 to
    // column 80 and the blank after it starts row 23; one of 40 moves to row 23 itself.
    const std::string call_31(31, 'C'), call_40(40, 'D');
    const struct {
        std::string call, on_row_22, on_row_23;
    } cases[] = {
        {"ABCDEFGHIJK", "ABCDEFGHIJK 12:00:00 -10 dB    ", ""},
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL 12:00:00 -10 ", "dB    "},
        {call_31, call_31, " 12:00:00 -10 dB    "},
        {call_40, "", call_40 + " 12:00:00 -10 dB    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        SetUp();
        write_log(log_of({first_record, record(c.call, "m", "12:00:00", -10)}));
        ExpectedPicture expected = picture_now();
        scan();
        expected.text(22, 35, "Latest spot:", 15);
        // Only columns 50 to 71 are blanked before a latest spot is written, so anything from
        // column 72 on, and on row 23, stays until other text covers it.
        expected.text(22, 50, std::string(22, ' '), 15);
        expected.text(22, 50, c.on_row_22, 15);
        expected.text(23, 1, c.on_row_23, 15);
        expected.pixel(320, 279, 15);
        other_calls_rows(expected, c.call + " ");
        EXPECT_EQ(difference(expected), "");
    }
}

TEST_F(ScanFixture, AShorterLatestSpotLeavesTheTailOfALongerOne) {
    // The long spot reaches column 75 of row 22 and puts "dB    " on row 23. The shorter one after
    // it covers neither the end of row 22 nor row 23.
    write_log(log_of({first_record, record("ABCDEFGHIJKL", "m", "12:00:00", -10), record("K1XX", "m", "13:00:00", 5)}));
    ExpectedPicture expected = picture_now();
    scan();
    expected.text(22, 35, "Latest spot:", 15);
    expected.text(22, 50, std::string(22, ' '), 15);
    expected.text(22, 50, "ABCDEFGHIJKL 12:00:00 -10 ", 15);
    expected.text(23, 1, "dB    ", 15);
    expected.pixel(320, 279, 15);
    other_calls_rows(expected, "ABCDEFGHIJKL ");
    latest_spot(expected, "K1XX 13:00:00  5 dB    ");  // columns 50-72; 73-75 keep "10 "
    expected.pixel(344, 183, 15);
    other_calls_rows(expected, "ABCDEFGHIJKL K1XX ");
    EXPECT_EQ(difference(expected), "");
    EXPECT_TRUE(cells_show(*surface, 22, 73, "10 ", 15));
}

// Thirty calls of eight characters and a blank make 270 characters, of which the screen takes 224.
// Call 25 starts at character 24 * 9 + 1 = 217 and ends at 224, so it is the last one shown,
// without its blank. The state keeps all 270.
TEST_F(ScanFixture, OtherCallsBeyondCharacter224AreKeptButNotShown) {
    std::vector<std::string> records = {first_record};
    std::string all_calls;
    for (int k = 1; k <= 30; ++k) {
        const std::string call = "K" + std::string(k < 10 ? "00" : "0") + std::to_string(k) + "ABCD";  // 8 bytes
        records.push_back(record(call, "m", (k % 24 < 10 ? "0" : "") + std::to_string(k % 24) + ":00:00", k - 10));
        all_calls += call + " ";
    }
    write_log(log_of(records));
    ExpectedPicture expected = picture_now();
    scan();
    for (int k = 1; k <= 30; ++k) {
        const std::string call = "K" + std::string(k < 10 ? "00" : "0") + std::to_string(k) + "ABCD";
        const std::string hour = (k % 24 < 10 ? "0" : "") + std::to_string(k % 24);
        const int snr = k - 10;
        // A number that is not negative is printed with a blank where the minus sign would be,
        // hence the extra blank from call 10 (0 dB) on.
        latest_spot(expected, call + " " + hour + ":00:00 " + (snr < 0 ? "" : " ") + std::to_string(snr) + " dB    ");
        // SNR * 6.4 is a whole number of fifths, so no half comes up and the rounding has no ties.
        // Call 1 at -9 dB: -57.6 + 65 = 7.4, rounded 7, y = 273.
        const int plot_y = static_cast<int>(std::nearbyint(snr * 6.4 + 65));
        expected.pixel(32 + 24 * (k % 24), 280 - plot_y, 15);
    }
    // Drawn once, at the end: each earlier list is the beginning of this one, so the rows come out
    // the same as if they were drawn after every spot.
    other_calls_rows(expected, all_calls.substr(0, 224));
    EXPECT_EQ(difference(expected), "");
    EXPECT_EQ(state.other_calls, all_calls);
    EXPECT_EQ(all_calls.size(), 270u);
    EXPECT_TRUE(cells_show(*surface, 29, 19 + 48, "K025ABCD", 15));  // characters 217-224
}

TEST_F(ScanFixture, EmptyCallIsListedAsOneBlankOnce) {
    // Calls found anywhere in the list, also inside a longer one, are not added again.
    write_log(log_of({first_record, record("", "m1", "01:00:00", 0), record("", "m2", "02:00:00", 0),
                      record("AB", "m3", "03:00:00", 0), record("A", "m4", "04:00:00", 0),
                      record("B", "m5", "05:00:00", 0)}));
    ExpectedPicture expected = picture_now();
    scan();
    const std::pair<std::string, std::string> steps[] = {
        {"", " "}, {"", " "}, {"AB", " AB "}, {"A", " AB "}, {"B", " AB "}};
    int hour = 1;
    for (const auto& [call, list] : steps) {
        latest_spot(expected, call + " 0" + std::to_string(hour) + ":00:00  0 dB    ");
        expected.pixel(32 + 24 * hour, 215, 15);
        other_calls_rows(expected, list);
        ++hour;
    }
    EXPECT_EQ(difference(expected), "");
    EXPECT_EQ(state.other_calls, " AB ");
}

TEST_F(ScanFixture, SnrOverflowLeavesSixthItemForTheNextRecord) {
    // The fifth line holds five items: the record after the failing one starts with its item 6.
    write_log("HEARD LOG\n" + first_record + "\nDL1AA,m,10:00:00,a,40000,K2BB\nm2,11:00:00,a,5,b\n");
    ExpectedPicture expected = picture_now();
    scan();
    // The items after 40000 are not skipped: K2BB, still unread, becomes the call of the next
    // record, which goes on into the sixth line. The failed record is drawn with an SNR of 0.
    EXPECT_EQ(reports, (std::vector<FailureReport>{{266, 6}}));
    latest_spot(expected, "DL1AA 10:00:00  0 dB    ");
    expected.pixel(272, 215, 15);
    other_calls_rows(expected, "DL1AA ");
    latest_spot(expected, "K2BB 11:00:00  5 dB    ");
    expected.pixel(296, 183, 15);
    other_calls_rows(expected, "DL1AA K2BB ");
    EXPECT_EQ(difference(expected), "");
    EXPECT_EQ(state.current.call, "K2BB");
    EXPECT_EQ(state.current.match_text, "m2");
    EXPECT_EQ(state.current.item6, "b");
}

// The open fails first, then the three steps after it each report as well. No report comes from
// step 266, where the other tests see a record fail, so no record is read.
TEST_F(ScanFixture, UnopenableLogCostsFourReportsAndDrawsNothing) {
    // The stale record of the last scan is not drawn again: the failing end test ends the scan.
    write_log(log_of({first_record, record("W1AW", "FT8", "10:00:00", 0)}));
    scan();
    close_file(files, 1);
    reports.clear();
    ExpectedPicture expected = picture_now();
    // A copy by value, so that it still holds the earlier call and seconds when `state` is
    // compared with it after the failed scan.
    const ScanState before = state;
    settings.log_path = dir.file("missing.log");
    scan();
    EXPECT_EQ(reports, (std::vector<FailureReport>{{261, 53}, {262, 52}, {263, 52}, {264, 52}}));
    EXPECT_FALSE(file_one_open(files));
    EXPECT_EQ(difference(expected), "");
    EXPECT_EQ(state.current.call, before.current.call);
    EXPECT_EQ(state.prev_call, before.prev_call);
    EXPECT_EQ(state.seconds, before.seconds);
    EXPECT_EQ(state.other_calls, "");
}

// The first record of a scan is compared using the seconds left in the state, not its own time.
// Here 36010 - 36000 = 10 makes an echo; with the record's own 09:00:00 it would be 36010 - 32400
// = 3610 and none.
TEST_F(ScanFixture, ScanStateCarriesFromOneScanToTheNext) {
    write_log(log_of({first_record, record("W1AW", "FT8", "10:00:00", 0)}));
    scan();
    EXPECT_EQ(state.seconds, 36000);

    // The first record of the next scan gets no seconds: the first pass compares with 36000.
    write_log(log_of({record("W1AW", "FT8", "09:00:00", 0), record("W1AW", "FT8", "10:00:10", 5)}));
    ExpectedPicture expected = picture_now();
    scan();
    EXPECT_EQ(state.prev_seconds, 36000);
    EXPECT_EQ(state.seconds, 36010);
    const std::string call = "W1AW";
    latest_spot(expected, "W1AW 10:00:10  5 dB    ");
    echo_line(expected, &call);
    echo_spot(expected, 272, 183);
    EXPECT_EQ(difference(expected), "");

    // From a fresh start the same log holds no echo: the first pass compares with 0.
    state = ScanState{};
    scan();
    EXPECT_EQ(state.prev_seconds, 0);
    latest_spot(expected, "W1AW 10:00:10  5 dB    ");
    // Replayed on the same picture as before: the echo's rings and its text on row 24 remain,
    // since this scan draws only the marker over the spot.
    watched_spot(expected, 272, 183, 2);
    EXPECT_EQ(difference(expected), "");
    EXPECT_TRUE(reports.empty());
}

// Hours are characters 1 and 2, minutes 4 and 5, seconds the last two, whatever stands between
// them. Each pair counts as the number it begins with, or 0: "1:" is 1 and ":3" is 0. So "5" is 5
// hours and also 5 seconds, 18005, and the total is bound to no day and may be negative.
TEST(SecondsOfDay, ReadsCharacterPositions) {
    // clang-format off
    const struct {
        const char* time;
        int32_t seconds;
    } cases[] = {
        {"00:00:00", 0},    {"23:59:59", 86399}, {"12:34:56", 45296}, {"99:99:99", 362439},
        {"00:00:.5", 0},    {"00:01:.5", 60},    // halves to even
        {" 1: 2: 3", 3723}, {"1:2:3", 3600},    // "1:", ":3" and ":3"
        {"5", 18005},       {"", 0},             {"-9:-9:-9", -32949},  {"&H:&O:&H", 0},
        {"12-34-56", 45296}, {"12:34:5", 45240}, // the last two characters are ":5"
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(seconds_of_day(c.time), c.seconds) << "'" << c.time << "'";
}

// An empty needle is found at 1 in any text but an empty one, where the answer is 0; the scan's
// list of other calls depends on this for an empty call. Case counts, and the first of several
// places is given.
TEST(FindText, OneBasedPositionOrZero) {
    // clang-format off
    const struct {
        // Strings rather than character pointers, so that the case with a zero byte keeps its full
        // length: the byte is compared like any other.
        std::string haystack, needle;
        int32_t position;
    } cases[] = {
        {"", "", 0},          {"", "A", 0},        {"AB ", "", 1},        {"AB CD ", "CD", 4},
        {"AB ", "ab", 0},     {"W1AW ", "W1A", 1}, {"AB", "ABC", 0},      {"AB AB ", "AB", 1},
        {std::string("A\0B ", 4), std::string("\0B", 2), 2},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(find_text(c.haystack, c.needle), c.position) << c.haystack << "/" << c.needle;
}

}  // namespace
