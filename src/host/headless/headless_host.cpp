#include "host/headless/headless_host.h"

#include "host/screen_copy.h"

#include <algorithm>
#include <cstring>

namespace host {

bool CaptureDisplay::create(int32_t width, int32_t height, bool fullScreen) {
    width_ = width;
    height_ = height;
    full_ = fullScreen;
    screen_.assign(size_t(width) * size_t(height) * 4, 0);
    created_ = true;
    return true;
}

bool CaptureDisplay::present(const PageView& page, std::span<const Rect> rects, int32_t shiftX, int32_t shiftY) {
    if (!created_ || !page.pixels) return false;
    ++presents_;
    copyPageToScreen(screen_, width_, height_, page, rects, shiftX, shiftY);
    return true;
}

bool ScriptedEvents::poll(Event& out) {
    if (queue_.empty()) return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void ScriptedEvents::beginPass(int64_t pass) {
    while (!scripted_.empty() && scripted_.front().pass <= pass) {
        Timed& t = scripted_.front();
        if (t.advanceMs > 0) {
            if (clock_) clock_->advance(t.advanceMs);
        } else {
            queue_.push_back(std::move(t.event));
        }
        scripted_.pop_front();
    }
}

int32_t ScriptedDialogs::messageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon) {
    int32_t answer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    } else {
        switch (buttons) {
            case Buttons::Ok: answer = AnswerOk; break;
            case Buttons::YesNo: answer = AnswerNo; break;
            case Buttons::AbortRetryIgnore: answer = AnswerAbort; break;
            default: answer = AnswerCancel; break;
        }
    }
    shown_.push_back({std::string(text), std::string(caption), buttons, answer});
    return answer;
}

std::unique_ptr<HeadlessHost> makeHeadlessHost() {
    auto h = std::make_unique<HeadlessHost>();
    auto c = std::make_unique<VirtualClock>();
    auto d = std::make_unique<CaptureDisplay>();
    auto e = std::make_unique<ScriptedEvents>();
    auto q = std::make_unique<ScriptedDialogs>();
    h->vclock = c.get();
    h->capture = d.get();
    h->scripted = e.get();
    h->answers = q.get();
    e->attachClock(c.get());
    h->clock = std::move(c);
    h->display = std::move(d);
    h->events = std::move(e);
    h->dialogs = std::move(q);
    h->textInput = std::make_unique<TextInput>();
    auto a = std::make_unique<HeadlessAudio>(*h->clock);
    h->audioOut = a.get();
    h->vclock->setOnAdvance([out = a.get()] { out->catchUp(); });
    h->audio = std::move(a);
    return h;
}

bool writeCapturedAudioWav(Host& h, const std::string& path) {
    auto* a = dynamic_cast<HeadlessAudio*>(h.audio.get());
    if (!a) return false;
    a->catchUp();
    return writeWav16Stereo(path, a->captured());
}

}  // namespace host
