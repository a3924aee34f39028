/*
 * Picks the screen visual for the window and words the message for when none will do.
 * choose_visual drops offers that fail fits and compares the others by rank, so rank need only
 * order visuals that fit. The message lists the offers through describe_visuals, including those
 * that were turned down.
 */
#include "window_rules/visual_choice.h"

#include <algorithm>

namespace {

bool fits(const VisualOffer& offer) {
    if (offer.visual_class == VisualClass::true_colour) return offer.depth >= 15;
    return offer.visual_class == VisualClass::pseudo_colour && offer.depth == 8;
}

// Lower is better: TrueColor of 24 bits, then deeper ones, then 16 and 15, then PseudoColor, the
// default one first.
int rank(const VisualOffer& offer) {
    // The ranks leave gaps so that the groups cannot mix: depth 24 gives 0, 30 gives 6, 32 gives
    // 8, 16 gives 108, 15 gives 109, and PseudoColor comes last.
    if (offer.visual_class != VisualClass::true_colour) return offer.is_default ? 1000 : 1001;
    if (offer.depth == 24) return 0;
    return offer.depth > 24 ? offer.depth - 24 : 100 + (24 - offer.depth);
}

const char* class_name(VisualClass visual_class) {
    switch (visual_class) {
    case VisualClass::static_gray: return "StaticGray";
    case VisualClass::gray_scale: return "GrayScale";
    case VisualClass::static_colour: return "StaticColor";
    case VisualClass::pseudo_colour: return "PseudoColor";
    case VisualClass::true_colour: return "TrueColor";
    case VisualClass::direct_colour: return "DirectColor";
    }
    // Reached only by a number outside the enum, which a cast can produce.
    return "?";
}

}  // namespace

int choose_visual(const std::vector<VisualOffer>& offers) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(offers.size()); ++i) {
        const VisualOffer& offer = offers[static_cast<size_t>(i)];
        if (!fits(offer)) continue;
        // Ends the search even if a better rank was seen: a default 16-bit TrueColor beats a
        // 24-bit one that is not the default. A default PseudoColor must wait, since a TrueColor
        // may follow.
        if (offer.is_default && offer.visual_class == VisualClass::true_colour) return i;
        if (best < 0 || rank(offer) < rank(offers[static_cast<size_t>(best)])) best = i;
    }
    return best;
}

std::string describe_visuals(const std::vector<VisualOffer>& offers) {
    std::vector<VisualOffer> ordered = offers;
    // The stable form keeps the screen's own order within the default and the other visuals.
    std::stable_partition(ordered.begin(), ordered.end(), [](const VisualOffer& offer) { return offer.is_default; });
    std::vector<std::string> named;
    for (const VisualOffer& offer : ordered) {
        const std::string name = std::to_string(offer.depth) + "-bit " + class_name(offer.visual_class);
        // Offers can differ and still read the same, so repeats are dropped by name.
        if (std::find(named.begin(), named.end(), name) == named.end()) named.push_back(name);
    }
    std::string text;
    for (const std::string& name : named) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "no visuals" : text;
}

std::string no_fitting_visual_message(const std::string& display, const std::vector<VisualOffer>& offers) {
    return "the X display " + display +
           " was opened, but its screen offers no visual a 16-colour picture can be shown on: it offers " +
           describe_visuals(offers) + ", and Hearmap needs TrueColor of 15 bits or more, or 8-bit PseudoColor";
}
