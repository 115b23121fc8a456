#pragma once
// One page of text drawn through the text room and composed onto the back page: plain,
// double resolution through the half-size effect, a drop shadow, an outline, a background
// with emphasis marks and glyphs, and a name plate with its reading. The headless golden
// test and the SDL window test compose the same scene.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "graphics/image_load.h"
#include "host/png_write.h"
#include "testkit/frame.h"
#include "text/text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace textfx {

inline constexpr int32_t kSceneW = 400, kSceneH = 400;

inline std::filesystem::path sceneGolden() { return testkit::sourceDir() / "tests" / "data" / "text" / "scene.png"; }

// Expects the fonts pinned to the IPA faces, the device up and a fresh text room.
inline void buildTextScene() {
    usualFonts();
    auto& p = gText.palettes[0];
    p[1] = 0xF0F0F0;
    p[2] = 0x101010;
    p[3] = 0xE04040;
    p[4] = 0x2040A0;
    p[5] = 0xF0E040;
    DXGLfillRect(kBackPageSurf, nullptr, 0xFF506070);
    const std::string line = "Hello, gsx! \x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6 \x81\x60\x87\x40";

    TextWindow& plain = window(1, 11, 380, 44, 24, 10, 10);
    plain.penX = 4;
    TXTdrawA(line);

    TextWindow& twice = window(2, 12, 760, 88, 24, 10, 60);
    gScript.charTable[2]->extMode = 18;  // the half-size effect: double-resolution text
    twice.penX = 8;
    TXTdrawA(line);

    TextWindow& dropped = window(3, 13, 380, 44, 25, 10, 110, 1);
    dropped.style.shadow = 2;
    dropped.penX = 4;
    TXTdrawA("Drop \x83\x56\x83\x83\x83\x68\x83\x45 shadow");

    TextWindow& outlined = window(4, 14, 380, 44, 24, 10, 160, 1);
    outlined.style.colour = 5;
    outlined.style.shadow = 2;
    outlined.style.ringLast = 7;
    outlined.penX = 4;
    outlined.penY = 2;
    TXTdrawA("Outline \x97\xD6\x8A\x73 8 rings");

    // Glyph picture 40: a red diamond (cell 0) and a two-colour flag (cell 1), each 10 x 10,
    // with 20 x 20 double-size variants below.
    Call().i(0).i(0x200).i(40).s("no-picture").run(CmdFontCtrl);  // a fresh glyph set
    ASSERT_EQ(DXGLcreateSurf(40, 40, 30, 0), 1);
    DXGLfillRect(40, nullptr, 0xFF00FF00);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const RECT one{x, y, x + 1, y + 1}, big{2 * x, 10 + 2 * y, 2 * x + 2, 12 + 2 * y};
            if (std::abs(x - 5) + std::abs(y - 5) <= 4) {
                DXGLfillRect(40, &one, 0xFFC02020);
                DXGLfillRect(40, &big, 0xFFC02020);
            }
            const RECT f1{20 + x, y, 21 + x, y + 1}, f2{20 + 2 * x, 10 + 2 * y, 22 + 2 * x, 12 + 2 * y};
            const uint32_t flag = y < 5 ? 0xFF2080F0 : 0xFFF0F020;
            DXGLfillRect(40, &f1, flag);
            DXGLfillRect(40, &f2, flag);
        }
    for (int32_t v = 0; v < 4; ++v) {
        const bool dbl = v >= 2;
        Call()
            .i(0)
            .i(0x210)
            .i(0)
            .i(dbl)
            .i(v & 1)
            .i(0)
            .i(dbl ? 10 : 0)
            .i(dbl ? 20 : 10)
            .i(dbl ? 20 : 10)
            .i(0)
            .i(0)
            .run(CmdFontCtrl);
        Call()
            .i(0)
            .i(0x210)
            .i(1)
            .i(dbl)
            .i(v & 1)
            .i(dbl ? 20 : 20)
            .i(dbl ? 10 : 0)
            .i(dbl ? 20 : 10)
            .i(dbl ? 20 : 10)
            .i(0)
            .i(0)
            .run(CmdFontCtrl);
    }
    Call().i(0).i(0x220).i(0).s("d").i(0).i(2).run(CmdFontCtrl);
    Call().i(0).i(0x220).i(1).s("f").i(1).i(2).run(CmdFontCtrl);
    for (int32_t g = 0; g < 2; ++g) Call().i(0).i(0x221).i(g).i(0).i(-1).i(g).run(CmdFontCtrl);

    TextWindow& marked = window(5, 15, 380, 64, 24, 10, 210);
    marked.style.background = 4;
    marked.rubyCode = 9;
    marked.rubyCellW = 12;
    marked.rubyLineH = 12;
    marked.rubyStyle = {3, -1, 2, -1, -1, 0, 0};
    std::memcpy(marked.mark, "\x81\x45", 3);
    marked.penX = 4;
    marked.penY = 18;
    TXTdrawA("\x8B\xAD\x92\xB2 #d tint #f own");
    marked.mark[0] = 0;
    marked.style.background = -1;
    marked.penX = 250;
    TXTdrawA("\\#\\\\#x");

    TextWindow& plate = window(6, 16, 380, 80, 24, 10, 290, 1);
    plate.rubyCode = 9;
    plate.rubyCellW = 12;
    plate.rubyStyle = {3, -1, 2, -1, -1, 0, 0};
    plate.face.nameCellW[0] = 20;
    plate.face.nameLineH[0] = 40;
    plate.face.plateW[0] = 160;
    Call c;
    c.i(0)
        .i(0)
        .i(0x81)
        .i(5)
        .i(2)
        .i(1)
        .i(2)
        .s("\x8E\x52\x93\x63\x91\xBE\x98\x59")
        .s("\x82\xE2\x82\xDC\x82\xBE\x82\xBD\x82\xEB\x82\xA4");
    for (int i = 0; i < 6; ++i) c.s("");
    c.run(CmdVoiceChrSet);
    plate.penX = 10;
    plate.penY = 30;
    TXTdrawNamePlate(0, 1, 0, 0x1000000, 0, 0, 24, 1, 2, 0, 0, 0);

    for (int32_t id = 1; id <= 6; ++id) DXGLdrawLayer(kBackPageSurf, id, nullptr);
}

