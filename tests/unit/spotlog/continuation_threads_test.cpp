// The continuation of scans against scanning from the start: two programs, one that goes on from
// its checkpoints and one that reads the whole log at every refresh (every other shortcut taken by
// both), refresh the same log again and again while it changes the ways a heard log changes: records
// appended (whole, cut in the middle of a record or of a CR LF, with a byte 26 after them), bytes
// rewritten in the middle, the log cut short, replaced by a shorter or longer file, deleted and made
// again; the settings change; new records raise failures; Pause and the close box are pressed.
// After every refresh both must show the same pixels, palette, text cursor and colours, hold the same
// ScanState and have made the same failure reports and pauses. Realistic sequences must mostly go
// on from their checkpoints, or the test would prove nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/frame.h"
#include "unit/heard_logs.h"
#include "unit/long_cases.h"
#include "unit/program_without_desktop.h"
#include "unit/refresh_outcome.h"
#include "spotlog/scan.h"
#include "unit/temp_dir.h"

namespace {

// One program's refreshes: its state, its surface and what the user does at its step boundaries.
struct Refresher : ProgramWithoutDesktop {
    explicit Refresher(bool continued) : ProgramWithoutDesktop(shortcuts_with(continued)) {
        // The scans that go on from checkpoints read ahead on a second thread wherever they read
        // from the start, in small blocks (so that their trace's hash is the blocks'); the others read
        // on the program thread alone.
        files.read_ahead_from_size = 0;
        files.read_ahead_block_size = 256;
        files.read_ahead_blocks = 2;
        surface->sleep_context = this;
        surface->sleep_ms = [](void* context, int64_t milliseconds) {
            Refresher& self = *static_cast<Refresher*>(context);
            self.slept_ms += milliseconds;
            if (self.pause_at_bell) self.press_pause(3);  // the user presses Pause during the bell
        };
        prepare_display(*surface, chart, boundary());
    }

    static Shortcuts shortcuts_with(bool continued) {
        Shortcuts chosen = Shortcuts::all();
        chosen.continued_scans = continued;
        chosen.read_ahead = continued;
        return chosen;
    }

    int64_t slept_ms = 0;
    size_t holds = 0;               // boundaries at which the program held for Pause
    size_t answer_no_at = 1000000;  // the report with this count is answered No
    bool pause_at_bell = false;
    bool close_at_report = false;  // the close box is pressed while the next report is shown
    size_t pause_left = 0;
    bool ended = false;
    int colour_before_scan = -1;  // a text colour set between the frame and the scan, or none

    void press_pause(size_t boundaries) {
        pause_requested = true;
        pause_left = boundaries;
    }

    // As the program's step boundary: it holds while Pause is pressed (here for a number of
    // boundaries), ends on a close, and reports a pending failure.
    static void hook(void* context, uint32_t step_number) {
        Refresher& self = *static_cast<Refresher*>(context);
        if (self.close_requested) throw ProgramEnds{};
        if (self.pause_requested) {
            ++self.holds;
            if (--self.pause_left == 0) self.pause_requested = false;
        }
        if (self.failures.pending_failure == 0) return;
        self.reports.push_back({step_number, self.failures.pending_failure});
        if (self.reports.size() >= self.answer_no_at) throw ProgramEnds{};
        self.failures.pending_failure = 0;
        if (self.close_at_report) self.close_requested = true;
    }
    StepBoundary boundary() { return quiet_boundary(hook, this); }

