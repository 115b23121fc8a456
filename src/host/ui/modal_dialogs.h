#pragma once
// Message boxes as a modal layer the runtime draws over its page, in the game window: the one
// Dialogs both backends use.
//
// While a box is up the caller (the game's script) waits in messageBox; the window goes on
// being shown: the box is drawn over the screen as last presented (the movie windows
// included), repainted when the desktop asks (Expose) and whenever the box changes. The page
// itself is never written. A close request, the window going (a stop signal) and Alt+F4 answer
// the box as its cancel button would and are then put back on the event queue, so that the
// game ends as it would without a box. Keys, buttons and sticks let go or moved while the box is
// up are put back too (the game still thinks them held otherwise); the presses are the box's.
//
// With no window open there is nothing to draw over: the box is written to standard error and
// answers as its cancel button would (a backend's own answer waiting is taken first).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "host/clock.h"
#include "host/dialogs.h"
#include "host/display.h"
#include "host/events.h"
#include "host/fonts.h"
#include "host/ui/message_box.h"

namespace host::ui {

class DrawnDialogs : public Dialogs {
public:
    DrawnDialogs(Display& display, Events& events, Clock& clock, Fonts* fonts);
    ~DrawnDialogs() override;
    int32_t messageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                       int32_t defaultButton) override;
    // The box on the screen now, or null.
    const MessageBox* current() const { return box_.get(); }
    // How long the loop waits between looks at the events, in the clock's milliseconds.
    static constexpr int32_t kTurnMs = 16;

protected:
    // A backend's own answer (the headless host's script), looked at each turn.
    virtual std::optional<int32_t> answerFromBackend() { return std::nullopt; }
    // Whether the box waits for input at all: a backend that has nothing more to come answers
    // at once with the cancel button.
    virtual bool waitsForInput() { return true; }
    // Told of each box (text and caption as given, in UTF-8) and its answer (the headless host
    // records them).
    virtual void answered(std::string_view, std::string_view, const BoxContent&, int32_t) {}

private:
    class Layer;
    int32_t run(MessageBox& box);
    Display& display_;
    Events& events_;
    Clock& clock_;
    Fonts* fonts_;
    std::unique_ptr<MessageBox> box_;
    std::unique_ptr<Layer> layer_;
    bool stopped_ = false;  // the run is ending: boxes answer at once
};

}  // namespace host::ui
