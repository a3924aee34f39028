// Where two pictures of the same size differ, as the rectangles the window sends to the X server:
// after a refresh only the pixels that changed are sent, so that a display reached over a network
// (ssh -X, a VPN) gets a few kilobytes instead of the whole picture. Each rectangle costs what it
// covers and a fixed overhead (the requests that carry it); rectangles near each other become one
// where that one costs no more than the two.
#pragma once

#include <cstdint>
#include <vector>

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The pictures are looked at in tiles of this size; a tile's changes are one rectangle at first,
// as tight as its changed pixels.
constexpr int changed_tile_width = 16, changed_tile_height = 16;

// Rectangles that together cover every pixel in which `after` differs from `before` (`width` x
// `height` pixels of `pixel_bytes` bytes each, rows packed), and nothing outside the picture; none
// when the pictures are equal. A rectangle costs its pixels and `overhead` more; the tiles'
// rectangles are joined along each band of tiles from the left, and to the rectangles of the band
// above, wherever the joined rectangle costs no more than the two apart. In order of their tops.
std::vector<PixelRect> changed_rectangles(const uint8_t* before, const uint8_t* after, int width, int height,
                                          int pixel_bytes, int overhead);

// The rectangle that covers both.
PixelRect joined(const PixelRect& a, const PixelRect& b);
