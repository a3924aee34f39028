// The Desktop table as each backend fills it: every entry set (a missed one would be a null call
// on the program thread), and a table with one missing refused when the program is made.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/program.h"
#include "headless/headless_desktop.h"
#include "fake/fake_desktop.h"
#ifdef HEARMAP_TEST_X11_DESKTOP
#include "x11/x11_desktop.h"
#endif

namespace {

TEST(DesktopTable, TheHeadlessDesktopFillsEveryEntry) {
    HeadlessDesktop headless;
    EXPECT_EQ(missing_desktop_entries(headless.desktop), "");
}

TEST(DesktopTable, TheFakeDesktopFillsEveryEntryWithAndWithoutWokenSleeps) {
    FakeDesktop fake;
    EXPECT_EQ(missing_desktop_entries(fake.desktop), "");
    fake.offer_woken_sleeps();
    EXPECT_EQ(missing_desktop_entries(fake.desktop), "");
}

#ifdef HEARMAP_TEST_X11_DESKTOP
TEST(DesktopTable, TheX11DesktopFillsEveryEntry) {
    WindowLink link;
    X11Desktop context;
    context.link = &link;
    EXPECT_EQ(missing_desktop_entries(make_x11_desktop(context)), "");
}
#endif

TEST(DesktopTable, AMissingEntryIsNamedAndTheProgramRefusesTheTable) {
    FakeDesktop fake;
    fake.desktop.show_dialog = nullptr;
    fake.desktop.end_process = nullptr;
    EXPECT_EQ(missing_desktop_entries(fake.desktop), "show_dialog end_process");
    EXPECT_THROW(Program program(fake.desktop), std::invalid_argument);
}

}  // namespace
