// Shortcut of the surface: circles around one centre drawn at once.
//
// A listed spot is marked by up to seven circles around its point, drawn one after the other. Each
// circle of a kept radius sets the pixels of its kept shape (circle_shapes.h) around the centre, so
// the pixels a run of such circles sets, and which circle of the run sets each of them last,
// depend on the radii alone. They are worked out once per run of radii, as a stamp, and each later
// run of the same radii sets every pixel of the stamp once, to the colour of the circle that set it
// last: the very values drawing the circles one by one leaves. Entered from the scan's spot
// drawing (spotlog/scan.cpp, draw_spot).
#pragma once

#include <cstdint>

struct DrawingSurface;

struct CircleRing {
    double radius = 0;
    int32_t colour = 0;
};

struct ConcentricStamp {
    static constexpr int max_rings = 8;
    static constexpr int max_reach = 15;  // stamps reach at most this far from the centre
    static constexpr int max_pixels = (2 * max_reach + 1) * (2 * max_reach + 1);
    int ring_count = 0;  // 0: an empty slot
    double radii[max_rings] = {};
    int count = 0;                     // pixels of the stamp
    int32_t offsets[max_pixels] = {};  // of each pixel from the centre: dy * surface_width + dx
    // The pixels are grouped by the circle that sets them last, in the order of the circles: those
    // of circle i are offsets[ring_ends[i - 1]] to offsets[ring_ends[i] - 1], so that each group
    // is drawn in its one colour.
    int ring_ends[max_rings] = {};
    int reach_x = 0, reach_y = 0;  // the largest |dx| and |dy|
};

struct ConcentricStamps {
    ConcentricStamp stamps[4];
    int next = 0;  // the slot the next new run of radii takes
};

// Draws the circles, each as draw_circle(surface, cx, cy, radius, colour) would one after the other,
// when that can be done at once: the surface is not blocked, the centre is finite, every radius is
// one of at least 0.5 whose shape is kept, and every circle lies wholly on the surface. False,
// having drawn nothing, otherwise.
bool draw_circles_at_once(DrawingSurface& surface, double cx, double cy, const CircleRing* rings, int count);
