// The FreeType fonts on the two IPA faces: the list, the metrics against the faces' own
// tables (read by fontTools), and 1-bit drawing at the cell's top-left.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "host/fonts.h"
#include "testkit/testkit.h"

namespace {

const std::string kGothic = "IPA\x83\x53\x83\x56\x83\x62\x83\x4E";  // IPAゴシック in CP932
const std::string kMincho = "IPA\x96\xBE\x92\xA9";                  // IPA明朝

struct Surface {
    int32_t w, h;
    std::vector<uint32_t> px;
    Surface(int32_t width, int32_t height, uint32_t fill) : w(width), h(height), px(size_t(width * height), fill) {}
    host::FontTarget target() { return {reinterpret_cast<uint8_t*>(px.data()), w, h, w * 4}; }
    int32_t count(uint32_t v) const { return int32_t(std::count(px.begin(), px.end(), v)); }
    uint32_t at(int32_t x, int32_t y) const { return px[size_t(y * w + x)]; }
};

class FontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::pinFonts("ipa");
        fonts = host::makeFreeTypeFonts();
    }
    int32_t make(const std::string& face, int32_t h, int32_t w, int32_t weight = 400, int32_t italic = 0) {
        host::FontRequest r;
        r.height = h;
        r.width = w;
        r.weight = weight;
        r.italic = italic;
        r.faceName = face;
        return fonts->create(r);
    }
    std::unique_ptr<host::Fonts> fonts;
};

TEST_F(FontsTest, ListsTheFixedPitchJapaneseFacesByTheirJapaneseNames) {
    const auto faces = fonts->enumerate();
    ASSERT_EQ(faces.size(), 2u);  // the proportional IPAP faces are not fixed pitch
    EXPECT_EQ(faces[0].name, kGothic);
    EXPECT_EQ(faces[1].name, kMincho);
    EXPECT_EQ(faces[0].charSet, 128);
    EXPECT_EQ(faces[0].pitchAndFamily & 1, 1);
    EXPECT_NE(faces[0].file.find("ipag.ttf"), std::string::npos);
}

TEST_F(FontsTest, AFaceUnderTwoPathsIsListedOnce) {
    // /usr/share/fonts/truetype holds links to the IPA faces beside faces without Japanese.
    testkit::TempDir dir;
    testkit::writeFile(
        dir / "fonts.conf",
        "<?xml version=\"1.0\"?><fontconfig><dir>/usr/share/fonts/truetype</dir>"
        "<dir>/usr/share/fonts/opentype/ipafont-gothic</dir><dir>/usr/share/fonts/opentype/ipafont-mincho</dir>"
        "</fontconfig>");
    setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    const auto faces = host::makeFreeTypeFonts()->enumerate();
    testkit::pinFonts("ipa");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].name, kGothic);
    EXPECT_NE(faces[0].file.find("/opentype/"), std::string::npos);  // the first path in byte order
    EXPECT_EQ(faces[1].name, kMincho);
}

TEST_F(FontsTest, NoFaceWithoutFontFolders) {
    testkit::pinFonts("none");
    auto none = host::makeFreeTypeFonts();
    EXPECT_TRUE(none->enumerate().empty());
    host::FontRequest r;
    r.faceName = kGothic;
    EXPECT_EQ(none->create(r), 0);
    Surface s(32, 32, 7);
    EXPECT_EQ(none->drawA(0, "A", s.target(), 0, 0, {0x123456, true, 9}), 0);
    EXPECT_EQ(s.count(7), 32 * 32);
}