    // One refresh as the cycle runs it: frame and legend, the scan, then file 1 closed.
    void refresh() {
        try {
            draw_frame(boundary());
            if (colour_before_scan >= 0) set_text_colour(*surface, colour_before_scan);
            scan_log(boundary());
        } catch (const ProgramEnds&) {
            failures.pending_failure = 0;
            ended = true;
        }
        close_all_files(files);
    }
};

// "" when the two programs can be told apart by nothing they leave.
std::string difference(Refresher& continued, Refresher& from_start) {
    if (std::string problem = surface_mismatch(*continued.surface, *from_start.surface); !problem.empty())
        return problem;
    if (std::string problem = state_mismatch(continued.state, from_start.state); !problem.empty()) return problem;
    if (continued.reports != from_start.reports) return "failure reports";
    if (continued.slept_ms != from_start.slept_ms) return "bells";
    if (continued.ended != from_start.ended) return "the end of the program";
    return "";
}

// The kinds of log a sequence writes: realistic, hostile (make_records), and odd but readable: the
// realistic records with the oddities that raise no failure, so that their scans leave checkpoints
// (calls with control bytes other than the bell, and long ones, SNRs off the chart, odd times,
// quoted calls, line breaks of every kind).
enum class LogKind { realistic, hostile, odd };

std::string odd_records(Random& random, const LogPlan& plan, int count, int64_t& clock) {
    static const std::vector<uint8_t> quiet_controls = {9, 11, 12, 28, 29, 30, 31};
    static const std::vector<std::string> odd_times = {"7:5",        "99:99:99", "",      "ab:cd:ef",
                                                       "23:59:59.5", "1e",       "12:34", "-5:30:00"};
    static const std::vector<std::string> breaks = {"\r\n", "\n", "\r", "\n\r"};
    std::string bytes, previous_call, previous_match;
    for (int i = 0; i < count; ++i) {
        clock += random.between(0, 300);
        std::string call = plan.pool[static_cast<size_t>(random.below(static_cast<int>(plan.pool.size())))];
        std::string match = "JO" + std::to_string(random.between(10, 99)), time = clock_text(clock);
        if (!previous_call.empty() && random.chance(8)) {
            call = previous_call, match = previous_match;
            clock += random.between(1, 25);
            time = clock_text(clock);
        } else if (random.chance(4)) {
            call.insert(static_cast<size_t>(random.below(static_cast<int>(call.size()) + 1)), 1,
                        static_cast<char>(random.pick(quiet_controls)));
        } else if (random.chance(4)) {
            call = letters_and_digits(random, random.between(20, 90));
        } else if (random.chance(2)) {
            call = "\"" + plain_call(random) + "," + plain_call(random) + "\"";
        }
        if (random.chance(5)) time = random.pick(odd_times);
        const std::string snr = std::to_string(random.chance(10) ? random.between(-60, 80) : random.between(-24, 20));
        previous_call = call, previous_match = match;
        bytes += call + "," + match + "," + time + ",14.074," + snr + ",FT8" + random.pick(breaks);
    }
    return bytes;
}

// The log as the sequence writes it, and how it changes.
struct ChangingLog {
    TempDir dir;
    Random random;
    LogPlan plan;
    int64_t clock = 0;
    std::string bytes;  // what the file holds now (when it exists)
    std::string rest;   // the rest of a record cut short, appended by the next append
    bool exists = true;
    std::string name = "heard.log";

    LogKind kind;

    ChangingLog(uint64_t seed, LogKind log_kind)
        : random{seed}, plan(plan_log(random, log_kind == LogKind::hostile)), kind(log_kind) {
        clock = random.between(0, 86399);
        bytes = "16/12/2026\r\n" + records(random.between(2, random.chance(20) ? 800 : 150));
        write();
    }
    void write() {
        exists = true;
        dir.write(name, bytes);
    }
    std::string records(int count) {
        return kind == LogKind::odd ? odd_records(random, plan, count, clock)
                                    : make_records(random, plan, count, clock);
    }

