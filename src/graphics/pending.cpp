// Stand-ins until the camera, the particles and the automatic display are built: no camera,
// no particles, nothing displayed automatically.
#include "graphics/frame_services.h"

void DXGLsetFov(float) {}
void DXGLsetCamera(float, float, float, float, float, float, float) {}
void CHIPupdateAll() {}
void ADBupdate(int32_t) {}

// The display's records stay empty until it is built.
#include "graphics/auto_display.h"

std::array<AutoDBSlot, kAutoDBSlots> gAutoDBSlots{};
std::array<AutoDBStep, kAutoDBSteps> gAutoDBSteps{};

// The thumbnail buffers, until "ScrSnap" and the thumbnail maker are built.
#include "graphics/thumbnails.h"

std::array<uint8_t, kThumbBytes> gThumbCapture{};
std::array<uint8_t, kThumbBytes> gThumbShown{};
