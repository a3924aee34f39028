/*
 * Draws small circle outlines from kept lists of offsets, so that a radius used again is not
 * traced again. draw_circle_from_shape gets the list for the radius from the surface's own store,
 * which traces it on first use, then mirrors each offset into the four quarters around the rounded
 * centre. The pixel writes stand between before_pixels_change and after_pixels_change.
 */
#include "display/circle_shapes.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "base/rounding.h"
#include "display/circle_points.h"
#include "display/surface_pixels.h"

// Slots are refilled in turn, so the returned pointer holds its circle only until later radii come
// round to that slot. Null means the radius needs too many points to keep.
const CircleShape* kept_circle_shape(CircleShapes& kept, double r) {
    for (const CircleShape& shape : kept.shapes)
        if (shape.radius == r) return &shape;
    // At most n + 2 points: the first, one per later step, and the last.
    const double steps = circle_quarter_steps(r);
    // Compared as a double, before the cast, so that a huge radius cannot overflow long. Radius 3
    // gives floor(4.71 + 0.5) = 5 steps, so at most 7 points.
    if (steps + 2 > CircleShape::max_points) return nullptr;
    const long n = static_cast<long>(steps);
    CircleShape& shape = kept.shapes[kept.next];
    kept.next = (kept.next + 1) % static_cast<int>(std::size(kept.shapes));
    shape = CircleShape{};
    trace_circle(r, n, [&shape](CirclePoint point) {
        shape.a[shape.count] = static_cast<int16_t>(point.a);
        shape.c[shape.count] = static_cast<int16_t>(point.c);
        ++shape.count;
        shape.max_a = std::max<int16_t>(shape.max_a, static_cast<int16_t>(std::labs(point.a)));
        shape.max_c = std::max<int16_t>(shape.max_c, static_cast<int16_t>(std::labs(point.c)));
    });
    shape.radius = r;
    return &shape;
}

// False means nothing was drawn because the shape is not kept; a circle wholly off the surface
// counts as done and returns true.
bool draw_circle_from_shape(DrawingSurface& surface, double cx, double cy, double r, uint8_t colour) {
    const CircleShape* shape = kept_circle_shape(surface.circle_shapes, r);
    if (!shape) return false;
    // A kept radius is small, so the centre lies within a few hundred pixels of the surface.
    const long px = static_cast<long>(round_half_away(cx)), py = static_cast<long>(round_half_away(cy));
    const long left = px - shape->max_a, right = px + shape->max_a, top = py - shape->max_c, bottom = py + shape->max_c;
    if (right < 0 || bottom < 0 || left >= surface_width || top >= surface_height) return true;
    const int x0 = static_cast<int>(std::max(left, 0L)),
              x1 = static_cast<int>(std::min(right, long{surface_width - 1}));
    const int y0 = static_cast<int>(std::max(top, 0L)),
              y1 = static_cast<int>(std::min(bottom, long{surface_height - 1}));
    before_pixels_change(surface, x0, y0, x1, y1);
    // Clipping changed no edge. With px = 2 and max_a = 3, left is -1 but x0 is 0, so the tested
    // loop below runs instead.
    if (left == x0 && right == x1 && top == y0 && bottom == y1) {
        // Wholly on the surface, as the chart's markers are: no pixel needs a test.
        auto set = [&surface, colour](long x, long y) {
            surface.pixels[y][x] = colour;
            note_pixel_written(surface, static_cast<int>(x), static_cast<int>(y), colour);
        };
        for (int i = 0; i < shape->count; ++i) {
            const long a = shape->a[i], c = shape->c[i];
            set(px + a, py - c);
            set(px - a, py - c);
            set(px - a, py + c);
            set(px + a, py + c);
        }
    } else {
        for (int i = 0; i < shape->count; ++i) {
            const long a = shape->a[i], c = shape->c[i];
            const long xs[4] = {px + a, px - a, px - a, px + a};
            const long ys[4] = {py - c, py - c, py + c, py + c};
            for (int k = 0; k < 4; ++k) {
                if (xs[k] >= 0 && xs[k] < surface_width && ys[k] >= 0 && ys[k] < surface_height) {
                    surface.pixels[ys[k]][xs[k]] = colour;
                    note_pixel_written(surface, static_cast<int>(xs[k]), static_cast<int>(ys[k]), colour);
                }
            }
        }
    }
    after_pixels_change(surface, y0, y1);
    return true;
}
