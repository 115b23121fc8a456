/*
 * Gives a test reset graphics state on a headless host, with graphics started at 800 by 600 by 32
 * and the surface list cleared. The module directory points at a temporary folder, whose Graph
 * subfolder receives the pictures that ImageMagick writes before they are loaded by name into a
 * slot. Pixels are read and written as four raw bytes through the locked surface. Teardown resets
 * graphics while the host is still installed, and puts the global module directory back.
 */
#pragma once
// A fresh graphics system on the headless host, with helpers to make and read surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "graphics/graphics_state.h"
#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "testkit/save_tables.h"
#include "script/char_table.h"
#include "testkit/testkit.h"

namespace effectsfx {

class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        host::install(host::makeHeadlessHost());
        DXGLresetState();
        save.iSurfSet.fill(0);
        savedDir_ = gPlatform.moduleDir;
        gPlatform.moduleDir = dir_.path().string();
        std::filesystem::create_directories(dir_ / "Graph");
        ASSERT_EQ(DXGLinit(800, 600, 32, 0x300), 1);
        BLTinit();
    }
    void TearDown() override {
        DXGLresetState();
        save.iSurfSet.fill(0);
        gPlatform.moduleDir = savedDir_;
        host::uninstall();
    }
    static uint8_t* px(int32_t surf, int32_t x, int32_t y) {
        SurfRec* r = DXGLsurf(surf);
        // Neither the slot nor the point is checked: the slot must hold a surface and (x, y) must
        // lie inside it. Rows are stepped by pitch, pixels by 4 bytes.
        return DXGLlockRec(r, 1) + int64_t(y) * r->pitch + int64_t(x) * 4;
    }
    static uint32_t pixel(int32_t surf, int32_t x, int32_t y) {
        uint32_t v;
        std::memcpy(&v, px(surf, x, y), 4);
        return v;
    }
    static void setPixel(int32_t surf, int32_t x, int32_t y, uint32_t v) { std::memcpy(px(surf, x, y), &v, 4); }
    // A picture made by ImageMagick, loaded into slot n.
    bool magick(int32_t n, const std::string& name, const std::string& args) {
        const auto file = dir_ / "Graph" / (name + ".png");
        // The PNG32 prefix makes ImageMagick write an alpha channel even for an opaque picture.
        const auto r = testkit::run("convert " + args + " 'PNG32:" + file.string() + "'", 60);
        if (r.status != 0) return false;
        return DXGLloadSurf(n, name.c_str(), 0, 0) == 1;
    }
    testkit::TempDir dir_;
    testkit::SaveTables save;
    std::string savedDir_;
};

}  // namespace effectsfx
