// The Windows file access: the codes of refused opens and reads, sharing with a writer, and the
// replacement of a written file.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "items/item_file.h"
#include "base/platform_file.h"
#include "base/platform_file_win32.h"
#include "unit/temp_dir.h"

namespace {

std::string with_backslashes(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// A handle of another opener of the file, with the sharing it allows the reader.
struct OtherHandle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    OtherHandle(const std::string& path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
        handle = CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~OtherHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;
    void append(const std::string& bytes) const {
        SetFilePointer(handle, 0, nullptr, FILE_END);
        DWORD written = 0;
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
};

// A drive letter that names no drive here, as "Q:".
std::string unused_drive() {
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter)
        if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter) + ":";
    return "";
}

struct WindowsFileTest : ::testing::Test {
    TempDir dir;
    FailureState failures;
    ItemFiles files;
    WindowsFileTest() { files.failures = &failures; }
    ~WindowsFileTest() override { close_all_files(files); }

    std::string file(const std::string& name) const { return with_backslashes(dir.file(name)); }
    std::string write(const std::string& name, const std::string& bytes) const {
        dir.write(name, bytes);
        return file(name);
    }
    int32_t open_code(const std::string& path) {
        open_for_items(files, path, 1);
        const int32_t code = failures.pending_failure;
        failures.pending_failure = 0;
        close_file(files, 1);
        return code;
    }
    std::string next_item() {
        std::string item = "<none>";
        read_text_item(files, 1, item);
        return item;
    }
};

TEST_F(WindowsFileTest, OpenCodes) {
    const std::string plain = write("plain.txt", "a,b\r\n");
    CreateDirectoryA(file("sub").c_str(), nullptr);
    write("sub/inner.txt", "x");
    const OtherHandle exclusive(write("held.txt", "h"), GENERIC_READ, 0);
    ASSERT_NE(exclusive.handle, INVALID_HANDLE_VALUE);
    const OtherHandle readers_only(write("held_for_reading.txt", "h"), GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(readers_only.handle, INVALID_HANDLE_VALUE);
    const std::string drive = unused_drive();
    ASSERT_FALSE(drive.empty());

    const struct {
        const char* what;
        std::string path;
        int32_t code;
    } cases[] = {
        {"a file", plain, 0},
        {"its name in another case (the system ignores case)", file("PLAIN.TXT"), 0},
        {"forward slashes taken as backslashes", dir.file("sub/inner.txt"), 0},
        {"mixed separators", dir.path + "/sub\\inner.txt", 0},
        {"a file held by a writer that lets readers in", file("held_for_reading.txt"), 0},
        {"a missing file", file("missing.txt"), 53},
        {"an empty name", "", 53},
        {"a name cut by a byte 0", plain + std::string("\0.bak", 5), 53},
        {"a missing directory", file("nodir/a.txt"), 76},
        {"two missing directories", file("nodir/deeper/a.txt"), 76},
        {"a file where a directory should be", plain + "\\a.txt", 76},
        {"a drive that is not there", drive + "\\logs\\heard.log", 68},
        {"a directory", file("sub"), 70},
        {"a directory with a separator at its end", file("sub") + "\\", 70},
        {"a file held open without sharing", file("held.txt"), 70},
        {"a device", "NUL", 75},
    };
    for (const auto& c : cases) EXPECT_EQ(open_code(c.path), c.code) << c.what << ": " << c.path;
    EXPECT_TRUE(files.open_files.empty());
}

TEST_F(WindowsFileTest, AWriterAppendsRenamesAndDeletesWhileTheLogIsRead) {
    const std::string path = write("heard.log", "first,");
    const OtherHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(writer.handle, INVALID_HANDLE_VALUE);
    ASSERT_EQ(open_code(path), 0);
    open_for_items(files, path, 1);
    EXPECT_EQ(next_item(), "first");
    EXPECT_TRUE(at_end_of_file(files, 1));
    writer.append("second\r\n");
    EXPECT_FALSE(at_end_of_file(files, 1));
    EXPECT_EQ(next_item(), "second");
    EXPECT_TRUE(at_end_of_file(files, 1));
    // A second writer may open the file after the reader; the log may be rotated and removed
    // while it is open.
    {
        const OtherHandle late(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        ASSERT_NE(late.handle, INVALID_HANDLE_VALUE);
        late.append("third,");
    }
    EXPECT_EQ(next_item(), "third");
    EXPECT_TRUE(MoveFileExA(path.c_str(), file("heard.old").c_str(), 0)) << GetLastError();
    writer.append("fourth,");
    EXPECT_EQ(next_item(), "fourth");
    EXPECT_TRUE(DeleteFileA(file("heard.old").c_str())) << GetLastError();
    EXPECT_EQ(failures.pending_failure, 0);
}

// What the system answers that no test here can bring about (wine enforces no byte-range locks on
// reads, has no drives that are not ready and no files waiting to be deleted that refuse an open).
TEST(WindowsFileErrors, SystemErrorsBecomeTheReadersCodes) {
    const std::string drive = unused_drive();
    ASSERT_FALSE(drive.empty());
    const struct {
        DWORD error;
        const char* path;
        int32_t code;
    } opens[] = {
        {ERROR_FILE_NOT_FOUND, "C:\\a.log", 53},
        {ERROR_PATH_NOT_FOUND, "C:\\nodir\\a.log", 76},
        {ERROR_PATH_NOT_FOUND, "nodir\\a.log", 76},
        {ERROR_ACCESS_DENIED, "C:\\a.log", 70},
        {ERROR_SHARING_VIOLATION, "C:\\a.log", 70},
        {ERROR_LOCK_VIOLATION, "C:\\a.log", 70},
        {ERROR_NOT_READY, "A:\\a.log", 68},
        {ERROR_INVALID_DRIVE, "C:\\a.log", 68},
        {ERROR_DEV_NOT_EXIST, "\\\\gone\\share\\a.log", 68},
        {ERROR_NO_MEDIA_IN_DRIVE, "A:\\a.log", 68},
        {ERROR_INVALID_NAME, "C:\\a?.log", 53},
        {ERROR_FILENAME_EXCED_RANGE, "C:\\a.log", 53},
        {ERROR_TOO_MANY_OPEN_FILES, "C:\\a.log", 53},
    };
    for (const auto& c : opens) EXPECT_EQ(failure_of_open_error(c.error, c.path), c.code) << c.error << " " << c.path;
    // The system's "path not found" for a drive letter that names no drive.
    EXPECT_EQ(failure_of_open_error(ERROR_PATH_NOT_FOUND, drive + "\\a.log"), 68);

    const struct {
        DWORD error;
        int32_t code;
    } reads[] = {
        {ERROR_LOCK_VIOLATION, 70}, {ERROR_ACCESS_DENIED, 70},  {ERROR_CRC, 75},
        {ERROR_NOT_READY, 75},      {ERROR_INVALID_HANDLE, 75},
    };
    for (const auto& c : reads) EXPECT_EQ(failure_of_read_error(c.error), c.code) << c.error;
}

TEST_F(WindowsFileTest, ReadsAtAnOffsetUpToTheEnd) {
    const std::string path = write("plain.log", "one,two,three\r\n");
    PlatformFileHandle handle = no_platform_file;
    ASSERT_EQ(platform_open_for_reading(path, handle), file_ok);
    uint8_t bytes[8];
    int32_t failure = 0;
    EXPECT_EQ(platform_read_at(handle, 4, bytes, 3, failure), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "two");
    EXPECT_EQ(platform_read_at(handle, 12, bytes, sizeof bytes, failure), 3);
    EXPECT_EQ(platform_read_at(handle, 15, bytes, sizeof bytes, failure), 0);
    EXPECT_EQ(platform_read_at(handle, uint64_t{1} << 40, bytes, sizeof bytes, failure), 0);
    EXPECT_EQ(failure, 0);
    uint64_t size = 0;
    EXPECT_TRUE(platform_file_size(handle, size));
    EXPECT_EQ(size, 15u);
    platform_close(handle);
}

TEST_F(WindowsFileTest, PathsInTheProgramsForm) {
    EXPECT_EQ(native_path("C:/logs/ALL.TXT"), "C:\\logs\\ALL.TXT");
    EXPECT_EQ(native_path("logs\\a b.txt"), "logs\\a b.txt");
    EXPECT_EQ(resolve_path_any_case("Hearmap.set"), "Hearmap.set");
}

// The full path the feed names its log by: a drive and the folders before the name, the same
// file from any working directory, a name in UTF-8 beyond ASCII kept in UTF-8.
TEST_F(WindowsFileTest, AFullPathNamesTheSameFileFromAnywhere) {
    CreateDirectoryA(file("logs").c_str(), nullptr);
    CreateDirectoryA(file("elsewhere").c_str(), nullptr);
    write("logs/heard log.txt", "plain,1");
    const std::wstring folder(dir.path.begin(), dir.path.end());
    HANDLE made = CreateFileW((folder + L"\\logs\\K\u00f6ln.log").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    for (const std::string name : {"heard log.txt", "K\xc3\xb6ln.log"}) {
        for (const std::string given : {"logs\\" + name, ".\\logs\\.\\" + name, "elsewhere\\..\\logs\\" + name}) {
            std::string full;
            {
                const WorkingDirectory here(dir.path);
                full = platform_full_path(given);
            }
            ASSERT_GE(full.size(), 3u) << given;
            EXPECT_EQ(full.substr(1, 2), ":\\") << full;
            EXPECT_EQ(full.substr(full.size() - name.size() - 6), "\\logs\\" + name) << full;
            const WorkingDirectory elsewhere(file("elsewhere"));
            EXPECT_TRUE(platform_path_exists(full)) << full;
        }
    }
    EXPECT_EQ(platform_full_path("C:\\x\\.\\y.log"), "C:\\x\\y.log");
    EXPECT_EQ(platform_full_path(""), "");
}

TEST_F(WindowsFileTest, AWrittenFileReplacesTheOldOneAndLeavesNothingBeside) {
    const std::string path = write("chart.png", "old picture");
    EXPECT_EQ(platform_replace_file(path, "new"), "");
    EXPECT_EQ(platform_replace_file(path, std::string("second\0bytes", 12)), "");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("second\0bytes", 12));
    in.close();

    const std::string nowhere = file("nodir/chart.png");
    const std::string problem = platform_replace_file(nowhere, "x");
    EXPECT_EQ(problem.rfind(nowhere + ": ", 0), 0u) << problem;

    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(file("*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(names, std::vector<std::string>{"chart.png"});
}

// Today's editors save UTF-8: a path whose bytes are UTF-8 beyond ASCII names the file of that
// name, whatever the ANSI code page holds; other bytes are taken in the ANSI code page as before.
TEST_F(WindowsFileTest, PathsInUtf8BeyondAsciiOpenTheFileOfThatName) {
    const std::wstring folder(dir.path.begin(), dir.path.end());  // the temporary folder's name is ASCII
    auto make_wide = [&](const std::wstring& name, const std::string& bytes) {
        HANDLE file = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    };
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\J\u00e9r\u00f4me").c_str(), nullptr));
    make_wide(L"K\u00f6ln.log", "koeln,1");
    make_wide(L"\u30ed\u30b0.txt", "log,2");  // no ANSI code page of the West holds these
    make_wide(L"\U0001F4FB.log", "radio,3");  // beyond the Basic Multilingual Plane
    make_wide(L"J\u00e9r\u00f4me\\\u00c5se.log", "in a folder,4");
    const struct {
        const char* name;
        const char* first_item;
    } cases[] = {{"K\xc3\xb6ln.log", "koeln"},
                 {"\xe3\x83\xad\xe3\x82\xb0.txt", "log"},
                 {"\xf0\x9f\x93\xbb.log", "radio"},
                 {"J\xc3\xa9r\xc3\xb4me/\xc3\x85se.log", "in a folder"}};
    for (const auto& c : cases) {
        open_for_items(files, file(c.name), 1);
        EXPECT_EQ(failures.pending_failure, 0) << c.name;
        failures.pending_failure = 0;
        EXPECT_EQ(next_item(), c.first_item);
        close_file(files, 1);
    }
    EXPECT_EQ(open_code(file("K\xc3\xb6ln-nicht-da.log")), file_not_found);
    EXPECT_EQ(open_code(file("N\xc3\xa9"
                             "ant\\x.log")),
              path_not_found);

    // Not UTF-8 (a lone 0xF6, a lead byte without its follower): the ANSI code page's name, as before.
    for (const char* name : {"\xf6.log", "a\xc3(.log"}) {
        HANDLE made =
            CreateFileA(file(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE) << name;
        DWORD written = 0;
        WriteFile(made, "ansi", 4, &written, nullptr);
        CloseHandle(made);
        open_for_items(files, file(name), 1);
        EXPECT_EQ(failures.pending_failure, 0) << name;
        failures.pending_failure = 0;
        EXPECT_EQ(next_item(), "ansi") << name;
        close_file(files, 1);
    }

    // A written file of such a name (hearmap-render's picture) is made under that name too.
    EXPECT_EQ(platform_replace_file(file("K\xc3\xb6ln.png"), "picture"), "");
    EXPECT_NE(GetFileAttributesW((folder + L"\\K\u00f6ln.png").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The feed's log: a symbolic link or a junction at its name is never written through (nor, when
// it dangles, made a file), and the file cut short is cut back. Making a link needs a privilege
// (or the developer mode) on Windows: where it is refused the link cases are left out.
TEST_F(WindowsFileTest, TheFeedWritesThroughNoLinkAtTheLogsName) {
    const std::string target = write("target.txt", "kept\r\n");
    const std::string link = file("heard.log"), dangling = file("dangling.log");
    // (Wine says it made one and makes nothing.)
    const auto is_link_now = [](const std::string& path) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    };
    if (!CreateSymbolicLinkA(link.c_str(), target.c_str(), 0) || !is_link_now(link) ||
        !CreateSymbolicLinkA(dangling.c_str(), file("none.txt").c_str(), 0))
        GTEST_SKIP() << "no symbolic link can be made here";
    EXPECT_TRUE(platform_is_link(link));
    EXPECT_FALSE(platform_is_link(target));
    for (const std::string& path : {link, dangling}) {
        PlatformFileHandle handle = no_platform_file;
        uint64_t size = 0;
        EXPECT_EQ(platform_open_for_append(path, handle, size), platform_link_refusal) << path;
        EXPECT_EQ(handle, no_platform_file);
    }
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\r\n");
    EXPECT_EQ(GetFileAttributesA(file("none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    std::string leads_to;
    EXPECT_EQ(platform_link_target(link, leads_to), "");
    EXPECT_EQ(leads_to, target);
}

TEST_F(WindowsFileTest, TheFeedsLogIsReadAndCutBack) {
    const std::string path = write("heard.log", "record one\r\nrecord tw");
    PlatformFileHandle handle = no_platform_file;
    uint64_t size = 0;
    ASSERT_EQ(platform_open_for_append(path, handle, size), "");
    EXPECT_EQ(size, 21u);
    EXPECT_TRUE(platform_cut_to(handle, 12));
    EXPECT_EQ(platform_append(handle, "record two\r\n").problem, "");
    EXPECT_FALSE(platform_file_deleted(handle));
    platform_close(handle);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "record one\r\nrecord two\r\n");
}

}  // namespace
