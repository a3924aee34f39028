// The faster ways of drawing, reading and searching against the literal ones: text kept as cells
// and drawn at flush time, circle shapes kept per radius, items taken from the read buffer in one
// go, the end test answered from that buffer, the indexed other-calls search (its index on its own:
// substring_index_test.cpp), the latest-spot pieces printed as one text, other-calls rows left as
// they are, and the plot position of whole time fields. Each test runs the same seeded work both ways and
// compares everything that can be seen afterwards bit for bit: pixels, palette, text cursor and
// colours, ScanState, the failure reports, and snapshots of the flushed pixels taken on the way
// (where the program flushes before a dialog or while it holds on a pause).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/processors.h"
#include "display/frame.h"
#include "spotlog/scan.h"
#include "unit/heard_logs.h"
#include "unit/long_cases.h"
#include "unit/program_without_desktop.h"
#include "unit/refresh_outcome.h"
#include "unit/temp_dir.h"

namespace {

// ---------------------------------------------------------------------------------------------
// One way of running refreshes: the literal one or the fast one.

struct StopRun {};  // the user answered No

struct Run : ProgramWithoutDesktop {
    std::vector<uint64_t> snapshots;  // flushed pixels where the program would flush
    size_t boundaries = 0;
    size_t flush_every = 0;  // also flush at every this-many boundaries (0: never), as a pause would
    size_t answer_no_at = 1000000;
    int64_t sleeps = 0;
    // With a quiet hook the boundary runs the hook only while a flag is up or a failure is pending,
    // as the program's does, so the scan may leave out boundaries where all is quiet. The user then
    // presses Pause now and then, after a report or a beep, for a few steps; the program flushes at
    // each of them.
    bool quiet_hook = false;
    size_t paused_steps_left = 0;

    Run(bool literal, const Settings& chosen, size_t buffer_size)
        : ProgramWithoutDesktop(literal ? Shortcuts::none() : Shortcuts::all()) {
        settings = chosen;
        files.buffer_size = buffer_size;
    }

    void snapshot() {
        flush_surface(*surface);
        snapshots.push_back(pixels_hash(*surface));
    }
    void press_pause(size_t steps) {
        if (!quiet_hook) return;
        pause_requested = true;
        paused_steps_left = steps;
    }
    static void boundary_hook(void* context, uint32_t step_number) {
        Run& run = *static_cast<Run*>(context);
        ++run.boundaries;
        if (run.flush_every && run.boundaries % run.flush_every == 0) run.snapshot();
        if (run.pause_requested) {
            run.snapshot();
            if (--run.paused_steps_left == 0) run.pause_requested = false;
        }
        if (run.failures.pending_failure == 0) return;
        run.reports.push_back({step_number, run.failures.pending_failure});
        // The program flushes before it shows the dialog.
        if (run.reports.size() <= 20 || run.reports.size() % 16 == 0) run.snapshot();
        if (run.reports.size() >= run.answer_no_at) throw StopRun{};
        run.failures.pending_failure = 0;  // Yes: go on with the next step
        if (run.reports.size() % 3 == 1) run.press_pause(run.reports.size() % 29 + 1);
    }
    StepBoundary boundary() {
        if (quiet_hook) return quiet_boundary(boundary_hook, this);
        return StepBoundary{boundary_hook, this};
    }

