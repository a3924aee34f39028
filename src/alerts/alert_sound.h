// The sound of an alert: a short tone made by the program itself, or the user's own WAV file, as
// PCM samples that every platform's output plays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PcmSound {
    uint16_t channels = 1;
    uint32_t rate = 0;   // frames a second
    uint16_t bits = 16;  // 8 (unsigned), 16, 24 or 32 (signed); little-endian
    std::string frames;  // the samples, interleaved
};

// Two short rising notes, about a third of a second, at a moderate level.
PcmSound alert_tone();

// The sound as a WAV file (RIFF, PCM).
std::string wav_file_bytes(const PcmSound& sound);

// Reads a WAV file's bytes: PCM (also as WAVE_FORMAT_EXTENSIBLE) of 8, 16, 24 or 32 bits, 1 to 8
// channels. Returns "" and sets `sound`, or says why it cannot be played.
std::string read_wav(std::string_view bytes, PcmSound& sound);

// The same for the file `path` (of 16 MiB at most).
std::string read_wav_file(const std::string& path, PcmSound& sound);
