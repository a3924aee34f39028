// Fuzzes sequences of refreshes: two programs, one that goes on from its scans' checkpoints (and
// reads ahead on a second thread) and one that reads the whole log at every refresh, refresh the same settings and log while the input
// changes them; after every refresh both must leave the same pixels, palette, text cursor and
// colours, ScanState and failure reports.
//
// Input: the settings file's bytes, then pieces that each begin with the line "----" and a letter:
//   a BYTES   append the bytes to the log         r BYTES   the log becomes the bytes (a new file)
//   t DIGITS  cut the log to that many bytes      w DIGITS BYTE  the byte at that place rewritten
//   s BYTES   the settings file becomes the bytes p DIGITS  Pause held for that many boundaries
//   d         the log deleted
// and a refresh after each piece (and one before the first). The log is "heard.log" in a directory
// of the fuzzer's own, where the settings' slashes cannot lead out of. A program that ended (No,
// after 20 reports) is started afresh, both ways.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "fake/fake_desktop.h"
#include "unit/refresh_outcome.h"
#include "fuzz_work_dir.h"

namespace {

constexpr int yes_answers = 20;

// One program with its desktop, started as the renderer starts it.
struct Running {
    FakeDesktop fake;
    size_t pause_left = 0;  // Pause is held for that many sleeps (the program sleeps while it holds)
    std::unique_ptr<Program> program;
    bool ended = false;

    explicit Running(bool continued) {
        fake.answer_yes_then_no(yes_answers);
        fake.on_sleep = [this](int64_t) {
            if (pause_left > 0 && --pause_left == 0) fake.link.pause_requested = false;
        };
        Shortcuts shortcuts = Shortcuts::all();
        shortcuts.continued_scans = continued;
        shortcuts.read_ahead = continued;
        program = std::make_unique<Program>(fake.desktop, shortcuts);
        // The continued one reads ahead on a second thread wherever it reads from the start, in
        // small blocks whatever the log's size; the other one reads on the program thread alone.
        program->files.read_ahead_from_size = 0;
        program->files.read_ahead_block_size = 256;
        program->files.read_ahead_blocks = 2;
        prepare_display_as_the_program_does(*program);
    }
    void refresh() {
        try {
            refresh_as_the_cycle_does(*program);
        } catch (const ProgramEnded&) {
            ended = true;
            program->failures.pending_failure = 0;
        }
        close_all_files(program->files);
    }
};

[[noreturn]] void differ(const char* what) {
    std::fprintf(stderr, "the continued refresh disagrees with the one from the start: %s\n", what);
    std::abort();
}

void compare(Running& continued, Running& from_start) {
    const std::string surface = surface_mismatch(*continued.program->surface, *from_start.program->surface);
    if (!surface.empty()) differ(surface.c_str());
    const std::string state = state_mismatch(continued.program->scan, from_start.program->scan);
    if (!state.empty()) differ(state.c_str());
    if (continued.fake.dialogs != from_start.fake.dialogs) differ("failure reports");
    if (continued.ended != from_start.ended) differ("the end of the program");
}

void write_file(const char* name, const std::string& bytes, bool append = false) {
    std::FILE* file = std::fopen(name, append ? "ab" : "wb");
    if (!file || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ||
        std::fclose(file) != 0) {
        std::perror(name);
        std::abort();
    }
}

std::string safe_settings(std::string settings) {
    for (char& c : settings)
        if (c == '/' || c == '\\') c = '_';
    return settings;
}

size_t number_at_front(const std::string& text) {
    size_t value = 0;
    for (size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InWorkDir in_work_dir;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        const size_t marker = input.find("\n----", start);
        pieces.push_back(input.substr(start, marker == std::string::npos ? std::string::npos : marker - start));
        if (marker == std::string::npos) break;
        start = marker + 5;
    }
    write_file("Hearmap.SET", safe_settings(pieces[0]));
    std::string log;
    write_file("heard.log", log);

    auto continued = std::make_unique<Running>(true);
    auto from_start = std::make_unique<Running>(false);
    for (size_t piece = 0; piece < pieces.size() && piece < 24; ++piece) {
        if (piece > 0 && !pieces[piece].empty()) {
            const char what = pieces[piece][0];
            const std::string rest = pieces[piece].substr(1);
            switch (what) {
            case 'a':
                log += rest;
                write_file("heard.log", rest, true);
                break;
            case 'r':
                log = rest;
                write_file("heard.new", log);
                std::rename("heard.new", "heard.log");
                break;
            case 't':
                log.resize(std::min(log.size(), number_at_front(rest)));
                write_file("heard.log", log);
                break;
            case 'w':
                if (!log.empty()) {
                    const size_t at = number_at_front(rest) % log.size();
                    const size_t digits = rest.find_first_not_of("0123456789");
                    log[at] = digits == std::string::npos ? 'x' : rest[digits];
                    write_file("heard.log", log);
                }
                break;
            case 's': write_file("Hearmap.SET", safe_settings(rest)); break;
            case 'd': std::remove("heard.log"); break;
            case 'p':
                for (Running* running : {continued.get(), from_start.get()}) {
                    running->pause_left = number_at_front(rest) % 50 + 1;
                    running->fake.link.pause_requested = true;
                }
                break;
            default: break;
            }
        }
        continued->refresh();
        from_start->refresh();
        compare(*continued, *from_start);
        if (continued->ended) {
            continued = std::make_unique<Running>(true);
            from_start = std::make_unique<Running>(false);
            if (access("heard.log", F_OK) != 0) write_file("heard.log", log);
        }
    }
    return 0;
}
