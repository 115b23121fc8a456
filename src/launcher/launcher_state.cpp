/*
 * Turns host events into changes of the two screens and tells the surrounding loop what to do
 * through an Outcome. handle() sorts events by type and passes keys, pointer and controller input
 * through the reader to navigate(), which moves a row or the button focus, or ends in pressList()
 * or pressBrowser(). Both screens share the status line and the last pointer position, and screen_
 * decides which rows and buttons a move reaches, so it has to be switched before they are used. In
 * the browser, edited text takes precedence over the selected row.
 */
#include "launcher/launcher_state.h"

#include "common/i18n.h"
#include "launcher/folder_browser.h"

namespace launcher {
namespace {

// Count stands last in each enum, so its value is the number of buttons: 4 for the list, 5 for the
// browser.
int32_t count(Screen s) { return s == Screen::List ? int32_t(ListButton::Count) : int32_t(BrowserButton::Count); }

std::vector<host::Rect> buttonRects(Screen s) {
    std::vector<host::Rect> r;
    for (int32_t i = 0; i < count(s); ++i) r.push_back(LauncherState::buttonRect(s, i));
    return r;
}

}  // namespace

// An empty list starts with the focus on Add, since Play does nothing without a game. The browser
// opens no folder until Add is first pressed.
LauncherState::LauncherState(GameList& list, std::string browseFrom) : list_(list), browseFrom_(std::move(browseFrom)) {
    listButtons_.setItems(buttonRects(Screen::List),
                          int32_t(list_.games().empty() ? ListButton::Add : ListButton::Play));
    browserButtons_.setItems(buttonRects(Screen::Browser), int32_t(BrowserButton::Open));
}

// The buttons of a hidden screen get no pointer moves, so the last position is replayed to light
// the right one. It is kept as a move, never as a press, so nothing is pressed by the switch.
void LauncherState::show(Screen s) {
    screen_ = s;
    buttons().pointer(pointer_);
}

// An emptied path counts as not edited, so Open and Add folder then go by the row.
bool LauncherState::edited() const { return !typed_.empty() && typed_ != shownPath(browser_.folder()); }

int32_t LauncherState::buttonCount() const { return count(screen_); }

// With 4 buttons w is (800 - 48 - 36) / 4 = 179, and button 1 spans 215 to 394. With 5 the
// division gives 140 and drops the remainder, so the last button ends at 772 instead of 776.
host::Rect LauncherState::buttonRect(Screen s, int32_t i) {
    using namespace layout;
    const int32_t n = count(s);
    const int32_t w = (800 - 2 * kMargin - (n - 1) * kButtonGap) / n;
    const int32_t x = kMargin + i * (w + kButtonGap);
    return {x, kButtonTop, x + w, kButtonTop + kButtonHeight};
}

// The labels stand in the order of the enums, and i must be below the screen's button count.
// Translation happens at each call, not when the tables are set up.
const char* LauncherState::buttonLabel(Screen s, int32_t i) {
    using gsx::trMark;
    static const char* const list[] = {trMark("Play"), trMark("Add a game"), trMark("Remove"), trMark("Quit")};
    static const char* const browser[] = {trMark("Open"), trMark("Parent"), trMark("Home"), trMark("Add folder"),
                                          trMark("Cancel")};
    return gsx::tr(s == Screen::List ? list[i] : browser[i]);
}

// There is no bounds check: the list must hold the selected row, so pressList() tests for an empty
// list first.
const Game& LauncherState::chosen() const { return list_.games()[size_t(listRows_.selected())]; }

void LauncherState::gameEnded(int status) {
    const std::string& t = chosen().title;
    if (status == 0) say(gsx::trFill("%s ended.", {t}), false);
    else if (status < 0) say(gsx::trFill("%s could not be started.", {t}), true);
    else say(gsx::trFill("%s ended with status %s.", {t, std::to_string(status)}), true);
}

// All three fields are replaced together, so no path or error mark outlives its message. The path
// is read for the text before it is moved away.
void LauncherState::say(std::string text, bool error, std::string path) {
    status_ = path.empty() ? std::move(text) : path + ": " + text;
    statusPath_ = std::move(path);
    statusError_ = error;
}

void LauncherState::refused(const std::string& folder, const std::string& reason) {
    say(reason, true, shownPath(normalFolder(folder)));
}

// The count is set again on each use, because adding, removing or opening a folder changes the
// number of rows.
host::ui::FocusList& LauncherState::rows() {
    host::ui::FocusList& r = screen_ == Screen::List ? listRows_ : browserRows_;
    r.setCount(screen_ == Screen::List ? int32_t(list_.games().size()) : int32_t(browser_.entries().size()));
    return r;
}

Outcome LauncherState::moveRow(int32_t by) { return rows().moveBy(by) ? Outcome::Redraw : Outcome::Nothing; }

// The same normalised path is given to the list and searched for afterwards, so the two compare
// equal. A refusal leaves the screen and the typed text as they were.
Outcome LauncherState::addFolder(const std::string& folder) {
    std::string why;
    const std::string p = normalFolder(folder);
    if (!list_.add(p, why)) {
        say(why, true, shownPath(p));
        return Outcome::Redraw;
    }
    const auto& g = list_.games();
    int32_t row = listRows_.selected();
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].path == p) row = int32_t(i);
    // The screen is switched first because rows() follows screen_; the row is selected before the
    // message because chosen() reads it.
    show(Screen::List);
    composing_ = {};
    rows().select(row);
    listButtons_.focus(int32_t(ListButton::Play));
    say(list_.saved() ? gsx::trFill("Added %s.", {chosen().title}) : gsx::tr("Added, but the list could not be kept."),
        !list_.saved());
    return Outcome::Redraw;
}

