// Fuzzes what the alerts take from outside over arbitrary bytes: the user's WAV file (whatever it
// holds, the reader stays inside it and gives whole frames of a format it plays, or a reason), and
// a decoder's message on its way to a notification service (valid UTF-8 that stays so, markup
// without a bracket of its own).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "alerts/alert_delivery.h"
#include "alerts/alert_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    PcmSound sound;
    const std::string problem = read_wav(bytes, sound);
    if (problem.empty()) {
        const size_t frame_bytes = sound.channels * (sound.bits / 8u);
        if (sound.frames.empty() || sound.frames.size() % frame_bytes != 0 || sound.frames.size() > size) std::abort();
        if (sound.channels < 1 || sound.channels > 8 || sound.rate < 1000) std::abort();
        PcmSound again;
        if (!read_wav(wav_file_bytes(sound), again).empty() || again.frames != sound.frames) std::abort();
    }

    const std::string valid = valid_utf8(bytes);
    if (valid_utf8(valid) != valid || valid.size() < size) std::abort();
    const std::string marked = notification_markup(valid);
    if (marked.find_first_of("<>") != std::string::npos) std::abort();
    return 0;
}
