/*
 * Paints panels, buttons and icons straight onto a canvas from a few filled and outlined shapes.
 * The functions keep no state, so callers pass position, label and button state on each call.
 * Within each one the order of calls is the stacking order: background first, then outlines, marks
 * or text over it.
 */
#include "host/ui/widgets.h"

#include <algorithm>

namespace host::ui {
namespace {

constexpr uint32_t kMark = 0xFFFFFFFF, kWarningMark = 0xFF202020;

}  // namespace

Rect drawPanel(const Canvas& c, const Rect& r, const UiFont& font, std::u16string_view caption, int32_t captionHeight) {
    fillRect(c, r, colour::kFace);
    // The body leaves out the one-pixel outline; with a caption it starts right below the bar
    // instead, so a panel at 100 with a caption of 24 has its body from 124.
    Rect body{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (captionHeight > 0) {
        const Rect bar{r.left, r.top, r.right, r.top + captionHeight};
        fillRect(c, bar, colour::kCaption);
        // The caption is cut at the bar's right edge rather than running over the outline.
        const Canvas inBar{c.pixels, std::min(c.width, bar.right - 6), c.height, c.pitch};
        // Centred by height: a font of 16 in a bar of 24 starts 4 pixels down.
        font.draw(inBar, bar.left + 8, bar.top + (captionHeight - font.height()) / 2, caption, colour::kCaptionText);
        body.top = bar.bottom;
    }
    // Stroked last, since the face and the caption bar both fill up to the panel's edge and would
    // cover it.
    strokeRect(c, r, colour::kEdge);
    return body;
}

void drawButton(const Canvas& c, const Rect& r, const UiFont& font, std::u16string_view label, ButtonState state,
                bool focused) {
    const uint32_t face = state == ButtonState::Pressed ? colour::kButtonPressed
                          : state == ButtonState::Lit   ? colour::kButtonLit
                                                        : colour::kButton;
    fillRect(c, r, face);
    strokeRect(c, r, colour::kEdge);
    // Set two pixels in, so the focus ring lies inside the edge and both stay visible.
    if (focused) strokeRect(c, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, colour::kFocus, 2);
    const int32_t w = font.measure(label);
    // A pressed button's label moves one pixel right and down, as if pushed in.
    const int32_t shift = state == ButtonState::Pressed ? 1 : 0;
    font.draw(c, r.left + (r.width() - w) / 2 + shift, r.top + (r.height() - font.height()) / 2 + shift, label,
              colour::kText);
}

void drawIcon(const Canvas& c, int32_t x, int32_t y, Icon icon) {
    // Half the size serves as both the disc's centre and its radius. Many marks below use fixed
    // pixel offsets, so a change to kIconSize needs them placed anew.
    constexpr int32_t s = kIconSize, m = s / 2;
    switch (icon) {
        case Icon::None: return;
        case Icon::Information:
            fillDisc(c, x + m, y + m, m, colour::kInformation);
            fillRect(c, {x + m - 2, y + 7, x + m + 2, y + 11}, kMark);   // the dot of the "i"
            fillRect(c, {x + m - 2, y + 13, x + m + 2, y + 25}, kMark);  // its stem
            return;
        case Icon::Warning:
            fillTriangleUp(c, {x, y + 1, x + s, y + s - 1}, colour::kWarning);
            fillRect(c, {x + m - 2, y + 10, x + m + 2, y + 21}, kWarningMark);
            fillRect(c, {x + m - 2, y + 24, x + m + 2, y + 28}, kWarningMark);
            return;
        case Icon::Error:
            fillDisc(c, x + m, y + m, m, colour::kError);
            // A cross of two thick diagonals.
            for (int32_t i = 8; i < s - 8; ++i) {
                // Each step paints a 3 by 3 block one pixel further along, so blocks overlap into
                // an unbroken stroke. The next line mirrors it: at i = 8 the centres are x + 8 and
                // x + s - 9.
                fillRect(c, {x + i - 1, y + i - 1, x + i + 2, y + i + 2}, kMark);
                fillRect(c, {x + s - 1 - i - 1, y + i - 1, x + s - 1 - i + 2, y + i + 2}, kMark);
            }
            return;
        case Icon::Question:
            fillDisc(c, x + m, y + m, m, colour::kQuestion);
            // A "?" of blocks: the hook, the stem, the dot.
            fillRect(c, {x + 10, y + 7, x + 22, y + 10}, kMark);
            // The right side of the hook, below its top bar; the next block is the short left tip,
            // and the one after leads back in to the stem.
            fillRect(c, {x + 19, y + 10, x + 22, y + 16}, kMark);
            fillRect(c, {x + 10, y + 10, x + 13, y + 13}, kMark);
            fillRect(c, {x + 14, y + 15, x + 20, y + 18}, kMark);
            fillRect(c, {x + 14, y + 18, x + 17, y + 21}, kMark);
            // Two empty rows, y + 21 and y + 22, separate the dot from the stem.
            fillRect(c, {x + 14, y + 23, x + 17, y + 26}, kMark);
            return;
    }
}

}  // namespace host::ui