    // One change between two refreshes; returns what it was, for the message of a failure.
    std::string change(Refresher& a, Refresher& b) {
        const int choice = random.below(100);
        if (choice < 38) {  // whole records appended, the rest of a cut record first
            bytes += rest + records(random.between(0, 30));
            rest.clear();
            dir.write(name, bytes);  // in place, as a decoder appends
            return "append";
        }
        if (choice < 50) {  // records appended and the last one cut short: in a record or in its CR LF
            std::string more = rest + records(random.between(1, 10));
            rest.clear();
            const size_t cut =
                more.size() - 1 -
                static_cast<size_t>(random.below(static_cast<int>(std::min<size_t>(more.size() - 1, 40))));
            rest = more.substr(cut);
            bytes += more.substr(0, cut);
            dir.write(name, bytes);
            return "append cut short";
        }
        if (choice < 53) {  // a byte 26 after the records (nothing after it is read any more)
            bytes += rest + records(random.between(0, 3)) + "\x1a" + records(random.between(0, 3));
            rest.clear();
            dir.write(name, bytes);
            return "byte 26";
        }
        if (choice < 58 && bytes.size() > 20) {  // a byte rewritten in the middle
            const size_t at = static_cast<size_t>(random.below(static_cast<int>(bytes.size())));
            bytes[at] = static_cast<char>(random.chance(50) ? random.between(32, 126)
                                                            : random.pick(std::vector<int>{',', '\r', '\n', '"', ' '}));
            dir.write(name, bytes);
            return "rewritten";
        }
        if (choice < 62) {  // cut short
            bytes.resize(static_cast<size_t>(random.below(static_cast<int>(bytes.size()) + 1)));
            rest.clear();
            dir.write(name, bytes);
            return "truncated";
        }
        if (choice < 67) {  // replaced by a new file, shorter or longer, that may begin as the old one
            std::string fresh =
                random.chance(50)
                    ? bytes.substr(0, static_cast<size_t>(random.below(static_cast<int>(bytes.size()) + 1)))
                    : std::string("17/12/2026\r\n");
            fresh += records(random.between(0, 200));
            dir.write(name + ".new", fresh);
            std::remove(dir.file(name).c_str());
            std::rename(dir.file(name + ".new").c_str(), dir.file(name).c_str());
            bytes = fresh;
            rest.clear();
            return "replaced";
        }
        if (choice < 70) {  // deleted and made again before the refresh, as before or grown
            std::remove(dir.file(name).c_str());
            if (random.chance(50)) bytes += records(random.between(1, 5));
            write();
            return "deleted and made again";
        }
        if (choice < 72) {  // deleted: the refresh reports it until the user answers No
            std::remove(dir.file(name).c_str());
            exists = false;
            a.answer_no_at = b.answer_no_at = a.reports.size() + static_cast<size_t>(random.between(1, 6));
            return "deleted";
        }
        if (choice < 82) {  // a setting changed
            Settings changed = a.settings;
            switch (random.below(5)) {
            case 0: changed.echo_display = changed.echo_display == "Y" ? "N" : "Y"; break;
            case 1: changed.watch_calls[random.between(1, 6)] = random.pick(plan.pool); break;
            case 2: changed.own_call = random.pick(plan.pool); break;
            case 3:  // another log, a copy of this one
                name = name == "heard.log" ? "copy.log" : "heard.log";
                write();
                changed.log_path = dir.file(name);
                break;
            default: break;  // the same settings again
            }
            a.settings = b.settings = changed;
            return "settings";
        }
        if (choice < 88) {           // new records that fail (hostile ones), some answered No
            LogPlan hostile = plan;  // (the hostile kind of log has them anyway)
            hostile.hostile = true;
            bytes += rest + make_records(random, hostile, random.between(1, 8), clock);
            rest.clear();
            dir.write(name, bytes);
            if (random.chance(20))
                a.answer_no_at = b.answer_no_at = a.reports.size() + static_cast<size_t>(random.between(1, 4));
            return "failing records";
        }
        if (choice < 94) {  // Pause pressed before the refresh, or during a bell, or the close box at a report
            const int when = random.below(3);
            if (when == 0) {
                const size_t boundaries = static_cast<size_t>(random.between(1, 60));
                a.press_pause(boundaries);
                b.press_pause(boundaries);
            } else {
                a.pause_at_bell = b.pause_at_bell = when == 1;
                a.close_at_report = b.close_at_report = when == 2;
            }
            bytes += rest + records(random.between(0, 6));
            rest.clear();
            dir.write(name, bytes);
            return "pause or close";
        }
        return "unchanged";
    }
};

struct SequenceOutcome {
    std::string problem;
    uint64_t refreshes = 0, continued = 0;
};

// One sequence of refreshes from a seed, both ways, compared after every refresh. A program that
// ended (No, or the close box) is started afresh, both ways, as the renderer's watch does.
SequenceOutcome run_sequence(uint64_t seed, LogKind kind) {
    ChangingLog log(seed, kind);
    auto fresh = [&log](std::unique_ptr<Refresher>& refresher, bool continued) {
        refresher = std::make_unique<Refresher>(continued);
        refresher->settings = log.plan.settings;
        refresher->settings.log_path = log.dir.file(log.name);
    };
    std::unique_ptr<Refresher> continued, from_start;
    fresh(continued, true);
    fresh(from_start, false);
    SequenceOutcome outcome;
    std::string changes;
    const int refreshes = log.random.between(4, 12);
    for (int refresh = 0; refresh < refreshes; ++refresh) {
        if (refresh > 0) changes += (changes.empty() ? "" : ", ") + log.change(*continued, *from_start);
        const uint64_t before = continued->state.kept.checkpoint.scans_continued;
        continued->refresh();
        from_start->refresh();
        ++outcome.refreshes;
        outcome.continued += continued->state.kept.checkpoint.scans_continued - before;
        if (std::string problem = difference(*continued, *from_start); !problem.empty()) {
            outcome.problem = "seed " + std::to_string(seed) + ", refresh " + std::to_string(refresh + 1) + " after " +
                              changes + ": " + problem;
            return outcome;
        }
        if (continued->ended) {
            fresh(continued, true);
            fresh(from_start, false);
            if (!log.exists) log.write();
        }
        for (Refresher* program : {continued.get(), from_start.get()}) {
            program->pause_at_bell = program->close_at_report = false;
            program->answer_no_at = 1000000;
            program->close_requested = false;
        }
    }
    return outcome;
}

// The sequences of the seeds first to last (those of the share this build runs), added up; the
// first problem ends them.
SequenceOutcome run_sequences(uint64_t first, uint64_t last, LogKind kind) {
    SequenceOutcome all;
    for (uint64_t seed = first; seed <= last; ++seed) {
        if (!long_case_round_runs(seed)) continue;
        const SequenceOutcome outcome = run_sequence(seed, kind);
        all.refreshes += outcome.refreshes;
        all.continued += outcome.continued;
        if (!outcome.problem.empty()) {
            all.problem = outcome.problem;
            break;
        }
    }
    return all;
}

TEST(Continuation, RealisticSequencesGoOnFromTheirCheckpointsAsFromTheStart) {
    const SequenceOutcome all = run_sequences(1, 240, LogKind::realistic);
    ASSERT_EQ(all.problem, "");
    // Without this the comparison would prove nothing: most refreshes of a realistic log go on.
    EXPECT_GT(all.continued * 2, all.refreshes)
        << all.continued << " of " << all.refreshes << " refreshes went on from a checkpoint";
}

TEST(Continuation, OddSequencesGoOnFromTheirCheckpointsAsFromTheStart) {
    const SequenceOutcome all = run_sequences(3001, 3120, LogKind::odd);
    ASSERT_EQ(all.problem, "");
    EXPECT_GT(all.continued * 4, all.refreshes)
        << all.continued << " of " << all.refreshes << " refreshes went on from a checkpoint";
}

TEST(Continuation, HostileSequencesGoOnFromTheirCheckpointsAsFromTheStart) {
    const SequenceOutcome all = run_sequences(5001, 5120, LogKind::hostile);
    ASSERT_EQ(all.problem, "");
    EXPECT_GT(all.continued, 0u);
}

// Logs refreshed one after the other, both ways; each step writes the log (or leaves it), may set
// a text colour between the frame and the scan, and says whether the refresh should go on from a
// checkpoint.
struct ScriptedStep {
    const char* what;
    std::string log;  // empty: the log is left as it is
    int colour_before_scan;
    bool goes_on;
};

void run_script(const std::vector<ScriptedStep>& steps) {
    TempDir dir;
    Refresher continued(true), from_start(false);
    for (Refresher* program : {&continued, &from_start}) {
        program->settings.log_path = dir.file("heard.log");
        program->settings.echo_display = "Y";
        program->settings.own_call = "G4OWN";
    }
    for (const ScriptedStep& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.log.empty()) dir.write("heard.log", step.log);
        const uint64_t before = continued.state.kept.checkpoint.scans_continued;
        for (Refresher* program : {&continued, &from_start}) {
            program->colour_before_scan = step.colour_before_scan;
            program->refresh();
        }
        EXPECT_EQ(difference(continued, from_start), "");
        EXPECT_EQ(continued.state.kept.checkpoint.scans_continued - before, step.goes_on ? 1u : 0u);
    }
}

