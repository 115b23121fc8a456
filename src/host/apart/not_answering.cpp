/*
 * Builds the box, draws it over a copy of the last frame and turns window events into an outcome.
 * After show, the owner calls showOver to lay the box out and present it; handle only reports, and
 * the box stays up until hide.
 */
#include "host/apart/not_answering.h"

#include "common/i18n.h"
#include "host/ui/canvas.h"
#include "host/ui/text.h"

namespace host {

NotAnsweringBox::NotAnsweringBox(Clock&) {}
NotAnsweringBox::~NotAnsweringBox() = default;

void NotAnsweringBox::show(const std::string& where) {
    // Made at the first show and kept for later boxes.
    if (!fonts_) fonts_ = makeFreeTypeFonts();
    std::string text = gsx::tr("The game is not answering: a script has run on without waiting.");
    if (!where.empty()) text += "\n\n" + gsx::trFill("It is at %s", {where});
    text += "\n\n";
    text += gsx::tr("Wait for it, or end the game?");
    ui::BoxContent content{
        ui::fromUtf8(text),
        ui::fromUtf8(gsx::tr("Not answering")),
        Buttons::RetryCancel,
        Icon::Warning,
        0,
        {{AnswerRetry, ui::fromUtf8(gsx::tr("Wait")), 'W'}, {AnswerAbort, ui::fromUtf8(gsx::tr("End the game")), 'E'}}};
    // Copied before content is moved into the box.
    text_ = content.text;
    box_ = std::make_unique<ui::MessageBox>(std::move(content), fonts_.get());
    // No valid frame has size zero, so the next showOver lays out the new box even at an unchanged
    // size.
    laidW_ = laidH_ = 0;
    reader_ = {};
}

void NotAnsweringBox::showOver(Display& display, const std::vector<uint8_t>& frame, int32_t width, int32_t height) {
    if (!box_ || frame.size() < size_t(width) * size_t(height) * 4 || width <= 0 || height <= 0) return;
    if (width != laidW_ || height != laidH_) box_->layout(width, height), laidW_ = width, laidH_ = height;
    // Drawing on a copy leaves the caller's frame clean, ready to present again once the box is
    // gone.
    drawn_ = frame;
    box_->draw(ui::Canvas{drawn_.data(), width, height, width * 4});
    display.present(PageView{drawn_.data(), width, height, width * 4}, {}, 0, 0);
}

NotAnsweringBox::Outcome NotAnsweringBox::handle(const Event& e) {
    if (!box_) return Nothing;
    if (e.type == EventType::Expose) return Repaint;
    bool closed = false;
    const std::optional<int32_t> answer = box_->handle(reader_.read(e), closed);
    if (closed || answer == AnswerAbort) return End;
    if (answer) return Wait;
    return box_->takeChanged() ? Repaint : Nothing;
}

}  // namespace host
