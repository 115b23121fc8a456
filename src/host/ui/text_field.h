#pragma once
// A one-line text field of the runtime's own screens: its text with what the input method is
// composing shown at the caret (the whole composition underlined thin, the clause being
// converted thick, the caret where the input method puts it), cut at the front when too long,
// the end kept in sight. It answers where its caret is, for the candidate window.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/ui/canvas.h"
#include "host/ui/text.h"

namespace host::ui {

// What the input method is composing, as its events give it: UTF-8, the caret and the length
// of the clause being converted in characters (0: none).
struct Composition {
    std::string text;
    int32_t cursor = 0, selected = 0;
    bool empty() const { return text.empty(); }
};

// Draws the field in r (white, outlined) with text (the caret at its end) and the composition
// at the caret. Returns the caret's rectangle.
Rect drawTextField(const Canvas& c, const Rect& r, const UiFont& font, std::u16string_view text,
                   const Composition& composing);

}  // namespace host::ui
