/*
 * Runs the launcher window as one loop: each pass drains the waiting events into the state, acts
 * on the outcome, echoes a changed status and repaints only when something has changed. A game is
 * run from inside the loop, so no further pass happens until it ends. The result is 5 when the
 * window cannot be created, and 0 after a quit or once beforePass returns false.
 */
#include "launcher/launcher_run.h"

#include <vector>

#include "common/cp932.h"
#include "common/i18n.h"
#include "host/host.h"
#include "launcher/launch.h"
#include "launcher/launcher_draw.h"
#include "launcher/launcher_state.h"

namespace launcher {
namespace {

constexpr int32_t kWidth = 800, kHeight = 600;
constexpr int32_t kPassMs = 16;

}  // namespace

int runLauncher(const RunOptions& o) {
    host::Host& h = host::current();
    if (!h.display->create(kWidth, kHeight, false)) return 5;
    h.display->setTitle(gsx::tr("gsx launcher"));
    h.display->show(true);
    GameList list(o.listFile, o.bundledFolder);
    list.load();
    LauncherState state(list, o.browseFrom);
    if (!o.refusedFolder.empty()) state.refused(o.refusedFolder, o.refusedReason);
    const LauncherPainter painter(h.fonts.get());
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    const host::ui::Canvas page{pixels.data(), kWidth, kHeight, kWidth * 4};
    bool dirty = true;
    std::string said;
    for (int64_t pass = 1;; ++pass) {
        if (o.beforePass && !o.beforePass(pass)) break;
        Outcome out = Outcome::Nothing;
        // Polling stops at once on Quit or Play, so a later event cannot replace that outcome.
        for (host::Event e; out != Outcome::Quit && out != Outcome::Play && h.events->poll(e);) {
            const Outcome o1 = e.type == host::EventType::Drop ? state.addFolder(e.text) : state.handle(e);
            if (o1 != Outcome::Nothing) out = o1;
            // Marked here and not from out after the loop: a Redraw followed by another outcome in
            // the same pass must still repaint.
            if (o1 == Outcome::Redraw) dirty = true;
            // The typed path takes text only while the browser shows, from the next event on.
            if (h.textInput && (state.screen() == Screen::Browser) != h.textInput->started())
                state.screen() == Screen::Browser ? h.textInput->start() : h.textInput->stop();
        }
        if (out == Outcome::Quit) break;
        if (out == Outcome::Play) {
            h.display->show(false);
            const int status = runGame(o.program, state.chosen().path, o.gameArgs);
            state.gameEnded(status);
            h.display->show(true);
            dirty = true;
        }
        if (o.echo && state.status() != said) {
            // An emptied status is remembered too, though not printed, so the same message is
            // printed again if it returns in a later pass.
            said = state.status();
            if (!said.empty()) std::fprintf(o.echo, "launcher: %s\n", gsx::utf8ToLocale(said).c_str());
        }
        if (dirty) {
            const host::Rect caret = painter.draw(state, page);
            // The input method's candidate window goes under the composition.
            if (h.textInput && !caret.empty())
                h.textInput->setCaretRect(caret.left, caret.top, caret.width(), caret.height());
            h.display->present({pixels.data(), kWidth, kHeight, kWidth * 4}, {}, 0, 0);
            dirty = false;
        }
        // Without waitForEvents the passes run back to back, with no sleep between them.
        if (o.waitForEvents) h.clock->sleepMs(kPassMs);
    }
    return 0;
}

}  // namespace launcher
