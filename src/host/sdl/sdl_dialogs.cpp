/*
 * Shows a message box through SDL, blocks until it closes and returns the answer code of the
 * button pressed. The requested set becomes a table of answers and labels, then SDL's button data
 * with the Return and Escape defaults marked. Two guards surround the blocking call: one deals
 * with stop signals, the other moves the box into place. A failure, a stop or a box closed without
 * a choice gives the escape answer.
 */
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/sdl_box_place.h"
#include "host/sdl/sdl_box_process.h"
#include "host/sdl/sdl_parts.h"

namespace host {

int32_t SdlDialogs::messageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                               int32_t defaultButton) {
    struct B {
        int32_t answer;
        const char* label;
    };
    std::vector<B> list;
    switch (buttons) {
        case Buttons::Ok: list = {{AnswerOk, "OK"}}; break;
        case Buttons::OkCancel: list = {{AnswerOk, "OK"}, {AnswerCancel, "Cancel"}}; break;
        case Buttons::AbortRetryIgnore:
            list = {{AnswerAbort, "Abort"}, {AnswerRetry, "Retry"}, {AnswerIgnore, "Ignore"}};
            break;
        case Buttons::YesNoCancel: list = {{AnswerYes, "Yes"}, {AnswerNo, "No"}, {AnswerCancel, "Cancel"}}; break;
        case Buttons::YesNo: list = {{AnswerYes, "Yes"}, {AnswerNo, "No"}}; break;
        case Buttons::RetryCancel: list = {{AnswerRetry, "Retry"}, {AnswerCancel, "Cancel"}}; break;
    }
    // Escape (and closing the box) takes the cancel button; Yes and No have none and answer 0.
    const int32_t escape = buttons == Buttons::Ok                 ? AnswerOk
                           : buttons == Buttons::YesNo            ? 0
                           : buttons == Buttons::AbortRetryIgnore ? AnswerAbort
                                                                  : AnswerCancel;
    std::vector<SDL_MessageBoxButtonData> sdlButtons;
    for (size_t i = 0; i < list.size(); ++i) {
        Uint32 f = 0;
        // A negative index becomes a huge size_t, so like one past the end it falls back to the
        // first button: with two buttons, -1 and 2 both select 0.
        if (i == (size_t(defaultButton) < list.size() ? size_t(defaultButton) : 0))
            f |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (list[i].answer == escape) f |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        sdlButtons.push_back({f, list[i].answer, list[i].label});
    }
    Uint32 flags = icon == Icon::Error     ? SDL_MESSAGEBOX_ERROR
                   : icon == Icon::Warning ? SDL_MESSAGEBOX_WARNING
                                           : SDL_MESSAGEBOX_INFORMATION;
    // SDL needs null-terminated strings, which a view does not promise; the copies must outlive
    // the call that shows the box.
    const std::string t(text), c(caption);
    SDL_MessageBoxData data{flags,
                            display_ ? display_->window() : nullptr,
                            c.c_str(),
                            t.c_str(),
                            int(sdlButtons.size()),
                            sdlButtons.data(),
                            nullptr};
    int pressed = -1;
    // A box shown while the game is being stopped would hold the stop up: none is shown then,
    // and one already up is closed.
    BoxProcess process;
    if (process.stopped()) return escape;
    int result = -1;
    {
        // The inner block ends the placer, joining its thread, while process is still held. The
        // placer may be null.
        const auto placer = BoxPlacer::over(data.window, &BoxProcess::forked);
        result = SDL_ShowMessageBox(&data, &pressed);
    }
    // A stop outranks a press: even a valid button gives the escape answer then.
    if (result != 0 || pressed < 0 || process.stopped()) return escape;
    return pressed;
}

}  // namespace host