    void start() { prepare_display(*surface, chart, boundary()); }
    // One refresh as the cycle runs it: frame and legend, the scan, then file 1 closed.
    void refresh() {
        try {
            draw_frame(boundary());
            scan_log(boundary());
        } catch (const StopRun&) {
            failures.pending_failure = 0;
        }
        close_file(files, log_file);
    }
};

// How many readers ran ahead in the fast runs of compare_runs (where two processors can run).
uint64_t readers_started_in_runs = 0;

// Writes a log from the seed, runs one to three refreshes both ways (the log growing between
// them, as the decoder appends) and compares. "" when they agree.
std::string compare_runs(uint64_t seed, bool hostile) {
    Random random{seed};
    LogPlan plan = plan_log(random, hostile);
    TempDir dir;
    plan.settings.log_path = dir.file("heard.log");
    const bool missing_log = hostile && random.chance(3);
    if (missing_log) plan.settings.log_path = dir.file("no such log");

    static const std::vector<size_t> buffer_sizes = {1, 2, 7, 64, 4096, 64 * 1024};
    Run literal(true, plan.settings, 64 * 1024);
    Run fast(false, plan.settings, random.pick(buffer_sizes));
    // The reader running ahead on its second thread, in blocks from a few bytes up, few or many at
    // once, in logs of any size (drawn apart, so that the logs are those of the seed).
    Random ahead{seed * 7919 + 13};
    static const std::vector<size_t> block_sizes = {1, 5, 64, 100, 1000, 4096, 64 * 1024};
    fast.files.read_ahead_from_size = ahead.chance(80) ? 0 : 64 * 1024;
    fast.files.read_ahead_block_size = ahead.pick(block_sizes);
    fast.files.read_ahead_blocks = static_cast<size_t>(ahead.between(1, 4));
    fast.flush_every = literal.flush_every = random.chance(30) ? static_cast<size_t>(random.between(13, 997)) : 0;
    // Most runs have the program's hook, which runs only while something is up; the others run it
    // at every boundary, so that no shortcut that leaves boundaries out may be taken.
    fast.quiet_hook = literal.quiet_hook = fast.flush_every == 0 && random.chance(85);
    // Where the user answers No: for a missing log, now and then within its four reports.
    fast.answer_no_at = literal.answer_no_at =
        missing_log ? static_cast<size_t>(random.between(1, 8))
                    : (hostile && random.chance(20) ? static_cast<size_t>(random.between(1, 30)) : 1000000);
    if (hostile && random.chance(30)) {  // control byte 7 pauses through the hook (and flushes first)
        for (Run* run : {&fast, &literal}) {
            run->surface->sleep_context = run;
            // The window goes on showing the pixels while the program thread pauses.
            run->surface->sleep_ms = [](void* context, int64_t ms) {
                Run& paused = *static_cast<Run*>(context);
                paused.sleeps += ms;
                paused.snapshots.push_back(pixels_hash(*paused.surface));
                if (paused.sleeps % 1000 == 500) paused.press_pause(static_cast<size_t>(paused.sleeps % 7 + 1));
            };
        }
    }

    int64_t clock = random.between(0, 86399);
    std::string log = "16/12/2026\r\n";
    // Mostly small logs, now and then a long one: the literal way draws every glyph at once.
    const int records = random.between(2, random.chance(15) ? (hostile ? 600 : 2500) : (hostile ? 120 : 300));
    log += make_records(random, plan, records, clock);
    fast.start();
    literal.start();
    const int refreshes = random.between(1, 3);
    for (int refresh = 0; refresh < refreshes; ++refresh) {
        std::string written = log;
        if (hostile && random.chance(30))
            written.resize(written.size() - static_cast<size_t>(random.below(20)));  // half written
        if (hostile && random.chance(5))
            written.insert(static_cast<size_t>(random.below(static_cast<int>(written.size()))), 1, '\x1a');
        // A record whose number item ends the line, a byte 26 right after the line break.
        if (random.chance(10))
            written += "W1XYZ,JO01,12:00:00,14.074,-7,FT8,Q1AB,JO02,12:00:05,x,9" +
                       random.pick(std::vector<std::string>{"\r", "\n", "\r\n", "\n\r"}) + "\x1a";
        dir.write("heard.log", written);
        fast.refresh();
        literal.refresh();
        const std::string where = "refresh " + std::to_string(refresh + 1) + " of seed " + std::to_string(seed);
        if (std::string problem = surface_mismatch(*fast.surface, *literal.surface); !problem.empty())
            return where + ": " + problem;
        if (std::string problem = state_mismatch(fast.state, literal.state); !problem.empty())
            return where + ": " + problem;
        if (fast.reports != literal.reports) return where + ": failure reports";
        if (fast.snapshots != literal.snapshots) return where + ": pixels flushed on the way";
        if (fast.sleeps != literal.sleeps) return where + ": pauses";
        log += make_records(random, plan, random.between(0, records / 4 + 1), clock);
    }
    readers_started_in_runs += fast.files.readers_started;
    return "";
}

TEST(Differential, RealisticLogsDrawAndScanAsTheLiteralWay) {
    readers_started_in_runs = 0;
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        if (!long_case_round_runs(seed)) continue;
        const std::string problem = compare_runs(seed, false);
        ASSERT_EQ(problem, "") << "realistic log, seed " << seed;
    }
    if (two_processors_usable()) {
        EXPECT_GT(readers_started_in_runs, 0u);
    }
}

TEST(Differential, HostileLogsDrawAndScanAsTheLiteralWay) {
    readers_started_in_runs = 0;
    for (uint64_t seed = 1001; seed <= 1250; ++seed) {
        if (!long_case_round_runs(seed)) continue;
        const std::string problem = compare_runs(seed, true);
        ASSERT_EQ(problem, "") << "hostile log, seed " << seed;
    }
    if (two_processors_usable()) {
        EXPECT_GT(readers_started_in_runs, 0u);
    }
}

