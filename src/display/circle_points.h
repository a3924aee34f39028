// The points of a circle outline as the rules trace them: steps of the angle around a quarter,
// each rounded to a point, thinned so that the corners of the staircase are not doubled. Used by
// draw_circle and by its kept shapes (circle_shapes.cpp).
#pragma once

#include <cmath>
#include <cstdlib>

struct CirclePoint {
    long a = 0, c = 0;  // offsets from the centre, to be taken with every combination of signs
};

constexpr double circle_pi = 3.14159265358979323846;

// The steps per quarter of a circle of radius r: floor(2 pi r / 4 + 0.5).
inline double circle_quarter_steps(double r) { return std::floor(2 * circle_pi * r / 4 + 0.5); }

// The points of a circle of radius r with n steps per quarter, in the order they are plotted.
template <typename Plot>
void trace_circle(double r, long n, Plot&& plot) {
    const double b = (circle_pi / 2) / static_cast<double>(n);
    const double cos_b = std::cos(b), sin_b = std::sin(b);
    double cos_t = 1, sin_t = 0;
    auto candidate = [&] {
        return CirclePoint{static_cast<long>(std::floor(cos_t * r + 0.5)),
                           static_cast<long>(std::floor(sin_t * r + 0.5))};
    };
    // A candidate is only plotted once the next one has moved more than a pixel away from the
    // last plotted point; this thins out the corners of the staircase.
    CirclePoint last = candidate(), pending = last;
    plot(last);
    for (long k = 1; k <= n; ++k) {
        // The cosine and sine are carried from step to step by a rotation through b.
        const double next_cos = cos_t * cos_b - sin_t * sin_b;
        sin_t = sin_t * cos_b + cos_t * sin_b;
        cos_t = next_cos;
        const CirclePoint point = candidate();
        if (std::labs(point.a - last.a) > 1 || std::labs(point.c - last.c) > 1) {
            plot(pending);
            last = pending;
        }
        pending = point;
    }
    plot(pending);
}