void LauncherState::openBrowser() {
    std::string why;
    // The folder of an earlier visit is kept; the starting folder is tried only when there is
    // none, and home only if that fails.
    if (browser_.folder().empty() && !browser_.open(browseFrom_, why)) browser_.home(why);
    show(Screen::Browser);
    browserRows_.reset();
    browserButtons_.focus(int32_t(BrowserButton::Open));
    typed_ = shownPath(browser_.folder());
    say(gsx::tr("Choose the folder of a game; the ones marked GAME hold one."), false);
}

// On failure the rows and typed text stay, so the player can correct the path. On success the text
// becomes the new folder's path, which makes edited() false again.
void LauncherState::afterBrowse(bool ok, const std::string& reason) {
    if (!ok) {
        say(reason, true);
        return;
    }
    browserRows_.reset();
    typed_ = shownPath(browser_.folder());
    say(browser_.folderIsGame() ? gsx::tr("This folder holds a game: Add folder adds it.") : "", false);
}

Outcome LauncherState::pressList(ListButton b) {
    const auto& games = list_.games();
    switch (b) {
        case ListButton::Play:
            if (games.empty()) return Outcome::Nothing;
            if (chosen().missing) {
                say(gsx::trFill("%s is missing: its folder is not there or holds no game.", {shownPath(chosen().path)}),
                    true);
                return Outcome::Redraw;
            }
            return Outcome::Play;
        case ListButton::Add: openBrowser(); return Outcome::Redraw;
        case ListButton::Remove: {
            if (games.empty()) return Outcome::Nothing;
            // Copied, since the message needs the title after the game has left the list.
            const std::string t = chosen().title;
            list_.remove(size_t(listRows_.selected()));
            if (!rows().moveBy(0)) listRows_.reset();
            say(list_.saved() ? gsx::trFill("Removed %s from the list.", {t})
                              : gsx::tr("Removed, but the list could not be kept."),
                !list_.saved());
            return Outcome::Redraw;
        }
        case ListButton::Quit: return Outcome::Quit;
        default: return Outcome::Nothing;
    }
}

Outcome LauncherState::pressBrowser(BrowserButton b) {
    std::string why;
    const auto& e = browser_.entries();
    const size_t row = size_t(browserRows_.selected());
    switch (b) {
        case BrowserButton::Open:
            // The reason is passed by reference, so afterBrowse() sees what the call wrote into
            // it, whichever argument is evaluated first.
            if (edited()) afterBrowse(browser_.openTyped(typed_, why), why);
            else if (!e.empty()) afterBrowse(browser_.open(e[row].path, why), why);
            return Outcome::Redraw;
        case BrowserButton::Parent:
            afterBrowse(browser_.up(), gsx::tr("This is the top folder."));
            return Outcome::Redraw;
        case BrowserButton::Home: afterBrowse(browser_.home(why), why); return Outcome::Redraw;
        case BrowserButton::Add:
            // The folder the row points at, or the folder shown when the row is its parent.
            if (edited()) return addFolder(browser_.typedFolder(typed_));
            // The empty test must come first, as row is an index only when there are entries.
            if (e.empty() || e[row].parent) return addFolder(browser_.folder());
            return addFolder(e[row].path);
        case BrowserButton::Cancel:
            show(Screen::List);
            // A composition left over would make handle() ignore keys the next time the browser is
            // shown.
            composing_ = {};
            say("", false);
            return Outcome::Redraw;
        default: return Outcome::Nothing;
    }
}

// The same index means different things per screen: 2 is Remove in the list and Home in the
// browser.
Outcome LauncherState::press(int32_t button) {
    return screen_ == Screen::List ? pressList(ListButton(button)) : pressBrowser(BrowserButton(button));
}