// A call of every length from 0 to 45 heard twice within a few seconds (an echo), with SNRs of
// one to three digits and both signs, each in a log of its own: the latest-spot line and the echo
// line just fit their row, end in column 80, or just do not fit.
TEST(Differential, LinesThatJustFitTheirRowAsTheLiteralWay) {
    TempDir dir;
    Settings settings;
    settings.log_path = dir.file("heard.log");
    settings.echo_display = "Y";
    for (size_t length = 0; length <= 45; ++length) {
        for (const char* snr : {"-5", "7", "-12", "15", "-100", "120"}) {
            const std::string record = std::string(length, static_cast<char>('A' + length % 26)) + ",JO01,10:00:0";
            // The first record is never drawn: it only gives the second one its previous record.
            dir.write("heard.log", "16/12/2026\r\nQ1XX,JO99,09:00:00,14.074,0,FT8\r\n" + record + "0,14.074," + snr +
                                       ",FT8\r\n" + record + "5,14.074," + snr + ",FT8\r\n");
            ::Run fast(false, settings, 64 * 1024), literal(true, settings, 64 * 1024);  // not testing::Test::Run
            for (::Run* run : {&fast, &literal}) {
                run->quiet_hook = true;
                run->start();
                run->refresh();
            }
            ASSERT_EQ(surface_mismatch(*fast.surface, *literal.surface), "") << "call of " << length << ", SNR " << snr;
            ASSERT_EQ(state_mismatch(fast.state, literal.state), "") << "call of " << length << ", SNR " << snr;
        }
    }
}

// SNR items of one and two bytes, which a plain record has read straight off, and their
// neighbours: every sign, digits next to bytes just below '0' and just above '9', a lone sign, two
// signs, a leading zero. Each stands in a run of plain records, and the scan must read it as the
// literal way reads the number item (or fail where that fails).
TEST(Differential, ShortSnrItemsAsTheLiteralWay) {
    TempDir dir;
    Settings settings;
    settings.log_path = dir.file("heard.log");
    for (const char* snr :
         {"0",  "9",  "-0", "+0", "-9", "+9", "05", "99", "-99", "+99", "-05", "/",   ":",  "/0",  "9:",  "0/",
          ":9", "-/", "-:", "-",  "+",  "x",  "1x", "x1", "+-",  "--",  "-+5", "+-5", "1-", "100", "-100"}) {
        dir.write("heard.log", std::string("16/12/2026\r\nQ1XX,JO99,09:00:00,14.074,0,FT8\r\n") +
                                   "K1ABC,JO01,10:00:00,14.074,-3,FT8\r\nW1AW,JO01,10:00:05,14.074," + snr +
                                   ",FT8\r\nDL1XY,JO01,10:00:10,14.074,7,FT8\r\n");
        ::Run fast(false, settings, 64 * 1024), literal(true, settings, 64 * 1024);  // not testing::Test::Run
        for (::Run* run : {&fast, &literal}) {
            run->quiet_hook = true;
            run->start();
            run->refresh();
        }
        ASSERT_EQ(surface_mismatch(*fast.surface, *literal.surface), "") << "SNR '" << snr << "'";
        ASSERT_EQ(state_mismatch(fast.state, literal.state), "") << "SNR '" << snr << "'";
        ASSERT_EQ(fast.reports, literal.reports) << "SNR '" << snr << "'";
    }
}

// Runs of plain records whose latest-spot lines are held back and printed later: lines of every
// length around the 22 blanked cells and up to column 80, a shorter one after a longer one, spots
// near row 22 and calls that are listed, echoed or new (so the other-calls rows move the cursor after
// the line), in logs that end on each kind of line; compared with the literal way at the end.
TEST(Differential, HeldLatestSpotLinesAsTheLiteralWay) {
    TempDir dir;
    Settings settings;
    settings.log_path = dir.file("heard.log");
    settings.echo_display = "Y";
    settings.own_call = "G4OWN";
    settings.watch_calls[1] = "K1JT";
    Random random{2216};
    for (int round = 0; round < 40; ++round) {
        std::string log = "16/12/2026\r\n";
        std::string previous;
        const int records = random.between(2, 120);
        for (int k = 0; k < records; ++k) {
            std::string call;
            const int kind = random.below(10);
            if (kind == 0) call = "K1JT";
            else if (kind == 1) call = "G4OWN";
            else if (kind == 2 && !previous.empty()) call = previous;  // an echo, 5 s later
            else call = letters_and_digits(random, random.between(1, 13));
            previous = call;
            const int snr =
                random.chance(15) ? random.between(-22, -15) : random.pick(std::vector<int>{-12, -5, 7, 15, -100, 120});
            log += call + ",JO01," + clock_text(36000 + 5 * k) + ",14.074," + std::to_string(snr) + ",FT8\r\n";
        }
        dir.write("heard.log", log);
        ::Run fast(false, settings, 64 * 1024), literal(true, settings, 64 * 1024);  // not testing::Test::Run
        for (::Run* run : {&fast, &literal}) {
            run->quiet_hook = true;
            run->start();
            run->refresh();
        }
        ASSERT_EQ(surface_mismatch(*fast.surface, *literal.surface), "") << "round " << round;
        ASSERT_EQ(state_mismatch(fast.state, literal.state), "") << "round " << round;
    }
}

