/*
 * Runs a message box as a nested event loop inside the caller: messageBox lays the box out, puts a
 * Layer over the current overlay, and run polls events until the box, the backend or a failed
 * modalTurn gives an answer. A NavReader turns input events into actions before the box sees them,
 * and events the game still needs are posted back once the loop has ended. Early exits answer
 * without drawing, and every path out of messageBox reports through answered. Once stopped_ is
 * set, later boxes answer at once.
 */
#include "host/ui/modal_dialogs.h"

#include "common/cp932.h"

#include <cstdio>
#include <string>
#include <vector>

namespace host::ui {

// Draws the box over whatever else is drawn over the screen (the movie windows).
class DrawnDialogs::Layer final : public ScreenOverlay {
public:
    Layer(ScreenOverlay* under, MessageBox* box) : under_(under), box_(box) {}
    ScreenOverlay* under() const { return under_; }
    bool active() const override { return true; }
    void drawOver(uint8_t* bgra, int32_t width, int32_t height) override {
        if (under_ && under_->active()) under_->drawOver(bgra, width, height);
        // A new layout is made only when the target size differs from the last one, so the box
        // follows a size change while it is up.
        if (width != laidW_ || height != laidH_) box_->layout(width, height), laidW_ = width, laidH_ = height;
        box_->draw(Canvas{bgra, width, height, width * 4});
    }
    // Records the size messageBox has already laid the box out for, which spares the first draw a
    // second layout.
    void laidOutFor(int32_t w, int32_t h) { laidW_ = w, laidH_ = h; }

private:
    ScreenOverlay* under_;
    MessageBox* box_;
    int32_t laidW_ = 0, laidH_ = 0;
};

DrawnDialogs::DrawnDialogs(Display& display, Events& events, Clock& clock, Fonts* fonts)
    : display_(display), events_(events), clock_(clock), fonts_(fonts) {}

DrawnDialogs::~DrawnDialogs() {
    // A stopped run leaves its layer installed, so it must come off here or the display would keep
    // a pointer to a destroyed object. The comparison leaves alone an overlay set by someone else
    // since.
    if (layer_ && display_.overlay() == layer_.get()) display_.setOverlay(layer_->under());
}

int32_t DrawnDialogs::messageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                                 int32_t defaultButton) {
    BoxContent content{fromUtf8(text), fromUtf8(caption), buttons, icon, defaultButton};
    const int32_t cancel = boxCloseAnswer(buttons);
    int32_t answer = cancel;
    if (stopped_ || closeHandedOn_) {
        answered(text, caption, content, answer);
        return answer;
    }
    if (auto a = answerFromBackend()) {
        answered(text, caption, content, *a);
        return *a;
    }
    if (!display_.isOpen()) {
        // Before the window exists (or after it went) the player reads it on the terminal.
        std::fputs(gsx::utf8ToLocale(std::string(caption) + ": " + std::string(text) + "\n").c_str(), stderr);
        answered(text, caption, content, answer);
        return answer;
    }
    if (!waitsForInput()) {
        answered(text, caption, content, answer);
        return answer;
    }
    if (layer_ && display_.overlay() == layer_.get()) display_.setOverlay(layer_->under());
    box_ = std::make_unique<MessageBox>(content, fonts_);
    int32_t w = 800, h = 600;
    std::vector<uint8_t> shown;
    // Only the size of the copy is used. If that fails or is empty, layout starts from 800 by 600
    // and drawOver lays out again when the real size differs.
    if (!display_.screenCopy(shown, w, h) || w <= 0 || h <= 0) w = 800, h = 600;
    box_->layout(w, h);
    ScreenOverlay* under = display_.overlay();
    layer_ = std::make_unique<Layer>(under, box_.get());
    layer_->laidOutFor(w, h);
    display_.setOverlay(layer_.get());
    display_.refresh();
    answer = run(*box_);
    // The overlay is put back before the layer is destroyed, and the layer goes before the box it
    // points to; the last refresh takes the box off the screen. After a stop all of this is left
    // to the destructor.
    if (!stopped_) {
        display_.setOverlay(under);
        layer_.reset();
        box_.reset();
        display_.refresh();
    }
    answered(text, caption, content, answer);
    return answer;
}

int32_t DrawnDialogs::run(MessageBox& box) {
    NavReader reader;
    std::vector<Event> handBack;
    std::optional<int32_t> answer;
    while (!answer) {
        if (!modalTurn()) {
            stopped_ = true;
            answer = boxCloseAnswer(box.style());
            break;
        }
        bool repaint = false;
        Event e;
        // Polling ends with the event that answers, so whatever follows it in the queue stays
        // there for the game.
        while (!answer && events_.poll(e)) {
            switch (e.type) {
                case EventType::Expose: repaint = true; continue;
                // What the game keeps track of besides its input waits for the box to go.
                case EventType::Moved:
                case EventType::Activate:
                case EventType::MouseFocus:
                case EventType::JoyDevice:
                case EventType::ModeSwitchDone:
                // A key let go while the box was up was held before it: the game must see it up.
                case EventType::KeyUp: handBack.push_back(e); continue;
                default: break;
            }
            bool closed = false;
            const NavInput in = reader.read(e);
            if (in.nav == Nav::SwitchDisplay) {
                if (!e.button) switchDisplay();  // held down: one switch a press
                repaint = true;
                continue;
            }
            answer = box.handle(in, closed);
            // So with buttons let go and sticks moved, which the box reads as well.
            const bool released = (e.type == EventType::MouseButton || e.type == EventType::JoyButton) && e.value == 0;
            if (closed || released || e.type == EventType::JoyAxis) handBack.push_back(e);
        }
        // Looked at after the queue is drained, so the player's input wins over a backend answer
        // in the same turn.
        if (!answer) answer = answerFromBackend();
        if (box.takeChanged() || repaint) display_.refresh();
        if (!answer) clock_.sleepMs(kTurnMs);
    }
    // Posting waits until the loop is over: an event posted inside it would be polled again by the
    // same loop.
    for (const Event& e : handBack) {
        events_.post(e);
        closeHandedOn_ |=
            e.type == EventType::CloseRequest || e.type == EventType::Destroy || e.type == EventType::KeyDown;
    }
    return *answer;
}

}  // namespace host::ui
