#include "graphics/frame_services.h"

int32_t DXGLpresentRect(const host::Rect* rect) {
    const int32_t r = DXGLpresent(gBackPage, rect, rect ? 1 : 0);
    if (!r) gPresentFailed = 1;
    return r;
}