// ---------------------------------------------------------------------------------------------
// Rounding: the rules round halves to even; here that is written out with floor. The scan works
// the numbers of a record out in integers where its time fields are whole (record_numbers with the
// shortcuts): both ways are checked.

int32_t rounded_by_floor(long double value) {
    if (std::isnan(value)) return 0;
    long double whole = std::floor(value);
    const long double fraction = value - whole;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) whole += 1.0L;
    if (whole >= 2147483647.0L) return 2147483647;
    if (whole <= -2147483648.0L) return -2147483647 - 1;
    return static_cast<int32_t>(whole);
}

// What the scan works out for a record, with its shortcuts.
RecordNumbers with_shortcuts(const std::string& time_text, int16_t snr = 0) {
    return record_numbers(time_text, snr, Shortcuts::all());
}

TEST(Differential, SecondsOfDayRoundAsTheRuleWithFloor) {
    static const std::vector<std::string> fields = {"00", "07", "23", "59", "99", "-9", "-0", ".5", "5.",
                                                    "1e", "9e", "&H", "&h", "&O", " 5", "+5", "-.", "",
                                                    "1",  ".",  "-5", "1.", "0.", "&G", "12"};
    Random random{20261216};
    for (int i = 0; i < 20000; ++i) {
        std::string text = random.pick(fields) + ":" + random.pick(fields) + ":" + random.pick(fields);
        if (random.chance(20)) text = random.pick(fields) + random.pick(fields);
        const long double exact = text_value(text.substr(0, 2)) * 3600.0L +
                                  text_value(text.size() >= 4 ? text.substr(3, 2) : std::string()) * 60.0L +
                                  text_value(text.size() <= 2 ? text : text.substr(text.size() - 2));
        ASSERT_EQ(seconds_of_day(text), rounded_by_floor(exact)) << "'" << text << "'";
        ASSERT_EQ(with_shortcuts(text).seconds, rounded_by_floor(exact)) << "'" << text << "'";
        const long double across = text_value(text.substr(0, 2)) * 24.0L +
                                   text_value(text.size() >= 4 ? text.substr(3, 2) : std::string()) / 2.5L;
        ASSERT_EQ(plot_x_of(text), rounded_by_floor(across)) << "'" << text << "'";
        ASSERT_EQ(with_shortcuts(text).plot_x, rounded_by_floor(across)) << "'" << text << "'";
    }
}

// A time text of eight bytes with any one byte replaced by any value, and with a pair of neighbours
// replaced (so that borrows and carries cross between them): the whole-field reading and the rule
// agree.
TEST(Differential, TimeTextsWithAnyByteReadAsTheRule) {
    auto check = [](const std::string& text) {
        const long double day = text_value(text.substr(0, 2)) * 3600.0L + text_value(text.substr(3, 2)) * 60.0L +
                                text_value(text.substr(6, 2));
        const long double across = text_value(text.substr(0, 2)) * 24.0L + text_value(text.substr(3, 2)) / 2.5L;
        ASSERT_EQ(seconds_of_day(text), rounded_by_floor(day)) << "'" << text << "'";
        ASSERT_EQ(with_shortcuts(text).seconds, rounded_by_floor(day)) << "'" << text << "'";
        ASSERT_EQ(plot_x_of(text), rounded_by_floor(across)) << "'" << text << "'";
        ASSERT_EQ(with_shortcuts(text).plot_x, rounded_by_floor(across)) << "'" << text << "'";
    };
    for (size_t at = 0; at < 8; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text = "19:09:59";
            text[at] = static_cast<char>(byte);
            check(text);
            if (at + 1 < 8) {
                for (char neighbour : {'\0', ' ', '/', '0', '9', ':', '\x7f', '\x80', '\xba', '\xff'}) {
                    text[at + 1] = neighbour;
                    check(text);
                }
            }
        }
    }
}