Outcome LauncherState::pointer(const host::ui::NavInput& in) {
    using host::ui::Nav;
    // Stored as a move whatever the event was, for show() to replay later.
    pointer_ = {Nav::PointerMove, in.x, in.y};
    host::ui::FocusRow& b = buttons();
    const int32_t lit = b.lit();
    b.pointer(in);  // lights the button under the pointer; a press focuses it
    const Outcome out = b.lit() != lit ? Outcome::Redraw : Outcome::Nothing;
    if (in.nav != Nav::PointerDown) return out;
    // A button acts when it is pressed, as a row does.
    if (b.lit() >= 0) return press(b.lit());
    // A click on a row selects it; a click on the selected row plays it or opens it.
    const int32_t row = rows().hit(in.x, in.y);
    if (row < 0) return out;
    // With row 3 selected, a click on row 5 only selects it; a second click there plays or opens
    // it.
    if (row == selected()) {
        if (screen_ == Screen::List) return pressList(ListButton::Play);
        return pressBrowser(BrowserButton::Open);
    }
    rows().select(row);
    return Outcome::Redraw;
}

// Keys, pointer and controller, as the toolkit reads them: a move up or down goes along the
// rows, any other along the buttons; a controller's stick moves as the arrows do.
Outcome LauncherState::navigate(const host::ui::NavInput& in) {
    using host::ui::Nav;
    switch (in.nav) {
        case Nav::PointerMove:
        case Nav::PointerDown:
        case Nav::PointerUp: return pointer(in);
        case Nav::Prev:
        case Nav::Next: {
            const int32_t by = in.nav == Nav::Prev ? -1 : 1;
            if (in.axis == host::ui::NavAxis::Y) return moveRow(by);
            buttons().moveFocus(by);
            return Outcome::Redraw;
        }
        case Nav::PagePrev: return moveRow(-rows().shown());
        case Nav::PageNext: return moveRow(rows().shown());
        // A step as long as the whole list covers the distance from whichever row is selected.
        case Nav::First: return moveRow(-rows().count());
        case Nav::Last: return moveRow(rows().count());
        // The launcher's window stays a window: Alt+Return presses as Return does.
        case Nav::SwitchDisplay:
        case Nav::Activate:
            if (in.types && screen_ == Screen::Browser) return Outcome::Nothing;  // typed text
            return press(buttons().focused());
        case Nav::Cancel: return screen_ == Screen::Browser ? pressBrowser(BrowserButton::Cancel) : Outcome::Nothing;
        case Nav::Insert:
            return screen_ == Screen::List ? pressList(ListButton::Add) : pressBrowser(BrowserButton::Add);
        case Nav::Delete: return screen_ == Screen::List ? pressList(ListButton::Remove) : Outcome::Nothing;
        case Nav::Erase:
            if (screen_ != Screen::Browser) return Outcome::Nothing;
            // With no text left to erase, the key goes up a folder, and a successful move fills in
            // that folder's path.
            if (typed_.empty()) return pressBrowser(BrowserButton::Parent);
            // One whole UTF-8 character goes: its continuation bytes, then the byte it starts with.
            while (typed_.size() > 1 && (uint8_t(typed_.back()) & 0xC0) == 0x80) typed_.pop_back();
            // For the bytes E3 81 82 the loop drops 82 and 81, and this drops E3. The loop stops
            // at one byte, so there is one left to remove here.
            typed_.pop_back();
            return Outcome::Redraw;
        default: return Outcome::Nothing;
    }
}

Outcome LauncherState::handle(const host::Event& e) {
    using host::EventType;
    switch (e.type) {
        case EventType::CloseRequest:
        case EventType::Destroy: return Outcome::Quit;
        case EventType::Expose: return Outcome::Redraw;
        // Only the sign counts: each wheel event moves one row, however large its value.
        case EventType::Wheel: return moveRow(e.value > 0 ? -1 : 1);
        case EventType::TextInput:
            if (screen_ != Screen::Browser) return Outcome::Nothing;
            typed_ += e.text;
            // Committed text ends the composition, so keys work on the screen again.
            composing_ = {};
            return Outcome::Redraw;
        case EventType::TextEditing:
            if (screen_ != Screen::Browser) return Outcome::Nothing;
            composing_ = {e.text, e.value, e.button};
            return Outcome::Redraw;
        case EventType::KeyDown:
            // While the input method composes, the keys edit the composition, not the screen.
            if (screen_ == Screen::Browser && !composing_.empty()) return Outcome::Nothing;
            break;
        case EventType::JoyAxis:
            // Controllers outside the supported range are dropped before the reader sees their
            // axis.
            if (e.device < 0 || e.device >= host::kMaxControllers) return Outcome::Nothing;
            break;
        case EventType::MouseMove:
        case EventType::MouseButton:
        case EventType::JoyButton: break;
        default: return Outcome::Nothing;
    }
    return navigate(nav_.read(e));
}

}  // namespace launcher
