// The toolkit's reading of the input and its scrolled list of rows.
#include "host/ui/navigation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::ui::Nav;
using host::ui::NavAxis;

host::Event keyDown(int32_t key, int32_t mods = 0) {
    host::Event e;
    e.type = host::EventType::KeyDown;
    e.key = key, e.value = mods;
    return e;
}

// Each key says its action, which way a move points, and whether it types text as well.
TEST(NavReader, SaysWhichWayAMovePointsAndWhichKeysType) {
    const struct {
        const char* name;
        int32_t key, mods;
        Nav nav;
        NavAxis axis;
        bool types;
    } cases[] = {
        {"Left", host::kKeyLeft, 0, Nav::Prev, NavAxis::X, false},
        {"Right", host::kKeyRight, host::ModCtrl, Nav::Next, NavAxis::X, false},
        {"Up", host::kKeyUp, 0, Nav::Prev, NavAxis::Y, false},
        {"Down", host::kKeyDown, host::ModShift, Nav::Next, NavAxis::Y, false},
        {"Tab", host::kKeyTab, 0, Nav::Next, NavAxis::None, false},
        {"Shift+Tab", host::kKeyTab, host::ModShift, Nav::Prev, NavAxis::None, false},
        {"Page Up", host::kKeyPageUp, 0, Nav::PagePrev, NavAxis::None, false},
        {"Page Down", host::kKeyPageDown, 0, Nav::PageNext, NavAxis::None, false},
        {"Home", host::kKeyHome, 0, Nav::First, NavAxis::None, false},
        {"End", host::kKeyEnd, 0, Nav::Last, NavAxis::None, false},
        {"Insert", host::kKeyInsert, 0, Nav::Insert, NavAxis::None, false},
        {"Delete", host::kKeyDelete, 0, Nav::Delete, NavAxis::None, false},
        {"Backspace", host::kKeyBackspace, 0, Nav::Erase, NavAxis::None, false},
        {"Return", host::kKeyReturn, 0, Nav::Activate, NavAxis::None, false},
        {"Enter", host::kKeyPadEnter, 0, Nav::Activate, NavAxis::None, false},
        {"Space", host::kKeySpace, 0, Nav::Activate, NavAxis::None, true},
        {"a letter", host::kKeyA, 0, Nav::Letter, NavAxis::None, true},
        {"Alt+Return", host::kKeyReturn, host::ModAlt, Nav::SwitchDisplay, NavAxis::None, false},
        {"Escape", host::kKeyEscape, 0, Nav::Cancel, NavAxis::None, false},
        {"F1", host::kKeyF1, 0, Nav::None, NavAxis::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::ui::NavReader r;
        const host::ui::NavInput in = r.read(keyDown(c.key, c.mods));
        EXPECT_EQ(in.nav, c.nav);
        EXPECT_EQ(in.axis, c.axis);
        EXPECT_EQ(in.types, c.types);
    }
}

// A stick's X moves across as Left and Right do, its Y up and down as the arrows do.
TEST(NavReader, AStickMovesAlongItsOwnAxis) {
    const struct {
        int32_t axis, value;
        Nav nav;
        NavAxis way;
    } cases[] = {{0, 0, Nav::Prev, NavAxis::X},
                 {0, 65535, Nav::Next, NavAxis::X},
                 {1, 0, Nav::Prev, NavAxis::Y},
                 {1, 65535, Nav::Next, NavAxis::Y},
                 {2, 65535, Nav::None, NavAxis::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " " + std::to_string(c.value));
        host::ui::NavReader r;
        host::Event e;
        e.type = host::EventType::JoyAxis;
        e.button = c.axis, e.value = c.value;
        const host::ui::NavInput in = r.read(e);
        EXPECT_EQ(in.nav, c.nav);
        EXPECT_EQ(in.axis, c.way);
    }
}

// Ten rows, four shown from (10, 100), 20 high: a move stops at the ends and scrolls the
// window just far enough that the selected row shows.
TEST(FocusList, AMoveStopsAtTheEndsAndKeepsTheSelectedRowShown) {
    const struct {
        int32_t by, selected, top;
    } steps[] = {{-1, 0, 0}, {3, 3, 0}, {1, 4, 1}, {4, 8, 5}, {5, 9, 6}, {-4, 5, 5}, {-1, 4, 4}, {-10, 0, 0}};
    host::ui::FocusList l({10, 100, 210, 120}, 4);
    l.setCount(10);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.by);
        EXPECT_TRUE(l.moveBy(s.by));
        EXPECT_EQ(l.selected(), s.selected);
        EXPECT_EQ(l.top(), s.top);
    }
    EXPECT_TRUE(l.select(7));
    EXPECT_EQ(l.top(), 4);
    l.reset();
    EXPECT_EQ(l.selected(), 0);
    EXPECT_EQ(l.top(), 0);
    l.setCount(0);
    EXPECT_FALSE(l.moveBy(1)) << "no rows: nothing moves";
    EXPECT_EQ(l.selected(), 0);
}

// Only a shown row that is there is hit; the window's scroll counts.
TEST(FocusList, HitsOnlyTheRowsShownThatAreThere) {
    host::ui::FocusList l({10, 100, 210, 120}, 4);
    l.setCount(6);
    l.select(5);  // rows 2..5 shown
    const struct {
        int32_t x, y, row;
    } cases[] = {{10, 100, 2}, {209, 119, 2},  {100, 120, 3}, {100, 179, 5},
                 {9, 110, -1}, {210, 110, -1}, {100, 99, -1}, {100, 180, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(l.hit(c.x, c.y), c.row);
    }
    l.setCount(4);  // rows 4 and 5 went
    EXPECT_EQ(l.hit(100, 130), 3);
    EXPECT_EQ(l.hit(100, 140), -1);
}

}  // namespace
