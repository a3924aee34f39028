// The delivery's own rules, without a desktop: a channel never makes the feed wait, whatever its
// output does, keeps a short queue, and says each problem once and when it is over; the texts are
// made fit for a notification service (markup, UTF-8); the tone and the WAV files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alerts/alert_delivery.h"
#include "alerts/alert_sound.h"
#include "unit/temp_dir.h"

namespace {

// An output whose answers the test gives, one alert at a time, and which may be held stuck.
struct ScriptedOutput {
    // Guards the fields below, which the test's thread and the channel's side both touch. The
    // script must outlive the output, which holds only a reference to it.
    std::mutex mutex;
    // One condition serves waits for different things (begun, shown, ended, no longer stuck),
    // hence notify_all throughout: notify_one could wake a waiter whose own condition still fails.
    std::condition_variable changed;
    std::vector<std::string> shown;
    std::vector<std::string> answers;  // what each show answers in turn; "" once they run out
    size_t entered = 0;                // shows begun
    bool stuck = false;
    bool ended = false;

    struct Output : AlertOutput {
        ScriptedOutput& script;
        explicit Output(ScriptedOutput& script) : script(script) {}
        // Notifies with the lock still held. A test waiting for `ended` may destroy the script
        // once it gets the mutex, so a notify after unlocking could reach a condition variable
        // that is gone.
        ~Output() override {
            std::lock_guard<std::mutex> lock(script.mutex);
            script.ended = true;
            script.changed.notify_all();
        }
        std::string show(const AlertText& text) override {
            std::unique_lock<std::mutex> lock(script.mutex);
            // Counted before the wait below, so that wait_entered can tell that a show has begun
            // even while it is held stuck.
            ++script.entered;
            script.changed.notify_all();
            // Waiting releases the mutex, which lets set_stuck and wait_entered in meanwhile.
            script.changed.wait(lock, [this] { return !script.stuck; });
            script.shown.push_back(text.summary);
            script.changed.notify_all();
            // The size already includes this alert, so the nth show gets answers[n - 1]. With six
            // answers, the sixth gets answers[5] and the seventh gets "".
            if (script.shown.size() > script.answers.size()) return "";
            return script.answers[script.shown.size() - 1];
        }
    };

    // The time limit turns a channel that never shows anything into a failed test instead of a
    // hang; the result is false if the count was not reached.
    bool wait_entered(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered >= count; });
    }
    // True as soon as the alert is recorded, which is before show has returned its answer. What
    // the channel says about that answer may therefore come later.
    bool wait_shown(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return shown.size() >= count; });
    }
    void set_stuck(bool value) {
        std::lock_guard<std::mutex> lock(mutex);
        stuck = value;
        changed.notify_all();
    }
};

// The channel may speak from a thread other than the test's, so both methods lock, and all() hands
// out a copy that later lines cannot change.
struct Said {
    std::mutex mutex;
    std::vector<std::string> lines;
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    std::vector<std::string> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
};

AlertText text(const std::string& summary) { return {summary, "12:00:15 UTC  -5 dB\nCQ " + summary}; }

TEST(AlertChannel, SaysEachProblemOnceAndWhenItIsOver) {
    ScriptedOutput script;
    script.answers = {"no bus", "no bus", "no service", "", "", "no bus"};
    Said said;
    {
        AlertChannel channel([&] { return std::make_unique<ScriptedOutput::Output>(script); },
                             {"alerts are not shown", "alerts are shown again"},
                             [&](const std::string& line) { said.add(line); });
        // Each alert is waited for before the next is delivered, so none meets a full queue and
        // the answers are used in order.
        for (int i = 1; i <= 7; ++i) {
            channel.deliver(text("K" + std::to_string(i)));
            ASSERT_TRUE(script.wait_shown(static_cast<size_t>(i)));  // each is tried again
        }
        // Closing comes before the lines are checked, because wait_shown for K7 can return before
        // its answer has been dealt with.
        EXPECT_TRUE(channel.close(5000));
    }
    EXPECT_TRUE(script.ended);  // the output ends with its channel
    EXPECT_EQ(script.shown, (std::vector<std::string>{"K1", "K2", "K3", "K4", "K5", "K6", "K7"}));
    // K1 reports "no bus" and K2 repeats it silently; K3 brings a new problem, K4 ends it and K5
    // has nothing to add. K6 fails again, and K7, past the end of the answers, succeeds.
    EXPECT_EQ(said.all(), (std::vector<std::string>{
                              "alerts are not shown: no bus; tried again at the next alert",
                              "alerts are not shown: no service; tried again at the next alert",
                              "alerts are shown again",
                              "alerts are not shown: no bus; tried again at the next alert",
                              "alerts are shown again",
                          }));
}

