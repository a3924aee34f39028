// Alerts on their way to the operator: a notification on the desktop and a sound, each delivered on
// a thread of its own from a short queue, so that the feed that raises them never waits for a
// notification service or a sound server, whatever state they are in.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/alert_sound.h"

struct AlertText {
    std::string summary;
    std::string body;  // its lines end with "\n" between them
};

// One way an alert reaches the operator (a notification, a sound), used on its delivery thread
// only: made there, and ended there.
class AlertOutput {
public:
    virtual ~AlertOutput() = default;
    // Shows (or plays) the alert; "" when it did, else why not. Each call tries again from
    // the start what failed before (the desktop may come up after the feed).
    virtual std::string show(const AlertText& text) = 0;
};

// Each platform's outputs (the files *_posix.cpp and *_win32.cpp of this folder).
std::unique_ptr<AlertOutput> open_notification_output();
std::unique_ptr<AlertOutput> open_sound_output(PcmSound sound);

// One output on a thread of its own, fed from a short queue.
class AlertChannel {
public:
    // `open` makes the output on the channel's thread. `say` tells the user, once for each new
    // problem, `failing` and why ("alerts are not shown: ..."), and `working` when the output
    // works again after a problem; it is called on the channel's thread.
    struct Words {
        std::string failing, working;
    };
    // An alert shown for longer than `stuck_after_ms` is said to get no answer when the next one
    // comes (once for each such alert).
    AlertChannel(std::function<std::unique_ptr<AlertOutput>()> open, Words words,
                 std::function<void(const std::string&)> say, size_t capacity = 8, int stuck_after_ms = 5000);
    // Closes it (when not closed before), waiting for an alert being shown for a second at most.
    ~AlertChannel();
    AlertChannel(const AlertChannel&) = delete;
    AlertChannel& operator=(const AlertChannel&) = delete;

    // Queues the alert and returns at once; a full queue (the output is stuck or slow) drops it.
    void deliver(const AlertText& text);
    // Drops what is queued and ends the thread once the alert being shown is done. True when the
    // thread (and the output) ended within `wait_ms`; else it is left to end on its own.
    bool close(int wait_ms);

    struct State;

private:
    std::shared_ptr<State> state_;
    std::string failing_;
    std::function<void(const std::string&)> say_;
    int stuck_after_ms_;
    bool closed_ = false;
};

class AlertDelivery {
public:
    // Every alert as a notification and, when `sound` is given, as that sound.
    AlertDelivery(std::optional<PcmSound> sound, const std::function<void(const std::string&)>& say);

    void deliver(const AlertText& text) {
        notification_.deliver(text);
        if (sound_) sound_->deliver(text);
    }

private:
    AlertChannel notification_;
    std::optional<AlertChannel> sound_;
};

// The text as a body with markup (the notification servers that advertise "body-markup" read it
// so): &, < and > as entities, so that a hashed call "<PJ4/K1ABC>" shows as it is written.
std::string notification_markup(std::string_view text);

// The text as valid UTF-8 (what D-Bus demands of a string): each byte that does not belong to a
// well-formed character becomes U+FFFD.
std::string valid_utf8(std::string_view text);