// Whole time fields and every SNR give the plot position that the rule's extended-precision
// arithmetic gives.
TEST(Differential, PlotPositionsAsTheRuleInExtendedPrecision) {
    for (int hours = 0; hours <= 99; ++hours) {
        for (int minutes = 0; minutes <= 99; ++minutes) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, (hours + minutes) % 60);
            const long double across =
                static_cast<long double>(hours) * 24.0L + static_cast<long double>(minutes) / 2.5L;
            ASSERT_EQ(plot_x_of(text), rounded_by_floor(across)) << text;
            ASSERT_EQ(with_shortcuts(text).plot_x, rounded_by_floor(across)) << text;
            text[5] = '\0';  // hh:mm alone
            ASSERT_EQ(plot_x_of(text), rounded_by_floor(across)) << text;
            ASSERT_EQ(with_shortcuts(text).plot_x, rounded_by_floor(across)) << text;
        }
    }
    const long double pixels_per_db = static_cast<long double>(6.4);  // the double nearest 6.4
    for (int snr = -32768; snr <= 32767; ++snr) {
        const int32_t expected = rounded_by_floor(static_cast<long double>(snr) * pixels_per_db + 65.0L);
        ASSERT_EQ(plot_y_of(static_cast<int16_t>(snr)), expected) << snr;
        ASSERT_EQ(with_shortcuts("12:34:56", static_cast<int16_t>(snr)).plot_y, expected) << snr;
    }
}

// ---------------------------------------------------------------------------------------------
// The item reader alone: items taken from the buffer in one go against the general rules.

TEST(Differential, ItemsTakenFromTheBufferReadAsTheGeneralRules) {
    static const std::vector<std::string> pieces = {
        ",", "\r", "\n", "\r\n", "\n\r", " ", "\t", "\"", "\x1a", "-", "+", "0", "7", "12", "32767", "32768", "-32768",
        "99999", "1.5", "&H7", "e3", "W1AW", "DL2XYZ", "x", "ab cd", "",
        // an item, a line break and then the end at once
        "5\r\x1a", "-3\n\x1a", "x\r\x1a", "x\n\r\x1a", "4\r\n", ",32768,", ",-40000\r\n"};
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        Random random{seed * 7727};
        std::string bytes;
        for (int i = random.between(0, 60); i > 0; --i) bytes += random.pick(pieces);
        TempDir dir;
        dir.write("items", bytes);
        struct Reader {
            explicit Reader(Shortcuts shortcuts) : files(shortcuts) {}
            FailureState failures;
            ItemFiles files;
        };
        Reader fast(Shortcuts::all()), literal(Shortcuts::none());
        static const std::vector<size_t> buffer_sizes = {1, 2, 3, 5, 8, 64, 65, 100, 64 * 1024};
        fast.files.buffer_size = random.pick(buffer_sizes);
        for (Reader* reader : {&fast, &literal}) {
            reader->files.failures = &reader->failures;
            open_for_items(reader->files, dir.file("items"), 1);
        }
        for (int step = 0; step < 40; ++step) {
            const int kind = random.below(4);
            std::string fast_text = "old", literal_text = "old";
            int16_t fast_number = 99, literal_number = 99;
            bool fast_end = false, literal_end = false;
            if (kind == 3) {  // a few items in one go, against one by one
                const int count = random.between(1, 6);
                std::vector<std::string> fast_texts(6, "old"), literal_texts(6, "old");
                int16_t fast_numbers[6] = {}, literal_numbers[6] = {};
                std::vector<ItemTarget> targets;
                for (int k = 0; k < count; ++k) {
                    const bool number = random.chance(25);
                    targets.push_back(number ? ItemTarget{nullptr, &fast_numbers[k]} : ItemTarget{&fast_texts[k]});
                    if (number) read_integer_item(literal.files, 1, literal_numbers[k]);
                    else read_text_item(literal.files, 1, literal_texts[k]);
                }
                switch (count) {  // read_items takes its targets as a braced list
                case 1: read_items(fast.files, 1, {targets[0]}); break;
                case 2: read_items(fast.files, 1, {targets[0], targets[1]}); break;
                case 3: read_items(fast.files, 1, {targets[0], targets[1], targets[2]}); break;
                case 4: read_items(fast.files, 1, {targets[0], targets[1], targets[2], targets[3]}); break;
                case 5: read_items(fast.files, 1, {targets[0], targets[1], targets[2], targets[3], targets[4]}); break;
                default:
                    read_items(fast.files, 1, {targets[0], targets[1], targets[2], targets[3], targets[4], targets[5]});
                }
                ASSERT_EQ(fast_texts, literal_texts) << "seed " << seed << ", step " << step;
                for (int k = 0; k < 6; ++k)
                    ASSERT_EQ(fast_numbers[k], literal_numbers[k]) << "seed " << seed << ", step " << step;
            } else if (kind == 0) {
                read_text_item(fast.files, 1, fast_text);
                read_text_item(literal.files, 1, literal_text);
            } else if (kind == 1) {
                read_integer_item(fast.files, 1, fast_number);
                read_integer_item(literal.files, 1, literal_number);
            } else {
                fast_end = at_end_of_file(fast.files, 1);
                literal_end = at_end_of_file(literal.files, 1);
            }
            ASSERT_EQ(fast_text, literal_text) << "seed " << seed << ", step " << step;
            ASSERT_EQ(fast_number, literal_number) << "seed " << seed << ", step " << step;
            ASSERT_EQ(fast_end, literal_end) << "seed " << seed << ", step " << step;
            ASSERT_EQ(fast.failures.pending_failure, literal.failures.pending_failure) << "seed " << seed;
            fast.failures.pending_failure = literal.failures.pending_failure = 0;
        }
        close_all_files(fast.files);
        close_all_files(literal.files);
    }
}