TEST_F(FontsTest, MetricsMatchTheFaceTables) {
    const auto faces = fonts->enumerate();
    std::string cmd = "/usr/bin/python3 " + (testkit::sourceDir() / "tests/data/fonts/metrics.py").string();
    for (const auto& f : faces) cmd += " " + f.file;
    const auto res = testkit::run(cmd);
    ASSERT_EQ(res.status, 0) << res.output;
    std::istringstream in(res.output);
    std::string file;
    int32_t h, w, th, ta, tave, tmax, lines = 0;
    while (in >> file >> h >> w >> th >> ta >> tave >> tmax) {
        const std::string& face = file == faces[0].file ? faces[0].name : faces[1].name;
        const int32_t id = make(face, h, w);
        ASSERT_NE(id, 0);
        host::FontMetrics m;
        ASSERT_TRUE(fonts->metrics(id, m));
        EXPECT_EQ(m.height, th) << file << " " << h << "x" << w;
        EXPECT_EQ(m.ascent, ta) << file << " " << h << "x" << w;
        EXPECT_EQ(m.aveCharWidth, tave) << file << " " << h << "x" << w;
        EXPECT_EQ(m.maxCharWidth, tmax) << file << " " << h << "x" << w;
        ++lines;
    }
    EXPECT_EQ(lines, 14);
}

TEST_F(FontsTest, MinchoIsWiderThanTwiceItsAverage) {
    host::FontMetrics g, m;
    ASSERT_TRUE(fonts->metrics(make(kGothic, 20, 10), g));
    ASSERT_TRUE(fonts->metrics(make(kMincho, 20, 10), m));
    EXPECT_EQ(g.maxCharWidth, 20);
    EXPECT_GT(m.maxCharWidth, 20);
}

TEST_F(FontsTest, DrawsOneBitGlyphsBelowTheCellTopAndAdvances) {
    const int32_t id = make(kGothic, 20, 10);
    host::FontMetrics m;
    ASSERT_TRUE(fonts->metrics(id, m));
    Surface s(64, 32, 0xFF00FF00);
    const uint32_t ink = 0x00112233;
    EXPECT_EQ(fonts->drawA(id, "A", s.target(), 2, 3, {ink, false, 0}), 10);
    EXPECT_EQ(s.count(ink) + s.count(0xFF00FF00), 64 * 32);  // 1-bit: nothing in between
    EXPECT_GT(s.count(ink), 20);
    int32_t top = 99, bottom = -1, left = 99, right = -1;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (s.at(x, y) == ink)
                top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
                right = std::max(right, x);
    EXPECT_GE(top, 3);
    EXPECT_LE(bottom, 3 + m.ascent);  // 'A' sits on the baseline
    EXPECT_GE(left, 2);
    EXPECT_LT(right, 12);
    // A full-width character advances the full cell; a pair the converter refuses still
    // draws the missing glyph at the same advance.
    Surface t(64, 32, 0);
    EXPECT_EQ(fonts->drawA(id, "\x82\xA0", t.target(), 0, 0, {ink, false, 0}), 20);
    Surface u(64, 32, 0);
    EXPECT_EQ(fonts->drawA(id, "\x85\x40", u.target(), 0, 0, {ink, false, 0}), 20);
    EXPECT_GT(u.count(ink), 0);
    EXPECT_NE(t.px, u.px);
}

TEST_F(FontsTest, OpaqueBackgroundFillsAdvanceByCellHeight) {
    const int32_t id = make(kGothic, 20, 10);
    host::FontMetrics m;
    ASSERT_TRUE(fonts->metrics(id, m));
    EXPECT_EQ(m.height, 20);  // ascent 16.4 and descent 3.6, each rounded
    Surface s(64, 40, 0);
    fonts->drawA(id, "-", s.target(), 5, 4, {1, true, 2});
    EXPECT_EQ(s.count(1) + s.count(2), 10 * 20);
    EXPECT_NE(s.at(5, 4), 0u);
    EXPECT_NE(s.at(14, 23), 0u);
    EXPECT_EQ(s.at(15, 4), 0u);
    EXPECT_EQ(s.at(5, 24), 0u);
}

