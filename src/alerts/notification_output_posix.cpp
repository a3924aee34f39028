// The desktop's notifications on Linux: org.freedesktop.Notifications on the session bus, through
// sd-bus. Every call waits two seconds at most, connecting included, so that a hung notification
// service or bus costs the alert and nothing else. The bus is the one the session names
// (DBUS_SESSION_BUS_ADDRESS, else the user's bus in XDG_RUNTIME_DIR); none is ever launched.
#include <systemd/sd-bus.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "alerts/alert_delivery.h"

namespace {

const char* const service = "org.freedesktop.Notifications";
const char* const object = "/org/freedesktop/Notifications";
const uint64_t call_timeout_usec = 2000000;

uint64_t now_usec() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

std::string system_words(int negative_errno) { return std::strerror(-negative_errno); }

// A method call's outcome, filled in by its reply.
struct Answer {
    bool done = false;
    sd_bus_message* reply = nullptr;  // a reference of our own, on success
    std::string error, error_name;

    ~Answer() { sd_bus_message_unref(reply); }

    static int take(sd_bus_message* message, void* context, sd_bus_error*) {
        Answer& answer = *static_cast<Answer*>(context);
        answer.done = true;
        if (const sd_bus_error* error = sd_bus_message_get_error(message)) {
            answer.error_name = error->name ? error->name : "";
            answer.error = error->message ? error->message : answer.error_name;
        } else answer.reply = sd_bus_message_ref(message);
        return 0;
    }
};

class DesktopNotification final : public AlertOutput {
public:
    ~DesktopNotification() override { drop_bus(); }

    std::string show(const AlertText& text) override {
        {
            const std::string problem = connect();
            if (!problem.empty()) return problem;
        }
        sd_bus_message* message = nullptr;
        int r = sd_bus_message_new_method_call(bus_, &message, service, object, service, "Notify");
        const std::string body = valid_utf8(markup_ ? notification_markup(text.body) : text.body);
        if (r >= 0)
            r = sd_bus_message_append(message, "susssas", "Hearmap", 0u, "hearmap", valid_utf8(text.summary).c_str(),
                                      body.c_str(), 0);
        if (r >= 0) r = sd_bus_message_append(message, "a{sv}", 1, "desktop-entry", "s", "hearmap");
        if (r >= 0) r = sd_bus_message_append(message, "i", -1);
        if (r < 0) {
            sd_bus_message_unref(message);
            return "the notification could not be made (" + system_words(r) + ")";
        }
        Answer answer;
        const std::string problem = call(message, answer);
        sd_bus_message_unref(message);
        // The service may be another by the next alert (none yet, or one started since): asked anew.
        if (!problem.empty()) capabilities_known_ = false;
        return problem;
    }

private:
    // Connects where there is no connection, and asks the service what it can do where that is
    // not known: a body with markup is escaped, one without it is not.
    std::string connect() {
        if (!bus_) {
            const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            const bool named = address && *address;
            const int r = sd_bus_open_user(&bus_);
            if (r < 0) {
                bus_ = nullptr;
                return named ? "cannot reach the session bus (" + system_words(r) + ")"
                             : "no session bus (DBUS_SESSION_BUS_ADDRESS is not set, and the user has no bus: " +
                                   system_words(r) + ")";
            }
            capabilities_known_ = false;
        }
        if (capabilities_known_) return "";
        sd_bus_message* message = nullptr;
        const int r = sd_bus_message_new_method_call(bus_, &message, service, object, service, "GetCapabilities");
        if (r < 0) {
            drop_bus();
            return "cannot ask the notification service (" + system_words(r) + ")";
        }
        Answer answer;
        const std::string problem = call(message, answer);
        sd_bus_message_unref(message);
        if (!problem.empty()) return problem;
        markup_ = false;
        if (sd_bus_message_enter_container(answer.reply, 'a', "s") > 0) {
            const char* capability = nullptr;
            while (sd_bus_message_read(answer.reply, "s", &capability) > 0)
                if (std::strcmp(capability, "body-markup") == 0) markup_ = true;
        }
        capabilities_known_ = true;
        return "";
    }

    // Sends the call and waits for its answer until the deadline. A failure of the bus itself
    // (it went away, it does not answer) drops the connection, so that the next alert connects
    // again; a refusal of the service keeps it.
    std::string call(sd_bus_message* message, Answer& answer) {
        const uint64_t deadline = now_usec() + call_timeout_usec;
        sd_bus_slot* slot = nullptr;
        int r = sd_bus_call_async(bus_, &slot, message, Answer::take, &answer, call_timeout_usec);
        while (r >= 0 && !answer.done) {
            r = sd_bus_process(bus_, nullptr);
            if (r != 0) continue;  // more to do, or a failure
            const uint64_t now = now_usec();
            if (now >= deadline) break;
            r = sd_bus_wait(bus_, deadline - now);
        }
        sd_bus_slot_unref(slot);  // an unanswered call is forgotten
        if (answer.done && answer.error.empty()) return "";
        if (answer.done) {
            if (answer.error_name == "org.freedesktop.DBus.Error.Timeout" ||
                answer.error_name == "org.freedesktop.DBus.Error.NoReply")
                return "the notification service did not answer within two seconds";
            if (answer.error_name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                answer.error_name == "org.freedesktop.DBus.Error.NameHasNoOwner")
                return "no notification service on the session bus (" + answer.error + ")";
            return "the notification service refused (" + answer.error + ")";
        }
        const std::string why = r < 0 ? "the session bus failed: " + system_words(r)
                                      : "the session bus or its notification service did not answer within two seconds";
        // A bus that failed, or never finished greeting us, is connected anew at the next alert;
        // one whose service alone is slow is kept.
        if (r < 0 || sd_bus_is_ready(bus_) <= 0) drop_bus();
        return why;
    }

    void drop_bus() {
        if (bus_) sd_bus_close_unref(bus_);
        bus_ = nullptr;
    }

    sd_bus* bus_ = nullptr;
    bool capabilities_known_ = false;
    bool markup_ = false;
};

}  // namespace

std::unique_ptr<AlertOutput> open_notification_output() { return std::make_unique<DesktopNotification>(); }
