// The program thread's requests of the window thread: a caption, a message box, a menu bar. Xlib
// calls belong to the window thread, so the program thread posts what it wants, wakes the window
// thread and waits until the request is served. The program thread does one thing at a time, so at
// most one request is ever outstanding. The lock is taken only inside the functions below.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/desktop.h"
#include "x11/window_waker.h"

// The window's caption, in place at the X server once served.
struct TitleRequest {
    std::string caption;
};
// A modal message box, served when one of its buttons answers it.
struct DialogRequest {
    std::string title;
    std::string text;
    DialogButtons buttons = DialogButtons::ok;
};
// A menu bar of these items on the program's window, served once it is laid out and the window
// was asked for its new size.
struct BarRequest {
    std::vector<std::string> item_captions;
};
using ProgramRequest = std::variant<TitleRequest, DialogRequest, BarRequest>;

class ProgramRequests {
public:
    explicit ProgramRequests(const WindowWaker& waker) : waker_(waker) {}
    ProgramRequests(const ProgramRequests&) = delete;
    ProgramRequests& operator=(const ProgramRequests&) = delete;

    // Program thread: posts the request and waits until it is served. The answer is the dialog's;
    // a caption or a bar is answered `ok`.
    DialogAnswer post_and_wait(ProgramRequest request);

    // Window thread: the request posted and not yet taken, if any.
    std::optional<ProgramRequest> take();
    // Window thread: the request taken last is served; the program thread goes on with `answer`.
    void serve(DialogAnswer answer = DialogAnswer::ok);

private:
    const WindowWaker& waker_;
    std::mutex mutex_;
    std::condition_variable served_;
    std::optional<ProgramRequest> posted_;
    std::optional<DialogAnswer> answer_;
};
