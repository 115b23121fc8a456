#pragma once
// The box the window shows over the last frame while the game's pass runs on without coming
// back: it says where the pass is and asks whether to wait or to end the game. Closing it (the
// close box, Alt+F4, a stop signal) ends the game.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/fonts.h"
#include "host/ui/message_box.h"
#include "host/ui/navigation.h"

namespace host {

class NotAnsweringBox {
public:
    enum Outcome { Nothing, Wait, End, Repaint };
    explicit NotAnsweringBox(Clock& clock);
    ~NotAnsweringBox();
    bool up() const { return box_ != nullptr; }
    // where: the script's place and statement in UTF-8 ("" when unknown).
    void show(const std::string& where);
    void hide() { box_.reset(); }
    // Draws the box over the frame and presents the whole of it.
    void showOver(Display& display, const std::vector<uint8_t>& frame, int32_t width, int32_t height);
    Outcome handle(const Event& e);
    // The box's text, for tests.
    const std::u16string& text() const { return text_; }

private:
    std::unique_ptr<Fonts> fonts_;  // its own: the game's thread draws with the game's
    std::unique_ptr<ui::MessageBox> box_;
    ui::NavReader reader_;
    std::u16string text_;
    std::vector<uint8_t> drawn_;
    int32_t laidW_ = 0, laidH_ = 0;
};

}  // namespace host
