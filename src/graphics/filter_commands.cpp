// ScrSnap, ColFilter and BlurFilter.
#include "graphics/cmd_util.h"
#include "graphics/effect_commands.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_filter.h"
#include "graphics/thumbnail.h"
#include "graphics/graphics_state.h"
#include "script/command_table.h"

using namespace gcmd;

namespace {

void CmdScrSnap(ArgCursor& c) {
    if (inert()) return;
    // Declarators are evaluated left to right, so the cursor is read in script order; as arguments
    // of one call the reads would have no fixed order. All four are read even when the mode
    // ignores x and y.
    const int32_t mode = SCRargInt(c, 0), n = SCRargInt(c, 0);
    const int32_t x = SCRargInt(c, 0), y = SCRargInt(c, 0);
    switch (mode) {
        case 0: gGraphics.thumbSource = n; break;
        case 16:
            // The thumbnail must be in thumbA before the hook is handed its data. Modes 32 and 33
            // later draw what 16 and 17 left in the two buffers.
            DXGLmakeThumbnail(gGraphics.thumbA.data(), n, kThumbW, kThumbH, 2, 2);
            gGraphicsHooks.storeSnapshotThumb(gGraphics.thumbA.data());
            break;
        case 17: DXGLmakeThumbnail(gGraphics.thumbB.data(), n, kThumbW, kThumbH, 2, 2); break;
        case 32: DXGLputThumbnail(n, x, y, gGraphics.thumbA.data(), kThumbW, kThumbH); break;
        case 33: DXGLputThumbnail(n, x, y, gGraphics.thumbB.data(), kThumbW, kThumbH); break;
        default: break;
    }
}

constexpr ColourCurve kStraight{255, 0, 255, 255};
constexpr ColourCurves kGrey{kStraight, kStraight, kStraight};
constexpr ColourCurves kSepia{kStraight, ColourCurve{128, 0, 105, 255}, ColourCurve{128, 0, 90, 255}};

void CmdColFilter(ArgCursor& c) {
    if (inert()) return;
    const int32_t dst = SCRargInt(c, 0), src = SCRargInt(c, 0), strength = SCRargInt(c, 0), mode = SCRargInt(c, 0);
    // The script's curves are read in full even when a preset replaces them below.
    ColourCurves curves{};
    for (auto& curve : curves)
        for (auto& v : curve) v = SCRargInt(c, 0);
    // Both presets run the filter in mode 1 with fixed curves. Mode 17 has to be tested before the
    // mask, since 17 & 0xF is also 1 and would use the script's curves instead.
    if (mode == 1) DXGLcolorFilter(dst, src, strength, 1, kGrey);
    else if (mode == 17) DXGLcolorFilter(dst, src, strength, 1, kSepia);
    else DXGLcolorFilter(dst, src, strength, mode & 0xF, curves);
}

void CmdBlurFilter(ArgCursor& c) {
    if (inert()) return;
    const int32_t type = SCRargInt(c, 0), a = SCRargInt(c, 0), b = SCRargInt(c, 0);
    int32_t prm[13] = {};
    // Up to 13 values are taken. Those not given stay 0, and count tells the filter how many were.
    int32_t count = 0;
    while (count < 13 && SCRhasArg(c)) prm[count++] = SCRargInt(c, 0);
    DXGLblurFilter(type, a, b, prm, count);
}

}  // namespace

void DXGLbindFilterCommands() {
    SCRbindHandler("ScrSnap", CmdScrSnap);
    SCRbindHandler("ColFilter", CmdColFilter);
    SCRbindHandler("BlurFilter", CmdBlurFilter);
}
