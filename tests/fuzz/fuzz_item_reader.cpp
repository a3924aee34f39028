// Fuzzes the item reader over arbitrary file contents.
//
// Input: one byte k, then k control bytes, then the file's contents. The file is read to its end
// (and a little beyond) as a mix of text and number items chosen by the control bytes, three times
// over: through the reader as the program sets it up, through the reader with a tiny buffer and an
// end test that asks the system every time, and through a plain byte-by-byte reading of the item
// rules written here. Every item, every raised code and every end test must agree, and every read
// before the end must make progress. Any difference aborts with the three answers.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/failure.h"
#include "items/item_file.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The item rules, byte by byte, on a byte vector.

constexpr int end_mark = -1;

struct PlainReader {
    const std::vector<uint8_t>& bytes;
    size_t position = 0;
    bool at_end_flag = false;

    explicit PlainReader(const std::vector<uint8_t>& b) : bytes(b) { at_end_flag = !bytes.empty() && bytes[0] == 26; }

    // A read of the byte at the position: the end of the file or a byte 26 set the flag, any
    // other byte clears it.
    int peek() {
        if (position >= bytes.size() || bytes[position] == 26) {
            at_end_flag = true;
            return end_mark;
        }
        at_end_flag = false;
        return bytes[position];
    }

    bool at_end() const { return at_end_flag || position >= bytes.size(); }

    void line_break(int b) {
        ++position;
        int partner = b == '\r' ? '\n' : '\r';
        if (peek() == partner) ++position;
    }

    int32_t text(std::string& target) {
        int b = peek();
        while (b == ' ' || b == '\t') {
            ++position;
            b = peek();
        }
        if (b == end_mark) {
            target.clear();
            return 62;
        }
        std::string item;
        if (b == '"') {
            ++position;
            for (;;) {
                b = peek();
                if (b == end_mark) {
                    target = item;
                    return 0;
                }
                ++position;
                if (b == '"') break;
                item += static_cast<char>(b);
            }
            for (;;) {
                b = peek();
                if (b == end_mark) break;
                if (b == ',') {
                    ++position;
                    break;
                }
                if (b == '\r' || b == '\n') {
                    line_break(b);
                    break;
                }
                ++position;
            }
        } else {
            for (;;) {
                b = peek();
                if (b == end_mark || b == ',' || b == '\r' || b == '\n') break;
                item += static_cast<char>(b);
                ++position;
            }
            while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
            if (b == ',') ++position;
            if (b == '\r' || b == '\n') line_break(b);
        }
        target = item;
        return 0;
    }

    static int digit(int b, int base) {
        int d = -1;
        if (b >= '0' && b <= '9') d = b - '0';
        if (b >= 'a' && b <= 'f') d = b - 'a' + 10;
        if (b >= 'A' && b <= 'F') d = b - 'A' + 10;
        return d < base ? d : -1;
    }

