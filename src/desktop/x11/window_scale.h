// How many window pixels show one pixel of the picture on a desktop of the given resolution (the
// X resource Xft.dpi, which desktops set from their scaling): a whole number, so that the picture
// stays exactly the chart, each pixel a square. 96 dpi is the desktop's 100 %.
#pragma once

constexpr int window_scale_for_dpi(double dpi) {
    if (dpi >= 240) return 3;
    if (dpi >= 144) return 2;
    return 1;
}
