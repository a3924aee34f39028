#include "alerts/alert_delivery.h"

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

struct AlertChannel::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<AlertText> queue;
    size_t capacity = 8;
    bool closing = false;
    bool ended = false;  // the thread has ended, its output with it
    // The alert being shown: since when, and whether a delivery found it stuck and said so.
    bool showing = false;
    std::chrono::steady_clock::time_point began;
    bool stuck_said = false;
};

namespace {

void run_channel(std::shared_ptr<AlertChannel::State> state, std::function<std::unique_ptr<AlertOutput>()> open,
                 AlertChannel::Words words, std::function<void(const std::string&)> say) {
    std::unique_ptr<AlertOutput> output = open();
    std::string said;  // the problem said last, so that each is said once
    for (;;) {
        AlertText text;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->changed.wait(lock, [&] { return state->closing || !state->queue.empty(); });
            if (state->closing) break;
            text = std::move(state->queue.front());
            state->queue.pop_front();
            state->showing = true;
            state->began = std::chrono::steady_clock::now();
        }
        const std::string problem = output ? output->show(text) : "they cannot be made here";
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->showing = false;
            // What a delivery said of it stands for a problem: its end is said, or the next one.
            if (state->stuck_said) said = "\x01 no answer";
            state->stuck_said = false;
        }
        if (problem == said) continue;
        if (!problem.empty()) say(words.failing + ": " + problem + "; tried again at the next alert");
        else say(words.working);
        said = problem;
    }
    output.reset();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->ended = true;
    state->changed.notify_all();
}

}  // namespace

AlertChannel::AlertChannel(std::function<std::unique_ptr<AlertOutput>()> open, Words words,
                           std::function<void(const std::string&)> say, size_t capacity, int stuck_after_ms)
    : state_(std::make_shared<State>()), failing_(words.failing), say_(say), stuck_after_ms_(stuck_after_ms) {
    state_->capacity = capacity;
    // Detached: a thread stuck in a hung service must not hold up the end of the feed (close).
    std::thread(run_channel, state_, std::move(open), std::move(words), std::move(say)).detach();
}

AlertChannel::~AlertChannel() {
    if (!closed_) close(1000);
}

void AlertChannel::deliver(const AlertText& text) {
    int stuck_seconds = -1;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->closing) return;
        // An output that never answers (a frozen sound server: the sound server's calls have no
        // time limit) keeps this alert waiting: said here, once, as the next alert comes.
        const auto shown_for = std::chrono::steady_clock::now() - state_->began;
        if (state_->showing && !state_->stuck_said && shown_for >= std::chrono::milliseconds(stuck_after_ms_)) {
            state_->stuck_said = true;
            stuck_seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(shown_for).count());
        }
        if (state_->queue.size() < state_->capacity) {
            state_->queue.push_back(text);
            state_->changed.notify_all();
        }
    }
    if (stuck_seconds >= 0)
        say_(failing_ + ": no answer for " + std::to_string(stuck_seconds) + " s; the next alerts wait for it");
}

bool AlertChannel::close(int wait_ms) {
    closed_ = true;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->closing = true;
    state_->queue.clear();
    state_->changed.notify_all();
    return state_->changed.wait_for(lock, std::chrono::milliseconds(wait_ms), [this] { return state_->ended; });
}

AlertDelivery::AlertDelivery(std::optional<PcmSound> sound, const std::function<void(const std::string&)>& say)
    : notification_(open_notification_output, {"alerts are not shown", "alerts are shown again"}, say) {
    if (!sound) return;
    // The sound is waited for as it plays: only beyond that does its output count as stuck.
    const int64_t frame_bytes = sound->channels * (sound->bits / 8);
    const int64_t playing_ms = static_cast<int64_t>(sound->frames.size()) / frame_bytes * 1000 / sound->rate;
    sound_.emplace([tone = std::move(*sound)] { return open_sound_output(tone); },
                   AlertChannel::Words{"alert sounds are not played", "alert sounds are played again"}, say, 8,
                   static_cast<int>(playing_ms + 3000));
}

std::string notification_markup(std::string_view text) {
    std::string marked;
    marked.reserve(text.size());
    for (const char c : text) {
        if (c == '&') marked += "&amp;";
        else if (c == '<') marked += "&lt;";
        else if (c == '>') marked += "&gt;";
        else marked += c;
    }
    return marked;
}

std::string valid_utf8(std::string_view text) {
    const std::string replacement = "\xEF\xBF\xBD";
    std::string valid;
    valid.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t lowest = 0;
        if (lead < 0x80) length = 1;
        else if (lead >= 0xC2 && lead < 0xE0) length = 2, lowest = 0x80;
        else if (lead >= 0xE0 && lead < 0xF0) length = 3, lowest = 0x800;
        else if (lead >= 0xF0 && lead < 0xF5) length = 4, lowest = 0x10000;
        bool whole = length > 0 && i + length <= text.size();
        // The lead byte's own bits: 7 of a single byte, then 5, 4 and 3.
        uint32_t code = length <= 1 ? lead : lead & (0x7Fu >> length);
        for (size_t k = 1; whole && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) whole = false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF are not characters.
        if (whole && length > 1 && (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            whole = false;
        if (whole) {
            valid.append(text.substr(i, length));
            i += length;
        } else {
            valid += replacement;
            ++i;
        }
    }
    return valid;
}
