// Which visual of a screen the window takes, and how a screen none of whose visuals fits is told.
#include <gtest/gtest.h>

#include <vector>

#include "window_rules/visual_choice.h"

namespace {

// Runs the choice and the wording over hand-made lists of visuals, so no X display is needed.
// choose_visual answers with an index into the list it was given, or -1 when nothing fits. For
// that last case no_fitting_visual_message words the refusal, naming the offered visuals in the
// same form as describe_visuals.
constexpr VisualClass gray = VisualClass::static_gray, grey_scale = VisualClass::gray_scale,
                      static_colour = VisualClass::static_colour, pseudo = VisualClass::pseudo_colour,
                      true_colour = VisualClass::true_colour, direct = VisualClass::direct_colour;

// A TrueColor default of 15 bits or more is kept even beside a deeper one, so 24 bits wins over an
// offered 32. Otherwise 24 bits go before 30 and 16, and 16 before 15, and such a visual beats
// even an 8-bit PseudoColor default. TrueColor of 8 bits does not count.
TEST(VisualChoice, TheDefaultWhereItFitsElseTheBestTrueColorElse8BitPseudoColor) {
    const struct {
        const char* screen;
        std::vector<VisualOffer> offers;
        int chosen;
    } cases[] = {
        {"24-bit TrueColor by default", {{true_colour, 24, true}, {direct, 24, false}}, 0},
        {"32-bit (ARGB) beside a 24-bit default", {{true_colour, 24, true}, {true_colour, 32, false}}, 0},
        {"30-bit by default", {{true_colour, 30, true}, {direct, 30, false}}, 0},
        {"16-bit by default", {{true_colour, 16, true}}, 0},
        {"15-bit by default", {{true_colour, 15, true}}, 0},
        {"PseudoColor default with a 24-bit TrueColor", {{pseudo, 8, true}, {true_colour, 24, false}}, 1},
        {"deeper TrueColor first, 24 bits before 30",
         {{pseudo, 8, true}, {true_colour, 16, false}, {true_colour, 30, false}, {true_colour, 24, false}},
         3},
        {"16 bits before 15", {{gray, 1, true}, {true_colour, 15, false}, {true_colour, 16, false}}, 2},
        {"an 8-bit screen (Xvfb's): its PseudoColor default",
         {{pseudo, 8, true},
          {grey_scale, 8, false},
          {static_colour, 8, false},
          {true_colour, 8, false},
          {direct, 8, false},
          {gray, 8, false}},
         0},
        {"an 8-bit TrueColor default (3-3-2) gives way to PseudoColor",
         {{true_colour, 8, true}, {pseudo, 8, false}},
         1},
        {"PseudoColor that is not the default", {{gray, 8, true}, {pseudo, 8, false}}, 1},
        {"a 1-bit screen", {{gray, 1, true}}, -1},
        {"4-bit PseudoColor", {{pseudo, 4, true}, {static_colour, 4, false}}, -1},
        {"greys and fixed colours only",
         {{grey_scale, 8, true}, {static_colour, 8, false}, {true_colour, 8, false}},
         -1},
        {"DirectColor only", {{direct, 24, true}}, -1},
        {"no visuals", {}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_visual(c.offers), c.chosen) << c.screen;
}

TEST(VisualChoice, WhatAScreenOffersIsNamedEachOnceTheDefaultFirst) {
    EXPECT_EQ(describe_visuals({{gray, 1, true}}), "1-bit StaticGray");
    // PseudoColor is second in the list but leads the text as the default. The others follow in
    // the order offered, with the repeated 4-bit StaticColor named once.
    EXPECT_EQ(describe_visuals(
                  {{static_colour, 4, false}, {pseudo, 4, true}, {static_colour, 4, false}, {grey_scale, 4, false}}),
              "4-bit PseudoColor, 4-bit StaticColor, 4-bit GrayScale");
    // All three share a depth of 8 and all are named: a duplicate must match in both depth and
    // class.
    EXPECT_EQ(describe_visuals({{true_colour, 8, true}, {direct, 8, false}, {gray, 8, false}}),
              "8-bit TrueColor, 8-bit DirectColor, 8-bit StaticGray");
    EXPECT_EQ(describe_visuals({}), "no visuals");
    // The whole sentence is compared, so a change to its wording, or to how visuals are named, has
    // to be made here too.
    EXPECT_EQ(no_fitting_visual_message(":5", {{gray, 1, true}}),
              "the X display :5 was opened, but its screen offers no visual a 16-colour picture can be shown on: "
              "it offers 1-bit StaticGray, and Hearmap needs TrueColor of 15 bits or more, or 8-bit PseudoColor");
}

}  // namespace
