#include "launcher/feed_launch_win32.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>

#include "base/platform_file.h"
#include "base/platform_file_win32.h"
#include "base/stop_signals.h"
#include "launcher/feed_options.h"

// What the pipe's reader thread and the launcher share: what the feed said, and whether it ended.
struct FeedWatch {
    std::mutex mutex;
    std::condition_variable changed;
    FeedStartReport report;
    bool ended = false;  // the feed's end of the pipe closed: the feed has ended
};

namespace {

// The reader thread: reads the feed's messages to their end (so that the feed never waits on a
// full pipe), copying them into the messages file and into the watch.
void read_feed_messages(HANDLE pipe, std::FILE* messages, FeedWatch* watch) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        if (messages) {
            std::fwrite(buffer, 1, got, messages);
            std::fflush(messages);
        }
        std::lock_guard<std::mutex> lock(watch->mutex);
        watch->report.add(std::string_view(buffer, got));
        watch->changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(watch->mutex);
        watch->report.finish();
        watch->ended = true;
        watch->changed.notify_all();
    }
    CloseHandle(pipe);
    if (messages) std::fclose(messages);
}

std::string system_words(DWORD error) { return system_message(error) + " (" + std::to_string(error) + ")"; }

HANDLE null_device_for_reading() {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    return CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
}

