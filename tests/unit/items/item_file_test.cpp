// The item reader: text and number items, the end of the file, failures, and file names found
// without regard to letter case.
#include "items/item_file.h"
#include "base/platform_file.h"
#include "unit/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <sys/sysmacros.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#if !defined(O_BINARY)
#define O_BINARY 0  // only Windows opens files in a text mode that would change line breaks
#endif

namespace {

// A directory of fixtures, removed with everything in it at the end of the test.
struct FixtureDir {
    TempDir dir;
    const std::string& path = dir.path;

    std::string file(const std::string& name) const { return dir.file(name); }
    // Writes a new file: an existing one of the name is removed first rather than truncated, which
    // some file systems answer with a flush to disk at every close.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string full = file(name);
        unlink(full.c_str());
        FILE* f = std::fopen(full.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return full;
    }
    std::string make_dir(const std::string& name) const {
        std::string full = file(name);
        std::filesystem::create_directory(full);
        return full;
    }
};

// Bytes outside the printable ASCII range are shown as \xNN so that expectations stay readable.
std::string shown(const std::string& text) {
    std::string out = "'";
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + "'";
}

// Runs a script of operations on file number 1 - T text item, N number item, E end test - and logs
// each result, followed by !code when the operation raised a failure. The failure is cleared after
// each operation, as the step boundary does when the user answers Yes. A text target that starts as
// "<old>" shows when an operation left it unchanged.
std::string run_script(ItemFiles& files, const std::string& script) {
    std::string log;
    for (char op : script) {
        if (!log.empty()) log += ' ';
        if (op == 'T') {
            std::string text = "<old>";
            read_text_item(files, 1, text);
            log += shown(text);
        } else if (op == 'N') {
            int16_t number = 999;
            read_integer_item(files, 1, number);
            log += std::to_string(number);
        } else {
            log += at_end_of_file(files, 1) ? "end" : "more";
        }
        if (files.failures->pending_failure != 0) {
            log += "!" + std::to_string(files.failures->pending_failure);
            files.failures->pending_failure = 0;
        }
    }
    return log;
}

struct Case {
    const char* what;
    std::string bytes;
    const char* script;
    const char* expected;
};

const std::vector<Case>& text_cases() {
    static const std::vector<Case> cases = {
        {"a blank before the comma is dropped", "K1ABC ,x\r\n", "TTE", "'K1ABC' 'x' end"},
        {"quoted comma kept, bytes after the quote dropped", "\"a,b\"junk,c", "TTE", "'a,b' 'c' end"},
        {"CR, LF, CR LF and LF CR each end one item", "a\rb\nc\r\nd\n\re", "TTTTTE", "'a' 'b' 'c' 'd' 'e' end"},
        {"CR LF CR LF is one empty item", "a\r\n\r\nb", "TTTE", "'a' '' 'b' end"},
        {"CR CR is two line breaks", "a\r\rb", "TTT", "'a' '' 'b'"},
        {"LF LF is two line breaks", "a\n\nb", "TTT", "'a' '' 'b'"},
        {"LF CR LF: one pair, then one more", "a\n\r\nb", "TTT", "'a' '' 'b'"},
        {"leading blanks and tabs skipped, inner kept, trailing dropped", "\t a\tb \t,c", "TT", "'a\\x09b' 'c'"},
        {"trailing blanks and tabs before a line break dropped", "ab  \t\r\ncd", "TT", "'ab' 'cd'"},
        {"two commas give an empty item", "a,,b", "TTTE", "'a' '' 'b' end"},
        {"empty first item", ",b", "TT", "'' 'b'"},
        {"an empty file is at its end; an item read gives empty and 62", "", "ETE", "end ''!62 end"},
        {"blanks and tabs only: 62", " \t ", "TE", "''!62 end"},
        {"a quote without its partner runs to the end, line breaks kept", "\"ab,\r\ncd", "TE", "'ab,\\x0d\\x0acd' end"},
        {"quoted item then a line break", "\"a b\" x\r\nb", "TT", "'a b' 'b'"},
        {"bytes after the quote up to a LF CR", "\"q\"zz\n\rnext", "TT", "'q' 'next'"},
        {"empty quoted item", "\"\",b", "TT", "'' 'b'"},
        {"a quote inside an unquoted item stays", "a\"b,c", "TT", "'a\"b' 'c'"},
        {"bytes 0 and 255 pass unchanged", std::string("\0\xff,x", 4), "TT", "'\\x00\\xff' 'x'"},
        {"end right after the last item, with a final line break", "a,b\r\n", "TETE", "'a' more 'b' end"},
        {"end right after the last item, without one", "a,b", "TETE", "'a' more 'b' end"},
        {"a lone CR at the end", "a\r", "TE", "'a' end"},
        {"a comma at the end leaves nothing to read", "a,", "TET", "'a' end ''!62"},
        {"reads past the end give empty and 0 with 62", "a", "TTN", "'a' ''!62 0!62"},
        {"leading blanks of the next item", "a,  b  ", "TTE", "'a' 'b' end"},
        {"byte 26 first: at the end at once",
         "\x1a"
         "abc",
         "ETNE", "end ''!62 0!62 end"},
        {"byte 26 in the middle hides the rest",
         "a,b\x1a"
         "c,d",
         "TTETE", "'a' 'b' end ''!62 end"},
        {"byte 26 ends a quoted item",
         "\"ab\x1a"
         "cd\"",
         "TE", "'ab' end"},
        {"byte 26 after a comma: not at the end until it is read", "a,\x1a", "TETE", "'a' more ''!62 end"},
    };
    return cases;
}

const std::vector<Case>& number_cases() {
    static const std::vector<Case> cases = {
        {"-12", "-12", "NE", "-12 end"},
        {"+3", "+3", "N", "3"},
        {"a leading blank is skipped", "  7,8", "NN", "7 8"},
        {"a leading tab gives 0", "\t5,7", "NN", "0 7"},
        {"a lone tab gives 0 without error", "\t", "NE", "0 end"},
        {"a letter gives 0 without error", "x,7", "NN", "0 7"},
        {"an empty item gives 0", ",5", "NN", "0 5"},
        {"halves round to even", "2.5,3.5,-2.5,1.5,0.5,-0.5,2.51", "NNNNNNN", "2 4 -2 2 0 0 3"},
        {"40000 is overflow and 0; the next item follows", "40000,5", "NN", "0!6 5"},
        {"the range -32768 to 32767 after rounding", "32767,-32768,32768,-32769,32767.5,-32768.5,32767.4", "NNNNNNN",
         "32767 -32768 0!6 0!6 0!6 -32768 32767"},
        {"exponents D and E with signs", "1E3,1d2,12e-1,2.5E+1,1e,1E+,5D-1,15D-1", "NNNNNNNN", "1000 100 1 25 1 1 0 2"},
        {"the value is taken as a double before rounding", "2.5000000000000000000001,2.500000000001", "NN", "2 3"},
        {"hexadecimal and octal", "&HFF,&hff,&O17,&o17,&H7FFF,&H0000FFFF,&O177777,&H1F", "NNNNNNNN",
         "255 255 15 15 32767 -1 -1 31"},
        {"&H8000 to &HFFFF are the negative 16-bit patterns", "&H8000,&HFFFF,&HFFFE", "NNN", "-32768 -1 -2"},
        {"above &HFFFF is overflow", "&H10000,&O200000,7", "NNN", "0!6 0!6 7"},
        {"& followed by other bytes gives 0", "&X,5,&,6,&H,&O8,9", "NNNNNNN", "0 5 0 6 0 0 9"},
        {"signs and points without digits give 0", "-,+,.,-.e5,E", "NNNNN", "0 0 0 0 0"},
        {"300 significant digits are overflow", std::string(300, '1'), "N", "0!6"},
        {"leading zeros are not significant", std::string(300, '0') + "7," + "0." + std::string(300, '0') + "1", "NN",
         "7 0"},
        {"256 significant digits are held, 257 are not",
         "1" + std::string(255, '0') + "e-255,1" + std::string(256, '0') + "e-256,." + std::string(256, '1') + ",." +
             std::string(257, '1'),
         "NNNN", "1 0!6 0 0!6"},
        {"18 exponent digits are held, 19 are not; leading zeros do not count",
         "1E-" + std::string(18, '1') + ",1E-" + std::string(19, '1') + ",1E+" + std::string(30, '0') + "2", "NNN",
         "0 0!6 100"},
        {"too large for a double is overflow", "1E400,1E-400,-1E309", "NNN", "0!6 0 0!6"},
        {"a blank ends the item and the next begins after it", "12 34", "NNE", "12 34 end"},
        {"other bytes after the number are skipped", "12x,5", "NN", "12 5"},
        {"a blank then a comma", "12 ,5", "NN", "12 5"},
        {"a blank then a letter: the letter begins the next item", "12 x,5", "NNN", "12 0 5"},
        {"other bytes, then a blank", "12xy 34", "NN", "12 34"},
        {"a blank then a line break", "12  \r\n34", "NN", "12 34"},
        {"line breaks end number items", "12\r\n34\n\r56\r78", "NNNNE", "12 34 56 78 end"},
        {"a second decimal point ends the number", "1.2.3,4", "NN", "1 4"},
        {"byte 26 ends a number",
         "7\x1a"
         "8",
         "NEN", "7 end 0!62"},
        {"an empty file: 62", "", "N", "0!62"},
        {"blanks only: 62", "   ", "N", "0!62"},
        {"a number then text items", "12 abc,d", "NTT", "12 'abc' 'd'"},
        {"text and numbers across lines", "K1ABC,-7\r\nX", "TNT", "'K1ABC' -7 'X'"},
    };
    return cases;
}

// The ways of reading that must agree: the program's (every shortcut), with the end test asked of
// the system every time, and the literal reader (no shortcut).
struct ReaderWay {
    const char* name;
    Shortcuts shortcuts;
};
const std::vector<ReaderWay>& reader_ways() {
    static const std::vector<ReaderWay> ways = [] {
        Shortcuts end_test_by_size;
        end_test_by_size.end_test_from_buffer = false;
        return std::vector<ReaderWay>{
            {"", Shortcuts::all()}, {", literal end test", end_test_by_size}, {", literal reader", Shortcuts::none()}};
    }();
    return ways;
}

class ItemFileTest : public ::testing::Test {
protected:
    FixtureDir dir;
    FailureState failures;
    ItemFiles files;

