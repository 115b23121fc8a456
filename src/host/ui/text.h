#pragma once
// Text of the runtime's own screens: one face of the host's fonts (the first Gothic face
// fontconfig lists, else the first face, else any face the system has), measured and wrapped in UTF-16 units so that
// UTF-8 (the host's strings) and CP932 (the game's) go the same way.
//
// Promises: with no face at all, text measures 0 and draws nothing, and wrapping still
// terminates (one character a line at most). The font is released when the object goes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/fonts.h"
#include "host/ui/canvas.h"

namespace host::ui {

std::u16string fromUtf8(std::string_view utf8);
std::u16string fromCp932(std::string_view cp932);

class UiFont {
public:
    // fonts may be null: nothing is drawn.
    UiFont(Fonts* fonts, int32_t height);
    ~UiFont();
    UiFont(const UiFont&) = delete;
    UiFont& operator=(const UiFont&) = delete;

    int32_t height() const { return height_; }
    int32_t measure(std::u16string_view text) const;
    // Draws from the top-left corner of the text's cell; returns the advance.
    int32_t draw(const Canvas& c, int32_t x, int32_t y, std::u16string_view text, uint32_t colour) const;

private:
    Fonts* fonts_;
    int32_t font_ = 0;
    int32_t height_;
};

// Breaks text into lines no wider than maxWidth: at line breaks ("\n", "\r\n", "\r"), else
// after the last space that fits, else between any two characters (Japanese has no spaces;
// a surrogate pair stays whole; a closing mark such as "。" does not begin a line). A line
// keeps at least one character.
std::vector<std::u16string> wrapText(const UiFont& font, std::u16string_view text, int32_t maxWidth);

}  // namespace host::ui
