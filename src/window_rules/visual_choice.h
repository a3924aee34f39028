// Which of the visuals a screen offers the window's 16-colour picture is shown on: a TrueColor one
// of 15 bits or more, whose pixels hold the colours themselves, or an 8-bit PseudoColor one, whose
// pixels are cells of a colormap given the picture's colours. The screen's default visual is
// taken where it is such a TrueColor one, else the best TrueColor one (24 bits, then 30 and 32,
// then 16 and 15), else an 8-bit PseudoColor one, the default first. Free of X11, so that the
// unit tests reach it.
#pragma once

#include <string>
#include <vector>

// The X protocol's visual classes, in its numbering.
enum class VisualClass {
    static_gray = 0,
    gray_scale = 1,
    static_colour = 2,
    pseudo_colour = 3,
    true_colour = 4,
    direct_colour = 5
};

struct VisualOffer {
    VisualClass visual_class = VisualClass::true_colour;
    int depth = 24;
    bool is_default = false;
};

// The offer the picture is shown on; -1 when none fits.
int choose_visual(const std::vector<VisualOffer>& offers);

// What the screen offers, for a message that no visual fits: each depth and class once, the
// default first, e.g. "1-bit StaticGray" or "8-bit GrayScale, 8-bit StaticGray".
std::string describe_visuals(const std::vector<VisualOffer>& offers);

// The user's message when no visual of the screen of `display` (its name) fits: that the display
// was opened, what its screen offers and what the picture needs.
std::string no_fitting_visual_message(const std::string& display, const std::vector<VisualOffer>& offers);