    ItemFileTest() { files.failures = &failures; }
    ~ItemFileTest() override { close_all_files(files); }

    // Opens a path on file number 1 and returns the code the open raised (0 when it opened).
    int32_t open_code(ItemFiles& reader, const std::string& path, int32_t number = 1) {
        open_for_items(reader, path, number);
        int32_t code = failures.pending_failure;
        failures.pending_failure = 0;
        return code;
    }
    int32_t open_code(const std::string& path, int32_t number = 1) { return open_code(files, path, number); }

    void run_cases(const std::vector<Case>& cases, size_t max_item_bytes = ItemFiles().max_item_bytes) {
        // Every case under several buffer sizes, so that items cross refills at every byte, and in
        // every way of reading.
        for (size_t buffer_size : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64 * 1024}}) {
            for (const ReaderWay& way : reader_ways()) {
                for (const Case& c : cases) {
                    SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(buffer_size) + way.name);
                    ItemFiles reader(way.shortcuts);
                    reader.failures = &failures;
                    reader.buffer_size = buffer_size;
                    reader.max_item_bytes = max_item_bytes;
                    std::string path = dir.write("case.txt", c.bytes);
                    ASSERT_EQ(open_code(reader, path), 0);
                    EXPECT_EQ(run_script(reader, c.script), c.expected);
                    close_file(reader, 1);
                    EXPECT_TRUE(reader.open_files.empty());
                }
            }
        }
    }
};

