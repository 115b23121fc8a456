/*
 * Turns raw events into Nav actions and keeps the focus state those actions change.
 * NavReader::read maps one event to at most one action, remembering the pointer position and each
 * stick's side between calls. FocusRow takes the pointer actions, tracks the focused, lit and held
 * items by index, and gathers repaint requests in a flag that takeChanged clears. FocusList keeps
 * a selected row and the top of the window that shows it, both valid only against the count its
 * owner has set.
 */
#include "host/ui/navigation.h"

#include <algorithm>
#include <string>

namespace host::ui {

// Relies on the codes in each row being consecutive: kKeyQ + 2 is the third key of the first row
// and gives 'E'.
char keyLetter(int32_t key) {
    // The letter rows of the keyboard, by scan code.
    static constexpr struct {
        int32_t first;
        const char* letters;
    } kRows[] = {{kKeyQ, "QWERTYUIOP"}, {kKeyA, "ASDFGHJKL"}, {kKeyZ, "ZXCVBNM"}};
    for (const auto& r : kRows) {
        const int32_t n = int32_t(std::char_traits<char>::length(r.letters));
        if (key >= r.first && key < r.first + n) return r.letters[key - r.first];
    }
    return 0;
}

namespace {

// The keys that move in a list of rows or edit it.
Nav listKey(int32_t key) {
    static constexpr struct {
        int32_t key;
        Nav nav;
    } kKeys[] = {{kKeyPageUp, Nav::PagePrev}, {kKeyPageDown, Nav::PageNext}, {kKeyHome, Nav::First},
                 {kKeyEnd, Nav::Last},        {kKeyInsert, Nav::Insert},     {kKeyDelete, Nav::Delete},
                 {kKeyBackspace, Nav::Erase}};
    for (const auto& k : kKeys)
        if (k.key == key) return k.nav;
    return Nav::None;
}

}  // namespace

NavInput NavReader::read(const Event& e) {
    NavInput in;
    switch (e.type) {
        case EventType::KeyDown:
            // The Alt combinations are tested first, since the plain Return test below would
            // otherwise take Alt+Return as Activate.
            if (e.key == kKeyF4 && (e.value & ModAlt)) in.nav = Nav::Close;
            else if (e.key == kKeyReturn && (e.value & ModAlt)) in.nav = Nav::SwitchDisplay;
            else if (e.key == kKeyReturn || e.key == kKeyPadEnter || e.key == kKeySpace) {
                in.nav = Nav::Activate;
                in.types = e.key == kKeySpace;
            } else if (e.key == kKeyEscape) in.nav = Nav::Cancel;
            else if (e.key == kKeyTab) in.nav = (e.value & ModShift) ? Nav::Prev : Nav::Next;
            else if (e.key == kKeyLeft || e.key == kKeyRight) {
                in.nav = e.key == kKeyLeft ? Nav::Prev : Nav::Next;
                in.axis = NavAxis::X;
            } else if (e.key == kKeyUp || e.key == kKeyDown) {
                in.nav = e.key == kKeyUp ? Nav::Prev : Nav::Next;
                in.axis = NavAxis::Y;
            } else if (const Nav n = listKey(e.key); n != Nav::None) in.nav = n;
            else if (const char l = keyLetter(e.key); l && !(e.value & (ModAlt | ModCtrl))) {
                in.nav = Nav::Letter;
                in.letter = l;
                in.types = true;
            }
            break;
        case EventType::CloseRequest:
        case EventType::Destroy: in.nav = Nav::Close; break;
        case EventType::MouseMove:
            in.nav = Nav::PointerMove;
            x_ = in.x = e.x, y_ = in.y = e.y;
            moved_ = true;
            break;
        case EventType::MouseButton:
            if (e.button != 0) break;
            in.nav = e.value ? Nav::PointerDown : Nav::PointerUp;
            in.x = moved_ ? x_ : e.x, in.y = moved_ ? y_ : e.y;
            break;
        case EventType::JoyButton:
            // Only presses act; a release has value 0 and leaves the action at None.
            if (e.value && e.button == 0) in.nav = Nav::Activate;
            else if (e.value && e.button == 1) in.nav = Nav::Cancel;
            break;
        case EventType::JoyAxis: {
            if (e.button > 1) break;
            // Values from kStickLow to kStickHigh count as centred, so small wobbles around the
            // middle move nothing.
            const int32_t side = e.value < kStickLow ? -1 : e.value > kStickHigh ? 1 : 0;
            auto it = std::find_if(sticks_.begin(), sticks_.end(),
                                   [&](const Stick& s) { return s.device == e.device && s.axis == e.button; });
            if (it == sticks_.end()) it = sticks_.insert(sticks_.end(), Stick{e.device, e.button, 0});
            // A move is reported only on arriving at a new side: sides 0, 1, 1, 0, 1 give Next,
            // nothing, nothing as the stick is held and centred, then Next again. A jump straight
            // from -1 to 1 also counts.
            if (side != 0 && side != it->side) {
                in.nav = side < 0 ? Nav::Prev : Nav::Next;
                in.axis = e.button == 0 ? NavAxis::X : NavAxis::Y;
            }
            it->side = side;
            break;
        }
        default: break;
    }
    return in;
}

void FocusRow::setItems(std::vector<Rect> rects, int32_t focused) {
    rects_ = std::move(rects);
    // An empty row is handled apart because clamp needs an upper bound no lower than its lower
    // one.
    focused_ = rects_.empty() ? 0 : std::clamp<int32_t>(focused, 0, int32_t(rects_.size()) - 1);
    // The old indices mean nothing for the new rectangles, so a press begun before the change
    // cannot end as a click.
    lit_ = held_ = -1;
    changed_ = true;
}

int32_t FocusRow::hit(int32_t x, int32_t y) const {
    for (size_t i = 0; i < rects_.size(); ++i) {
        const Rect& r = rects_[i];
        // Right and bottom edges are exclusive, so items that touch do not share a pixel; where
        // items overlap, the first wins.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return int32_t(i);
    }
    return -1;
}

void FocusRow::moveFocus(int32_t by) {
    const int32_t n = size();
    if (n == 0) return;
    // The remainder of a negative number is negative in C++, hence the added n: with 3 items,
    // focus 0 and a step of -1, -1 + 3 = 2 is the last item.
    focus(((focused_ + by) % n + n) % n);
}

void FocusRow::focus(int32_t i) {
    if (i < 0 || i >= size() || i == focused_) return;
    focused_ = i;
    changed_ = true;
}

std::optional<int32_t> FocusRow::pointer(const NavInput& in) {
    const int32_t over = hit(in.x, in.y);
    if (over != lit_) lit_ = over, changed_ = true;
    if (in.nav == Nav::PointerDown) {
        // A press beside the items stores -1, so dragging onto an item and letting go there does
        // not click it.
        held_ = over;
        if (over >= 0) focus(over);
        changed_ = true;
    } else if (in.nav == Nav::PointerUp) {
        const int32_t was = held_;
        held_ = -1;
        changed_ = true;
        if (was >= 0 && was == over) return over;
    }
    return std::nullopt;
}

bool FocusRow::takeChanged() {
    const bool c = changed_;
    changed_ = false;
    return c;
}

bool FocusList::moveBy(int32_t by) {
    if (count_ <= 0) return false;
    selected_ = std::clamp(selected_ + by, 0, count_ - 1);
    if (selected_ < top_) top_ = selected_;
    // Scrolls just far enough to make the selection the last shown row: with 5 rows shown from 0,
    // moving from row 4 to 5 sets the top to 5 - 5 + 1 = 1.
    if (selected_ >= top_ + shown_) top_ = selected_ - shown_ + 1;
    return true;
}

int32_t FocusList::hit(int32_t x, int32_t y) const {
    const int32_t h = first_.height();
    // The height test also guards the division below. With rows 20 high and row 3 on top, a point
    // 45 pixels down is row 3 + 2 = 5.
    if (h <= 0 || x < first_.left || x >= first_.right || y < first_.top || y >= first_.top + shown_ * h) return -1;
    const int32_t row = top_ + (y - first_.top) / h;
    return row < count_ ? row : -1;
}

}  // namespace host::ui
