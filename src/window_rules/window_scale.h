// How many window pixels show one pixel of the picture on a desktop of the given resolution (the
// X resource Xft.dpi, which desktops set from their scaling): a whole number, so that the picture
// stays exactly the chart, each pixel a square. 96 dpi is the desktop's 100 %.
#pragma once

constexpr int window_scale_for_dpi(double dpi) {
    if (dpi >= 240) return 3;
    if (dpi >= 144) return 2;
    return 1;
}

// The scale for the desktop's resolution, made smaller where the window (`width` x `height` at
// scale 1, its bar included) would not fit on the screen: a window of fixed size that runs off
// the screen could never be seen whole.
constexpr int window_scale_for(double dpi, int width, int height, int screen_width, int screen_height) {
    int scale = window_scale_for_dpi(dpi);
    while (scale > 1 && (width * scale > screen_width || height * scale > screen_height)) --scale;
    return scale;
}