TEST_F(ItemFileTest, TextItems) { run_cases(text_cases()); }

TEST_F(ItemFileTest, NumberItems) { run_cases(number_cases()); }

// A text item longer than the reader holds (here 8 bytes, as read: trailing blanks count) fails
// with 75 and leaves its target as it was; its bytes are passed over to its end, so the next item
// is read as usual. Number items hold a bounded number of digits and are not affected.
TEST_F(ItemFileTest, ATextItemTooLongToHoldFailsWith75AndIsPassedOver) {
    const std::string long_run(70, 'L');  // longer than the shortcut's window of 64 bytes
    run_cases(
        {
            {"an item of exactly the limit", "abcdefgh,x\n", "TT", "'abcdefgh' 'x'"},
            {"one byte more", "abcdefghi,x\n", "TTE", "'<old>'!75 'x' end"},
            {"a long item in a record", "a," + long_run + ",b\r\nc\r\n", "TTTTE", "'a' '<old>'!75 'b' 'c' end"},
            {"blanks counted as read", "abcdefg  ,x", "TT", "'<old>'!75 'x'"},
            {"up to the end of the file", long_run, "TE", "'<old>'!75 end"},
            {"before a byte 26", long_run + "\x1a,x", "TT", "'<old>'!75 ''!62"},
            {"quoted, with commas inside", "\"abc,defgh,ij\"zz,x\n", "TT", "'<old>'!75 'x'"},
            {"quoted up to the end of the file", "\"" + long_run, "TT", "'<old>'!75 ''!62"},
            {"quoted, short", "\"abc,defg\",x", "TT", "'abc,defg' 'x'"},
            {"a number of many digits", std::string(300, '1') + ",7", "NN", "0!6 7"},
        },
        8);
}