TEST_F(FontsTest, Cp932IsNotShiftJis) {
    // 0x8160 is the full-width tilde U+FF5E and 0x8740 the circled one U+2460: both drawn
    // as the same shapes as their UTF-16 forms.
    const int32_t id = make(kGothic, 24, 12);
    for (auto [a, w] :
         {std::pair<const char*, char16_t>{"\x81\x60", u'\uFF5E'}, {"\x87\x40", u'\u2460'}, {"\x5C", u'\\'}}) {
        Surface s(48, 32, 0), t(48, 32, 0);
        fonts->drawA(id, a, s.target(), 0, 0, {5, false, 0});
        fonts->drawW(id, std::u16string(1, w), t.target(), 0, 0, {5, false, 0});
        EXPECT_GT(s.count(5), 0);
        EXPECT_EQ(s.px, t.px) << int(w);
    }
}

TEST_F(FontsTest, BoldAndItalicAreSynthesised) {
    Surface r(48, 32, 0), b(48, 32, 0), i(48, 32, 0);
    const int32_t regular = make(kGothic, 24, 12), bold = make(kGothic, 24, 12, 700),
                  italic = make(kGothic, 24, 12, 400, 1);
    fonts->drawA(regular, "H", r.target(), 0, 0, {1, false, 0});
    fonts->drawA(bold, "H", b.target(), 0, 0, {1, false, 0});
    fonts->drawA(italic, "H", i.target(), 0, 0, {1, false, 0});
    EXPECT_GT(b.count(1), r.count(1));
    EXPECT_NE(i.px, r.px);
    host::FontMetrics mr, mb;
    fonts->metrics(regular, mr);
    fonts->metrics(bold, mb);
    EXPECT_EQ(mb.maxCharWidth, mr.maxCharWidth + 1);
}

TEST_F(FontsTest, DefaultFontIsTheFirstFaceAtSixteenByEight) {
    Surface s(48, 32, 0), t(48, 32, 0);
    const int32_t adv = fonts->drawA(0, "Ab", s.target(), 1, 1, {3, false, 0});
    EXPECT_EQ(fonts->drawA(make(kGothic, 16, 8), "Ab", t.target(), 1, 1, {3, false, 0}), adv);
    EXPECT_EQ(adv, 16);
    EXPECT_EQ(s.px, t.px);
}

TEST_F(FontsTest, ClipsAtTheSurfaceEdges) {
    const int32_t id = make(kGothic, 40, 20);
    Surface s(10, 10, 0);
    fonts->drawA(id, "\x81\xA1", s.target(), -15, -20, {1, true, 2});  // ■ mostly outside
    fonts->drawA(id, "\x81\xA1", s.target(), 5, 5, {1, true, 2});
    EXPECT_GT(s.count(1), 0);
    EXPECT_EQ(s.count(0) + s.count(1) + s.count(2), 100);
    EXPECT_EQ(fonts->drawA(999, "A", s.target(), 0, 0, {1, false, 0}), 0);  // unknown font
}

TEST_F(FontsTest, AClippedDrawIsTheWindowOfTheWholeDraw) {
    // The text drawn whole into a large surface, then into a small one placed across every
    // edge and at every bit of a glyph's bytes: the small one holds just its window of the whole.
    const int32_t id = make(kGothic, 40, 20);
    const std::string text = "W\x81\xA1g";  // the whole text spans x 60..140, y 40..80
    for (const bool opaque : {false, true}) {
        Surface whole(220, 130, 7);
        fonts->drawA(id, text, whole.target(), 60, 40, {1, opaque, 2});
        ASSERT_GT(whole.count(1), 0);
        for (int32_t ox = 30; ox <= 150; ++ox)
            for (int32_t oy : {15, 30, 50, 70, 90}) {
                Surface part(23, 17, 7);
                fonts->drawA(id, text, part.target(), 60 - ox, 40 - oy, {1, opaque, 2});
                int32_t wrong = 0;
                for (int32_t y = 0; y < part.h; ++y)
                    for (int32_t x = 0; x < part.w; ++x) wrong += part.at(x, y) != whole.at(ox + x, oy + y);
                ASSERT_EQ(wrong, 0) << "opaque " << opaque << " window at " << ox << "," << oy;
            }
    }
}

