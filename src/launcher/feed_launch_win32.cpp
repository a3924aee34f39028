#include "launcher/feed_launch_win32.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>

#include "base/platform_file_win32.h"
#include "base/stop_signals.h"
#include "launcher/feed_options.h"

namespace {

// What the pipe's reader thread and the launcher share while the feed starts.
struct StartWatch {
    std::mutex mutex;
    std::condition_variable changed;
    FeedStartReport report;
    bool ended = false;  // the feed's end of the pipe closed: the feed has ended
};

// The reader thread: reads the feed's messages to their end (so that the feed never waits on a
// full pipe), copying them into the messages file; until the feed is ready or has ended, also
// into the watch.
void read_feed_messages(HANDLE pipe, std::FILE* messages, StartWatch* watch) {
    char buffer[4096];
    DWORD got = 0;
    bool watching = true;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        if (messages) {
            std::fwrite(buffer, 1, got, messages);
            std::fflush(messages);
        }
        if (watching) {
            std::lock_guard<std::mutex> lock(watch->mutex);
            watch->report.add(std::string_view(buffer, got));
            watching = !watch->report.ready();
            watch->changed.notify_all();
        }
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

}  // namespace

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

    std::FILE* messages = std::fopen(messages_path.c_str(), "wb");
    auto* watch = new StartWatch;  // the reader thread's for the rest of the process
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
    char folder[MAX_PATH * 4];
    const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    std::string path = options_file;
    if (length > 0 && length < sizeof folder) {
        path = std::string(folder, length);
        if (path.back() != '\\') path += '\\';
        path += options_file;
    }
    const std::string text = "Hearmap's feed of the decodes could not start:\r\n\r\n" + problem +
                             "\r\n\r\nHearmap starts without it. The feed's options are in\r\n" + path;
    MessageBoxA(nullptr, text.c_str(), "Hearmap", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

int run_hearmap_and_wait() {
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
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