    int32_t number(int16_t& target) {
        int b = peek();
        while (b == ' ') {
            ++position;
            b = peek();
        }
        if (b == end_mark) {
            target = 0;
            return 62;
        }
        bool overflow = false;
        long value = 0;
        if (b == '&') {
            ++position;
            b = peek();
            int base = (b == 'H' || b == 'h') ? 16 : (b == 'O' || b == 'o') ? 8 : 0;
            if (base != 0) {
                ++position;
                unsigned long pattern = 0;
                for (b = peek(); digit(b, base) >= 0; b = peek()) {
                    pattern = pattern * base + digit(b, base);
                    if (pattern > 0xFFFF) {
                        overflow = true;
                        pattern = 0x10000;  // stays too large, cannot wrap
                    }
                    ++position;
                }
                // A 16-bit pattern: &H8000 to &HFFFF are the negative numbers.
                value = pattern >= 0x8000 ? static_cast<long>(pattern) - 0x10000 : static_cast<long>(pattern);
            }
        } else {
            std::string literal;
            if (b == '+' || b == '-') {
                literal += static_cast<char>(b);
                ++position;
                b = peek();
            }
            std::string mantissa;
            for (; b >= '0' && b <= '9'; b = peek()) {
                mantissa += static_cast<char>(b);
                literal += static_cast<char>(b);
                ++position;
            }
            if (b == '.') {
                literal += '.';
                ++position;
                for (b = peek(); b >= '0' && b <= '9'; b = peek()) {
                    mantissa += static_cast<char>(b);
                    literal += static_cast<char>(b);
                    ++position;
                }
            }
            std::string exponent;
            if (b == 'D' || b == 'd' || b == 'E' || b == 'e') {
                literal += 'e';
                ++position;
                b = peek();
                if (b == '+' || b == '-') {
                    literal += static_cast<char>(b);
                    ++position;
                    b = peek();
                }
                for (; b >= '0' && b <= '9'; b = peek()) {
                    exponent += static_cast<char>(b);
                    literal += static_cast<char>(b);
                    ++position;
                }
            }
            size_t first_mantissa = mantissa.find_first_not_of('0');
            size_t significant = first_mantissa == std::string::npos ? 0 : mantissa.size() - first_mantissa;
            size_t first_exponent = exponent.find_first_not_of('0');
            size_t exponent_digits = first_exponent == std::string::npos ? 0 : exponent.size() - first_exponent;
            if (significant > 256 || exponent_digits > 18) {
                overflow = true;
            } else if (!mantissa.empty()) {
                // strtod stops before an exponent letter without digits, which counts as 0 here.
                double x = std::strtod(literal.c_str(), nullptr);
                double rounded = std::nearbyint(x);  // halves to even
                if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
                    overflow = true;
                } else {
                    value = static_cast<long>(rounded);
                }
            }
        }
        // The rest of the item.
        bool after_blank = false;
        for (;;) {
            if (b == end_mark) break;
            if (b == ',') {
                ++position;
                break;
            }
            if (b == '\r' || b == '\n') {
                line_break(b);
                break;
            }
            if (b == ' ') {
                after_blank = true;
            } else if (after_blank) {
                break;
            }
            ++position;
            b = peek();
        }
        target = overflow ? 0 : static_cast<int16_t>(value);
        return overflow ? 6 : 0;
    }
};

// ---------------------------------------------------------------------------------------------
// The file the reader opens: a memory file when the system has them, else a file in /dev/shm or
// the temporary directory. Created once, rewritten for every input.

struct FuzzFile {
    int fd = -1;
    std::string path;
};

FuzzFile make_file() {
    FuzzFile file;
#if defined(MFD_CLOEXEC)
    file.fd = memfd_create("hearmap-fuzz-items", MFD_CLOEXEC);
    if (file.fd >= 0) {
        file.path = "/proc/self/fd/" + std::to_string(file.fd);
        if (access(file.path.c_str(), R_OK) == 0) return file;
        close(file.fd);
    }
#endif
    for (const char* dir : {"/dev/shm", "/tmp"}) {
        file.path = std::string(dir) + "/hearmap-fuzz-items-" + std::to_string(getpid());
        file.fd = open(file.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file.fd >= 0) return file;
    }
    std::perror("hearmap fuzz: no file to read");
    std::abort();
}

