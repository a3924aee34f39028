#include "window_rules/changed_areas.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_empty(const PixelRect& rect) { return rect.width == 0; }

long long cost(const PixelRect& rect, int overhead) {
    return static_cast<long long>(rect.width) * rect.height + overhead;
}

bool cheaper_joined(const PixelRect& a, const PixelRect& b, int overhead) {
    return cost(joined(a, b), overhead) <= cost(a, overhead) + cost(b, overhead);
}

// Widens `rect` (empty or not) to take in the pixels [left, right) of row y.
void take_in(PixelRect& rect, int left, int right, int y) {
    const PixelRect row{left, y, right - left, 1};
    rect = is_empty(rect) ? row : joined(rect, row);
}

// The tight rectangle of each tile's changes in the band of rows [top, bottom), an empty one for
// a tile without any.
std::vector<PixelRect> tile_changes(const uint8_t* before, const uint8_t* after, int width, int top, int bottom,
                                    int pixel_bytes) {
    const int columns = (width + changed_tile_width - 1) / changed_tile_width;
    std::vector<PixelRect> tiles(static_cast<size_t>(columns));
    const size_t row_bytes = static_cast<size_t>(width) * pixel_bytes;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* old_row = before + static_cast<size_t>(y) * row_bytes;
        const uint8_t* new_row = after + static_cast<size_t>(y) * row_bytes;
        if (std::memcmp(old_row, new_row, row_bytes) == 0) continue;
        auto differs = [&](int x) {
            return std::memcmp(old_row + static_cast<size_t>(x) * pixel_bytes,
                               new_row + static_cast<size_t>(x) * pixel_bytes, static_cast<size_t>(pixel_bytes)) != 0;
        };
        for (int column = 0; column < columns; ++column) {
            const int tile_left = column * changed_tile_width;
            const int tile_right = std::min(width, tile_left + changed_tile_width);
            int left = tile_left;
            while (left < tile_right && !differs(left)) ++left;
            if (left == tile_right) continue;
            int right = tile_right;
            while (!differs(right - 1)) --right;
            take_in(tiles[static_cast<size_t>(column)], left, right, y);
        }
    }
    return tiles;
}

}  // namespace

PixelRect joined(const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return PixelRect{left, top, right - left, bottom - top};
}

std::vector<PixelRect> changed_rectangles(const uint8_t* before, const uint8_t* after, int width, int height,
                                          int pixel_bytes, int overhead) {
    std::vector<PixelRect> finished;
    // The rectangles that reach the bottom of the band above, which the next band may extend.
    std::vector<PixelRect> open;
    for (int top = 0; top < height; top += changed_tile_height) {
        const int bottom = std::min(height, top + changed_tile_height);

        // Along the band, from the left.
        std::vector<PixelRect> band;
        for (const PixelRect& tile : tile_changes(before, after, width, top, bottom, pixel_bytes)) {
            if (is_empty(tile)) continue;
            if (!band.empty() && cheaper_joined(band.back(), tile, overhead)) band.back() = joined(band.back(), tile);
            else band.push_back(tile);
        }

        // Down from the band above: each of the band's rectangles joins one that already reached
        // into this band, or else one of the band above.
        std::vector<PixelRect> reaching;
        for (const PixelRect& rect : band) {
            auto join_first_cheaper = [&](std::vector<PixelRect>& candidates) {
                for (PixelRect& candidate : candidates)
                    if (cheaper_joined(candidate, rect, overhead)) {
                        candidate = joined(candidate, rect);
                        return true;
                    }
                return false;
            };
            if (join_first_cheaper(reaching)) continue;
            auto above = std::find_if(open.begin(), open.end(), [&](const PixelRect& candidate) {
                return cheaper_joined(candidate, rect, overhead);
            });
            if (above != open.end()) {
                reaching.push_back(joined(*above, rect));
                open.erase(above);
            } else {
                reaching.push_back(rect);
            }
        }
        finished.insert(finished.end(), open.begin(), open.end());
        open = std::move(reaching);
    }
    finished.insert(finished.end(), open.begin(), open.end());
    std::sort(finished.begin(), finished.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return finished;
}
