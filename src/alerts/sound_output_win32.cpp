// The alert's sound on Windows: PlaySoundW of the sound as a WAV file held in memory, played
// without waiting, on the default output device.
#include <windows.h>
#include <mmsystem.h>

#include <memory>
#include <string>
#include <utility>

#include "alerts/alert_delivery.h"

namespace {

class SystemSound final : public AlertOutput {
public:
    explicit SystemSound(const PcmSound& sound) : wav_(wav_file_bytes(sound)) {}
    ~SystemSound() override { PlaySoundW(nullptr, nullptr, 0); }  // stops it: the bytes go with this

    std::string show(const AlertText&) override {
        if (PlaySoundW(reinterpret_cast<LPCWSTR>(wav_.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT))
            return "";
        return "the sound could not be played (no sound device?)";
    }

private:
    std::string wav_;
};

}  // namespace

std::unique_ptr<AlertOutput> open_sound_output(PcmSound sound) { return std::make_unique<SystemSound>(sound); }
