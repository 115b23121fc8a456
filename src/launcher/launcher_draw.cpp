#include "launcher/launcher_draw.h"

#include "common/i18n.h"
#include "host/ui/text.h"
#include "host/ui/text_field.h"
#include "host/ui/widgets.h"

namespace launcher {
namespace {

using host::Rect;
using namespace host::ui;
namespace ui = host::ui;

// The launcher's own look beside the toolkit's colours: the sky behind the panel, the list's
// rows, the words said in passing and in refusal, a folder's mark (a game's is the toolkit's green).
constexpr uint32_t kBackground = 0xFF1E2A44;  // as the icon's evening sky
constexpr uint32_t kRowSelected = 0xFFCCDAF0;
constexpr uint32_t kRowLine = 0xFFD0D0D0;
constexpr uint32_t kDim = 0xFF606060;
constexpr uint32_t kMissing = 0xFFB02020;
constexpr uint32_t kFolderMark = 0xFFC89B3C;
constexpr int32_t kScrollWidth = 8, kStatusLine = 18;

// Which part of a text too wide is kept: the end for a path (its last folders tell most), both
// ends for a name (two long names that differ at the end still look different).
enum class Keep : uint8_t { End, Ends };

// Text cut to a width, "…" where it was cut; a character goes whole, a surrogate pair with
// both its halves.
std::u16string fit(const UiFont& f, std::u16string t, int32_t width, Keep keep) {
    if (f.measure(t) <= width) return t;
    const std::u16string dots = u"…";
    auto low = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    if (keep == Keep::End) {
        while (!t.empty() && f.measure(dots + t) > width) {
            t.erase(0, 1);
            if (!t.empty() && low(t.front())) t.erase(0, 1);
        }
        return dots + t;
    }
    std::u16string head = t.substr(0, t.size() / 2), tail = t.substr(t.size() / 2);
    if (!tail.empty() && low(tail.front())) head += tail.front(), tail.erase(0, 1);
    while (!(head.empty() && tail.empty()) && f.measure(head + dots + tail) > width) {
        if (head.size() > tail.size()) {
            head.pop_back();
            if (!head.empty() && head.back() >= 0xD800 && head.back() <= 0xDBFF) head.pop_back();
        } else {
            tail.erase(0, 1);
            if (!tail.empty() && low(tail.front())) tail.erase(0, 1);
        }
    }
    return head + dots + tail;
}

}  // namespace

struct LauncherPainter::Faces {
    UiFont title, text, small;
    explicit Faces(host::Fonts* f) : title(f, 24), text(f, 20), small(f, 16) {}
};

LauncherPainter::LauncherPainter(host::Fonts* fonts) : faces_(new Faces(fonts)) {}
LauncherPainter::~LauncherPainter() { delete faces_; }

Rect LauncherPainter::draw(const LauncherState& s, const Canvas& page) const {
    using namespace layout;
    const Faces& f = *faces_;
    fillRect(page, page.bounds(), kBackground);
    const bool list = s.screen() == Screen::List;
    Rect caret{};
    const Rect panel{kMargin / 2, kMargin / 2, 800 - kMargin / 2, 600 - kMargin / 2};
    drawPanel(page, panel, f.title,
              fromUtf8(list ? gsx::tr("gsx — the games") : gsx::tr("Add a game — choose its folder")), kTitleHeight);

    const int32_t left = kMargin, right = 800 - kMargin;
    if (list) {
        const auto& games = s.list().games();
        if (games.empty())
            f.text.draw(page, left + 8, kListTop + 8,
                        fromUtf8(gsx::tr("No game yet: Add a game chooses the folder of one.")), kDim);
        // More games than rows: a bar at the right shows where the rows shown lie in the list.
        const int32_t n = int32_t(games.size()), bar = n > kListRows ? kScrollWidth + 8 : 0;
        if (bar) {
            const Rect track{right - kScrollWidth, kListTop, right, kListTop + kListRows * kRowHeight};
            fillRect(page, track, kRowLine);
            const int32_t h = track.height() * kListRows / n, y = track.top + track.height() * s.firstShown() / n;
            fillRect(page, {track.left, y, track.right, std::min(track.bottom, y + std::max(h, 12))}, kDim);
        }
        for (int32_t r = 0; r < kListRows && s.firstShown() + r < n; ++r) {
            const int32_t i = s.firstShown() + r;
            const Game& g = games[size_t(i)];
            const Rect row{left, kListTop + r * kRowHeight, right - bar, kListTop + (r + 1) * kRowHeight};
            if (i == s.selected()) fillRect(page, row, kRowSelected);
            fillRect(page, {row.left, row.bottom - 1, row.right, row.bottom}, kRowLine);
            std::u16string title = fromUtf8(g.title);
            if (g.missing) title += fromUtf8(gsx::tr(" (missing)"));
            f.text.draw(page, row.left + 8, row.top + 2, fit(f.text, title, row.width() - 16 - bar, Keep::Ends),
                        g.missing ? kMissing : colour::kText);
            f.small.draw(page, row.left + 8, row.top + 24,
                         fit(f.small, fromUtf8(shownPath(g.path)), row.width() - 16 - bar, Keep::End), kDim);
        }
    } else {
        const FolderBrowser& b = s.browser();
        const Rect field{left, kPathTop, right, kPathTop + kPathHeight};
        caret = drawTextField(page, field, f.text, fromUtf8(s.typed()), s.composing());
        const auto& entries = b.entries();
        for (int32_t r = 0; r < kBrowserRows && s.firstShown() + r < int32_t(entries.size()); ++r) {
            const int32_t i = s.firstShown() + r;
            const BrowserEntry& e = entries[size_t(i)];
            const Rect row{left, kBrowserTop + r * kBrowserRowHeight, right, kBrowserTop + (r + 1) * kBrowserRowHeight};
            if (i == s.selected()) fillRect(page, row, kRowSelected);
            // A folder's mark: a tab and a body; a game's is green with GAME beside it.
            const uint32_t mark = e.isGame ? colour::kQuestion : kFolderMark;
            fillRect(page, {row.left + 6, row.top + 7, row.left + 14, row.top + 10}, mark);
            fillRect(page, {row.left + 6, row.top + 10, row.left + 26, row.top + 22}, mark);
            const std::u16string name = fromUtf8(e.parent ? gsx::tr(".. (the folder above)") : e.name.c_str());
            f.text.draw(page, row.left + 34, row.top + 4, fit(f.text, name, row.width() - 120, Keep::Ends),
                        colour::kText);
            if (e.isGame) f.small.draw(page, row.right - 60, row.top + 6, fromUtf8(gsx::tr("GAME")), colour::kQuestion);
        }
        if (entries.size() <= 1)
            f.small.draw(page, left + 8, kBrowserTop + int32_t(entries.size()) * kBrowserRowHeight + 6,
                         fromUtf8(gsx::tr("(no folder inside)")), kDim);
    }

    // The status line: what was done, or why not.
    if (!s.status().empty()) {
        const int32_t width = right - left - 16;
        auto lines = wrapText(f.small, fromUtf8(s.status()), width);
        // Too long for its two lines: the reason is kept whole, on a line of its own, the path
        // it follows cut in its middle to the line above, which the status line grows by.
        int32_t top = kStatusTop;
        if (lines.size() > 2 && !s.statusPath().empty()) {
            lines = wrapText(f.small, fromUtf8(s.status().substr(s.statusPath().size() + 2)), width);
            if (lines.size() > 2) lines.resize(2);
            lines.insert(lines.begin(), fit(f.small, fromUtf8(s.statusPath() + ":"), width, Keep::Ends));
            top -= kStatusLine * (int32_t(lines.size()) - 2);
        }
        for (size_t i = 0; i < lines.size() && i < 3; ++i)
            f.small.draw(page, left + 8, top + int32_t(i) * kStatusLine, lines[i], s.statusIsError() ? kMissing : kDim);
    }
    for (int32_t i = 0; i < s.buttonCount(); ++i) {
        const ButtonState st = i == s.litButton() ? ButtonState::Lit : ButtonState::Normal;
        drawButton(page, LauncherState::buttonRect(s.screen(), i), f.text,
                   fromUtf8(LauncherState::buttonLabel(s.screen(), i)), st, i == s.focusedButton());
    }
    return caret;
}

}  // namespace launcher
