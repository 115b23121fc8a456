/*
 * Lays out a message box, draws it and turns navigation input into the answer that ends it. The
 * constructor settles the text and the button list; layout then wraps the text and places
 * everything for a given page size, and has to run before draw, which only reads what it stored.
 * The button list and the focus row share one order, so an index from the row picks the label and
 * the answer.
 */
#include "host/ui/message_box.h"

#include <algorithm>

#include "common/i18n.h"
#include "host/ui/widgets.h"

namespace host::ui {

std::vector<BoxButton> boxButtons(Buttons buttons) {
    // The labels are the player's language; the letter pressing a button stays the English one.
    using gsx::trMark;
    // The letter is the first of the English label, already upper case, which handle relies on
    // because it compares letters exactly.
    auto b = [](int32_t answer, const char* english) {
        return BoxButton{answer, fromUtf8(gsx::tr(english)), char(english[0])};
    };
    const BoxButton ok = b(AnswerOk, trMark("OK")), cancel = b(AnswerCancel, trMark("Cancel"));
    const BoxButton yes = b(AnswerYes, trMark("Yes")), no = b(AnswerNo, trMark("No"));
    const BoxButton retry = b(AnswerRetry, trMark("Retry"));
    switch (buttons) {
        case Buttons::Ok: return {ok};
        case Buttons::OkCancel: return {ok, cancel};
        case Buttons::AbortRetryIgnore:
            return {b(AnswerAbort, trMark("Abort")), retry, b(AnswerIgnore, trMark("Ignore"))};
        case Buttons::YesNoCancel: return {yes, no, cancel};
        case Buttons::YesNo: return {yes, no};
        case Buttons::RetryCancel: return {retry, cancel};
    }
    // Reached only by a value that is none of the listed styles, which gets a single OK button.
    return {ok};
}

std::optional<int32_t> boxEscapeAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok: return AnswerOk;
        case Buttons::YesNo: return std::nullopt;
        // This style has no cancel button, so Abort takes its part.
        case Buttons::AbortRetryIgnore: return AnswerAbort;
        default: return AnswerCancel;
    }
}

// For Yes and No this still yields a value, so closing ends the box where Escape leaves it open.
int32_t boxCloseAnswer(Buttons buttons) { return boxEscapeAnswer(buttons).value_or(0); }

// The list is built from content_, not from the parameter, which has been moved from by then;
// content_ must therefore stay declared before list_.
MessageBox::MessageBox(BoxContent content, Fonts* fonts)
    : content_(std::move(content)),
      font_(fonts, kTextHeight),
      list_(content_.own.empty() ? boxButtons(content_.buttons) : content_.own) {
    // A text that ends in line breaks (the engine's own messages do) has no empty last lines.
    while (!content_.text.empty() && (content_.text.back() == u'\n' || content_.text.back() == u'\r'))
        content_.text.pop_back();
}