TEST(AlertChannel, AStuckOutputNeverHoldsUpTheFeedAndItsQueueStaysShort) {
    ScriptedOutput script;
    script.stuck = true;
    Said said;
    // Stuck at once: an alert that comes while one is shown says so (once).
    auto channel = std::make_unique<AlertChannel>([&] { return std::make_unique<ScriptedOutput::Output>(script); },
                                                  AlertChannel::Words{"alerts are not shown", "shown again"},
                                                  [&](const std::string& line) { said.add(line); }, 3, 0);
    channel->deliver(text("W0Z"));
    // W0Z must be under way first: it has then left the queue, and the deliveries below find a
    // show in progress. With a limit of 0 s, that already counts as no answer.
    ASSERT_TRUE(script.wait_entered(1));
    // Only set_stuck(false), further down on this same thread, frees the output, so a deliver that
    // waited for it would hang the test here.
    for (int i = 1; i < 10000; ++i) channel->deliver(text("W" + std::to_string(i) + "Z"));  // none waits
    // Stuck still: the channel is given up after the wait, and the feed goes on to its end.
    EXPECT_FALSE(channel->close(50));
    // The channel goes while its output is still inside show. The output lives on and uses the
    // script, so the test must see `ended` before its locals are destroyed.
    channel.reset();
    script.set_stuck(false);
    // The one alert under way when it stuck is finished; the queue was dropped.
    std::unique_lock<std::mutex> lock(script.mutex);
    EXPECT_TRUE(script.changed.wait_for(lock, std::chrono::seconds(10), [&] { return script.ended; }));
    EXPECT_EQ(script.shown, std::vector<std::string>{"W0Z"});
    // Read straight after `ended`, so this relies on "shown again" being said before the output is
    // destroyed.
    EXPECT_EQ(said.all(), (std::vector<std::string>{
                              "alerts are not shown: no answer for 0 s; the next alerts wait for it", "shown again"}));
}

TEST(AlertChannel, AFullQueueDropsTheNewestAndTakesMoreOnceThereIsRoom) {
    ScriptedOutput script;
    script.stuck = true;
    AlertChannel channel([&] { return std::make_unique<ScriptedOutput::Output>(script); }, {"not", "again"},
                         [](const std::string&) {}, 2);
    channel.deliver(text("A"));
    ASSERT_TRUE(script.wait_entered(1));  // A is being shown, stuck; the queue holds two
    // B and C take the two places; D and E find the queue full and are dropped.
    for (const char* name : {"B", "C", "D", "E"}) channel.deliver(text(name));
    script.set_stuck(false);
    // Three shown means A, B and C are out of the queue. Without this wait F could come while it
    // is still full and be dropped too.
    ASSERT_TRUE(script.wait_shown(3));
    channel.deliver(text("F"));
    // F is waited for so that the result does not depend on what close does with an alert still
    // queued.
    ASSERT_TRUE(script.wait_shown(4));
    EXPECT_TRUE(channel.close(5000));
    EXPECT_EQ(script.shown, (std::vector<std::string>{"A", "B", "C", "F"}));
}