// Drawing into bits sets the bit of every pixel that drawing the colour writes, and no other,
// with the same ink box: glyphs of one word a row and of several, placed across every edge and
// at every bit of a word, on rows of widths that end inside a word and on one.
TEST_F(FontsTest, BitsCoverThePixelsTheColourCovers) {
    struct Size {
        int32_t h, w, weight, italic;
    };
    const std::string text = "W\x81\xA1g\x96\xBC";
    for (const Size z : {Size{20, 10, 400, 0}, Size{40, 20, 400, 0}, Size{40, 20, 700, 1}, Size{150, 75, 400, 0}}) {
        const int32_t id = make(kGothic, z.h, z.w, z.weight, z.italic);
        ASSERT_NE(id, 0);
        for (const int32_t width : {64, 77, 130, 200})
            for (int32_t x = -z.w * 3; x <= width; x += 7)
                for (const int32_t y : {-z.h / 2, 0, 5}) {
                    Surface s(width, 2 * z.h / 3 + 9, 0);
                    host::Rect pixelInk{}, bitInk{};
                    host::FontTarget pt = s.target();
                    pt.ink = &pixelInk;
                    const int32_t advance = fonts->drawA(id, text, pt, x, y, {1, false, 0});
                    const int64_t stride = (width + 63) / 64 + 1;
                    std::vector<uint64_t> bits(size_t(stride * s.h), 0);
                    host::FontTarget bt{nullptr, s.w, s.h, 0, &bitInk, bits.data(), stride};
                    EXPECT_EQ(fonts->drawA(id, text, bt, x, y, {1, true, 2}), advance);
                    int32_t wrong = 0;
                    for (int32_t r = 0; r < s.h; ++r)
                        for (int32_t c = 0; c < stride * 64; ++c) {
                            const bool bit = (bits[size_t(r * stride + c / 64)] >> (c % 64)) & 1;
                            wrong += bit != (c < width && s.at(c, r) == 1);
                        }
                    ASSERT_EQ(wrong, 0) << "height " << z.h << " width " << width << " at " << x << "," << y;
                    EXPECT_EQ(bitInk.left, pixelInk.left);
                    EXPECT_EQ(bitInk.top, pixelInk.top);
                    EXPECT_EQ(bitInk.right, pixelInk.right);
                    EXPECT_EQ(bitInk.bottom, pixelInk.bottom);
                }
    }
}

}  // namespace

// Drawing ever new characters at a large size keeps the glyph cache within its budget, and a
// glyph drawn again after it was let go is the same bits; releasing a font returns its share.
TEST(FontsGlyphCache, StaysWithinItsBudgetAndDrawsTheSame) {
    testkit::pinFonts("ipa");
    constexpr size_t kBudget = size_t(2) << 20;
    auto fonts = host::makeFreeTypeFonts(kBudget);
    host::FontRequest r;
    r.height = 512;
    r.faceName = kGothic;
    const int32_t big = fonts->create(r);
    r.height = 300;
    const int32_t other = fonts->create(r);
    ASSERT_GT(big, 0);
    ASSERT_GT(other, 0);
    const auto draw = [&](int32_t font, uint16_t ch) {
        Surface s(600, 600, 0);
        const char pair[2] = {char(ch >> 8), char(ch & 0xFF)};
        fonts->drawA(font, std::string_view(pair, 2), s.target(), 0, 0, {1, false, 0});
        return s.px;
    };
    const auto first = draw(big, 0x88A0);  // 亜
    size_t most = 0;
    // 300 distinct kanji of the first level, about 30 KB each at this size.
    for (uint16_t i = 0; i < 300; ++i) {
        const uint16_t ch = uint16_t(0x8940 + (i / 0x3F) * 0x100 + i % 0x3F);
        draw(i % 3 == 0 ? other : big, ch);
        most = std::max(most, fonts->glyphCacheBytes());
    }
    EXPECT_GT(most, kBudget / 2);
    EXPECT_LE(most, kBudget);
    EXPECT_EQ(draw(big, 0x88A0), first);
    fonts->release(big);
    fonts->release(other);
    EXPECT_EQ(fonts->glyphCacheBytes(), 0u);
}

