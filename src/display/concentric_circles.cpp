#include "display/concentric_circles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/rounding.h"
#include "display/surface_pixels.h"

namespace {

// The stamp of the run of radii, worked out now if it is new; null for radii whose shapes are not
// kept or reach too far.
const ConcentricStamp* concentric_stamp(DrawingSurface& surface, const CircleRing* rings, int count) {
    ConcentricStamps& kept = surface.concentric_stamps;
    for (const ConcentricStamp& stamp : kept.stamps) {
        if (stamp.ring_count != count) continue;
        if (std::equal(rings, rings + count, stamp.radii,
                       [](const CircleRing& ring, double r) { return ring.radius == r; }))
            return &stamp;
    }
    constexpr int side = 2 * ConcentricStamp::max_reach + 1;
    int last_ring[side][side];
    for (auto& row : last_ring) std::fill(std::begin(row), std::end(row), -1);
    int reach_x = 0, reach_y = 0;
    for (int i = 0; i < count; ++i) {
        const CircleShape* shape = kept_circle_shape(surface.circle_shapes, rings[i].radius);
        if (!shape || shape->max_a > ConcentricStamp::max_reach || shape->max_c > ConcentricStamp::max_reach)
            return nullptr;
        reach_x = std::max<int>(reach_x, shape->max_a);
        reach_y = std::max<int>(reach_y, shape->max_c);
        // The four points of each traced point, as draw_circle_from_shape sets them.
        for (int k = 0; k < shape->count; ++k) {
            const int a = shape->a[k], c = shape->c[k], m = ConcentricStamp::max_reach;
            last_ring[m - c][m + a] = last_ring[m - c][m - a] = last_ring[m + c][m - a] = last_ring[m + c][m + a] = i;
        }
    }
    ConcentricStamp& stamp = kept.stamps[kept.next];
    kept.next = (kept.next + 1) % static_cast<int>(std::size(kept.stamps));
    stamp = ConcentricStamp{};
    stamp.ring_count = count;
    for (int i = 0; i < count; ++i) stamp.radii[i] = rings[i].radius;
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (last_ring[y][x] != i) continue;
                stamp.offsets[stamp.count++] =
                    (y - ConcentricStamp::max_reach) * surface_width + (x - ConcentricStamp::max_reach);
            }
        }
        stamp.ring_ends[i] = stamp.count;
    }
    stamp.reach_x = reach_x;
    stamp.reach_y = reach_y;
    return &stamp;
}

}  // namespace

bool draw_circles_at_once(DrawingSurface& surface, double cx, double cy, const CircleRing* rings, int count) {
    if (count < 1 || count > ConcentricStamp::max_rings || surface_blocked(surface)) return false;
    if (!std::isfinite(cx) || !std::isfinite(cy)) return false;
    for (int i = 0; i < count; ++i)
        if (!(rings[i].radius >= 0.5 && rings[i].radius <= ConcentricStamp::max_reach)) return false;
    // Within reach of the surface the centres are small, and round as draw_circle_from_shape rounds.
    if (!(cx > -1e6 && cx < 1e6 && cy > -1e6 && cy < 1e6)) return false;
    const long px = static_cast<long>(round_half_away(cx)), py = static_cast<long>(round_half_away(cy));
    const ConcentricStamp* stamp = concentric_stamp(surface, rings, count);
    if (!stamp) return false;
    const long left = px - stamp->reach_x, right = px + stamp->reach_x;
    const long top = py - stamp->reach_y, bottom = py + stamp->reach_y;
    if (left < 0 || top < 0 || right >= surface_width || bottom >= surface_height) return false;
    // Each circle's own box lies within this one, and kept glyphs drawn early are what the rules
    // drew already.
    before_pixels_change(surface, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                         static_cast<int>(bottom));
    // Each pixel of the stamp is written once, with the colour of the circle that sets it last.
    uint8_t* centre = &surface.pixels[py][px];
    uint8_t* noted = surface.overlay ? surface.overlay->pixels.data() + py * surface_width + px : nullptr;
    const int32_t* offsets = stamp->offsets;
    for (int i = 0, k = 0; i < count; ++i) {
        const uint8_t colour = static_cast<uint8_t>(rings[i].colour & 15);
        const int end = stamp->ring_ends[i];
        if (noted) {
            for (; k < end; ++k) centre[offsets[k]] = noted[offsets[k]] = colour;
        } else {
            for (; k < end; ++k) centre[offsets[k]] = colour;
        }
    }
    after_pixels_change(surface, static_cast<int>(top), static_cast<int>(bottom));
    return true;
}
