/*
 * Supplies a run that has no window and no user: the display copies pages into a screen in memory,
 * and events and dialog answers come from a script released pass by pass. beginPass() is the hub:
 * it hands due entries to the event queue, the dialogs or the virtual clock, and advancing the
 * clock makes the audio mix. makeHeadlessHost() ties these parts together with plain pointers to
 * objects that the returned host owns.
 */
#include "host/headless/headless_host.h"

#include "host/screen_copy.h"

#include <algorithm>
#include <cstring>

namespace host {

bool CaptureDisplay::create(int32_t width, int32_t height, bool fullScreen) {
    width_ = width;
    height_ = height;
    clientW_ = width;
    clientH_ = height;
    full_ = fullScreen;
    screen_.assign(size_t(width) * size_t(height) * 4, 0);
    created_ = true;
    shown_.compose(screen_, width_, height_);
    return true;
}

bool CaptureDisplay::present(const PageView& page, std::span<const Rect> rects, int32_t shiftX, int32_t shiftY) {
    if (!created_ || !page.pixels) return false;
    ++presents_;
    copyPageToScreen(screen_, width_, height_, page, rects, shiftX, shiftY);
    shown_.compose(screen_, width_, height_);
    return true;
}

bool CaptureDisplay::presentAfterAhead(const PageView& page, std::span<const Rect> again) {
    if (!created_ || !page.pixels) return false;
    ++presents_;
    copyAgain(page, again);
    shown_.compose(screen_, width_, height_);
    return true;
}

int32_t CaptureDisplay::createCursor(const uint8_t* bgra, int32_t width, int32_t height, int32_t hotX, int32_t hotY) {
    if (!bgra || width <= 0 || height <= 0 || width > 256 || height > 256) return 0;
    CursorShape s{width, height, hotX, hotY, std::vector<uint8_t>(bgra, bgra + size_t(width) * size_t(height) * 4)};
    shapes_.push_back(std::move(s));
    // The id is the new length, so ids start at 1 and 0 can mean failure. Entries are not erased,
    // so an id is not given out twice.
    return int32_t(shapes_.size());
}

void CaptureDisplay::destroyCursor(int32_t id) {
    // Only the pixels go; removing the entry would shift the ids of the later shapes. An id out of
    // range or already destroyed changes nothing.
    if (id >= 1 && size_t(id) <= shapes_.size()) shapes_[size_t(id) - 1].bgra.clear();
}

const CaptureDisplay::CursorShape* CaptureDisplay::cursorShape(int32_t id) const {
    if (id < 1 || size_t(id) > shapes_.size() || shapes_[size_t(id) - 1].bgra.empty()) return nullptr;
    return &shapes_[size_t(id) - 1];
}

int32_t CaptureDisplay::liveCursors() const {
    int32_t n = 0;
    for (const auto& s : shapes_) n += !s.bgra.empty();
    return n;
}

bool ScriptedEvents::poll(Event& out) {
    if (queue_.empty()) return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void ScriptedEvents::beginPass(int64_t pass) {
    // Stops at the first entry for a later pass, so entries must be scheduled in pass order: with
    // passes 5 then 3, beginPass(3) releases nothing.
    while (!scripted_.empty() && scripted_.front().pass <= pass) {
        Timed& t = scripted_.front();
        if (t.answer != kNoAnswer) {
            if (dialogs_) dialogs_->queueAnswer(t.answer);
        } else if (t.advanceMs > 0) {
            // The clock moves at once, so the entries after this one in the same pass are released
            // at the new time.
            if (clock_) clock_->advance(t.advanceMs);
        } else if (!((t.event.type == EventType::TextInput || t.event.type == EventType::TextEditing) && textInput_ &&
                     !textInput_->accepting())) {
            queue_.push_back(std::move(t.event));
        }
        // Popped last, because t refers to this entry. Text that the text input does not accept is
        // dropped here too, not kept for a later pass.
        scripted_.pop_front();
    }
}

bool ScriptedEvents::answerScheduled() const {
    for (const Timed& t : scripted_)
        if (t.answer != kNoAnswer) return true;
    return false;
}

namespace {

const char* answerName(int32_t answer) {
    switch (answer) {
        case AnswerOk: return "OK";
        case AnswerCancel: return "Cancel";
        case AnswerAbort: return "Abort";
        case AnswerRetry: return "Retry";
        case AnswerIgnore: return "Ignore";
        case AnswerYes: return "Yes";
        case AnswerNo: return "No";
        default: return "nothing (closed)";
    }
}

// One line a box: its caption, its text (line breaks as " / ") and the answer it got.
void echoBox(std::FILE* out, std::string_view text, std::string_view caption, int32_t answer) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string line = "gsx: message box";
    if (!caption.empty()) line.append(" \"").append(caption).append("\"");
    line += ": ";
    for (size_t i = 0; i < text.size(); ++i) {
        // The \r of a \r\n pair is skipped so that the pair gives one separator: "a\r\nb" is
        // written as "a / b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') line += " / ";
        else line += text[i];
    }
    line.append(" -> ").append(answerName(answer)).append("\n");
    std::fputs(line.c_str(), out);
    std::fflush(out);
}

}  // namespace

std::optional<int32_t> ScriptedDialogs::answerFromBackend() {
    // No value means that nothing is queued, which is not the same as an answer of 0.
    if (answers_.empty()) return std::nullopt;
    const int32_t a = answers_.front();
    answers_.pop_front();
    return a;
}

void ScriptedDialogs::answered(std::string_view text, std::string_view caption, const ui::BoxContent& box,
                               int32_t answer) {
    shown_.push_back({std::string(text), std::string(caption), box.buttons, answer, box.icon, box.defaultButton});
    if (echo_) echoBox(echo_, text, caption, answer);
}

std::unique_ptr<HeadlessHost> makeHeadlessHost() {
    auto h = std::make_unique<HeadlessHost>();
    auto c = std::make_unique<VirtualClock>();
    auto d = std::make_unique<CaptureDisplay>();
    auto e = std::make_unique<ScriptedEvents>();
    h->fonts = makeFreeTypeFonts();
    auto q = std::make_unique<ScriptedDialogs>(*d, *e, *c, h->fonts.get());
    e->attachDialogs(q.get());
    // The plain pointers are taken before the moves below. Moving a unique_ptr leaves the object
    // where it is, so these pointers and the references held by the dialogs stay valid.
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
    h->scripted->attachTextInput(h->textInput.get());
    auto a = std::make_unique<HeadlessAudio>(*h->clock);
    h->audioOut = a.get();
    h->vclock->setOnAdvance([out = a.get()] { out->catchUp(); });
    h->audio = std::move(a);
    h->movies = makeFfmpegMovies(h->audio.get(), *h->clock);
    // Does nothing unless both the display and the movies are set, so it has to follow both.
    attachMovies(*h);
    return h;
}

bool writeCapturedAudioWav(Host& h, const std::string& path) {
    auto* a = dynamic_cast<HeadlessAudio*>(h.audio.get());
    if (!a) return false;
    // Mixes the frames still due before writing. If captureInMemory() was not called, captured()
    // is empty and the file holds only a header.
    a->catchUp();
    return writeWav16Stereo(path, a->captured());
}

}  // namespace host
