// The look that decides whether the window has a new picture to present, and the hand-over of
// that picture to the window thread.
#include "snapshot/surface_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

bool shows_surface(const Snapshot& snapshot, const DrawingSurface& surface) {
    return snapshot.selected == surface.selected.load() &&
           std::memcmp(snapshot.pixels.data(), surface.pixels, snapshot.pixels.size()) == 0 &&
           std::memcmp(snapshot.palette, surface.palette, sizeof snapshot.palette) == 0;
}

TEST(SurfaceSnapshot, FirstLookIsANewPictureAndTheBlankStartUpScreenStaysUntouched) {
    auto surface = std::make_unique<DrawingSurface>();
    LastLook last;
    EXPECT_EQ(look_at(*surface, last), Look::new_picture);
    EXPECT_FALSE(last.copy.selected);
    EXPECT_EQ(look_at(*surface, last), Look::untouched);
}

// From a picture already seen, what one piece of drawing makes of the next look; the look after
// it finds the surface untouched, and the copy always shows what the surface shows.
TEST(SurfaceSnapshot, LookAfterDrawing) {
    const struct {
        const char* what;
        std::function<void(DrawingSurface&)> draw;
        Look expected;
    } cases[] = {
        {"nothing drawn", [](DrawingSurface&) {}, Look::untouched},
        {"a pixel drawn in its own colour", [](DrawingSurface& s) { set_pixel(s, 10, 20, 4); }, Look::same_picture},
        {"a palette entry set to its own colour", [](DrawingSurface& s) { set_palette_entry(s, 1, 0x2A0000); },
         Look::same_picture},
        {"a pixel drawn and drawn back",
         [](DrawingSurface& s) {
             set_pixel(s, 10, 20, 5);
             set_pixel(s, 10, 20, 4);
         },
         Look::same_picture},
        {"a pixel in another colour", [](DrawingSurface& s) { set_pixel(s, 639, 479, 9); }, Look::new_picture},
        {"a palette entry changed", [](DrawingSurface& s) { set_palette_entry(s, 1, 0x2A0015); }, Look::new_picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto surface = std::make_unique<DrawingSurface>();
        init_surface(*surface);
        set_pixel(*surface, 10, 20, 4);
        set_palette_entry(*surface, 1, 0x2A0000);
        LastLook last;
        ASSERT_EQ(look_at(*surface, last), Look::new_picture);
        c.draw(*surface);
        EXPECT_EQ(look_at(*surface, last), c.expected);
        EXPECT_TRUE(shows_surface(last.copy, *surface));
        EXPECT_EQ(look_at(*surface, last), Look::untouched);
    }
}

TEST(SurfaceSnapshot, SelectingTheSurfaceIsANewPictureEvenWhenSeenBeforeItsRevisionMoves) {
    auto surface = std::make_unique<DrawingSurface>();
    LastLook last;
    look_at(*surface, last);
    surface->selected.store(true);  // the program's store of the flag, seen before anything is drawn
    EXPECT_EQ(look_at(*surface, last), Look::new_picture);
    EXPECT_TRUE(last.copy.selected);
    init_surface(*surface);
    EXPECT_EQ(look_at(*surface, last), Look::new_picture);  // the default palette arrives
    EXPECT_TRUE(shows_surface(last.copy, *surface));
}

TEST(SnapshotExchange, TheWindowTakesOnlyTheNewestPictureAndEachOnce) {
    SnapshotExchange exchange;
    Snapshot shown;
    EXPECT_FALSE(exchange.take_newer(shown));
    Snapshot first, second;
    first.pixels[0] = 1;
    second.selected = true;
    second.pixels[1] = 2;
    second.palette[3] = Rgb{1, 2, 3};
    exchange.publish(first);
    exchange.publish(second);
    ASSERT_TRUE(exchange.take_newer(shown));
    EXPECT_TRUE(shown.selected);
    EXPECT_EQ(shown.pixels, second.pixels);
    EXPECT_EQ(shown.palette[3], (Rgb{1, 2, 3}));
    EXPECT_FALSE(exchange.take_newer(shown));
    exchange.publish(first);
    ASSERT_TRUE(exchange.take_newer(shown));
    EXPECT_FALSE(shown.selected);
    EXPECT_EQ(shown.pixels, first.pixels);
}

}  // namespace