TEST(AlertTexts, MarkupAndUtf8ForTheNotificationService) {
    const struct {
        std::string text, markup;
    } marked[] = {
        {"DK0XX <PJ4/K1ABC> -05", "DK0XX &lt;PJ4/K1ABC&gt; -05"},
        {"<K1ABC> <...> RR73", "&lt;K1ABC&gt; &lt;...&gt; RR73"},
        {"R&R 73 & GL", "R&amp;R 73 &amp; GL"},
        {"&lt; already", "&amp;lt; already"},
        {"12:00:15 UTC  -5 dB\nCQ K1JT FN20", "12:00:15 UTC  -5 dB\nCQ K1JT FN20"},
        {"'\"", "'\""},
    };
    // Only &, < and > are replaced; quotes and line breaks stay. Text that looks escaped already
    // is escaped again, so it is displayed exactly as it was received.
    for (const auto& c : marked) EXPECT_EQ(notification_markup(c.text), c.markup) << c.text;

    // U+FFFD in UTF-8. In the cases below each byte that fits no valid sequence becomes one of
    // these: the three-byte overlong form gives three, while "\xC3(" gives one and keeps its
    // bracket.
    const std::string bad = "\xEF\xBF\xBD";
    const struct {
        std::string text, valid;
    } texts[] = {
        {"CQ K1JT FN20", "CQ K1JT FN20"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x93\xBB",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x93\xBB"},
        {"CQ \xFF K1JT", "CQ " + bad + " K1JT"},
        {"\xC3", bad},                                // cut short
        {"\xC3(", bad + "("},                         // not followed by a continuation
        {"\xC0\xAF", bad + bad},                      // an overlong '/'
        {"\xE0\x80\xAF", bad + bad + bad},            // again, in three bytes
        {"\xED\xA0\x80", bad + bad + bad},            // a surrogate
        {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // beyond U+10FFFF
        {"\x80\xBF", bad + bad},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : texts) EXPECT_EQ(valid_utf8(c.text), c.valid) << c.text;
}

// For 16-bit mono only, low byte first: bytes 0x0C 0xFE make 0xFE0C, which is -500. Without the
// unsigned casts, a low byte of 0x80 or more could be sign-extended and overwrite the high byte.
int16_t sample_at(const PcmSound& sound, size_t index) {
    return static_cast<int16_t>(static_cast<unsigned char>(sound.frames[2 * index]) |
                                static_cast<unsigned char>(sound.frames[2 * index + 1]) << 8);
}

TEST(AlertSound, TheToneIsShortAudibleAndStartsAndEndsQuietly) {
    const PcmSound tone = alert_tone();
    ASSERT_EQ(tone.bits, 16);
    ASSERT_EQ(tone.channels, 1);
    const size_t count = tone.frames.size() / 2;
    const double seconds = static_cast<double>(count) / tone.rate;
    EXPECT_GT(seconds, 0.15);
    EXPECT_LT(seconds, 0.6);
    int peak = 0;
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(sample_at(tone, i))));
    EXPECT_GT(peak, 32767 * 0.3);
    EXPECT_LT(peak, 32767 * 0.6);
    // A tone that began or ended far from zero would click; 500 is about 1.5% of full scale.
    EXPECT_LT(std::abs(sample_at(tone, 0)), 500);
    EXPECT_LT(std::abs(sample_at(tone, count - 1)), 500);
}

