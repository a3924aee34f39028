// The chart frame and legend, compared pixel for pixel with pictures built from the drawing rules.
#include <gtest/gtest.h>

#include <memory>

#include "display/frame.h"
#include "unit/expected_picture.h"

namespace {

struct FrameFixture : ::testing::Test {
    std::unique_ptr<DrawingSurface> surface = std::make_unique<DrawingSurface>();
    ChartConstants chart;
    Settings settings;

    void SetUp() override { prepare_display(*surface, chart, {}); }
};

// The six watched-call markers of the legend.
void expect_call_markers(ExpectedPicture& picture) {
    const int marker_x[7] = {0, 78, 78, 78, 182, 182, 182};
    const int marker_y[7] = {0, 360, 376, 392, 360, 376, 392};
    const int colours[7] = {0, 2, 12, 7, 13, 1, 4};
    for (int k = 1; k <= 6; ++k) picture.marker(marker_x[k], marker_y[k], colours[k]);
}

// The echo marker (black rings around a black marker) and the own-call marker (red rings around
// a black one), drawn only while echo display is on.
void expect_echo_legend_markers(ExpectedPicture& picture) {
    for (int radius : {6, 5, 3, 2, 1}) picture.ring(284, 376, radius, 15);
    for (int radius : {6, 5}) picture.ring(284, 392, radius, 12);
    picture.marker(284, 392, 15);
}

void expect_chart(ExpectedPicture& picture) {
    picture.pixel(78, 408, 15);
    picture.outline(388, 333, 610, 352, 8);
    picture.fill(30, 23, 612, 300, 14);
    picture.outline(30, 23, 612, 300, 8);
    for (int y : {279, 215, 151, 87}) picture.fill(27, y, 612, y, 7);
    for (int k = 0; k <= 24; ++k) picture.fill(32 + 24 * k, 301, 32 + 24 * k, 304, 8);
    picture.text(20, 4, "00    02    04    06    08    10    12    14    16    18    20    22     hrs", 15);
    picture.text(18, 1, "-10", 15);
    picture.text(16, 1, "- 5", 15);
    picture.text(14, 1, "  0", 15);
    picture.text(12, 1, "  5", 15);
    picture.text(10, 1, " 10", 15);
    picture.text(8, 1, " 15", 15);
    picture.text(6, 1, " 20", 15);
    picture.text(4, 1, " 25", 15);
    picture.text(3, 1, " dB", 15);
    picture.text(19, 1, "SNR", 15);
}

// Everything a refresh draws after the texts of the calls: "Other:", the markers (with those of
// the echo legend while echo display is on), the frame, grid, ticks and scales.
void expect_rest_of_refresh(ExpectedPicture& picture, bool echo_display) {
    picture.text(26, 12, "Other:", 15);
    expect_call_markers(picture);
    if (echo_display) expect_echo_legend_markers(picture);
    expect_chart(picture);
}

TEST_F(FrameFixture, ColourSchemeAfterPrepareDisplay) {
    EXPECT_EQ(chart.chart_x0, 32);
    EXPECT_EQ(chart.chart_y0, 280);
    EXPECT_EQ(chart.chart_w, 572);
    const Rgb expected[16] = {{255, 251, 207}, {0, 0, 170},    {0, 170, 0},     {0, 170, 170},
                              {170, 0, 0},     {170, 0, 170},  {170, 85, 0},    {170, 170, 170},
                              {85, 85, 85},    {85, 85, 255},  {85, 255, 85},   {85, 255, 255},
                              {255, 85, 85},   {255, 85, 255}, {255, 255, 255}, {0, 0, 0}};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(surface->palette[i], expected[i]) << "index " << i;
    EXPECT_EQ(surface_difference(*surface, ExpectedPicture()), "");
    EXPECT_EQ(surface->text.foreground_index, 15);
}

TEST_F(FrameFixture, EmptySettingsDrawFrameScalesAndBareLegend) {
    draw_frame_and_legend(*surface, chart, settings, {});
    ExpectedPicture picture;
    picture.text(22, 10, "Calls spotted:", 15);
    expect_rest_of_refresh(picture, false);
    EXPECT_EQ(surface_difference(*surface, picture), "");

    // The tick tops are covered by the blank top row of the hour labels: three pixels show.
    EXPECT_EQ(surface->pixels[303][32], 8);
    EXPECT_EQ(surface->pixels[304][32], 0);
    // Grid lines replace the frame where they cross it and start left of it.
    EXPECT_EQ(surface->pixels[215][30], 7);
    EXPECT_EQ(surface->pixels[215][27], 7);
    EXPECT_EQ(surface->pixels[214][30], 8);
    // The first watched-call marker: centre and diagonal neighbours keep the background.
    for (auto [x, y] : {std::pair{77, 359}, {79, 361}, {78, 360}}) EXPECT_EQ(surface->pixels[y][x], 0);
    for (auto [x, y] : {std::pair{75, 360}, {78, 357}, {81, 361}}) EXPECT_EQ(surface->pixels[y][x], 2);
}

TEST_F(FrameFixture, SixCallsWithEchoDisplay) {
    settings.echo_display = "Y";
    settings.own_call = "G4OWN";
    settings.watch_calls = {"", "K1ABC", "DL2XYZ", "JA1QRP", "VK3AB", "W9ZZZ", "F5OOO"};
    draw_frame_and_legend(*surface, chart, settings, {});
    ExpectedPicture picture;
    picture.text(22, 10, "Calls spotted:", 15);
    picture.text(23, 12, "K1ABC", 2);
    picture.text(24, 12, "DL2XYZ", 12);
    picture.text(25, 12, "JA1QRP", 7);
    picture.text(23, 25, "VK3AB", 13);
    picture.text(24, 25, "W9ZZZ", 1);
    picture.text(25, 25, "F5OOO", 4);
    picture.text(25, 38, "G4OWN (LDE)", 15);
    expect_rest_of_refresh(picture, true);
    EXPECT_EQ(surface_difference(*surface, picture), "");
}

TEST_F(FrameFixture, EchoLegendOnlyForExactlyUpperCaseY) {
    settings.own_call = "G4OWN";
    for (const char* switch_text : {"y", "YES", "Y ", ""}) {
        auto fresh = std::make_unique<DrawingSurface>();
        prepare_display(*fresh, chart, {});
        settings.echo_display = switch_text;
        draw_frame_and_legend(*fresh, chart, settings, {});
        ExpectedPicture picture;
        picture.text(22, 10, "Calls spotted:", 15);
        expect_rest_of_refresh(picture, false);
        EXPECT_EQ(surface_difference(*fresh, picture), "") << "switch '" << switch_text << "'";
    }
}

TEST_F(FrameFixture, LongCallsFollowTheFitRuleAndOverlap) {
    settings.echo_display = "Y";
    // 14 bytes: reaches column 25 of row 23, where call 4 is printed later.
    settings.watch_calls[1] = "ABCDEFGHIJKLMN";
    settings.watch_calls[4] = "Q";
    // 57 bytes at column 25 would run past column 80: it starts on row 26 at column 1 instead.
    settings.watch_calls[6] = std::string(57, 'Z');
    // 43 bytes at column 38 end exactly in column 80; " (LDE)" then starts the next row.
    settings.own_call = std::string(42, 'O') + "E";
    draw_frame_and_legend(*surface, chart, settings, {});

    ExpectedPicture picture;
    picture.text(22, 10, "Calls spotted:", 15);
    picture.text(23, 12, "ABCDEFGHIJKLMN", 2);
    picture.text(23, 25, "Q", 13);
    picture.text(26, 1, std::string(57, 'Z'), 4);
    picture.text(25, 38, settings.own_call, 15);
    picture.text(26, 1, " (LDE)", 15);
    expect_rest_of_refresh(picture, true);
    EXPECT_EQ(surface_difference(*surface, picture), "");
}

TEST_F(FrameFixture, RefreshRefillsTheChartButKeepsOldTextsAndEchoLegend) {
    settings.echo_display = "Y";
    settings.own_call = "G4OWN";
    settings.watch_calls[2] = "DL2XYZ";
    draw_frame_and_legend(*surface, chart, settings, {});
    set_pixel(*surface, 300, 200, 2);  // a spot plotted inside the chart area
    settings.echo_display = "N";
    settings.watch_calls[2] = "DL2";
    draw_frame_and_legend(*surface, chart, settings, {});

    ExpectedPicture picture;
    picture.text(22, 10, "Calls spotted:", 15);
    picture.text(24, 12, "DL2XYZ", 12);
    picture.text(25, 38, "G4OWN (LDE)", 15);
    expect_rest_of_refresh(picture, true);
    EXPECT_EQ(surface_difference(*surface, picture), "");
}

}  // namespace