// Items read straight from the buffer and items collected across refills follow the same rules:
// random files of the bytes that matter, read with random scripts, give the same log whatever the
// buffer size and in every way of reading.
TEST_F(ItemFileTest, BufferSizeNeverChangesWhatIsRead) {
    const std::string alphabet = std::string("ab ,\t\r\n\"\x1a") + "019-+.E&HOx";
    std::mt19937 random(20160628);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        size_t length = random() % 40;
        for (size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
        std::string script;
        for (int i = 0; i < 12; ++i) script += "TNE"[random() % 3];
        std::string path = dir.write("random.txt", bytes);
        std::string expected;
        for (size_t buffer_size : {size_t{1}, size_t{2}, size_t{5}, size_t{64 * 1024}}) {
            for (const ReaderWay& way : reader_ways()) {
                ItemFiles reader(way.shortcuts);
                reader.failures = &failures;
                reader.buffer_size = buffer_size;
                ASSERT_EQ(open_code(reader, path), 0);
                std::string log = run_script(reader, script);
                close_file(reader, 1);
                if (expected.empty()) expected = log;
                EXPECT_EQ(log, expected) << shown(bytes) << " " << script << ", buffer " << buffer_size;
            }
        }
    }
}

TEST_F(ItemFileTest, ManyRecordsThroughTheDefaultBuffer) {
    std::string log = "leading\r\n";
    for (int i = 0; i < 20000; ++i)
        log += "C" + std::to_string(i) + ",x,12:00:00,~," + std::to_string(i % 40 - 10) + ",\"q,\"\r\n";
    std::string path = dir.write("big.txt", log);
    for (const ReaderWay& way : reader_ways()) {
        SCOPED_TRACE(way.name);
        ItemFiles reader(way.shortcuts);
        reader.failures = &failures;
        ASSERT_EQ(open_code(reader, path), 0);
        std::string text;
        read_text_item(reader, 1, text);
        int records = 0;
        bool all_right = true;
        while (!at_end_of_file(reader, 1) && records <= 20000) {
            std::string call, match, time, item4, item6;
            int16_t snr = 0;
            read_text_item(reader, 1, call);
            read_text_item(reader, 1, match);
            read_text_item(reader, 1, time);
            read_text_item(reader, 1, item4);
            read_integer_item(reader, 1, snr);
            read_text_item(reader, 1, item6);
            all_right = all_right && call == "C" + std::to_string(records) && time == "12:00:00" &&
                        snr == records % 40 - 10 && item6 == "q,";
            ++records;
        }
        EXPECT_EQ(failures.pending_failure, 0);
        EXPECT_TRUE(all_right);
        EXPECT_EQ(records, 20000);
        close_file(reader, 1);
    }
}

