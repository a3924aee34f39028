// The alert's sound on Linux: through the sound server (PulseAudio, or PipeWire's pulse server) to
// the desktop's default output (PULSE_SINK names another), else straight to ALSA's default device
// where no sound server runs.
#include <alsa/asoundlib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <memory>
#include <string>
#include <utility>

#include "alerts/alert_delivery.h"

namespace {

// ALSA's library writes its complaints to standard error; its return codes say all that is needed.
void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

std::string play_through_pulse(const PcmSound& sound) {
    pa_sample_spec spec{};
    spec.format = sound.bits == 8    ? PA_SAMPLE_U8
                  : sound.bits == 24 ? PA_SAMPLE_S24LE
                  : sound.bits == 32 ? PA_SAMPLE_S32LE
                                     : PA_SAMPLE_S16LE;
    spec.rate = sound.rate;
    spec.channels = static_cast<uint8_t>(sound.channels);
    int error = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, "Hearmap", PA_STREAM_PLAYBACK, nullptr, "alert", &spec, nullptr, nullptr, &error);
    if (!stream) return pa_strerror(error);
    if (pa_simple_write(stream, sound.frames.data(), sound.frames.size(), &error) < 0 ||
        pa_simple_drain(stream, &error) < 0) {
        pa_simple_free(stream);
        return pa_strerror(error);
    }
    pa_simple_free(stream);
    return "";
}

std::string play_through_alsa(const PcmSound& sound) {
    snd_lib_error_set_handler(quiet_alsa_errors);
    snd_pcm_t* device = nullptr;
    // Opened without waiting for a device another program holds, then played waiting.
    int r = snd_pcm_open(&device, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (r < 0) return snd_strerror(r);
    const snd_pcm_format_t format = sound.bits == 8    ? SND_PCM_FORMAT_U8
                                    : sound.bits == 24 ? SND_PCM_FORMAT_S24_3LE
                                    : sound.bits == 32 ? SND_PCM_FORMAT_S32_LE
                                                       : SND_PCM_FORMAT_S16_LE;
    r = snd_pcm_nonblock(device, 0);
    if (r >= 0)
        r = snd_pcm_set_params(device, format, SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels, sound.rate, 1, 200000);
    const size_t frame_bytes = sound.channels * (sound.bits / 8u);
    snd_pcm_uframes_t done = 0;
    const snd_pcm_uframes_t frames = sound.frames.size() / frame_bytes;
    while (r >= 0 && done < frames) {
        const snd_pcm_sframes_t wrote = snd_pcm_writei(device, sound.frames.data() + done * frame_bytes, frames - done);
        if (wrote < 0) r = snd_pcm_recover(device, static_cast<int>(wrote), 1);
        else done += static_cast<snd_pcm_uframes_t>(wrote);
    }
    if (r >= 0) snd_pcm_drain(device);
    snd_pcm_close(device);
    return r < 0 ? snd_strerror(r) : "";
}

class SystemSound final : public AlertOutput {
public:
    explicit SystemSound(PcmSound sound) : sound_(std::move(sound)) {}

    std::string show(const AlertText&) override {
        const std::string pulse = play_through_pulse(sound_);
        if (pulse.empty()) return "";
        const std::string alsa = play_through_alsa(sound_);
        if (alsa.empty()) return "";
        return "no sound server (" + pulse + ") and no sound device (ALSA: " + alsa + ")";
    }

private:
    PcmSound sound_;
};

}  // namespace

std::unique_ptr<AlertOutput> open_sound_output(PcmSound sound) {
    return std::make_unique<SystemSound>(std::move(sound));
}
