#pragma once
// Focus and input for the runtime's own screens: the host's events (keyboard, pointer, game
// controller) turned into a few actions, a row of items that one of them has the focus of
// and the pointer lights and presses, and a scrolled list of rows, one of them selected.
//
// Promises: the keyboard's codes are the engine's (the keyboard's scan codes: Return 0x1C,
// Escape 0x01, ...); a controller's first button activates and its second cancels, its stick
// or pad moves the focus once per push. Pointer positions are page pixels; a button press is
// taken where the pointer last moved to (where the press itself says, before any move).
#include <cstdint>
#include <optional>
#include <vector>

#include "host/events.h"
#include "host/key_codes.h"
#include "host/types.h"

namespace host::ui {

// SwitchDisplay: Alt+Return, which switches between the window and full screen, never presses.
// The keys after it move in a list of rows (Page Up, Page Down, Home, End) or edit one (Insert,
// Delete, Backspace); a row of buttons reads them as nothing.
enum class Nav : uint8_t {
    None,
    Next,
    Prev,
    Activate,
    Cancel,
    Close,
    PointerMove,
    PointerDown,
    PointerUp,
    Letter,
    SwitchDisplay,
    PagePrev,
    PageNext,
    First,
    Last,
    Insert,
    Delete,
    Erase
};

// Which way a Next or Prev points: X for Left and Right and a stick's X, Y for Up and Down and
// a stick's Y, None for Tab. A row of buttons takes both as along the row.
enum class NavAxis : uint8_t { None, X, Y };

struct NavInput {
    Nav nav = Nav::None;
    int32_t x = 0, y = 0;  // the pointer, for the pointer actions
    char letter = 0;       // an upper-case letter typed, for Letter
    NavAxis axis = NavAxis::None;
    bool types = false;  // the key types text too (Space, a letter), which a text field takes instead
};

// The letter a key code types (upper case), or 0.
char keyLetter(int32_t key);

// Turns events into actions. It keeps the controllers' stick positions, so that holding a
// stick over moves the focus once, not on every report.
class NavReader {
public:
    NavInput read(const Event& e);

private:
    struct Stick {
        int32_t device, axis, side;  // side: -1, 0, 1
    };
    std::vector<Stick> sticks_;
    bool moved_ = false;
    int32_t x_ = 0, y_ = 0;
};

// A row of items (buttons) with their rectangles: which has the focus, which the pointer
// lights, which it holds pressed.
class FocusRow {
public:
    void setItems(std::vector<Rect> rects, int32_t focused);
    int32_t size() const { return int32_t(rects_.size()); }
    const Rect& rect(int32_t i) const { return rects_[size_t(i)]; }
    int32_t focused() const { return focused_; }
    int32_t lit() const { return lit_; }
    // Pressed shows only while the pointer is still over the item it went down on.
    bool pressed(int32_t i) const { return held_ == i && lit_ == i; }
    // The item under a page position, or -1.
    int32_t hit(int32_t x, int32_t y) const;
    void moveFocus(int32_t by);  // wraps around
    void focus(int32_t i);
    // Pointer handling: returns the item clicked (down and up on the same one), if any.
    std::optional<int32_t> pointer(const NavInput& in);
    // A change a repaint should show happened since the last call.
    bool takeChanged();

private:
    std::vector<Rect> rects_;
    int32_t focused_ = 0, lit_ = -1, held_ = -1;
    bool changed_ = true;
};

// A column of rows of which a window shows, one selected: a move stops at the ends and
// scrolls the window so that the selected row stays in it. The rows counted are the owner's
// to say (setCount) before the list is moved or hit.
class FocusList {
public:
    // The first shown row's rectangle; the others lie below it, as high, `shown` of them.
    FocusList(Rect firstRow, int32_t shown) : first_(firstRow), shown_(shown) {}
    void setCount(int32_t n) { count_ = n; }
    int32_t count() const { return count_; }
    int32_t shown() const { return shown_; }
    int32_t selected() const { return selected_; }
    int32_t top() const { return top_; }  // the first row shown
    // False, and nothing moved, when there are no rows.
    bool moveBy(int32_t by);
    bool select(int32_t row) { return moveBy(row - selected_); }
    void reset() { selected_ = top_ = 0; }  // the first row, shown first
    // The row under a page position, or -1.
    int32_t hit(int32_t x, int32_t y) const;

private:
    Rect first_;
    int32_t shown_, count_ = 0, selected_ = 0, top_ = 0;
};

}  // namespace host::ui