void put_contents(const FuzzFile& file, const uint8_t* data, size_t size) {
    if (ftruncate(file.fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(file.fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
}

// ---------------------------------------------------------------------------------------------

struct Answer {
    char kind;  // 'T' text, 'N' number, 'E' end test
    int32_t code;
    std::string text;
    int value;
    bool operator!=(const Answer& o) const {
        return kind != o.kind || code != o.code || text != o.text || value != o.value;
    }
};

std::string show(const Answer& a) {
    std::string s(1, a.kind);
    s += " code " + std::to_string(a.code);
    if (a.kind == 'T') {
        s += " text[" + std::to_string(a.text.size()) + "] \"";
        for (unsigned char ch : a.text.substr(0, 60)) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, ch >= 32 && ch < 127 ? "%c" : "\\x%02x", ch);
            s += buffer;
        }
        s += "\"";
    } else {
        s += " value " + std::to_string(a.value);
    }
    return s;
}

[[noreturn]] void disagree(size_t step, const char* who, const Answer& expected, const Answer& got) {
    std::fprintf(stderr, "item reader disagrees at operation %zu (%s):\n  rules:  %s\n  reader: %s\n", step, who,
                 show(expected).c_str(), show(got).c_str());
    std::abort();
}

// One reading of the file through the item reader.
struct ReaderRun {
    FailureState failures;
    ItemFiles files;
    std::string text = "old";  // what a failing text item leaves is checked too
    int16_t number = 1234;

    ReaderRun(const std::string& path, size_t buffer_size, Shortcuts shortcuts) : files(shortcuts) {
        files.failures = &failures;
        files.buffer_size = buffer_size;
        open_for_items(files, path, 1);
        if (failures.pending_failure != 0) {
            std::fprintf(stderr, "the fuzz file cannot be opened: code %d\n", failures.pending_failure);
            std::abort();
        }
    }
    ~ReaderRun() { close_all_files(files); }

    int32_t take_code() {
        int32_t code = failures.pending_failure;
        failures.pending_failure = 0;  // answered Yes
        return code;
    }
    Answer end_test() {
        bool end = at_end_of_file(files, 1);
        return Answer{'E', take_code(), "", end};
    }
    Answer text_item() {
        read_text_item(files, 1, text);
        return Answer{'T', take_code(), text, 0};
    }
    Answer number_item() {
        read_integer_item(files, 1, number);
        return Answer{'N', take_code(), "", number};
    }
};

FuzzFile fuzz_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_file = make_file();
    std::atexit([] {
        if (fuzz_file.path.rfind("/proc/", 0) != 0) unlink(fuzz_file.path.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t control_count = size > 0 ? data[0] % 16 : 0;
    if (size < 1 + control_count) return 0;
    const uint8_t* controls = data + 1;
    std::vector<uint8_t> contents(data + 1 + control_count, data + size);
    put_contents(fuzz_file, contents.data(), contents.size());

    // The second and third readings: a buffer of 1 to 8 bytes, so items cross refills everywhere,
    // with the items still taken from the buffer where they can be but the end test asked of the
    // system every time, and with no shortcut at all.
    size_t small_buffer = 1 + (control_count > 0 ? controls[0] % 8 : 0);
    Shortcuts end_test_by_size;
    end_test_by_size.end_test_from_buffer = false;
    ReaderRun program_like(fuzz_file.path, 64 * 1024, Shortcuts::all());
    ReaderRun tiny(fuzz_file.path, small_buffer, end_test_by_size);
    ReaderRun literal(fuzz_file.path, small_buffer, Shortcuts::none());
    PlainReader rules(contents);
    std::string rules_text = "old";
    int16_t rules_number = 1234;

    // Each operation before the end reads at least one byte, so the end comes within size + 1
    // reads; three more reads past it check what the end gives.
    size_t reads_past_end = 0;
    for (size_t step = 0;; ++step) {
        Answer expected_end{'E', 0, "", rules.at_end()};
        Answer got = program_like.end_test();
        if (expected_end != got) disagree(step, "end test, program's buffer", expected_end, got);
        got = tiny.end_test();
        if (expected_end != got) disagree(step, "end test, tiny buffer", expected_end, got);
        got = literal.end_test();
        if (expected_end != got) disagree(step, "end test, literal reader", expected_end, got);
        if (expected_end.value && ++reads_past_end > 3) break;
        if (step > contents.size() + 8) {
            std::fprintf(stderr, "the reader makes no progress: %zu reads in %zu bytes\n", step, contents.size());
            std::abort();
        }

        // Bit (step / k) % 8 of control byte step % k: k bytes choose up to 8 k reads in a row.
        bool as_number = false;
        if (control_count > 0) as_number = (controls[step % control_count] >> ((step / control_count) % 8)) & 1;
        Answer expected;
        if (as_number) {
            int32_t code = rules.number(rules_number);
            expected = Answer{'N', code, "", rules_number};
            got = program_like.number_item();
            if (expected != got) disagree(step, "number item, program's buffer", expected, got);
            got = tiny.number_item();
            if (expected != got) disagree(step, "number item, tiny buffer", expected, got);
            got = literal.number_item();
            if (expected != got) disagree(step, "number item, literal reader", expected, got);
        } else {
            int32_t code = rules.text(rules_text);
            expected = Answer{'T', code, rules_text, 0};
            got = program_like.text_item();
            if (expected != got) disagree(step, "text item, program's buffer", expected, got);
            got = tiny.text_item();
            if (expected != got) disagree(step, "text item, tiny buffer", expected, got);
            got = literal.text_item();
            if (expected != got) disagree(step, "text item, literal reader", expected, got);
        }
    }
    return 0;
}
