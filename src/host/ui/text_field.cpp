/*
 * Draws a single line in three steps: the field, the committed text shortened from the front, then
 * the composition and caret after it. Positions come from measuring prefixes of the text, so marks
 * line up with the glyphs. The input method counts characters while strings count UTF-16 units,
 * and unitOf converts between them.
 */
#include "host/ui/text_field.h"

#include <algorithm>

#include "host/ui/widgets.h"

namespace host::ui {
namespace {

constexpr int32_t kPadX = 6, kPadY = 6;
constexpr uint32_t kField = 0xFFFFFFFF;

bool high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// The UTF-16 index of the n-th character of s (its end past the last).
size_t unitOf(std::u16string_view s, int32_t n) {
    // A surrogate pair advances by two units for one character; a count past the end stops at the
    // end.
    size_t i = 0;
    for (int32_t k = 0; k < n && i < s.size(); ++k) i += high(s[i]) && i + 1 < s.size() ? 2 : 1;
    return i;
}

}  // namespace

Rect drawTextField(const Canvas& c, const Rect& r, const UiFont& font, std::u16string_view text,
                   const Composition& composing) {
    fillRect(c, r, kField);
    strokeRect(c, r, colour::kEdge);
    const std::u16string comp = fromUtf8(composing.text);
    const size_t caret = unitOf(comp, std::max(composing.cursor, 0));
    // With cursor 1 and 2 selected, the clause covers the second and third characters. Negative
    // values count as 0.
    const size_t selEnd = unitOf(comp, std::max(composing.cursor, 0) + std::max(composing.selected, 0));
    // The front goes, a character at a time, until all from there to the composition's end fits.
    std::u16string shown(text);
    const std::u16string dots = u"…";
    size_t cut = 0;
    // A field 200 wide leaves 200 - 12 - 8 = 180 pixels for text.
    const int32_t room = r.width() - 2 * kPadX - 8;
    // The dots are measured too once anything is cut. If the composition alone is too wide, the
    // loop ends with all the text gone.
    while (cut < shown.size() && font.measure((cut ? dots : u"") + shown.substr(cut) + comp) > room)
        cut += high(shown[cut]) && cut + 1 < shown.size() ? 2 : 1;
    const std::u16string head = (cut ? dots : u"") + shown.substr(cut);
    const int32_t top = r.top + kPadY;
    const int32_t x0 = r.left + kPadX;
    const int32_t x1 = x0 + font.draw(c, x0, top, head, colour::kText);
    // Narrowing the width but keeping the pitch cuts drawing short of the right outline without
    // disturbing row addresses.
    const Canvas inside{c.pixels, std::min(c.width, r.right - 2), c.height, c.pitch};
    int32_t caretX = x1;
    if (!comp.empty()) {
        font.draw(inside, x1, top, comp, colour::kText);
        const int32_t base = top + font.height() + 1;
        const int32_t end = x1 + font.measure(comp);
        fillRect(inside, {x1, base, end, base + 1}, colour::kText);
        if (selEnd > caret) {
            const int32_t s0 = x1 + font.measure(std::u16string_view(comp).substr(0, caret));
            const int32_t s1 = x1 + font.measure(std::u16string_view(comp).substr(0, selEnd));
            // One pixel is left off each end so that the thick line stands apart from its
            // neighbours.
            fillRect(inside, {s0 + 1, base, s1 - 1, base + 3}, colour::kText);
        }
        caretX = x1 + font.measure(std::u16string_view(comp).substr(0, caret));
    }
    const Rect caretBox{caretX + 1, r.top + kPadY - 1, caretX + 3, r.bottom - kPadY + 1};
    fillRect(inside, caretBox, colour::kFocus);
    return caretBox;
}

}  // namespace host::ui