// The messages moved to the old messages' file beside them (replacing it) once they have grown
// past their bound. Only the one start with the feed does it, so no running feed writes them.
void keep_messages_bounded(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return;
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size <= feed_messages_limit) return;
    const size_t slash = path.find_last_of("\\/");
    const std::string old = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + feed_old_messages_file_name;
    MoveFileExA(path.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string utc_now_text() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    char text[40];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u UTC", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

// The feed has ended while Hearmap runs: its last message, once the reader has read it all (the
// pipe closes when the feed's last handle to it does).
void say_feed_ended(const HiddenFeed& feed, const std::string& messages_file) {
    DWORD status = 0;
    GetExitCodeProcess(feed.process, &status);
    std::string last = "(none)";
    if (feed.watch) {
        std::unique_lock<std::mutex> lock(feed.watch->mutex);
        feed.watch->changed.wait_for(lock, std::chrono::seconds(2), [&feed] { return feed.watch->ended; });
        if (!feed.watch->report.last_line().empty()) last = feed.watch->report.last_line();
    }
    const std::string text = "Hearmap's feed of the decodes has ended (exit status " + std::to_string(status) +
                             "). Its last message was\r\n\r\n" + last +
                             "\r\n\r\nHearmap runs on, but new decodes no longer reach its chart. Close Hearmap and "
                             "start \"Hearmap with WSJT-X feed\" again. The feed's messages are in\r\n" +
                             platform_full_path(messages_file);
    MessageBoxA(nullptr, text.c_str(), "Hearmap", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace

bool first_start_with_feed() {
    // Held until the process ends: the system lets go of it however the process ends.
    const HANDLE start = CreateMutexA(nullptr, FALSE, "Local\\Hearmap with the feed");
    return !(start && GetLastError() == ERROR_ALREADY_EXISTS);
}

void say_already_running() {
    MessageBoxA(nullptr,
                "Hearmap with the feed is already running.\r\n\r\nIt stays as it is; this start does nothing "
                "more. To start it anew, close that Hearmap first.",
                "Hearmap", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

HiddenFeed start_hidden_feed(const std::vector<std::string>& arguments, const std::string& messages_path,
                             DWORD wait_ms) {
    HiddenFeed feed;
    feed.job = CreateJobObjectA(nullptr, nullptr);
    if (feed.job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(feed.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    // The pipe's writing end goes to the feed only: made inheritable, handed over, closed here.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE reading = nullptr, writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherited, 0)) {
        feed.problem = "no pipe for its messages: " + system_words(GetLastError());
        return feed;
    }
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = null_device_for_reading();

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = writing;
    startup.hStdError = writing;
    std::string command = "hearmap-feed.exe";
    if (!arguments.empty()) command += " " + command_line_of(arguments);
    // The stop event goes to the feed alone: named in the environment while it starts.
    feed.stop = CreateEventA(&inherited, TRUE, FALSE, nullptr);
    if (feed.stop)
        SetEnvironmentVariableA(
            stop_event_variable,
            std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(feed.stop))).c_str());
    PROCESS_INFORMATION started = {};
    // Suspended until it is in its job, so that nothing it starts escapes the job.
    const BOOL created = CreateProcessA("hearmap-feed.exe", command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &started);
    const DWORD create_error = GetLastError();
    SetEnvironmentVariableA(stop_event_variable, nullptr);
    CloseHandle(writing);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!created) {
        CloseHandle(reading);
        feed.problem = "hearmap-feed.exe cannot be started: " + system_words(create_error);
        return feed;
    }
    feed.process = started.hProcess;
    feed.in_job = feed.job && AssignProcessToJobObject(feed.job, started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);

    keep_messages_bounded(messages_path);
    std::FILE* messages = std::fopen(messages_path.c_str(), "ab");
    if (messages) {
        std::fputs(feed_start_line(utc_now_text(), arguments).c_str(), messages);
        std::fflush(messages);
    }
    auto* watch = new FeedWatch;  // the reader thread's and the launcher's for the rest of the process
    feed.watch = watch;
    std::thread(read_feed_messages, reading, messages, watch).detach();

    std::unique_lock<std::mutex> lock(watch->mutex);
    watch->changed.wait_for(lock, std::chrono::milliseconds(wait_ms),
                            [watch] { return watch->report.ready() || watch->ended; });
    if (watch->report.ready() || !watch->ended) return feed;  // ready, or still starting: it runs on
    lock.unlock();
    // Ended before it was ready: its own words, else its exit status.
    WaitForSingleObject(feed.process, 5000);
    DWORD status = 0;
    GetExitCodeProcess(feed.process, &status);
    lock.lock();
    feed.problem = watch->report.reason();
    if (feed.problem.empty())
        feed.problem = "hearmap-feed.exe ended at once (exit status " + std::to_string(status) + ")";
    return feed;
}

void end_feed(HiddenFeed& feed) {
    if (feed.stop && feed.process) {
        SetEvent(feed.stop);
        WaitForSingleObject(feed.process, 3000);
    }
    if (feed.stop) CloseHandle(feed.stop);
    feed.stop = nullptr;
    if (feed.process && !feed.in_job) TerminateProcess(feed.process, 1);
    if (feed.job) CloseHandle(feed.job);
    if (feed.process) CloseHandle(feed.process);
    feed.job = feed.process = nullptr;
}

void say_feed_cannot_start(const std::string& problem, const std::string& options_file) {
    const std::string text = "Hearmap's feed of the decodes could not start:\r\n\r\n" + problem +
                             "\r\n\r\nHearmap starts without it. The feed's options are in\r\n" +
                             platform_full_path(options_file);
    MessageBoxA(nullptr, text.c_str(), "Hearmap", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

int run_hearmap_and_wait(HiddenFeed& feed, const std::string& messages_file) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    std::string command = "hearmap.exe";
    if (!CreateProcessA("hearmap.exe", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        const std::string text = "hearmap.exe cannot be started: " + system_words(GetLastError());
        MessageBoxA(nullptr, text.c_str(), "Hearmap", MB_OK | MB_ICONERROR);
        return 1;
    }
    CloseHandle(started.hThread);
    // The launcher owns the feed's job, so it is the one to learn of the feed's end.
    HANDLE watched_feed = feed.problem.empty() ? feed.process : nullptr;
    while (watched_feed) {
        const HANDLE both[2] = {started.hProcess, watched_feed};
        if (WaitForMultipleObjects(2, both, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
        watched_feed = nullptr;
        say_feed_ended(feed, messages_file);
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
