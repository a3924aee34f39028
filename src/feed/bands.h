// The amateur bands, by the dial frequency a decoder was on: one table, each band from the lowest
// edge to the highest that any of the three IARU regions allocates, both edges inside.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Band {
    const char* name;  // as operators say it: "20m", "1.25m", "70cm"
    uint64_t low_hz, high_hz;
};

// The band of a dial frequency in Hz, or null outside every band (0, "not known", among them).
const Band* band_of_dial(uint64_t dial_hz);

// Every band, lowest first.
std::vector<const Band*> all_bands();

// The band of that name in any case of its letters ("20M", "70cm"), or null.
const Band* band_named(std::string_view name);

// Every band's name, lowest first, each after ", ": for a message that lists them.
std::string band_names_text();

// A frequency in MHz as the decoders write it ("14.074", "0.4742", "1296.5") in Hz; digits beyond
// the sixth after the point are dropped. False for anything that is no such number.
bool read_megahertz(std::string_view text, uint64_t& hz);

// Hz in MHz with three decimals at least, more where the frequency has them: "14.074", "0.4742".
std::string megahertz_text(uint64_t hz);
