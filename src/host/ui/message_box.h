#pragma once
// A message box as the runtime draws it over its page: caption bar, the style's icon, the text
// wrapped to fit, and a row of buttons, centred on the page. It only lays out, draws and reads
// input; running it as a modal layer is modal_dialogs.h's.
//
// Answers: Return and Space press the focused button (the default one until the focus moves),
// Escape and a controller's second button the cancel button (none for Yes and No: nothing
// happens), a button's first letter in English presses it (in every language, as the labels
// give it: "はい(Y)"), the pointer lights and clicks them. Closing
// (the close box, Alt+F4, the window going) answers as the cancel button would, 0 for Yes and
// No, which have none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dialogs.h"
#include "host/ui/canvas.h"
#include "host/ui/navigation.h"
#include "host/ui/text.h"

namespace host::ui {

struct BoxButton {
    int32_t answer;
    std::u16string label;
    char letter;  // the upper-case letter that presses it
};

// The buttons of a style, left to right.
std::vector<BoxButton> boxButtons(Buttons buttons);
// What Escape presses: the cancel button's answer, or nullopt (Yes and No).
std::optional<int32_t> boxEscapeAnswer(Buttons buttons);
// What closing the box answers.
int32_t boxCloseAnswer(Buttons buttons);

struct BoxContent {
    std::u16string text, caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int32_t defaultButton = 0;  // position; one beyond the buttons means the first
    // Buttons of the box's own in place of the style's (the style still says what Escape and
    // closing answer).
    std::vector<BoxButton> own{};
};

class MessageBox {
public:
    MessageBox(BoxContent content, Fonts* fonts);
    // Lays the box out centred on a page of this size.
    void layout(int32_t pageWidth, int32_t pageHeight);
    const Rect& frame() const { return frame_; }
    Buttons style() const { return content_.buttons; }
    const std::vector<std::u16string>& lines() const { return lines_; }
    // The box's buttons' rectangles and states, for tests and pointer input.
    const FocusRow& buttons() const { return row_; }
    void draw(const Canvas& c) const;
    // Reads one action; the answer when it ends the box. closed is set when the action was a
    // close (the caller hands the close on to the game once the box is gone).
    std::optional<int32_t> handle(const NavInput& in, bool& closed);
    // A change a repaint should show happened since the last call.
    bool takeChanged() { return row_.takeChanged(); }

    static constexpr int32_t kTextHeight = 16, kCaptionHeight = 24, kPad = 14, kButtonHeight = 26, kButtonGap = 10,
                             kLineGap = 4, kMinWidth = 260;

private:
    BoxContent content_;
    UiFont font_;
    std::vector<BoxButton> list_;
    std::vector<std::u16string> lines_;
    Rect frame_, textArea_;
    FocusRow row_;
};

}  // namespace host::ui