std::string line(const char* call, const char* match, const char* time, int snr, const char* end = "\r\n") {
    return std::string(call) + "," + match + "," + time + ",14.074," + std::to_string(snr) + ",FT8" + end;
}

// The first pass compares its record's seconds with the last seconds of the previous scan when its
// call and match text, joined, equal those of the first record: where the previous scan's last
// record moved them past 20 seconds apart, the checkpoint's echo no longer holds.
TEST(Continuation, TheFirstEchoTestWithTheSecondsOfThePreviousScan) {
    const std::string start =
        "16/12/2026\r\n" + line("K1ECH", "JO01", "10:00:00", 1) + line("K1ECH", "JO01", "10:00:10", 2);
    run_script({
        {"first scan, after none: the first pass is no echo", start + line("W1AW", "JO02", "23:00:00", 3), -1, false},
        {"the previous scan ended at 23:00: now it is one",
         start + line("W1AW", "JO02", "23:00:00", 3) + line("F5XX", "JN03", "23:10:00", 4), -1, false},
        {"again an echo", "", -1, true},
        {"now the log ends at 09:00",
         start + line("W1AW", "JO02", "23:00:00", 3) + line("F5XX", "JN03", "23:10:00", 4) +
             line("DL1X", "JO31", "09:00:00", 5),
         -1, true},
        {"so the first pass is no echo: from the start", "", -1, false},
        {"and again as before", "", -1, true},
    });
}

