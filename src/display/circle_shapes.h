// Shortcut of the surface: the pixels a circle of one radius sets, kept.
//
// The points of a circle (trace_circle) depend on its radius alone; the centre only moves them. So
// the few radii the chart uses are traced once, and each later circle of such a radius sets the
// kept points around its centre: the very pixels that tracing it again would set. Entered from
// draw_circle (draw_circle_from_shape).
#pragma once

#include <cstdint>

struct DrawingSurface;

struct CircleShape {
    static constexpr int max_points = 65;  // shapes of up to 64 steps per quarter are kept
    double radius = -1;                    // -1: an empty slot
    int count = 0;
    int16_t a[max_points] = {}, c[max_points] = {};
    int16_t max_a = 0, max_c = 0;
};

struct CircleShapes {
    CircleShape shapes[8];
    int next = 0;  // the slot the next new radius takes
};

// Draws the circle of radius r (at least 0.5) around the centre (cx, cy) from the kept shape of r,
// worked out now if it is new; the circle reaches the surface (cx and cy finite, at most r + 0.5
// beyond its edges). False, having drawn nothing, for a radius too large to keep.
bool draw_circle_from_shape(DrawingSurface& surface, double cx, double cy, double r, uint8_t colour);

// The kept shape of radius r (at least 0.5), traced now if it is new; null for a radius too large
// to keep.
const CircleShape* kept_circle_shape(CircleShapes& kept, double r);
