// CfgCtrl's system settings in-process: the frame cap codes, the volume curve, the text
// settings and the replay guard.
#include <gtest/gtest.h>

#include <vector>

#include "engine/system_commands.h"
#include "platform/system/frame_pacer.h"
#include "script/args.h"
#include "script/variables.h"
#include "text/msg_commands.h"
#include "text/msg_state.h"
#include "text/text_window.h"

namespace {

void cfg(std::vector<int32_t> args) {
    gArgs = &gArgStack;
    gArgStack.depth = 0;
    for (int32_t v : args) SCRpushInt(v);
    gArgStack.depth = 0;
    ArgCursor c{0, int8_t(args.size()), 0, 0};
    CmdCfgCtrl(c);
}

TEST(CfgCtrl, FrameCapCodes) {
    const int32_t saved = gFrameCap;
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {255, 1}, {-1, 1}, {1, 4}, {2, 8}, {3, 16}, {4, 8}, {7, 8}};
    for (auto [code, cap] : cases) {
        gFrameCap = 99;
        cfg({0xFF00, 1, code});
        EXPECT_EQ(gFrameCap, cap) << code;
    }
    gFrameCap = saved;
}

TEST(CfgCtrl, VolumeCurvePercentages) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 33}, {10, 66}, {50, 90}, {100, 100}, {-7, 0}, {400, 100}};
    for (auto [level, pct] : cases) EXPECT_EQ(SYSvolumePercent(level), pct) << level;
}

TEST(CfgCtrl, TextSettings) {
    TXTmsgInit();
    cfg({0xFF00, 16, 21});
    EXPECT_EQ(gConfigTextCode, 21);
    EXPECT_EQ(gDefaultTextCode, 21);
    cfg({0xFF00, 17, 0});
    EXPECT_EQ(gNoSmoothText, 1);
    cfg({0xFF00, 17, 5});
    EXPECT_EQ(gNoSmoothText, 0);
    cfg({0xFF00, 18, 33, 1, 0, 0, 44});
    EXPECT_EQ(gTextSpeed[0], 33);
    EXPECT_EQ(gTextSpeed[1], 44);
    EXPECT_EQ(SCRgetVar(19), 44);
    EXPECT_EQ(SCRgetVar(22), 0);  // a value not given is 0
    gConfigTextCode = 0;
    gDefaultTextCode = 0;
    TXTmsgInit();
}

}  // namespace
