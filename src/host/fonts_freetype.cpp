// The fonts of both backends: faces from fontconfig, glyphs from FreeType's hinted
// monochrome rasteriser, sized and measured the way the engine's layout expects of its
// fonts (cell height = the face's Windows ascent plus descent, width = the average width).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <unordered_map>

#include "host/fonts.h"
#include "host/fonts_text.h"

namespace host {
namespace {

// Rounds a * b / c to the nearest integer, halves up (c > 0).
int32_t scaleRound(int64_t a, int64_t b, int64_t c) {
    const int64_t n = a * b;
    return int32_t(n >= 0 ? (2 * n + c) / (2 * c) : -((-2 * n + c) / (2 * c)));
}

// A glyph kept for the next time it is drawn, and its place in the recency list.
struct CachedKey {
    int32_t font = 0;
    char32_t ch = 0;
};

// A run of covered pixels in one row of a glyph: columns [begin, end).
struct GlyphRun {
    int16_t row = 0, begin = 0, end = 0;
};

struct Glyph {
    int32_t left = 0, top = 0, width = 0, rows = 0;
    int32_t advance = 0;
    std::vector<GlyphRun> runs;  // row by row, left to right
    // The same pixels as bits, bitWords words a row, column c at bit c % 64 of word c / 64.
    std::vector<uint64_t> bits;
    int32_t bitWords = 0;
    std::list<CachedKey>::iterator used;
};

// What a kept glyph costs: its runs, its bits and its bookkeeping.
size_t glyphBytes(const Glyph& g) {
    return g.runs.size() * sizeof(GlyphRun) + g.bits.size() * sizeof(uint64_t) + sizeof(Glyph) + 64;
}

// The bits of the runs, so that both ways of drawing cover the same pixels.
void bitsOf(Glyph& g) {
    g.bitWords = int32_t((int64_t(g.width) + 63) / 64);
    g.bits.assign(size_t(g.bitWords) * size_t(g.rows), 0);
    for (const GlyphRun& run : g.runs)
        for (int32_t c = run.begin; c < run.end; ++c)
            g.bits[size_t(run.row) * size_t(g.bitWords) + size_t(c >> 6)] |= uint64_t(1) << (c & 63);
}

// The runs of set bits of a 1-bit bitmap, most significant bit first, found once when the
// glyph is made so that drawing it is a copy per run.
std::vector<GlyphRun> runsOf(const uint8_t* bits, int32_t width, int32_t rows, int32_t pitch) {
    std::vector<GlyphRun> runs;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = bits + int64_t(r) * pitch;
        int32_t begin = -1;
        for (int32_t c = 0; c < width; ++c) {
            const bool set = (row[c >> 3] >> (7 - (c & 7))) & 1;
            if (set && begin < 0) begin = c;
            if (!set && begin >= 0) {
                runs.push_back({int16_t(r), int16_t(begin), int16_t(c)});
                begin = -1;
            }
        }
        if (begin >= 0) runs.push_back({int16_t(r), int16_t(begin), int16_t(width)});
    }
    return runs;
}

struct OpenFace {
    FT_Face face = nullptr;
    int32_t upem = 1;
    int32_t winAscent = 0, winDescent = 0, avgWidth = 1, maxAdvance = 0, weightClass = 400;
    bool italic = false;
};

struct Font {
    int32_t id = 0;
    OpenFace* face = nullptr;
    FT_Size size = nullptr;
    FontMetrics metrics;
    bool embolden = false, oblique = false;
    std::unordered_map<char32_t, Glyph> cache;
};

// Rows of one colour, copied whole into a run of pixels: one for the text, one for its background.
struct InkRows {
    std::vector<uint32_t> ink, paper;
    uint32_t inkColour = 0, paperColour = 0;
    static const uint32_t* row(std::vector<uint32_t>& v, uint32_t& colour, uint32_t want, size_t n) {
        if (v.size() < n || colour != want) {
            v.assign(std::max(v.size(), n), want);
            colour = want;
        }
        return v.data();
    }
};

void grow(Rect* r, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (!r) return;
    if (r->empty()) {
        *r = {int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
        return;
    }
    r->left = std::min(r->left, int32_t(x0)), r->top = std::min(r->top, int32_t(y0));
    r->right = std::max(r->right, int32_t(x1)), r->bottom = std::max(r->bottom, int32_t(y1));
}

// The glyph's bit rows ORed into the target's, shifted to its place and cut to the target.
void drawGlyphBits(const Glyph& g, const FontTarget& t, int64_t ox, int64_t oy, int64_t r0, int64_t r1, int64_t c0,
                   int64_t c1) {
    if (g.bitWords == 1 && c0 == 0 && c1 == g.width) {
        // A row of one word, whole inside the target: two ORs, the second into the word after
        // (which the target's row has, as the column lies inside it) with the bits shifted out.
        const int64_t w = ox >> 6, s = ox & 63;
        const uint64_t* from = g.bits.data() + r0;
        uint64_t* to = t.bits + (oy + r0) * t.bitStride + w;
        for (int64_t r = r0; r < r1; ++r, ++from, to += t.bitStride) {
            to[0] |= *from << s;
            to[1] |= (*from >> 1) >> (63 - s);
        }
        return;
    }
    for (int64_t r = r0; r < r1; ++r) {
        const uint64_t* from = g.bits.data() + r * g.bitWords;
        uint64_t* to = t.bits + (oy + r) * t.bitStride;
        for (int64_t j = c0 >> 6; j <= (c1 - 1) >> 6; ++j) {
            // Columns past the target cut off; those before it are shifted out below.
            const uint64_t v = c1 - 64 * j < 64 ? from[j] & ~(~uint64_t(0) << (c1 - 64 * j)) : from[j];
            if (v == 0) continue;
            const int64_t at = ox + 64 * j;
            if (at < 0) {
                to[0] |= v >> -at;
                continue;
            }
            const int64_t w = at >> 6, s = at & 63;
            to[w] |= v << s;
            if (s != 0 && (v >> (64 - s)) != 0) to[w + 1] |= v >> (64 - s);
        }
    }
}

// The glyph's runs, each clipped to the target and written with one copy from a row of the
// colour, so no pixel is tested or placed on its own. A free function: the checks on the
// font set's own type stay out of the pixel loops.
int32_t drawGlyph(const Glyph& g, const FontMetrics& m, const FontTarget& t, int32_t x, int32_t y, const TextPaint& p,
                  InkRows& rows) {
    if (!t.drawable() || t.width <= 0 || t.height <= 0) return g.advance;
    auto at = [&t](int64_t px, int64_t py) { return t.pixels + py * t.pitch + px * 4; };
    if (p.opaque && !t.bits) {
        const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
        const int64_t x1 = std::min<int64_t>(int64_t(x) + g.advance, t.width);
        const int64_t y1 = std::min<int64_t>(int64_t(y) + m.height, t.height);
        if (x0 < x1 && y0 < y1) {
            const size_t n = size_t(x1 - x0);
            std::memcpy(at(x0, y0), InkRows::row(rows.paper, rows.paperColour, p.background, n), n * 4);
            for (int64_t py = y0 + 1; py < y1; ++py) std::memcpy(at(x0, py), at(x0, y0), n * 4);
            grow(t.ink, x0, y0, x1, y1);
        }
    }
    const int64_t ox = int64_t(x) + g.left, oy = int64_t(y) + m.ascent - g.top;
    const int64_t r0 = std::max<int64_t>(0, -oy), r1 = std::min<int64_t>(g.rows, t.height - oy);
    const int64_t c0 = std::max<int64_t>(0, -ox), c1 = std::min<int64_t>(g.width, t.width - ox);
    if (c0 >= c1 || r0 >= r1) return g.advance;
    if (t.bits) {
        // Runs come with their bits; a glyph that failed to render has neither.
        if (!g.runs.empty()) {
            grow(t.ink, ox + c0, oy + r0, ox + c1, oy + r1);
            drawGlyphBits(g, t, ox, oy, r0, r1, c0, c1);
        }
        return g.advance;
    }
    const uint8_t* ink =
        reinterpret_cast<const uint8_t*>(InkRows::row(rows.ink, rows.inkColour, p.colour, size_t(c1 - c0)));
    const bool inside = r0 == 0 && r1 == g.rows && c0 == 0 && c1 == g.width;
    if (!g.runs.empty()) grow(t.ink, ox + c0, oy + r0, ox + c1, oy + r1);
    for (const GlyphRun& run : g.runs) {
        int64_t b = run.begin, e = run.end;
        if (!inside) {
            if (run.row < r0 || run.row >= r1) continue;
            b = std::max(b, c0), e = std::min(e, c1);
            if (b >= e) continue;
        }
        std::memcpy(at(ox + b, oy + run.row), ink, size_t(e - b) * 4);
    }
    return g.advance;
}

class FreeTypeFonts final : public Fonts {
public:
    explicit FreeTypeFonts(size_t glyphBudget) : glyphBudget_(glyphBudget) {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~FreeTypeFonts() override {
        for (auto& [id, f] : fonts_) FT_Done_Size(f.size);
        fonts_.clear();
        for (auto& [key, f] : faces_)
            if (f.face) FT_Done_Face(f.face);
        faces_.clear();
        if (library_) FT_Done_FreeType(library_);
        if (config_) FcConfigDestroy(config_);
    }

    std::vector<FontFace> enumerate() override {
        listed_ = listFaces();
        listedOnce_ = true;
        return listed_;
    }

    int32_t create(const FontRequest& r) override {
        if (!listedOnce_) enumerate();
        const FontFace* ff = nullptr;
        for (const FontFace& f : listed_)
            if (f.name == r.faceName) {
                ff = &f;
                break;
            }
        if (!ff) return 0;
        return makeFont(openFace(ff->file, ff->index), r);
    }

    int32_t createAnyFace(int32_t height) override {
        if (!library_) return 0;
        if (!config_) config_ = FcInitLoadConfigAndFonts();
        if (!config_) return 0;
        // The face fontconfig takes for sans-serif Japanese text when it has one that covers
        // Japanese, else its face for sans-serif text of any kind.
        int32_t id = 0;
        for (const char* want : {"sans-serif:lang=ja:scalable=true", "sans-serif:scalable=true"}) {
            FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(want));
            if (!pat) continue;
            FcConfigSubstitute(config_, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult res = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config_, pat, &res);
            FcPatternDestroy(pat);
            if (!match) continue;
            FcChar8* file = nullptr;
            FcLangSet* langs = nullptr;
            const bool japanese = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                                  FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
            int index = 0;
            const bool asksJapanese = std::strstr(want, "lang=ja") != nullptr;
            if ((japanese || !asksJapanese) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FontRequest r;
                r.height = height;
                id = makeFont(openFace(reinterpret_cast<const char*>(file), index), r);
            }
            FcPatternDestroy(match);
            if (id) break;
        }
        return id;
    }

    int32_t makeFont(OpenFace* of, const FontRequest& r) {
        if (!of) return 0;
        Font font;
        font.face = of;
        if (FT_New_Size(of->face, &font.size) != 0) return 0;
        // Scales as fractions of font units: the cell height over the Windows ascent plus
        // descent (or, for a negative height, over the em), the width over the average width.
        const int32_t cell = std::clamp(r.height == 0 ? 16 : r.height, -4096, 4096);
        int64_t yNum = cell, yDen = std::max(1, of->winAscent + of->winDescent);
        if (cell < 0) yNum = -cell, yDen = of->upem;
        int64_t xNum = yNum, xDen = yDen;
        if (r.width > 0) xNum = std::min(r.width, 4096), xDen = of->avgWidth;
        FT_Activate_Size(font.size);
        const auto size26 = [&](int64_t num, int64_t den) {
            return FT_F26Dot6(std::max<int64_t>(1, scaleRound(num * 64, of->upem, den)));
        };
        if (FT_Set_Char_Size(of->face, size26(xNum, xDen), size26(yNum, yDen), 72, 72) != 0) {
            FT_Done_Size(font.size);
            return 0;
        }
        font.embolden = r.weight >= 600 && of->weightClass < 600;
        font.oblique = r.italic != 0 && !of->italic;
        FontMetrics& m = font.metrics;
        m.ascent = scaleRound(of->winAscent, yNum, yDen);
        m.descent = scaleRound(of->winDescent, yNum, yDen);
        m.height = m.ascent + m.descent;
        m.aveCharWidth = scaleRound(of->avgWidth, xNum, xDen);
        m.maxCharWidth = scaleRound(of->maxAdvance, xNum, xDen) + (font.embolden ? 1 : 0);
        const int32_t id = nextId_++;
        font.id = id;
        fonts_.emplace(id, std::move(font));
        return id;
    }

    void release(int32_t id) override {
        auto it = fonts_.find(id);
        if (it == fonts_.end()) return;
        if (lastFont_ == &it->second) last_ = nullptr;
        for (auto& [ch, g] : it->second.cache) {
            glyphCacheBytes_ -= glyphBytes(g);
            used_.erase(g.used);
        }
        FT_Done_Size(it->second.size);
        fonts_.erase(it);
    }

    bool metrics(int32_t id, FontMetrics& out) override {
        Font* f = find(id);
        if (!f) return false;
        out = f->metrics;
        return true;
    }

    int32_t drawA(int32_t id, std::string_view s, const FontTarget& t, int32_t x, int32_t y,
                  const TextPaint& p) override {
        Font* f = id == 0 ? defaultFont() : find(id);
        int32_t pen = 0;
        for (size_t i = 0; i < s.size();) {
            const auto c = uint8_t(s[i]);
            const bool pair = isCp932Lead(c) && i + 1 < s.size();
            const char32_t ch = pair ? cp932Pair(c, uint8_t(s[i + 1])) : cp932Single(c);
            i += pair ? 2 : 1;
            if (f) pen += drawChar(*f, ch, t, x + pen, y, p);
        }
        return pen;
    }

    int32_t drawW(int32_t id, std::u16string_view s, const FontTarget& t, int32_t x, int32_t y,
                  const TextPaint& p) override {
        Font* f = id == 0 ? defaultFont() : find(id);
        int32_t pen = 0;
        for (size_t i = 0; i < s.size();) {
            char32_t ch = s[i++];
            if (ch >= 0xD800 && ch < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000)
                ch = 0x10000 + ((ch - 0xD800) << 10) + (s[i++] - 0xDC00);
            else if (ch >= 0xD800 && ch < 0xE000) ch = kNoChar;
            if (f) pen += drawChar(*f, ch, t, x + pen, y, p);
        }
        return pen;
    }

private:
    Font* find(int32_t id) {
        auto it = fonts_.find(id);
        return it == fonts_.end() ? nullptr : &it->second;
    }

    // The stand-in for a device context's own font.
    Font* defaultFont() {
        if (defaultId_ < 0) {
            if (!listedOnce_) enumerate();
            defaultId_ = 0;
            if (!listed_.empty()) {
                FontRequest r;
                r.height = 16;
                r.width = 8;
                r.faceName = listed_.front().name;
                defaultId_ = create(r);
            }
        }
        return defaultId_ > 0 ? find(defaultId_) : nullptr;
    }

    std::vector<FontFace> listFaces() {
        std::vector<FontFace> out;
        if (!library_) return out;
        if (!config_) config_ = FcInitLoadConfigAndFonts();
        if (!config_) return out;
        FcPattern* pat = FcPatternCreate();
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_SPACING, FC_FONTFORMAT,
                                           FC_SCALABLE, FC_LANG, nullptr);
        FcFontSet* set = FcFontList(config_, pat, os);
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        if (!set) return out;
        for (int i = 0; i < set->nfont; ++i) {
            FontFace f;
            if (describe(set->fonts[i], f) && openFace(f.file, f.index)) out.push_back(std::move(f));
        }
        FcFontSetDestroy(set);
        std::sort(out.begin(), out.end(), [](const FontFace& a, const FontFace& b) {
            return a.name != b.name ? a.name < b.name : a.file != b.file ? a.file < b.file : a.index < b.index;
        });
        // A face installed under two paths is one face.
        out.erase(
            std::unique(out.begin(), out.end(), [](const FontFace& a, const FontFace& b) { return a.name == b.name; }),
            out.end());
        return out;
    }

    static bool describe(FcPattern* p, FontFace& f) {
        FcBool scalable = FcFalse;
        if (FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return false;
        FcChar8* format = nullptr;
        if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
        const std::string_view fmt(reinterpret_cast<const char*>(format));
        if (fmt != "TrueType" && fmt != "CFF") return false;
        int spacing = 0;
        if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
        if (spacing != FC_MONO && spacing != FC_DUAL) return false;
        FcLangSet* langs = nullptr;
        if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) != FcResultMatch ||
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangEqual)
            return false;
        FcChar8* file = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return false;
        int index = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        // The Japanese family name when the face has one, else its first.
        std::string name;
        FcChar8* fam = nullptr;
        for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &fam) == FcResultMatch; ++k) {
            if (k == 0) name = reinterpret_cast<const char*>(fam);
            FcChar8* lang = nullptr;
            if (FcPatternGetString(p, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(lang), "ja") == 0) {
                name = reinterpret_cast<const char*>(fam);
                break;
            }
        }
        if (name.empty() || name[0] == '@') return false;
        if (!utf8ToCp932Strict(name, f.name) || f.name.empty()) return false;
        f.file = reinterpret_cast<const char*>(file);
        f.index = index;
        return true;
    }

    OpenFace* openFace(const std::string& file, int32_t index) {
        const std::string key = file + '\n' + std::to_string(index);
        auto it = faces_.find(key);
        if (it != faces_.end()) return it->second.face ? &it->second : nullptr;
        OpenFace& of = faces_[key];
        FT_Face face = nullptr;
        if (FT_New_Face(library_, file.c_str(), index, &face) != 0) return nullptr;
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        of.face = face;
        of.upem = face->units_per_EM;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        if (os2 && os2->version != 0xFFFF) {
            of.winAscent = os2->usWinAscent;
            of.winDescent = os2->usWinDescent;
            of.avgWidth = std::max<int32_t>(1, os2->xAvgCharWidth);
            of.weightClass = os2->usWeightClass;
            of.italic = (os2->fsSelection & 1) != 0;
        } else {
            of.winAscent = face->ascender;
            of.winDescent = -face->descender;
            of.avgWidth = std::max<int32_t>(1, face->max_advance_width / 2);
        }
        of.maxAdvance = hhea ? hhea->advance_Width_Max : face->max_advance_width;
        return &of;
    }

    size_t glyphCacheBytes() const override { return glyphCacheBytes_; }

    // Glyphs are kept, least recently drawn first out, within the budget: a script showing
    // ever new characters at a huge size must not grow the cache for the font's life. The
    // glyph returned stays valid until the next call.
    const Glyph& glyph(Font& f, char32_t ch) {
        // The glyph drawn last is already the most recent: shadow passes draw one character
        // many times over.
        if (last_ && lastFont_ == &f && lastCh_ == ch) return *last_;
        last_ = &lookUp(f, ch);
        lastFont_ = &f;
        lastCh_ = ch;
        return *last_;
    }

    Glyph& lookUp(Font& f, char32_t ch) {
        auto it = f.cache.find(ch);
        if (it != f.cache.end()) {
            used_.splice(used_.end(), used_, it->second.used);
            return it->second;
        }
        Glyph& g = f.cache[ch];
        used_.push_back({f.id, ch});
        g.used = std::prev(used_.end());
        render(f, ch, g);
        glyphCacheBytes_ += glyphBytes(g);
        while (glyphCacheBytes_ > glyphBudget_ && used_.size() > 1) evictOldest();
        return g;
    }

    void evictOldest() {
        const CachedKey k = used_.front();
        Font& owner = fonts_.at(k.font);
        auto it = owner.cache.find(k.ch);
        glyphCacheBytes_ -= glyphBytes(it->second);
        if (&it->second == last_) last_ = nullptr;
        owner.cache.erase(it);
        used_.pop_front();
    }

    void render(Font& f, char32_t ch, Glyph& g) {
        FT_Face face = f.face->face;
        FT_Activate_Size(f.size);
        const FT_UInt index = ch == kNoChar ? 0 : FT_Get_Char_Index(face, FT_ULong(ch));
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (f.oblique) {
                const FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
            if (f.embolden) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        }
        g.advance = int32_t((slot->advance.x + 32) >> 6) + (f.embolden ? 1 : 0);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
        const FT_Bitmap& b = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // Columns and rows are held in 16 bits: the largest font is 4,096 pixels.
        g.width = std::min<int32_t>(int32_t(b.width), INT16_MAX);
        g.rows = std::min<int32_t>(int32_t(b.rows), INT16_MAX);
        if (g.width <= 0 || g.rows <= 0 || !b.buffer) return;
        // A bottom-up bitmap starts at its last row.
        const uint8_t* first = b.pitch >= 0 ? b.buffer : b.buffer + int64_t(b.rows - 1) * -int64_t(b.pitch);
        g.runs = runsOf(first, g.width, g.rows, b.pitch);
        bitsOf(g);
    }

    int32_t drawChar(Font& f, char32_t ch, const FontTarget& t, int32_t x, int32_t y, const TextPaint& p) {
        return drawGlyph(glyph(f, ch), f.metrics, t, x, y, p, inks_);
    }

    InkRows inks_;
    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    std::vector<FontFace> listed_;
    bool listedOnce_ = false;
    std::map<std::string, OpenFace> faces_;
    std::unordered_map<int32_t, Font> fonts_;
    int32_t nextId_ = 1;
    int32_t defaultId_ = -1;
    size_t glyphBudget_;
    size_t glyphCacheBytes_ = 0;
    std::list<CachedKey> used_;  // kept glyphs, least recently drawn first
    Glyph* last_ = nullptr;      // the glyph glyph() returned last, while it is kept
    const Font* lastFont_ = nullptr;
    char32_t lastCh_ = 0;
};

}  // namespace

std::unique_ptr<Fonts> makeFreeTypeFonts(size_t glyphBudget) { return std::make_unique<FreeTypeFonts>(glyphBudget); }

}  // namespace host
