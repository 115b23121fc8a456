#pragma once
// What the launcher shows and how the player's input moves it: the list of games with its
// buttons (Play, Add a game, Remove, Quit), and the folder browser Add opens (the folders of
// one folder, the path typed in, Open, Parent, Home, Add folder, Cancel). Keyboard,
// pointer and controller go through one set of moves; the drawing reads the state only. The
// buttons are the toolkit's rows of items and the lists its scrolled lists, and the input is
// read by its reader, as its other screens read theirs.
#include <cstdint>
#include <string>

#include "host/events.h"
#include "host/types.h"
#include "host/ui/navigation.h"
#include "host/ui/text_field.h"
#include "launcher/folder_browser.h"
#include "launcher/game_list.h"

namespace launcher {

enum class Screen : uint8_t { List, Browser };
enum class ListButton : int32_t { Play, Add, Remove, Quit, Count };
enum class BrowserButton : int32_t { Open, Parent, Home, Add, Cancel, Count };

// What the loop around the launcher does after an event.
enum class Outcome : uint8_t { Nothing, Redraw, Play, Quit };

// Where the pieces lie on the 800x600 page, shared by the drawing and the pointer.
namespace layout {
inline constexpr int32_t kMargin = 24, kTitleHeight = 56, kRowHeight = 44, kBrowserRowHeight = 28;
inline constexpr int32_t kListTop = 96, kListRows = 8, kBrowserTop = 132, kBrowserRows = 12;
inline constexpr int32_t kButtonTop = 520, kButtonHeight = 40, kButtonGap = 12;
inline constexpr int32_t kPathTop = 88, kPathHeight = 32;
inline constexpr int32_t kStatusTop = 480;
}  // namespace layout

class LauncherState {
public:
    LauncherState(GameList& list, std::string browseFrom);

    Outcome handle(const host::Event& e);
    // A folder dropped onto the window, or given in any other way: added or refused, said.
    Outcome addFolder(const std::string& folder);
    // A folder given that holds no game: said, as a refused Add is.
    void refused(const std::string& folder, const std::string& reason);
    // The game Play chose (valid after Outcome::Play), and what the loop says when it ended.
    const Game& chosen() const;
    void gameEnded(int status);

    Screen screen() const { return screen_; }
    const GameList& list() const { return list_; }
    const FolderBrowser& browser() const { return browser_; }
    int32_t selected() const { return shownRows().selected(); }
    int32_t firstShown() const { return shownRows().top(); }
    int32_t focusedButton() const { return buttons().focused(); }
    int32_t buttonCount() const;
    const std::string& typed() const { return typed_; }
    // What the input method composes into the typed path now (empty when nothing).
    const host::ui::Composition& composing() const { return composing_; }
    const std::string& status() const { return status_; }
    // The path the status line begins with ("PATH: why"), or "": the drawing may shorten it.
    const std::string& statusPath() const { return statusPath_; }
    bool statusIsError() const { return statusError_; }
    // The button under the pointer now, or -1; the rectangle of button i.
    int32_t litButton() const { return buttons().lit(); }
    static host::Rect buttonRect(Screen s, int32_t i);
    static const char* buttonLabel(Screen s, int32_t i);

private:
    Outcome press(int32_t button);
    Outcome pressList(ListButton b);
    Outcome pressBrowser(BrowserButton b);
    Outcome moveRow(int32_t by);
    Outcome pointer(const host::ui::NavInput& in);
    Outcome navigate(const host::ui::NavInput& in);
    // Shows a screen, its button under the pointer lit.
    void show(Screen s);
    host::ui::FocusRow& buttons() { return screen_ == Screen::List ? listButtons_ : browserButtons_; }
    const host::ui::FocusRow& buttons() const { return screen_ == Screen::List ? listButtons_ : browserButtons_; }
    // The rows of the screen shown, counted as they are now.
    host::ui::FocusList& rows();
    const host::ui::FocusList& shownRows() const { return screen_ == Screen::List ? listRows_ : browserRows_; }
    void say(std::string text, bool error, std::string path = {});
    void openBrowser();
    void afterBrowse(bool ok, const std::string& reason);
    bool edited() const;  // the typed path is not the folder shown

    GameList& list_;
    FolderBrowser browser_;
    std::string browseFrom_;
    Screen screen_ = Screen::List;
    host::ui::FocusList listRows_{
        {layout::kMargin, layout::kListTop, 800 - layout::kMargin, layout::kListTop + layout::kRowHeight},
        layout::kListRows};
    host::ui::FocusList browserRows_{
        {layout::kMargin, layout::kBrowserTop, 800 - layout::kMargin, layout::kBrowserTop + layout::kBrowserRowHeight},
        layout::kBrowserRows};
    host::ui::NavReader nav_;
    host::ui::FocusRow listButtons_, browserButtons_;
    host::ui::NavInput pointer_{host::ui::Nav::PointerMove, -1, -1};  // where the pointer last was
    std::string typed_, status_, statusPath_;
    host::ui::Composition composing_;
    bool statusError_ = false;
};

}  // namespace launcher
