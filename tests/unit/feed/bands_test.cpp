// The band table at its edges, the names of the bands, and the dial frequencies as the decoders
// write them in MHz.
#include <gtest/gtest.h>

#include <string>

#include "feed/bands.h"

namespace {

// Each row is tried from inside and outside: both edges and the midpoint must map to the band,
// while 1 Hz below the low edge or above the high edge must map to none. The edges are therefore
// inclusive, and no two bands touch. Rows have to stay in the table's own order, because their
// joined names are compared with band_names_text().
TEST(FeedBands, EachBandFromItsLowestToItsHighestEdge) {
    // clang-format off
    const struct {
        const char* band;
        uint64_t low_hz, high_hz;
    } edges[] = {
        {"2200m", 135700, 137800},        {"630m", 472000, 479000},          {"160m", 1800000, 2000000},
        {"80m", 3500000, 4000000},        {"60m", 5250000, 5450000},         {"40m", 7000000, 7300000},
        {"30m", 10100000, 10150000},      {"20m", 14000000, 14350000},       {"17m", 18068000, 18168000},
        {"15m", 21000000, 21450000},      {"12m", 24890000, 24990000},       {"10m", 28000000, 29700000},
        {"6m", 50000000, 54000000},       {"4m", 69900000, 70500000},        {"2m", 144000000, 148000000},
        {"1.25m", 220000000, 225000000},  {"70cm", 420000000, 450000000},    {"23cm", 1240000000, 1300000000},
    };
    // clang-format on
    std::string names;
    for (const auto& e : edges) {
        names += std::string(names.empty() ? "" : ", ") + e.band;
        for (uint64_t inside : {e.low_hz, e.high_hz, (e.low_hz + e.high_hz) / 2}) {
            const Band* band = band_of_dial(inside);
            // A fatal check, since the next line dereferences the pointer and a null would crash
            // the whole run.
            ASSERT_NE(band, nullptr) << e.band << " " << inside;
            EXPECT_STREQ(band->name, e.band) << inside;
        }
        for (uint64_t outside : {e.low_hz - 1, e.high_hz + 1}) EXPECT_EQ(band_of_dial(outside), nullptr) << outside;
        // Compares pointers, not text: lookup by name and lookup by dial must return the same
        // table entry.
        EXPECT_EQ(band_named(e.band), band_of_dial(e.low_hz)) << e.band;
    }
    EXPECT_EQ(band_names_text(), names);
    // A band added to the table without a row here fails on this count.
    EXPECT_EQ(all_bands().size(), sizeof edges / sizeof edges[0]);
    // The frequencies the decoders propose, and none at all.
    for (const auto& [dial, band] : {std::pair<uint64_t, const char*>{136000, "2200m"},
                                     {474200, "630m"},
                                     {1840000, "160m"},
                                     {3573000, "80m"},
                                     {5357000, "60m"},
                                     {7074000, "40m"},
                                     {10136000, "30m"},
                                     {14074000, "20m"},
                                     {18100000, "17m"},
                                     {21074000, "15m"},
                                     {24915000, "12m"},
                                     {28074000, "10m"},
                                     {50313000, "6m"},
                                     {70154000, "4m"},
                                     {144174000, "2m"},
                                     {222065000, "1.25m"},
                                     {432065000, "70cm"},
                                     {1296065000, "23cm"}})
        EXPECT_STREQ(band_of_dial(dial) ? band_of_dial(dial)->name : "none", band) << dial;
    // Frequencies in the gaps between bands: 10000000 is 100 kHz below the 30m edge, and 27255000
    // falls between 12m and 10m. Zero finds no band either.
    for (uint64_t none : {uint64_t{0}, uint64_t{10000000}, uint64_t{27255000}, uint64_t{2400000000}})
        EXPECT_EQ(band_of_dial(none), nullptr) << none;
}

// Case is ignored, but the rest of the name has to match in full: "20" lacks its unit, and
// "20m,40m" is a list, not a name.
TEST(FeedBands, NamesInAnyCase) {
    EXPECT_STREQ(band_named("20M")->name, "20m");
    EXPECT_STREQ(band_named("70CM")->name, "70cm");
    EXPECT_STREQ(band_named("1.25M")->name, "1.25m");
    for (const char* other : {"", "20", "20 m", "21m", "m", "20m,40m", "1,25m"}) EXPECT_EQ(band_named(other), nullptr);
}

TEST(FeedBands, MegahertzAsTheDecodersWriteIt) {
    // Digits finer than 1 Hz are dropped, so 14.0740001 gives 14074000. The whole part may reach
    // 999999, and one more is refused. A digit is required on both sides of a point.
    const struct {
        const char* text;
        bool ok;
        uint64_t hz;
    } cases[] = {
        {"14.074", true, 14074000},
        {"7.074", true, 7074000},
        {"0.136", true, 136000},
        {"0.4742", true, 474200},
        {"1296.5", true, 1296500000},
        {"14", true, 14000000},
        {"14.0740001", true, 14074000},
        {"50.313000", true, 50313000},
        {"999999.999999", true, 999999999999},
        {"", false, 0},
        {".074", false, 0},
        {"14.", false, 0},
        {"-14.074", false, 0},
        {"14.07.4", false, 0},
        {"14,074", false, 0},
        {"1000000", false, 0},
        {"MHz", false, 0},
    };
    for (const auto& c : cases) {
        uint64_t hz = 0;
        EXPECT_EQ(read_megahertz(c.text, hz), c.ok) << c.text;
        // On refused text only the return value is checked; what hz then holds is left open.
        if (c.ok) EXPECT_EQ(hz, c.hz) << c.text;
    }
    // At least three decimals are written, and more only where the hertz need them: 7000000 gives
    // "7.000", 474200 gives "0.4742", and 1296065001 needs all six.
    EXPECT_EQ(megahertz_text(14074000), "14.074");
    EXPECT_EQ(megahertz_text(474200), "0.4742");
    EXPECT_EQ(megahertz_text(7000000), "7.000");
    EXPECT_EQ(megahertz_text(1296065001), "1296.065001");
}

}  // namespace
