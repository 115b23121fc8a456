#include "graphics/graphics_hooks.h"

namespace {
constexpr char kNoName[32] = {};
constexpr GraphicsHooks kDefaultHooks = {
    .surfListing = [](int32_t) { return int32_t(0); },
    .infoFileKey = [](int32_t) { return int32_t(0); },
    .infoFileName = [](int32_t) { return kNoName; },
    .findInfoFile = [](uint32_t, const int32_t*, int32_t) { return int32_t(-1); },
    .infoFileValue = [](int32_t, int32_t) { return int32_t(0); },
    .storeSnapshotThumb = [](const uint8_t*) {},
    .waitMark = [](int32_t*, int32_t*, int32_t*) { return int32_t(0); },
};
}  // namespace

// Constant-initialised, so the engine may fill it before any other start-up code runs.
constinit GraphicsHooks gGraphicsHooks = kDefaultHooks;
GraphicsHooks DXGLdefaultHooks() { return kDefaultHooks; }