// A scan of one pass keeps the previous scan's seconds as its previous seconds: it leaves no
// checkpoint, however its log changes after it.
TEST(Continuation, AScanOfOnePassLeavesNoCheckpoint) {
    run_script({
        {"a long log",
         "16/12/2026\r\n" + line("A1AA", "JO01", "01:00:00", 1) + line("B1BB", "JO02", "02:00:00", 2) +
             line("C1CC", "JO03", "03:00:00", 3),
         -1, false},
        {"replaced by two records",
         "16/12/2026\r\n" + line("D1DD", "JO04", "04:00:00", 4) + line("E1EE", "JO05", "05:00:00", 5), -1, false},
        {"unchanged", "", -1, false},
        {"grown to two passes",
         "16/12/2026\r\n" + line("D1DD", "JO04", "04:00:00", 4) + line("E1EE", "JO05", "05:00:00", 5) +
             line("F1FF", "JO06", "06:00:00", 6),
         -1, false},
        {"unchanged", "", -1, true},
    });
}

// The latest-spot line is printed in the colour the scan finds: a scan that starts in another
// colour draws it again.
TEST(Continuation, AScanThatStartsInAnotherColourIsNotTakenFromTheCheckpoint) {
    const std::string log = "16/12/2026\r\n" + line("A1AA", "JO01", "01:00:00", 1) +
                            line("B1BB", "JO02", "02:00:00", 2) + line("C1CC", "JO03", "03:00:00", 3);
    run_script({
        {"first scan", log, -1, false},
        {"as before", "", -1, true},
        {"in colour 2", "", 2, false},
        {"in colour 2 again", "", 2, true},
        {"the frame's colour again", "", -1, false},
    });
}

// The index of the other-calls list answers for the list it was built on. A checkpoint that is older
// than the last scan (which left none: its log ended in a cut record) has another list, so the
// scan that goes on from it builds its index afresh.
TEST(Continuation, TheIndexOfTheListGoesOnOnlyWithItsList) {
    const std::string kept = "16/12/2026\r\n" + line("Q1ST", "JO00", "00:00:00", 0) +
                             line("A1", "JO01", "01:00:00", 1) + line("B1", "JO02", "02:00:00", 2) +
                             line("C1", "JO03", "03:00:00", 3);
    run_script({
        {"a list of A1, B1 and C1", kept, -1, false},
        {"another log, its last record cut short",
         "16/12/2026\r\n" + line("Q1ST", "JO00", "00:00:00", 0) + line("X9", "JO09", "09:00:00", 9) + "Y8,JO", -1,
         false},
        {"the first log again, grown by X9 and A1",
         kept + line("X9", "JO09", "09:00:00", 9) + line("A1", "JO01", "10:00:00", 1), -1, true},
    });
}

// Line breaks of one byte: the look for an LF after a CR (or a CR after an LF) at the end of the log
// is made again on what follows it now.
TEST(Continuation, ALineBreakAtTheEndOfTheLogIsJoinedByItsPartnerLater) {
    const std::string head =
        "16/12/2026\n" + line("A1AA", "JO01", "01:00:00", 1, "\n") + line("B1BB", "JO02", "02:00:00", 2, "\n");
    const std::string cr_head =
        "16/12/2026\r" + line("A1AA", "JO01", "01:00:00", 1, "\r") + line("B1BB", "JO02", "02:00:00", 2, "\r");
    run_script({
        {"LF at the end", head + line("C1CC", "JO03", "03:00:00", 3, "\n"), -1, false},
        {"an LF CR: the CR belongs to the line break",
         head + line("C1CC", "JO03", "03:00:00", 3, "\n") + "\r" + line("D1DD", "JO04", "04:00:00", 4, "\n"), -1, true},
        {"unchanged", "", -1, true},
    });
    run_script({
        {"CR at the end", cr_head + line("C1CC", "JO03", "03:00:00", 3, "\r"), -1, false},
        {"a CR LF cut after its CR, now whole",
         cr_head + line("C1CC", "JO03", "03:00:00", 3, "\r") + "\n" + line("D1DD", "JO04", "04:00:00", 4, "\r"), -1,
         true},
        {"a byte 26 after the CR",
         cr_head + line("C1CC", "JO03", "03:00:00", 3, "\r") + "\n" + line("D1DD", "JO04", "04:00:00", 4, "\r") +
             "\x1a" + line("E1EE", "JO05", "05:00:00", 5),
         -1, true},
        {"unchanged", "", -1, true},
    });
}

}  // namespace