// Records in one go where the next 64 bytes are at hand (the items found from marks): every line
// break form, a byte 26 right after the line break or later, blanks, tabs and quotes at either end
// of an item, and numbers that are no plain integers, each followed by enough bytes for the marks.
TEST(Differential, RecordsInOneGoReadAsSingleItems) {
    static const std::vector<std::string> breaks = {"\r", "\n", "\r\n", "\n\r", "\r\r", "\n\n", ","};
    static const std::vector<std::string> items = {"W1AW",    "",    " K1JT", "DL1ABC ", "\tX",  "Y\t",
                                                   "\"Q,R\"", "-12", "+7",    "123456",  "1.5",  "&H7",
                                                   "40000",   "-0",  "5 ",    " 5",      "x\x1a"};
    Random random{4242};
    TempDir dir;
    for (int round = 0; round < 800; ++round) {
        std::string bytes;
        if (round < 2 * static_cast<int>(breaks.size())) {
            // A whole plain record, then a byte 26 right after its end or one byte later.
            bytes = "A,B,C,-5,D,E" + breaks[static_cast<size_t>(round / 2)] + (round % 2 ? "z" : "") + "\x1a" +
                    std::string(64, 'z');
        } else {
            for (int k = random.between(1, 8); k > 0; --k) {
                bytes += random.pick(items) + random.pick(breaks);
                if (random.chance(25)) bytes += "\x1a";
            }
        }
        bytes += std::string(static_cast<size_t>(random.between(0, 100)), 'z') + "\r\n";
        dir.write("items", bytes);
        struct Reader {
            explicit Reader(Shortcuts shortcuts) : files(shortcuts) {}
            FailureState failures;
            ItemFiles files;
            std::string texts[6] = {"old", "old", "old", "old", "old", "old"};
            int16_t number = 99;
            bool at_end = false;
        };
        Shortcuts item_by_item;
        item_by_item.items_from_buffer = false;
        Reader one_go(Shortcuts::all()), single(item_by_item);
        for (Reader* reader : {&one_go, &single}) {
            reader->files.failures = &reader->failures;
            open_for_items(reader->files, dir.file("items"), 1);
        }
        for (int record = 0; record < 3; ++record) {
            read_items(one_go.files, 1,
                       {{&one_go.texts[0]},
                        {&one_go.texts[1]},
                        {&one_go.texts[2]},
                        {nullptr, &one_go.number},
                        {&one_go.texts[3]},
                        {&one_go.texts[4]}});
            for (int k = 0; k < 6; ++k) {
                if (k == 3) read_integer_item(single.files, 1, single.number);
                else read_text_item(single.files, 1, single.texts[k < 3 ? k : k - 1]);
            }
            for (Reader* reader : {&one_go, &single}) {
                reader->at_end = at_end_of_file(reader->files, 1);
                reader->failures.pending_failure = 0;
            }
            for (int k = 0; k < 5; ++k)
                ASSERT_EQ(one_go.texts[k], single.texts[k]) << "round " << round << ", record " << record;
            ASSERT_EQ(one_go.number, single.number) << "round " << round;
            ASSERT_EQ(one_go.at_end, single.at_end) << "round " << round << ", record " << record;
        }
        close_all_files(one_go.files);
        close_all_files(single.files);
    }
}

