#pragma once
// Dialogs: modal message boxes with the buttons the engine names, drawn by the runtime over
// its own page (src/host/ui/modal_dialogs.h).
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace host {

enum class Buttons : uint8_t { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon : uint8_t { None, Error, Question, Warning, Information };

// Answers, numbered as the engine's callers compare them.
enum Answer : int32_t {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Text and caption in UTF-8; defaultButton is the position (0-2) of the button that
    // Return presses. Returns the answer of the button pressed; a box closed or not shown
    // answers as its cancel button would (Escape), 0 for Yes and No, which have none.
    virtual int32_t messageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                               int32_t defaultButton) = 0;
    // Called once a turn while a box is up: the engine counts its passes by it. False means
    // the run is ending; the box answers as its cancel button would and stays on the screen.
    void setModalTurn(std::function<bool()> turn) { turn_ = std::move(turn); }
    // The main loop has read the event queue again. A close that a box answered and handed on
    // has reached the game then; until it has, further boxes answer at once as their cancel
    // buttons would (a script that asks again at once cannot keep the close from the game).
    void eventsTaken() { closeHandedOn_ = false; }
    // What Alt+Return does while a box is up: the engine switches the display then, as it
    // does without a box, and the box stays up over the page in its new size.
    void setDisplaySwitch(std::function<void()> f) { switch_ = std::move(f); }

protected:
    bool closeHandedOn_ = false;
    bool hasModalTurn() const { return bool(turn_); }
    bool modalTurn() { return !turn_ || turn_(); }
    void switchDisplay() {
        if (switch_) switch_();
    }

private:
    std::function<bool()> turn_;
    std::function<void()> switch_;
};

}  // namespace host
