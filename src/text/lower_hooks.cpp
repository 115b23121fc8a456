/*
 * Installs the text layer's functions in the hook tables through which the platform, script and
 * graphics layers call it.
 */
#include "text/text_room.h"

#include "graphics/graphics_hooks.h"
#include "platform/platform_hooks.h"
#include "script/script_hooks.h"
#include "text/text_services.h"
#include "text/text_state.h"
#include "text/text_window.h"

void TXTfillLowerHooks() {
    gPlatformHooks.refreshMenuInput = MNUrefreshInputFrame;

    ScriptHooks& s = gScriptHooks;
    s.initFonts = TXTinitFonts;
    // Glyph pictures borrow a surface, so they go before the fonts.
    s.deleteFonts = [] {
        TXTunloadGlyphPic();
        TXTdeleteFonts();
    };

    // The first window whose mark is shown wins. When the result is 0 the three outputs are left
    // untouched, so the result has to be tested first.
    gGraphicsHooks.waitMark = [](int32_t* x, int32_t* y, int32_t* kind) {
        for (const TextWindow& w : gText.windows)
            if (w.markShown) {
                *x = w.markX;
                *y = w.markY;
                *kind = w.markKind;
                return int32_t(1);
            }
        return int32_t(0);
    };
}
