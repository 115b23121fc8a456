#include "host/ui/text.h"

#include <algorithm>

#include "common/cp932.h"

namespace host::ui {
namespace {

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// Marks that close a phrase do not begin a line; the character before them goes down with them.
bool closesPhrase(char16_t u) {
    return std::u16string_view(u"、。，．,.」』）)！？!?ー〜").find(u) != std::u16string_view::npos;
}

// Faces whose name says Gothic, in CP932 ("ゴシック") or in Latin letters.
bool looksGothic(const FontFace& f) {
    std::string lower = f.file;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return lower.find("gothic") != std::string::npos ||
           f.name.find("\x83\x53\x83\x56\x83\x62\x83\x4e") != std::string::npos;
}

}  // namespace

std::u16string fromUtf8(std::string_view utf8) { return gsx::utf8ToUtf16(utf8); }
std::u16string fromCp932(std::string_view cp932) { return gsx::cp932ToUtf16(cp932); }

UiFont::UiFont(Fonts* fonts, int32_t height) : fonts_(fonts), height_(height) {
    if (!fonts_) return;
    const auto faces = fonts_->enumerate();
    if (!faces.empty()) {
        auto it = std::find_if(faces.begin(), faces.end(), looksGothic);
        FontRequest r;
        r.height = height;
        r.faceName = (it != faces.end() ? *it : faces.front()).name;
        font_ = fonts_->create(r);
    }
    // No face a game could use (a system without Japanese fonts): whatever face there is.
    if (font_ == 0) font_ = fonts_->createAnyFace(height);
    if (font_ == 0) fonts_ = nullptr;
}

UiFont::~UiFont() {
    if (fonts_ && font_) fonts_->release(font_);
}

int32_t UiFont::measure(std::u16string_view text) const {
    if (!fonts_) return 0;
    return fonts_->drawW(font_, text, FontTarget{}, 0, 0, TextPaint{});
}

int32_t UiFont::draw(const Canvas& c, int32_t x, int32_t y, std::u16string_view text, uint32_t colour) const {
    if (!fonts_ || !c.pixels) return 0;
    TextPaint p;
    p.colour = colour;
    return fonts_->drawW(font_, text, c.fontTarget(), x, y, p);
}

std::vector<std::u16string> wrapText(const UiFont& font, std::u16string_view text, int32_t maxWidth) {
    std::vector<std::u16string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", at);
        const std::u16string_view para = text.substr(at, end == std::u16string_view::npos ? text.npos : end - at);
        // One paragraph: take the longest head that fits, broken at a space when there is one.
        size_t p = 0;
        do {
            size_t fit = p, lastSpace = std::u16string_view::npos;
            while (fit < para.size()) {
                size_t next = fit + ((isHighSurrogate(para[fit]) && fit + 1 < para.size()) ? 2 : 1);
                if (fit > p && font.measure(para.substr(p, next - p)) > maxWidth) break;
                if (para[fit] == u' ') lastSpace = fit;
                fit = next;
            }
            size_t cut = fit;
            if (fit < para.size() && lastSpace != std::u16string_view::npos && lastSpace > p) cut = lastSpace;
            else if (fit < para.size() && closesPhrase(para[fit]) && fit > p + 1 && !isHighSurrogate(para[fit - 2]))
                cut = fit - 1;
            lines.emplace_back(para.substr(p, cut - p));
            p = cut;
            while (p < para.size() && para[p] == u' ' && cut != fit) ++p;  // the space the line broke at
        } while (p < para.size());
        if (end == std::u16string_view::npos) break;
        at = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    }
    return lines;
}

}  // namespace host::ui
