#pragma once
// A fresh graphics system on the headless host: the device up, the back page 800x600.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "script/char_table.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "testkit/testkit.h"
#include "script/script_state.h"

namespace charsfx {

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        auto h = host::makeHeadlessHost();
        hh_ = h.get();
        host::install(std::move(h));
        DXGLresetState();
        savedDir_ = gPlatform.moduleDir;
        gPlatform.moduleDir = dir_.path().string();
        std::filesystem::create_directories(dir_ / "Graph");
        ASSERT_EQ(DXGLinit(800, 600, 32, 0x300), 1);
        BLTinit();
    }
    void TearDown() override {
        DXGLresetState();
        gPlatform.moduleDir = savedDir_;
        host::uninstall();
    }

    // A character with the defaults, as the character table makes it.
    static CharRec& make(int32_t n) {
        gScript.charTable[size_t(n)] = std::make_unique<CharRec>();
        return *gScript.charTable[size_t(n)];
    }
    static CharRec& sprite(int32_t n, int32_t surf, int32_t w, int32_t h, int32_t x, int32_t y) {
        CharRec& c = make(n);
        c.sourceSurface = surf;
        c.srcW = w;
        c.srcH = h;
        c.x = x;
        c.y = y;
        c.shown = 1;
        c.changed = 1;
        return c;
    }
    static uint32_t pixel(int32_t surf, int32_t x, int32_t y) {
        SurfRec* r = DXGLsurf(surf);
        uint32_t v;
        std::memcpy(&v, DXGLlockRec(r, 1) + int64_t(y) * r->pitch + int64_t(x) * 4, 4);
        return v;
    }
    static void setPixel(int32_t surf, int32_t x, int32_t y, uint32_t v) {
        SurfRec* r = DXGLsurf(surf);
        std::memcpy(DXGLlockRec(r, 1) + int64_t(y) * r->pitch + int64_t(x) * 4, &v, 4);
    }
    // A surface filled with one colour.
    static void solid(int32_t surf, int32_t w, int32_t h, uint32_t colour, uint32_t kind = 0) {
        ASSERT_EQ(DXGLcreateSurf(surf, w, h, kind), 1);
        DXGLfillRect(surf, nullptr, colour);
    }
    // A surface where every pixel differs: (x, y) has blue x, green y, red seed, the alpha given.
    static void pattern(int32_t surf, int32_t w, int32_t h, uint8_t seed, uint8_t alpha = 0xFF) {
        ASSERT_EQ(DXGLcreateSurf(surf, w, h, 0), 1);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                setPixel(surf, x, y,
                         uint32_t(alpha) << 24 | uint32_t(seed) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t(x & 0xFF));
    }
    // One drawn frame as the frame driver runs it, then the present.
    // As the frame's driver draws one; ahead: the base pass's last bands go to the screen as
    // they are composed.
    static void frame(bool ahead = true) {
        DXGLbuildDrawList();
        DXGLsortDrawList();
        const int32_t base = DXGLdrawBaseLayers(ahead);
        gGraphics.presentRectCount = 0;
        const int32_t layers = DXGLdrawLayers(base ? 0x80000000u : 0u);
        DXGLclearDirty();
        if (base) DXGLpresent(0, nullptr, 1);
        else if (layers && gGraphics.presentRectCount > 0)
            DXGLpresent(0, gGraphics.presentRects, gGraphics.presentRectCount);
        gGraphics.draw.redrawAll = 0;
    }
    std::vector<uint8_t> page() const {
        SurfRec* r = DXGLsurf(kBackPageSurf);
        const uint8_t* p = DXGLlockRec(r, 1);
        return std::vector<uint8_t>(p, p + r->byteSize);
    }
    const std::vector<uint8_t>& screen() const { return hh_->capture->screen(); }
    uint32_t screenPixel(int32_t x, int32_t y) const {
        uint32_t v;
        std::memcpy(&v, screen().data() + (size_t(y) * 800 + size_t(x)) * 4, 4);
        return v;
    }

    host::HeadlessHost* hh_ = nullptr;
    testkit::TempDir dir_;
    std::string savedDir_;
};

}  // namespace charsfx