TEST(AlertSound, WavFilesWrittenAndRead) {
    const PcmSound tone = alert_tone();
    const std::string wav = wav_file_bytes(tone);
    PcmSound read;
    ASSERT_EQ(read_wav(wav, read), "");
    EXPECT_EQ(read.rate, tone.rate);
    EXPECT_EQ(read.frames, tone.frames);

    // Other shapes a user's file may have.
    auto chunk = [](const std::string& id, const std::string& body) {
        std::string bytes = id;
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((body.size() >> (8 * i)) & 0xFF);
        // The size field gives the length without padding: "abc" is written with size 3 but takes
        // four bytes, so the next chunk starts at an even offset.
        return bytes + body + (body.size() % 2 ? std::string(1, '\0') : "");
    };
    auto format = [](int tag, int channels, int rate, int bits, const std::string& extra = "") {
        std::string body;
        auto put = [&](uint32_t value, int size) {
            for (int i = 0; i < size; ++i) body += static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        // Byte rate and bytes per frame are derived: 2 channels of 16 bits at 44100 Hz give 176400
        // and 4.
        put(tag, 2), put(channels, 2), put(rate, 4), put(rate * channels * bits / 8, 4), put(channels * bits / 8, 2);
        put(bits, 2);
        return body + extra;
    };
    // The length of 12 keeps the zero bytes inside the literal. The size field is the same
    // whatever chunks follow, so the valid cases also need a reader that does not insist on it.
    auto riff = [](const std::string& chunks) { return std::string("RIFF\x10\0\0\0WAVE", 12) + chunks; };
    const std::string extensible_pcm =
        std::string("\x16\0\x10\0\0\0\0\0\x01\0\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 24);
    // `frames` is the expected number of bytes, not of frames. Only whole frames count: 7 bytes of
    // 24-bit mono leave 6, and 3 bytes of 16-bit stereo leave none, hence "it holds no samples".
    const struct {
        std::string bytes, problem;
        uint16_t channels, bits;
        size_t frames;
    } cases[] = {
        {riff(chunk("LIST", "INFOxyz") + chunk("fmt ", format(1, 2, 44100, 16)) + chunk("data", std::string(8, '\1'))),
         "", 2, 16, 8},
        {riff(chunk("fmt ", format(1, 1, 8000, 8)) + chunk("data", "abc")), "", 1, 8, 3},  // odd: padded
        {riff(chunk("fmt ", format(0xFFFE, 1, 48000, 24, extensible_pcm)) + chunk("data", std::string(7, '\1'))), "", 1,
         24, 6},
        {riff(chunk("fmt ", format(1, 1, 8000, 16)) + "data\xFF\xFF\xFF\xFF" + std::string(10, '\1')), "", 1, 16,
         10},  // a size never filled in
        {std::string("RIFX\x10\0\0\0WAVE", 12), "not a WAV file (no RIFF WAVE header)", 0, 0, 0},
        {"ID3\x03", "not a WAV file (no RIFF WAVE header)", 0, 0, 0},
        {riff(chunk("fmt ", format(3, 1, 8000, 32)) + chunk("data", "abcd")), "not PCM (format 3)", 0, 0, 0},
        {riff(chunk("fmt ", format(1, 1, 8000, 12)) + chunk("data", "abcd")),
         "12-bit samples (8, 16, 24 or 32 are played)", 0, 0, 0},
        {riff(chunk("fmt ", format(1, 0, 8000, 16)) + chunk("data", "abcd")), "0 channels", 0, 0, 0},
        {riff(chunk("fmt ", format(1, 1, 10, 16)) + chunk("data", "abcd")), "a rate of 10 Hz", 0, 0, 0},
        {riff(chunk("data", "abcd") + chunk("fmt ", format(1, 1, 8000, 16))), "its samples come before their format", 0,
         0, 0},
        {riff(chunk("fmt ", format(1, 2, 8000, 16)) + chunk("data", "abc")), "it holds no samples", 0, 0, 0},
        {riff(chunk("fmt ", format(1, 1, 8000, 16))), "it holds no samples", 0, 0, 0},
        {riff(chunk("fmt ", format(1, 1, 8000, 16)).substr(0, 20)), "its format chunk is cut short", 0, 0, 0},
        {riff(""), "no format chunk", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        PcmSound sound;
        EXPECT_EQ(read_wav(c.bytes, sound), c.problem);
        // After a problem the sound is not examined; the zeros in those rows are fillers.
        if (!c.problem.empty()) continue;
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.bits, c.bits);
        EXPECT_EQ(sound.frames.size(), c.frames);
    }

    TempDir dir;
    write_file(dir.path + "/tone.wav", wav);
    EXPECT_EQ(read_wav_file(dir.path + "/tone.wav", read), "");
    EXPECT_EQ(read_wav_file(dir.path + "/missing.wav", read), "cannot be opened");
    // Padded to 16777217 bytes, one over the limit. The front is the valid tone, so the length
    // alone is the reason to refuse it.
    write_file(dir.path + "/long.wav", wav + std::string((16 << 20) - wav.size() + 1, '\0'));
    EXPECT_EQ(read_wav_file(dir.path + "/long.wav", read), "is over 16 MiB, too long for an alert");
}

}  // namespace