// ---------------------------------------------------------------------------------------------
// The surface alone: random operations, with flushes between them.

// One random drawing operation, made from the seed; the same one can be applied to several surfaces.
struct SurfaceOperation {
    int kind = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int colour = 0;
    double radius = 0;
    int row = 1, column = 1;
    std::string text;
    bool clear = false;
    std::vector<CircleRing> rings;  // kind 15: circles around one centre, as the scan marks a spot

    void apply(DrawingSurface& surface) const {
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
            locate_text(surface, row, column);
            print_text(surface, text);
            break;
        case 4: print_text(surface, text); break;
        case 5: set_text_colour(surface, colour % 17); break;
        case 6: set_pixel(surface, x1, y1, colour); break;
        case 7: draw_line(surface, x1, y1, x2, y2, colour); break;
        case 8: draw_box(surface, x1, y1, x2, y2, colour); break;
        case 9: fill_box(surface, x1, y1, x2, y2, colour); break;
        case 10: draw_circle(surface, x1, y1, radius, colour); break;
        case 11:
            if (clear) clear_surface(surface);
            break;
        case 12: flush_surface(surface); break;
        case 15: {
            const double cx = colour % 2 ? x1 : std::round(x1), cy = colour % 2 ? y1 : std::round(y1);
            if (surface.shortcuts.concentric_circles &&
                draw_circles_at_once(surface, cx, cy, rings.data(), static_cast<int>(rings.size())))
                break;
            for (const CircleRing& ring : rings) draw_circle(surface, cx, cy, ring.radius, ring.colour);
            break;
        }
        default: draw_circle(surface, std::round(x1), std::round(y1), radius, colour); break;
        }
    }
};

// Now and then the same text at the same place again, as every refresh prints it.
struct OperationMaker {
    int last_row = 1, last_column = 1;
    std::string last_text;

    SurfaceOperation next(Random& random) {
        SurfaceOperation op;
        op.kind = random.below(16);
        op.x1 = static_cast<float>(random.real(-40, 680)), op.y1 = static_cast<float>(random.real(-40, 520));
        op.x2 = static_cast<float>(random.real(-40, 680)), op.y2 = static_cast<float>(random.real(-40, 520));
        op.colour = random.between(0, 40);
        op.radius = random.chance(80) ? random.between(1, 7) : random.real(0, 60);
        op.row = random.chance(95) ? random.between(1, 30) : random.between(-1, 31);
        op.column = random.chance(95) ? random.between(1, 80) : random.between(-1, 81);
        op.text = random_text(random);
        if (op.kind == 14) {
            op.kind = 0;
            op.row = last_row, op.column = last_column, op.text = last_text;
        } else if (op.kind <= 3) {
            last_row = op.row, last_column = op.column, last_text = op.text;
        }
        op.clear = op.kind == 11 && random.chance(20);
        if (op.kind == 15) {
            // The runs a spot's marker draws (inner rings, then the own call's and an echo's outer
            // ones), now and then other radii; centres all over and beyond the surface.
            const int inner = random.between(0, 40), own = random.between(0, 40), echo = random.between(0, 40);
            for (int r : {3, 2, 1}) op.rings.push_back(CircleRing{static_cast<double>(r), inner});
            if (random.chance(50))
                for (int r : {5, 6}) op.rings.push_back(CircleRing{static_cast<double>(r), own});
            if (random.chance(50))
                for (int r : {5, 6}) op.rings.push_back(CircleRing{static_cast<double>(r), echo});
            if (random.chance(20)) op.rings.push_back(CircleRing{random.real(-2, 20), random.between(0, 40)});
            if (random.chance(10)) op.rings.clear();
            if (random.chance(30)) {
                op.x1 = static_cast<float>(random.between(-8, 648));
                op.y1 = static_cast<float>(random.between(-8, 488));
            }
        }
        return op;
    }
};

