#pragma once
// TextInput: the desktop's input method for typed text. While started, typed text arrives as
// TextEditing (the composition) and TextInput (committed text) events; while stopped the
// desktop sends none.
#include <cstdint>

namespace host {

class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void start() { started_ = true; }
    virtual void stop() { started_ = false; }
    virtual bool started() const { return started_; }
    // Where the candidate window goes: the caret's box in window (page) coordinates.
    virtual void setCaretRect(int32_t x, int32_t y, int32_t w, int32_t h) {
        caretX_ = x, caretY_ = y, caretW_ = w, caretH_ = h;
    }
    int32_t caretX() const { return caretX_; }
    int32_t caretY() const { return caretY_; }

private:
    bool started_ = false;
    int32_t caretX_ = 0, caretY_ = 0, caretW_ = 0, caretH_ = 0;
};

}  // namespace host
