#pragma once
// Fonts: the installed faces, fonts made from a face, a cell height, an average width, a
// weight and italic, their metrics, and text drawn into a 32-bit surface.
//
// Main thread only. Font ids are small positive numbers (0 is no font); an id stays valid
// until release() or the Fonts object goes. Text reaches the fonts in CP932 bytes (drawA)
// or UTF-16 units (drawW); the conversion to characters happens here.
//
// Drawing is 1-bit, as text with smoothing off: a glyph's pixel is either written whole or
// left alone. Pixels are written as the 32-bit value given (B, G, R from the lowest byte,
// the top byte as given). Coordinates are the top-left corner of the text's cell: the
// baseline lies at y + ascent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/types.h"

namespace host {

// One installed face as the enumeration reports it: scalable TrueType or OpenType, Japanese
// among its languages, fixed pitch, its name in CP932 (the Japanese family name when there
// is one).
struct FontFace {
    std::string name;               // CP932 bytes
    uint8_t charSet = 128;          // always the Japanese character set
    uint8_t pitchAndFamily = 0x31;  // fixed pitch, modern family
    std::string file;               // where the face lives (for the stable order and for tests)
    int32_t index = 0;              // face index inside the file
};

struct FontRequest {
    int32_t height = 0;       // cell height in pixels (ascent plus descent); 0: 16
    int32_t width = 0;        // average character width in pixels; 0: the face's own aspect
    int32_t orientation = 0;  // tenths of a degree; kept, text still draws upright
    int32_t weight = 400;     // 100..900; 600 and above embolden a face that lacks the weight
    int32_t italic = 0;       // non-zero slants a face that is not italic itself
    std::string faceName;     // CP932, as enumerate() gave it
};

struct FontMetrics {
    int32_t height = 0;  // ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t aveCharWidth = 0;  // the face's average width, scaled
    int32_t maxCharWidth = 0;  // the face's widest advance, scaled
};

// A 32-bit surface to draw into; pixels outside width x height are never touched. When ink is
// given, it grows to hold every pixel written (an empty one is taken as holding none).
struct FontTarget {
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t pitch = 0;  // bytes per row
    Rect* ink = nullptr;
    // When given, the pixels are not written: each pixel a glyph covers sets its bit instead
    // (column x of row y at bit x % 64 of bits[y * bitStride + x / 64]), and an opaque
    // paint's fill is not drawn. bitStride is at least one word more than a row's width needs.
    uint64_t* bits = nullptr;
    int64_t bitStride = 0;

    // Pixels or bits to draw into (of no size, nothing is drawn).
    bool drawable() const { return pixels || bits; }
};

struct TextPaint {
    uint32_t colour = 0;      // written as is into every covered pixel
    bool opaque = false;      // fill each character's advance x height first
    uint32_t background = 0;  // the fill's value
};

class Fonts {
public:
    virtual ~Fonts() = default;
    // The installed faces, in a stable order (name bytes, then file).
    virtual std::vector<FontFace> enumerate() = 0;
    // 0 when the face is unknown or cannot be opened.
    virtual int32_t create(const FontRequest& request) = 0;
    // A font of whatever face the system takes for sans-serif text (Japanese where it has
    // one), listed or not, for the runtime's own screens when none listed can be had; 0 when
    // there is none.
    virtual int32_t createAnyFace(int32_t /*height*/) { return 0; }
    virtual void release(int32_t font) = 0;
    // False for an unknown id.
    virtual bool metrics(int32_t font, FontMetrics& out) = 0;
    // Draws the text from its left edge at x, y; returns the pen's advance in pixels. Font 0
    // is the default font (the first face at height 16, width 8); with no face at all
    // nothing is drawn and the advance is 0. A byte pair or unit that names no character,
    // or a character the face lacks, draws the face's missing glyph.
    virtual int32_t drawA(int32_t font, std::string_view cp932, const FontTarget& target, int32_t x, int32_t y,
                          const TextPaint& paint) = 0;
    virtual int32_t drawW(int32_t font, std::u16string_view text, const FontTarget& target, int32_t x, int32_t y,
                          const TextPaint& paint) = 0;
    // The bytes held by glyphs kept from earlier drawing; never much above the budget the
    // fonts were made with (a single glyph larger than the budget is kept alone).
    virtual size_t glyphCacheBytes() const { return 0; }
};

// The budget of the glyphs kept for drawing again, over all fonts together.
inline constexpr size_t kGlyphCacheBudget = size_t(32) << 20;

// The FreeType and fontconfig fonts that both backends use. fontconfig's default
// configuration decides the faces a run sees, so FONTCONFIG_FILE pins them. Drawn glyphs are
// kept, least recently drawn first out, within glyphBudget bytes.
std::unique_ptr<Fonts> makeFreeTypeFonts(size_t glyphBudget = kGlyphCacheBudget);

}  // namespace host