// The scene's corner of the back page as RGB rows.
inline std::vector<uint8_t> sceneRgb() {
    std::vector<uint8_t> out;
    SurfRec* r = DXGLsurf(kBackPageSurf);
    const uint8_t* p = DXGLlockRec(r, 1);
    for (int32_t y = 0; y < kSceneH; ++y)
        for (int32_t x = 0; x < kSceneW; ++x) {
            const uint8_t* q = p + int64_t(y) * r->pitch + x * 4;
            out.insert(out.end(), {q[2], q[1], q[0]});
        }
    return out;
}

// The same as a frame, to compare with the golden.
inline testkit::Frame sceneFrame() {
    testkit::Frame f;
    f.width = kSceneW;
    f.height = kSceneH;
    const std::vector<uint8_t> rgb = sceneRgb();
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        f.pixels.push_back(0xFF000000u | uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return f;
}

// Writes the back page's corner as the golden at P.
inline void writeSceneGolden(const std::filesystem::path& p) {
    host::CaptureDisplay d;
    d.create(kSceneW, kSceneH, false);
    SurfRec* r = DXGLsurf(kBackPageSurf);
    d.present(host::PageView{DXGLlockRec(r, 1), r->width, r->height, r->pitch}, {}, 0, 0);
    host::writeScreenPng(d, p.string());
}

// The golden's pixels as RGB rows (empty when it cannot be read).
inline std::vector<uint8_t> goldenRgb() {
    const std::string bytes = testkit::readFile(sceneGolden());
    std::unique_ptr<SurfRec> g;
    std::vector<uint8_t> out;
    if (DXGLdecodePicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 0, g) != 1 ||
        g->width != kSceneW || g->height != kSceneH)
        return out;
    for (int32_t y = 0; y < kSceneH; ++y)
        for (int32_t x = 0; x < kSceneW; ++x) {
            const uint8_t* q = g->pixels + int64_t(y) * g->pitch + x * 4;
            out.insert(out.end(), {q[2], q[1], q[0]});
        }
    return out;
}

}  // namespace textfx
