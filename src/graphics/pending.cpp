// Stand-ins until the surfaces and the draw pass are built: the display comes up and shows
// a black back page; nothing is drawn.
#include <vector>

#include "graphics/frame_services.h"
#include "host/host.h"

int32_t gRedrawAll = 0;
host::Rect gPresentRects[16];
int32_t gPresentRectCount = 0;
int32_t gPresentFailed = 0;

namespace {
std::vector<uint8_t> gBlackPage;
}

int32_t DXGLinit(int32_t width, int32_t height, int32_t, uint32_t) {
    gBlackPage.assign(size_t(width) * size_t(height) * 4, 0);
    return 1;
}
void DXGLrelease() { gBlackPage.clear(); }
void DXGLsetFov(float) {}
void DXGLsetCamera(float, float, float, float, float, float, float) {}
int32_t DXGLloadSurf(int32_t, const char*) { return 0; }
int32_t DXGLcreateSurf(int32_t, int32_t, int32_t) { return 1; }
void DXGLbuildDrawList() {}
void DXGLsortDrawList() {}
int32_t DXGLdrawBaseLayers() { return gRedrawAll; }
int32_t DXGLdrawLayers(uint32_t) { return 0; }
int32_t DXGLdrawCursor(uint32_t) { return 0; }
void DXGLclearDirty() {}
int32_t DXGLpresent(int32_t, const host::Rect* rects, int32_t count) {
    if (gBlackPage.empty()) return 0;
    host::PageView page{gBlackPage.data(), 800, 600, 800 * 4};
    const bool ok = host::display().present(page, rects ? std::span<const host::Rect>(rects, size_t(count)) : std::span<const host::Rect>(), 0, 0);
    if (!ok) gPresentFailed = 1;
    return ok;
}
int32_t DXGLpresentRect(const host::Rect* rect) { return DXGLpresent(0, rect, rect ? 1 : 0); }
void CHIPupdateAll() {}
void ADBupdate(int32_t) {}
