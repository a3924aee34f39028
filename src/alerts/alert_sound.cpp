/*
 * Sounds pass through here as one PcmSound: alert_tone computes one, read_wav fills one from a WAV
 * file's bytes, and wav_file_bytes turns one back into such bytes. read_wav_file loads the file,
 * within a size limit, and leaves the checks of its content to read_wav. Numbers go through put_le
 * and get_le a byte at a time, so the processor's own byte order does not matter. A failed read
 * leaves the caller's sound as it was, because the fields are gathered in a local one first.
 */
#include "alerts/alert_sound.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Lowest byte first: 22050 (0x5622) in two bytes becomes 0x22, 0x56.
void put_le(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller must have checked that `size` bytes exist at `at`; the indexing here does not. The
// unsigned cast keeps a byte above 0x7F from spreading its sign over the higher bits.
uint32_t get_le(std::string_view bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

PcmSound alert_tone() {
    PcmSound tone;
    tone.rate = 22050;
    const double pi = 3.14159265358979323846;
    const struct { double hertz, seconds; } notes[] = {{988.0, 0.11}, {1319.0, 0.16}};
    const double fade = 0.008;  // seconds at each end of a note, so that it starts and stops without a click
    for (const auto& note : notes) {
        const int count = static_cast<int>(note.seconds * tone.rate);
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / tone.rate;
            // Rises from 0 to 1 over the first 177 samples or so (0.008 * 22050) and falls
            // likewise at the end.
            const double edge = std::fmin(1.0, std::fmin(t, note.seconds - t) / fade);
            const double value = 0.45 * edge * std::sin(2 * pi * note.hertz * t);
            // The peak, 0.45 * 32767, is about 14745 and fits 16 bits. A negative sample keeps its
            // two's complement bits: -1 is written as FF FF.
            put_le(tone.frames, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767))), 2);
        }
    }
    return tone;
}

std::string wav_file_bytes(const PcmSound& sound) {
    const uint32_t frame_bytes = sound.channels * (sound.bits / 8u);
    std::string bytes = "RIFF";
    // Counts what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    put_le(bytes, static_cast<uint32_t>(36 + sound.frames.size()), 4);
    bytes += "WAVEfmt ";
    put_le(bytes, 16, 4);
    put_le(bytes, 1, 2);  // PCM
    put_le(bytes, sound.channels, 2);
    put_le(bytes, sound.rate, 4);
    put_le(bytes, sound.rate * frame_bytes, 4);
    put_le(bytes, frame_bytes, 2);
    put_le(bytes, sound.bits, 2);
    bytes += "data";
    put_le(bytes, static_cast<uint32_t>(sound.frames.size()), 4);
    bytes += sound.frames;
    return bytes;
}

std::string read_wav(std::string_view bytes, PcmSound& sound) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return "not a WAV file (no RIFF WAVE header)";
    bool have_format = false;
    PcmSound read;
    size_t at = 12;
    // A whole chunk header must remain, which also keeps `available` from wrapping below zero.
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const uint64_t size = get_le(bytes, at + 4, 4);
        const size_t body = at + 8;
        const size_t available = bytes.size() - body;
        if (id == "fmt ") {
            if (size < 16 || size > available) return "its format chunk is cut short";
            const uint32_t format = get_le(bytes, body, 2);
            read.channels = static_cast<uint16_t>(get_le(bytes, body + 2, 2));
            read.rate = get_le(bytes, body + 4, 4);
            read.bits = static_cast<uint16_t>(get_le(bytes, body + 14, 2));
            // The extensible form holds the real format at offset 24 of the chunk, hence at least
            // 26 bytes.
            const bool extensible = format == 0xFFFE && size >= 26 && get_le(bytes, body + 24, 2) == 1;
            if (format != 1 && !extensible) return "not PCM (format " + std::to_string(format) + ")";
            if (read.bits != 8 && read.bits != 16 && read.bits != 24 && read.bits != 32)
                return std::to_string(read.bits) + "-bit samples (8, 16, 24 or 32 are played)";
            if (read.channels < 1 || read.channels > 8) return std::to_string(read.channels) + " channels";
            if (read.rate < 1000 || read.rate > 384000) return "a rate of " + std::to_string(read.rate) + " Hz";
            have_format = true;
        } else if (id == "data") {
            if (!have_format) return "its samples come before their format";
            // A writer that never came back to fill in the size leaves it too large: the rest counts.
            const size_t frame_bytes = read.channels * (read.bits / 8u);
            size_t length = size < available ? static_cast<size_t>(size) : available;
            // Only whole frames are kept: 1003 bytes of 16-bit stereo become 1000. The format
            // checks above rule out a zero divisor.
            length -= length % frame_bytes;
            if (length == 0) return "it holds no samples";
            read.frames = std::string(bytes.substr(body, length));
            sound = std::move(read);
            return "";
        }
        if (size > available) break;
        at = body + static_cast<size_t>(size) + (size & 1);  // chunks are padded to an even size
    }
    return have_format ? "it holds no samples" : "no format chunk";
}

std::string read_wav_file(const std::string& path, PcmSound& sound) {
    // Opened at its end so that tellg gives the size; reading needs the seek back to 0.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return "cannot be opened";
    // An alert's sound is short; a file of more than a minute or so of CD sound is no alert's.
    if (file.tellg() > std::streamoff(16 << 20)) return "is over 16 MiB, too long for an alert";
    file.seekg(0);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return "cannot be read";
    return read_wav(bytes, sound);
}