TEST_F(ItemFileTest, FileNumbers) {
    std::string path = dir.write("a.txt", "a,b");
    EXPECT_EQ(open_code(path, 0), 52);
    EXPECT_EQ(open_code(path, -1), 52);
    EXPECT_EQ(open_code(path, max_file_number + 1), 52);
    EXPECT_TRUE(files.open_files.empty());
    EXPECT_EQ(open_code(path, max_file_number), 0);
    close_file(files, max_file_number);

    // Already open: 55, and the open file goes on where it was.
    ASSERT_EQ(open_code(path), 0);
    EXPECT_EQ(run_script(files, "T"), "'a'");
    EXPECT_EQ(open_code(dir.write("other.txt", "z")), 55);
    EXPECT_EQ(run_script(files, "T"), "'b'");
}

TEST_F(ItemFileTest, OperationsOnANumberThatIsNotOpen) {
    ASSERT_EQ(open_code(dir.write("a.txt", "a")), 0);
    for (int32_t number : {2, 0, -5, 300}) {
        std::string text = "kept";
        read_text_item(files, number, text);
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(failures.pending_failure, 52);
        failures.pending_failure = 0;

        int16_t value = 77;
        read_integer_item(files, number, value);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(failures.pending_failure, 52);
        failures.pending_failure = 0;

        EXPECT_TRUE(at_end_of_file(files, number));  // nothing to read: a loop on it ends
        EXPECT_EQ(failures.pending_failure, 52);
        failures.pending_failure = 0;

        close_file(files, number);  // silent
        EXPECT_EQ(failures.pending_failure, 0);
    }
    EXPECT_EQ(run_script(files, "T"), "'a'");  // file 1 was not touched
    close_file(files, 1);
    close_file(files, 1);
    EXPECT_EQ(failures.pending_failure, 0);
    EXPECT_EQ(run_script(files, "T"), "'<old>'!52");
}

TEST_F(ItemFileTest, NothingHappensWhileAFailureIsPending) {
    std::string path = dir.write("a.txt", "first,2");
    failures.pending_failure = 99;
    open_for_items(files, path, 1);
    EXPECT_TRUE(files.open_files.empty());
    failures.pending_failure = 0;

    ASSERT_EQ(open_code(path), 0);
    failures.pending_failure = 99;
    std::string text = "kept";
    int16_t value = 77;
    read_text_item(files, 1, text);
    read_integer_item(files, 1, value);
    EXPECT_FALSE(at_end_of_file(files, 1));
    read_text_item(files, 2, text);  // not open: still nothing
    read_integer_item(files, 2, value);
    open_for_items(files, path, 1);  // already open: nothing either
    close_file(files, 1);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(value, 77);
    EXPECT_EQ(failures.pending_failure, 99);
    ASSERT_EQ(files.open_files.size(), 1u);
    failures.pending_failure = 0;
    EXPECT_EQ(run_script(files, "TNE"), "'first' 2 end");  // nothing was read meanwhile
}

#if !defined(_WIN32)
// The refusals of a POSIX system, with its fixtures (links, FIFOs, devices, modes); Windows has its
// own table in tests/unit/base/platform_file_win32_test.cpp.
TEST_F(ItemFileTest, OpenFailures) {
    std::string plain = dir.write("plain.txt", "a");
    std::string sub = dir.make_dir("sub");
    EXPECT_EQ(open_code(dir.file("missing.txt")), 53);
    EXPECT_EQ(open_code(""), 53);
    EXPECT_EQ(open_code(dir.file("nodir/a.txt")), 76);
    EXPECT_EQ(open_code(dir.file("nodir/deeper/a.txt")), 76);
    EXPECT_EQ(open_code(plain + "/a.txt"), 76);  // a file where a directory should be
    EXPECT_EQ(open_code(sub), 70);
    EXPECT_EQ(open_code(dir.path), 70);
    // A byte 0 would cut the name short at the system's interface and open plain.txt.
    EXPECT_EQ(open_code(plain + std::string("\0.bak", 5)), 53);

    ASSERT_EQ(symlink(dir.file("gone.txt").c_str(), dir.file("dangling").c_str()), 0);
    EXPECT_EQ(open_code(dir.file("dangling")), 53);

    // Paths that are not regular files: refused at once, never waited on or read forever.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_EQ(open_code(dir.file("fifo")), 75);
    EXPECT_EQ(open_code("/dev/zero"), 75);
    EXPECT_EQ(open_code("/dev/null"), 75);
    EXPECT_TRUE(files.open_files.empty());
    EXPECT_EQ(open_code(plain), 0);
}

