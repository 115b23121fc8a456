#pragma once
// TextInput: the desktop's input method for typed text. While started and enabled, typed text
// arrives as TextEditing (the composition) and TextInput (committed text) events; while
// stopped or disabled the desktop sends none. Started is the input method's open status,
// enabled its enable status: two switches, each kept while the other changes. A new text
// input is stopped and enabled.
#include <cstdint>

namespace host {

class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void start() { started_ = true; }
    virtual void stop() { started_ = false; }
    virtual bool started() const { return started_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    // Whether typed text arrives now.
    bool accepting() const { return started() && enabled_; }
    // Where the candidate window goes: the caret's box in window (page) coordinates.
    virtual void setCaretRect(int32_t x, int32_t y, int32_t w, int32_t h) {
        caretX_ = x, caretY_ = y, caretW_ = w, caretH_ = h;
    }
    int32_t caretX() const { return caretX_; }
    int32_t caretY() const { return caretY_; }

private:
    bool started_ = false;
    bool enabled_ = true;
    int32_t caretX_ = 0, caretY_ = 0, caretW_ = 0, caretH_ = 0;
};

}  // namespace host