void MessageBox::layout(int32_t pageWidth, int32_t pageHeight) {
    const int32_t iconArea = content_.icon == Icon::None ? 0 : kIconSize + kPad;
    std::vector<int32_t> widths;
    int32_t rowWidth = 0;
    for (const BoxButton& b : list_) {
        widths.push_back(std::max(84, font_.measure(b.label) + 24));
        rowWidth += widths.back();
    }
    // Three buttons of 84 make 252 + 20 = 272. The list has at least one button, so the
    // subtraction cannot wrap round.
    rowWidth += kButtonGap * int32_t(list_.size() - 1);
    const int32_t lineStep = kTextHeight + kLineGap;
    // The text is wrapped to most of the page's width; a text too long for the page's height
    // is wrapped wider, up to the page's whole width, and what still does not fit is cut.
    const int32_t maxOuter = std::max(kMinWidth, pageWidth - 2 * kPad);
    // The three pads lie above the body, between the body and the buttons, and below the buttons:
    // 24 + 42 + 26 = 92.
    const int32_t fixedHeight = kCaptionHeight + 3 * kPad + kButtonHeight;
    int32_t wrapWidth = std::max(kTextHeight, pageWidth * 7 / 10 - 2 * kPad - iconArea);
    lines_ = wrapText(font_, content_.text, wrapWidth);
    // The last line needs no gap after it, so one gap is added back before dividing. On a page 480
    // high, (480 - 28 - 92 + 4) / 20 gives room for 18 lines, which take 356 of the 360 pixels
    // left.
    const int32_t roomLines = std::max(1, (pageHeight - 2 * kPad - fixedHeight + kLineGap) / lineStep);
    if (int32_t(lines_.size()) > roomLines) {
        // On a page 640 wide with no icon, the wrap width grows here from 420 to 584.
        wrapWidth = std::max(kTextHeight, maxOuter - 2 * kPad - iconArea);
        lines_ = wrapText(font_, content_.text, wrapWidth);
        if (int32_t(lines_.size()) > roomLines) lines_.resize(size_t(roomLines));
    }
    int32_t textWidth = 0;
    for (const auto& l : lines_) textWidth = std::max(textWidth, font_.measure(l));
    const int32_t textHeight = int32_t(lines_.size()) * lineStep - kLineGap;
    const int32_t captionWidth = font_.measure(content_.caption) + 16;
    const int32_t inner = std::max({iconArea + textWidth, rowWidth, captionWidth - 2 * kPad});
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // requires. On a page narrower than kMinWidth the box stays at kMinWidth and overhangs both
    // sides.
    const int32_t w = std::clamp(inner + 2 * kPad, kMinWidth, std::max(kMinWidth, pageWidth));
    // The taller of text and icon sets the body's height, and a shorter text is centred against
    // the icon below.
    const int32_t bodyHeight = std::max(textHeight, iconArea ? kIconSize : 0);
    const int32_t h = fixedHeight + bodyHeight;
    frame_ = {(pageWidth - w) / 2, (pageHeight - h) / 2, 0, 0};
    frame_.right = frame_.left + w;
    frame_.bottom = frame_.top + h;
    const int32_t bodyTop = frame_.top + kCaptionHeight + kPad;
    textArea_ = {frame_.left + kPad + iconArea, bodyTop + (bodyHeight - textHeight) / 2, frame_.right - kPad,
                 bodyTop + bodyHeight};
    std::vector<Rect> rects;
    int32_t x = frame_.left + (w - rowWidth) / 2;
    const int32_t y = frame_.bottom - kPad - kButtonHeight;
    for (int32_t bw : widths) {
        rects.push_back({x, y, x + bw, y + kButtonHeight});
        x += bw + kButtonGap;
    }
    // A negative position also falls back to the first button; testing the sign first keeps the
    // cast from making it a huge index.
    const int32_t def =
        content_.defaultButton >= 0 && size_t(content_.defaultButton) < list_.size() ? content_.defaultButton : 0;
    row_.setItems(std::move(rects), def);
}

void MessageBox::draw(const Canvas& c) const {
    drawPanel(c, frame_, font_, content_.caption, kCaptionHeight);
    // Must match the bodyTop computed in layout, or the icon and the text drift apart.
    const int32_t bodyTop = frame_.top + kCaptionHeight + kPad;
    if (content_.icon != Icon::None) drawIcon(c, frame_.left + kPad, bodyTop, content_.icon);
    // Lines are cut at the box's inner edge, whatever the font made of them.
    const Canvas inside{c.pixels, std::min(c.width, textArea_.right), c.height, c.pitch};
    int32_t y = textArea_.top;
    for (const auto& l : lines_) {
        font_.draw(inside, textArea_.left, y, l, colour::kText);
        y += kTextHeight + kLineGap;
    }
    for (int32_t i = 0; i < row_.size(); ++i) {
        // Pressed wins over lit. Focus is passed separately, so a focused button can be in any of
        // the three states.
        const ButtonState s = row_.pressed(i)   ? ButtonState::Pressed
                              : row_.lit() == i ? ButtonState::Lit
                                                : ButtonState::Normal;
        drawButton(c, row_.rect(i), font_, list_[size_t(i)].label, s, row_.focused() == i);
    }
}

std::optional<int32_t> MessageBox::handle(const NavInput& in, bool& closed) {
    // Cleared on every call, so a true left by an earlier close is not taken for a new one.
    closed = false;
    switch (in.nav) {
        case Nav::None:
        case Nav::SwitchDisplay:
        case Nav::PagePrev:
        case Nav::PageNext:
        case Nav::First:
        case Nav::Last:
        case Nav::Insert:
        case Nav::Delete:
        case Nav::Erase: return std::nullopt;
        case Nav::Next: row_.moveFocus(1); return std::nullopt;
        case Nav::Prev: row_.moveFocus(-1); return std::nullopt;
        case Nav::Activate: return list_[size_t(row_.focused())].answer;
        // An empty result, as for Yes and No, leaves the box open.
        case Nav::Cancel: return boxEscapeAnswer(content_.buttons);
        case Nav::Close: closed = true; return boxCloseAnswer(content_.buttons);
        case Nav::Letter:
            // If two of the box's own buttons share a letter, the leftmost one answers.
            for (const BoxButton& b : list_)
                if (in.letter == b.letter) return b.answer;
            return std::nullopt;
        case Nav::PointerMove:
        case Nav::PointerDown:
        case Nav::PointerUp:
            // The row returns an index only when the pointer event picks a button; otherwise the
            // box stays open.
            if (auto i = row_.pointer(in)) return list_[size_t(*i)].answer;
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace host::ui