TEST_F(FontsTest, EachDrawWritesItsOwnColourWhateverTheDrawBefore) {
    // The same text in one colour, another, a wider one and the first again: each draw covers
    // the same pixels, all in its own colour, whatever was drawn before it.
    const int32_t small = make(kGothic, 20, 10), wide = make(kGothic, 60, 30);
    Surface ref(160, 90, 7);
    fonts->drawA(small, "W\x81\xA1g", ref.target(), 5, 5, {1, false, 0});
    const int32_t covered = ref.count(1);
    ASSERT_GT(covered, 0);
    for (const uint32_t colour : {0x00123456u, 0x00FEDCBAu, 1u}) {
        Surface s(160, 90, 7);
        fonts->drawA(wide, "W", s.target(), 5, 30, {colour ^ 0xFF, false, 0});
        Surface t(160, 90, 7);
        fonts->drawA(small, "W\x81\xA1g", t.target(), 5, 5, {colour, false, 0});
        EXPECT_EQ(t.count(colour), covered) << std::hex << colour;
        EXPECT_EQ(t.count(7) + covered, 160 * 90);
    }
}

// The ink box given with a target holds every pixel a draw wrote and no more than the written
// pixels' box (a glyph's own blank rows and columns aside), clipped, bold, italic and opaque.
TEST_F(FontsTest, TheInkBoxHoldsEveryPixelWritten) {
    struct Case {
        int32_t weight, italic, x, y;
        bool opaque;
        const char* text;
    };
    for (const Case c : {Case{400, 0, 4, 3, false, "Wg@"}, Case{700, 1, 4, 3, false, "Wjf"},
                         Case{400, 0, -5, -6, false, "WW"}, Case{400, 0, 30, 12, false, "\x96\xBC"},
                         Case{400, 0, 2, 2, true, "a b"}, Case{400, 0, 50, 2, false, "   "}}) {
        Surface s(40, 24, 0);
        const int32_t f = make(kGothic, 20, 10, c.weight, c.italic);
        ASSERT_NE(f, 0);
        host::FontTarget t = s.target();
        host::Rect ink{7, 7, 7, 7};  // empty: taken as holding nothing
        t.ink = &ink;
        fonts->drawA(f, c.text, t, c.x, c.y, {0xFF123456u, c.opaque, 0xFF654321u});
        host::Rect written{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t y = 0; y < s.h; ++y)
            for (int32_t x = 0; x < s.w; ++x)
                if (s.at(x, y) != 0)
                    written = {std::min(written.left, x), std::min(written.top, y), std::max(written.right, x + 1),
                               std::max(written.bottom, y + 1)};
        if (written.left == INT32_MAX) {
            EXPECT_TRUE(ink.empty()) << c.text;
            continue;
        }
        EXPECT_LE(ink.left, written.left) << c.text;
        EXPECT_LE(ink.top, written.top) << c.text;
        EXPECT_GE(ink.right, written.right) << c.text;
        EXPECT_GE(ink.bottom, written.bottom) << c.text;
        EXPECT_GE(ink.left, 0) << c.text;
        EXPECT_GE(ink.top, 0) << c.text;
        EXPECT_LE(ink.right, s.w) << c.text;
        EXPECT_LE(ink.bottom, s.h) << c.text;
    }
}
