#include "feed/bands.h"

#include "base/text_numbers.h"

namespace {

constexpr uint64_t kHz = 1000, MHz = 1000 * kHz;

// The widest allocation of the three regions: where one region's band is wider (40 m, 80 m, 2 m
// and 70 cm in Region 2, 6 m outside Region 1), its edges count. 60 m and 4 m are allocated
// country by country: the table spans the national allocations of all three regions (the UK's
// 5258.5 to 5406.5 kHz and the US channels around the common 5351.5 to 5366.5 kHz; 69.9 to
// 70.5 MHz in Region 1), since no other band lies near them.
// clang-format off
const Band bands[] = {
    {"2200m",   135700,           137800},
    {"630m",    472 * kHz,        479 * kHz},
    {"160m",    1800 * kHz,       2000 * kHz},
    {"80m",     3500 * kHz,       4000 * kHz},
    {"60m",     5250 * kHz,       5450 * kHz},
    {"40m",     7000 * kHz,       7300 * kHz},
    {"30m",     10100 * kHz,      10150 * kHz},
    {"20m",     14000 * kHz,      14350 * kHz},
    {"17m",     18068 * kHz,      18168 * kHz},
    {"15m",     21000 * kHz,      21450 * kHz},
    {"12m",     24890 * kHz,      24990 * kHz},
    {"10m",     28000 * kHz,      29700 * kHz},
    {"6m",      50 * MHz,         54 * MHz},
    {"4m",      69900 * kHz,      70500 * kHz},
    {"2m",      144 * MHz,        148 * MHz},
    {"1.25m",   220 * MHz,        225 * MHz},
    {"70cm",    420 * MHz,        450 * MHz},
    {"23cm",    1240 * MHz,       1300 * MHz},
};
// clang-format on

}  // namespace

const Band* band_of_dial(uint64_t dial_hz) {
    for (const Band& band : bands)
        if (dial_hz >= band.low_hz && dial_hz <= band.high_hz) return &band;
    return nullptr;
}

std::vector<const Band*> all_bands() {
    std::vector<const Band*> all;
    for (const Band& band : bands) all.push_back(&band);
    return all;
}

const Band* band_named(std::string_view name) {
    for (const Band& band : bands)
        if (same_ignoring_ascii_case(band.name, name)) return &band;
    return nullptr;
}

std::string band_names_text() {
    std::string text;
    for (const Band& band : bands) text += std::string(text.empty() ? "" : ", ") + band.name;
    return text;
}

bool read_megahertz(std::string_view text, uint64_t& hz) {
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Up to 999999 MHz: far above any band, far below an overflow.
    if (whole.empty() || whole.size() > 6 || (point != std::string_view::npos && fraction.empty())) return false;
    uint64_t value = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    value *= MHz;
    uint64_t place = MHz / 10;  // 0 from the seventh digit on: below a hertz
    for (char c : fraction) {
        if (c < '0' || c > '9') return false;
        value += static_cast<uint64_t>(c - '0') * place;
        place /= 10;
    }
    hz = value;
    return true;
}

std::string megahertz_text(uint64_t hz) {
    std::string text = std::to_string(hz / MHz) + ".";
    std::string fraction = std::to_string(hz % MHz + MHz).substr(1);  // six digits
    while (fraction.size() > 3 && fraction.back() == '0') fraction.pop_back();
    return text + fraction;
}