TEST_F(ItemFileTest, AFileWithoutReadPermissionIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::string path = dir.write("secret.txt", "a");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EQ(open_code(path), 70);
    std::string locked_dir = dir.make_dir("locked");
    std::string inner = dir.write("locked/a.txt", "a");
    ASSERT_EQ(chmod(locked_dir.c_str(), 0), 0);
    EXPECT_EQ(open_code(inner), 70);
    chmod(locked_dir.c_str(), 0755);
}

TEST_F(ItemFileTest, AFailingFirstReadIsAnAccessError) {
    // The process's own memory file is a regular file whose read at offset 0 fails (nothing is
    // mapped there): the read of the first byte that the open makes.
    struct stat st;
    if (stat("/proc/self/mem", &st) != 0 || !S_ISREG(st.st_mode)) GTEST_SKIP() << "no /proc/self/mem";
    EXPECT_EQ(open_code("/proc/self/mem"), 75);
    EXPECT_TRUE(files.open_files.empty());
}

TEST_F(ItemFileTest, ADeviceWithoutItsDriverIsUnavailable) {
    std::string node = dir.file("nodevice");
    if (mknod(node.c_str(), S_IFCHR | 0600, makedev(240, 77)) != 0) GTEST_SKIP() << "cannot make a device node";
    int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK);
    int error = errno;
    if (fd >= 0) close(fd);
    if (fd >= 0 || (error != ENXIO && error != ENODEV)) GTEST_SKIP() << "the node is served or refused here";
    EXPECT_EQ(open_code(node), 68);
}

#endif  // !_WIN32

TEST_F(ItemFileTest, BytesAppendedAfterTheOpenAreSeen) {
    for (size_t buffer_size : {size_t{2}, size_t{64 * 1024}}) {
        for (const ReaderWay& way : reader_ways()) {
            SCOPED_TRACE("buffer " + std::to_string(buffer_size) + way.name);
            ItemFiles reader(way.shortcuts);
            reader.failures = &failures;
            reader.buffer_size = buffer_size;
            std::string path = dir.write("growing.txt", "a,b,");
            ASSERT_EQ(open_code(reader, path), 0);
            EXPECT_EQ(run_script(reader, "TTE"), "'a' 'b' end");
            int writer = open(path.c_str(), O_WRONLY | O_APPEND | O_BINARY);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(write(writer, "c,-5\r\n", 6), 6);
            EXPECT_EQ(run_script(reader, "ETENE"), "more 'c' more -5 end");
            ASSERT_EQ(write(writer, "d\n", 2), 2);
            EXPECT_EQ(run_script(reader, "ETE"), "more 'd' end");
            // The look-ahead after that lone LF met the end of the file and set the end flag: the
            // end test answers "end" until a read returns a byte again.
            ASSERT_EQ(write(writer, "e", 1), 1);
            close(writer);
            EXPECT_EQ(run_script(reader, "ETE"), "end 'e' end");
            close_file(reader, 1);
        }
    }
}

TEST_F(ItemFileTest, AnEmptyFileReadsWhatIsAppendedLater) {
    std::string path = dir.write("empty.txt", "");
    ASSERT_EQ(open_code(path), 0);
    EXPECT_EQ(run_script(files, "E"), "end");
    int writer = open(path.c_str(), O_WRONLY | O_APPEND | O_BINARY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "x,", 2), 2);
    close(writer);
    EXPECT_EQ(run_script(files, "ETE"), "more 'x' end");
}