TEST(Differential, SurfaceOperationsMatchTheLiteralSurface) {
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        if (!long_case_round_runs(seed)) continue;
        Random random{seed * 7919};
        FailureState fast_failures, literal_failures;
        auto fast = std::make_unique<DrawingSurface>();
        auto literal = std::make_unique<DrawingSurface>(Shortcuts::none());
        fast->failures = &fast_failures;
        literal->failures = &literal_failures;
        init_surface(*fast);
        init_surface(*literal);
        OperationMaker maker;
        for (int op = 0; op < 150; ++op) {
            const SurfaceOperation operation = maker.next(random);
            operation.apply(*fast);
            operation.apply(*literal);
            if (operation.kind == 12) {
                ASSERT_EQ(surface_mismatch(*fast, *literal), "") << "seed " << seed << ", operation " << op;
            }
            ASSERT_EQ(fast_failures.pending_failure, literal_failures.pending_failure) << "seed " << seed;
            // A failure blocks the next few operations, then the report clears it.
            if (fast_failures.pending_failure && random.chance(30)) fast_failures = literal_failures = FailureState{};
        }
        ASSERT_EQ(surface_mismatch(*fast, *literal), "") << "seed " << seed;
    }
}

// set_pixel, whose whole coordinates on the surface take a short way, sets exactly the pixel the rule
// names: coordinates rounded to the nearest integer with halves to even, nothing off the surface.
TEST(Differential, SetPixelSetsThePixelOfTheRule) {
    auto surface = std::make_unique<DrawingSurface>();
    init_surface(*surface);
    Random random{977};
    const std::vector<float> odd = {-1.0f,  -0.5f,         -0.0f,         0.5f,     1.5f,     2.5f,
                                    638.5f, 639.5f,        640.0f,        479.5f,   480.0f,   1e10f,
                                    -1e10f, 2147483648.0f, std::nanf(""), INFINITY, -INFINITY};
    for (int i = 0; i < 20000; ++i) {
        auto coordinate = [&](int limit) {
            if (random.chance(20)) return random.pick(odd);
            if (random.chance(50)) return static_cast<float>(random.between(-5, limit + 5));
            return static_cast<float>(random.real(-5, limit + 5));
        };
        const float x = coordinate(640), y = coordinate(480);
        const int colour = random.between(1, 40) | 1;  // never 0, so that the pixel shows
        set_pixel(*surface, x, y, colour);
        const double px = std::nearbyint(static_cast<double>(x)), py = std::nearbyint(static_cast<double>(y));
        if (px >= 0 && px <= 639 && py >= 0 && py <= 479) {
            uint8_t& named = surface->pixels[static_cast<int>(py)][static_cast<int>(px)];
            ASSERT_EQ(named, colour & 15) << "set_pixel(" << x << ", " << y << ")";
            named = 0;
        }
        // Now and then the whole surface: no other pixel was set.
        if (i % 500 == 499) {
            for (int row = 0; row < surface_height; ++row)
                for (int column = 0; column < surface_width; ++column)
                    ASSERT_EQ(surface->pixels[row][column], 0) << "pixel (" << column << ", " << row << ")";
        }
    }
}

// The stamp of a text row stays the same only while the row shows the same: after each random
// operation, every row whose stamp is unchanged, on the surface that keeps text as cells and on
// the literal one, still has the pixels it had (the literal surface's pixels show at every moment
// what both surfaces show).
TEST(Differential, RowStampsChangeWhenTheirRowChanges) {
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        Random random{seed * 6007};
        auto fast = std::make_unique<DrawingSurface>();
        auto literal = std::make_unique<DrawingSurface>(Shortcuts::none());
        auto before = std::make_unique<DrawingSurface>();
        init_surface(*fast);
        init_surface(*literal);
        OperationMaker maker;
        for (int op = 0; op < 100; ++op) {
            const SurfaceOperation operation = maker.next(random);
            std::memcpy(before->pixels, literal->pixels, sizeof before->pixels);
            uint32_t fast_stamps[text_rows], literal_stamps[text_rows];
            for (int row = 1; row <= text_rows; ++row) {
                fast_stamps[row - 1] = text_row_stamp(*fast, row);
                literal_stamps[row - 1] = text_row_stamp(*literal, row);
            }
            operation.apply(*fast);
            operation.apply(*literal);
            for (int row = 1; row <= text_rows; ++row) {
                if (fast_stamps[row - 1] != text_row_stamp(*fast, row) &&
                    literal_stamps[row - 1] != text_row_stamp(*literal, row))
                    continue;
                const size_t first = static_cast<size_t>(glyph_height * (row - 1));
                ASSERT_EQ(
                    std::memcmp(before->pixels[first], literal->pixels[first], sizeof before->pixels[0] * glyph_height),
                    0)
                    << "row " << row << " changed with its stamp, seed " << seed << ", operation " << op << " (kind "
                    << operation.kind << ")";
            }
        }
    }
}

}  // namespace
