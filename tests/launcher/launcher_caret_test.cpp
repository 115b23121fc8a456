// The launcher's loop tells the input method where its caret is, so that the candidate window
// opens at the composition: run in-process on the headless host, the caret the text input was
// last given is looked at after each step of a composition.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/headless_host.h"
#include "host/host.h"
#include "launcher/launcher_run.h"
#include "launcher/launcher_state.h"
#include "testkit/testkit.h"

namespace {

struct Caret {
    int32_t x, y;
};

// The caret after `passes` passes of the input, the browser opened at dir.
Caret caretAfter(const testkit::TempDir& dir, const std::string& input, int64_t passes) {
    testkit::pinFonts("ipa");
    auto owned = host::makeHeadlessHost();
    host::HeadlessHost* hh = owned.get();
    std::string err;
    EXPECT_TRUE(host::parseInputScript(*hh, input, err)) << err;
    host::install(std::move(owned));
    launcher::RunOptions o;
    o.listFile = (dir / "games.list").string();
    o.browseFrom = dir.path().string();
    o.waitForEvents = false;
    o.beforePass = [&](int64_t pass) {
        if (pass > passes) return false;
        hh->scripted->beginPass(pass);
        return true;
    };
    EXPECT_EQ(launcher::runLauncher(o), 0);
    const Caret c{hh->textInput->caretX(), hh->textInput->caretY()};
    host::uninstall();
    return c;
}

TEST(LauncherCaret, TheCandidateWindowFollowsTheComposition) {
    // Insert opens the browser, whose path field takes the text.
    const std::string open = "2 key down 0xD2\n2 key up 0xD2\n3 text /a\n";
    const testkit::TempDir dir;
    const Caret typed = caretAfter(dir, open, 3);
    const Caret composing = caretAfter(dir, open + "4 compose 2 0 にわ\n", 4);
    const Caret converting = caretAfter(dir, open + "4 compose 2 0 にわ\n5 compose 0 1 庭\n", 5);
    using launcher::layout::kMargin, launcher::layout::kPathTop;
    // At the field's caret, inside the field, on its line.
    EXPECT_GT(typed.x, kMargin);
    EXPECT_EQ(typed.y, kPathTop + 5);
    EXPECT_EQ(composing.y, kPathTop + 5);
    // Past the two kana at the composition's end; back at its start while its first clause converts.
    EXPECT_GT(composing.x, typed.x + 20);
    EXPECT_EQ(converting.x, typed.x);
}

}  // namespace