TEST_F(ItemFileTest, AFileTruncatedUnderTheReader) {
    std::string log;
    for (int i = 0; i < 200; ++i) log += "item" + std::to_string(i) + ",";
    std::string path = dir.write("shrinking.txt", log);
    files.buffer_size = 16;
    ASSERT_EQ(open_code(path), 0);
    EXPECT_EQ(run_script(files, "TT"), "'item0' 'item1'");
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    // Bytes already in the buffer may still be handed out; then the file is at its end.
    int reads = 0;
    while (!at_end_of_file(files, 1) && reads < 10) {
        std::string text;
        read_text_item(files, 1, text);
        failures.pending_failure = 0;
        ++reads;
    }
    EXPECT_LT(reads, 10);
    EXPECT_EQ(run_script(files, "TNE"), "''!62 0!62 end");

    // Written anew while open: the reader goes on at its own position (the end flag, set by the
    // failed reads, holds until a read returns a byte).
    int writer = open(path.c_str(), O_WRONLY | O_BINARY);
    ASSERT_GE(writer, 0);
    std::string fresh = std::string(40, ' ') + "late,7";
    ASSERT_EQ(write(writer, fresh.data(), fresh.size()), static_cast<ssize_t>(fresh.size()));
    close(writer);
    EXPECT_EQ(run_script(files, "ETNE"), "end 'late' 7 end");
}

#if !defined(_WIN32)
// Windows finds names without regard to case itself; on POSIX the reader opens what the one lookup
// (file_lookup_posix_test.cpp) finds.
TEST_F(ItemFileTest, FileNamesIgnoreLetterCase) {
    dir.write("hearmap.set", "lower");
    ASSERT_EQ(open_code(dir.file("Hearmap.SET")), 0);
    EXPECT_EQ(run_script(files, "T"), "'lower'");
    close_file(files, 1);

    // Among several matches the byte-wise smallest name wins, whatever the case asked (the exact
    // name too): every spelling reaches the same file.
    dir.write("HEARMAP.set", "upper");
    ASSERT_EQ(open_code(dir.file("hearmap.set")), 0);
    EXPECT_EQ(run_script(files, "T"), "'upper'");
    close_file(files, 1);
    ASSERT_EQ(open_code(dir.file("Hearmap.SET")), 0);
    EXPECT_EQ(run_script(files, "T"), "'upper'");
    close_file(files, 1);

    // A relative name is found in the working directory.
    char* here = getcwd(nullptr, 0);
    ASSERT_NE(here, nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    int32_t relative_open = open_code("hearmap.SET");
    EXPECT_EQ(run_script(files, "T"), "'upper'");
    close_file(files, 1);
    EXPECT_EQ(chdir(here), 0);
    std::free(here);
    EXPECT_EQ(relative_open, 0);

    // The log path: every component, the directories as the file name.
    dir.make_dir("logs");
    dir.write("logs/all.txt", "log");
    for (const char* spelling : {"logs/ALL.TXT", "LOGS/all.txt", "Logs/All.Txt"}) {
        ASSERT_EQ(open_code(dir.file(spelling)), 0) << spelling;
        EXPECT_EQ(run_script(files, "T"), "'log'") << spelling;
        close_file(files, 1);
    }
    EXPECT_EQ(open_code(dir.file("logs/all.txt.")), 53);  // no such name in any case
    EXPECT_EQ(open_code(dir.file("LOGS.d/all.txt")), 76);
}

TEST_F(ItemFileTest, BackslashesSeparateDirectories) {
    EXPECT_EQ(native_path("C:\\logs\\ALL.TXT"), "C:/logs/ALL.TXT");
    dir.make_dir("logs");
    dir.write("logs/all.txt", "log");
    std::string windows_style = dir.path + "\\logs\\ALL.TXT";
    ASSERT_EQ(open_code(windows_style), 0);
    EXPECT_EQ(run_script(files, "T"), "'log'");
}

#endif  // !_WIN32

}  // namespace
