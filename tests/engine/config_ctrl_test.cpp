// CfgCtrl's system settings in-process: the frame cap codes, the volume curve, the text
// settings and the replay guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system_commands.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/variables.h"
#include "text/msg_commands.h"
#include "text/text_fixture.h"
#include "text/msg_state.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "engine/engine_state.h"
#include "text/text_state.h"

namespace {

void cfg(std::vector<int32_t> args) {
    gScript.args = &gScript.argStack;
    gScript.argStack.depth = 0;
    for (int32_t v : args) SCRpushInt(v);
    gScript.argStack.depth = 0;
    ArgCursor c{0, int8_t(args.size()), 0, 0};
    CmdCfgCtrl(c);
}

TEST(CfgCtrl, FrameCapCodes) {
    const int32_t saved = gPlatform.frameCap;
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {255, 1}, {-1, 1}, {1, 4}, {2, 8}, {3, 16}, {4, 8}, {7, 8}};
    for (auto [code, cap] : cases) {
        gPlatform.frameCap = 99;
        cfg({0xFF00, 1, code});
        EXPECT_EQ(gPlatform.frameCap, cap) << code;
    }
    gPlatform.frameCap = saved;
}

TEST(CfgCtrl, VolumeCurvePercentages) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 33}, {10, 66}, {50, 90}, {100, 100}, {-7, 0}, {400, 100}};
    for (auto [level, pct] : cases) EXPECT_EQ(SYSvolumePercent(level), pct) << level;
}

TEST(CfgCtrl, TextSettings) {
    TXTresetState();
    cfg({0xFF00, 16, 21});
    EXPECT_EQ(gText.configTextCode, 21);
    EXPECT_EQ(gText.defaultTextCode, 21);
    cfg({0xFF00, 17, 0});
    EXPECT_EQ(gText.noSmoothText, 1);
    cfg({0xFF00, 17, 5});
    EXPECT_EQ(gText.noSmoothText, 0);
    cfg({0xFF00, 18, 33, 1, 0, 0, 44});
    EXPECT_EQ(gText.textSpeed[0], 33);
    EXPECT_EQ(gText.textSpeed[1], 44);
    EXPECT_EQ(SCRgetVar(19), 44);
    EXPECT_EQ(SCRgetVar(22), 0);  // a value not given is 0
    gText.configTextCode = 0;
    gText.defaultTextCode = 0;
    TXTresetState();
}

}  // namespace

namespace {

// MsgBox's style word through the scripted dialogs: buttons, icon, default button, the text's
// escapes and the answer.
TEST(MsgBox, StyleEscapesAndAnswers) {
    auto h = host::makeHeadlessHost();
    host::HeadlessHost* hh = h.get();
    host::install(std::move(h));
    struct Case {
        int32_t style;
        host::Buttons buttons;
        host::Icon icon;
        int32_t defaultButton;
        int32_t answer, result;
    };
    const Case cases[] = {
        {0x10302, host::Buttons::YesNo, host::Icon::Information, 1, host::AnswerNo, 0x4000000},
        {0x20403, host::Buttons::YesNoCancel, host::Icon::Warning, 2, host::AnswerYes, 0x3000000},
        {0x0200, host::Buttons::OkCancel, host::Icon::None, 0, host::AnswerCancel, 0x2000000},
        {0x0901, host::Buttons::Ok, host::Icon::Information, 0, host::AnswerOk, 0x1000000},
        {0x0001, host::Buttons::Ok, host::Icon::Information, 0, host::AnswerRetry, 0},
    };
    SCRstoreText(100, 10, "a\\qb\\\\c\\Nd\\ne\\\x83\\\x95\\");
    for (const Case& c : cases) {
        hh->answers->queueAnswer(c.answer);
        gScript.args = &gScript.argStack;
        gScript.argStack.depth = 0;
        for (int32_t v : {c.style, 100, 200}) SCRpushInt(v);
        gScript.argStack.depth = 0;
        ArgCursor cur{0, 3, 0, 0};
        CmdMsgBox(cur);
        const auto& shown = hh->answers->shown().back();
        EXPECT_EQ(shown.buttons, c.buttons) << c.style;
        EXPECT_EQ(shown.icon, c.icon) << c.style;
        EXPECT_EQ(shown.defaultButton, c.defaultButton) << c.style;
        // The backslash before q and before ソ goes, what it escapes stays; ソ and 表 kept whole.
        EXPECT_EQ(shown.text, "aqb\\c\nd\ne\xE3\x82\xBD\xE8\xA1\xA8") << c.style;
        EXPECT_EQ(SCRgetVar(200), c.result) << c.style;
    }
    // Yes and No unanswered (closed by the window manager): nothing is stored but 0.
    SCRsetVar(200, 5);
    gScript.args = &gScript.argStack;
    gScript.argStack.depth = 0;
    for (int32_t v : {0x0300, 100, 200}) SCRpushInt(v);
    gScript.argStack.depth = 0;
    ArgCursor yn{0, 3, 0, 0};
    CmdMsgBox(yn);
    EXPECT_EQ(SCRgetVar(200), 0);
    // A text of 1,100 bytes whose 1,023rd byte starts a double-byte character: 1,022 kept.
    std::string longText(1022, 'a');
    for (int i = 0; i < 39; ++i) longText += "\x95\x5C";
    SCRstoreText(1000, 400, longText);
    gScript.argStack.depth = 0;
    for (int32_t v : {0, 1000, 200}) SCRpushInt(v);
    gScript.argStack.depth = 0;
    ArgCursor lt{0, 3, 0, 0};
    CmdMsgBox(lt);
    EXPECT_EQ(hh->answers->shown().back().text, std::string(1022, 'a'));
    host::uninstall();
}

}  // namespace

namespace {

using textfx::Call;

TEST(CfgCtrl, PagesAreReadBackAndOutOfRangeArgumentsChangeNothing) {
    ENGresetState();
    Call().i(1).i(2).i(5).i(6).run(CmdCfgCtrl);
    Call().i(3).i(2).i(-7).run(CmdCfgCtrl);
    // Strings cut at 255 bytes by whole characters: 254 'a' and a double-byte character.
    const std::string longer = std::string(254, 'a') + "\x95\x5C" + "zz";
    Call().i(2).i(2).s("one").s(longer).run(CmdCfgCtrl);
    EXPECT_EQ(gEngine.cfgPages[2].first[0], 5);
    EXPECT_EQ(gEngine.cfgPages[2].first[1], 6);
    for (int i = 2; i < 16; ++i) EXPECT_EQ(gEngine.cfgPages[2].first[i], 0);
    Call().i(17).i(300).i(2).i(1).run(CmdCfgCtrl);
    Call().i(19).i(301).i(2).i(0).run(CmdCfgCtrl);
    Call().i(18).i(310).i(2).i(0).run(CmdCfgCtrl);
    Call().i(18).i(320).i(2).i(1).run(CmdCfgCtrl);
    EXPECT_EQ(SCRgetVar(300), 6);
    EXPECT_EQ(SCRgetVar(301), -7);
    EXPECT_EQ(SCRvarString(310), "one");
    EXPECT_EQ(SCRvarString(320), std::string(254, 'a'));
    // A page string copied into the last variables stops at variable 4,999.
    SCRsetVar(4999, 0x11111111);
    Call().i(18).i(4999).i(2).i(0).run(CmdCfgCtrl);
    EXPECT_EQ(SCRvarString(4999), "one");
    // Out of range: page, index, variable.
    const auto before = gEngine.cfgPages;
    gScript.vars[400] = 77;
    Call().i(1).i(4).i(9).run(CmdCfgCtrl);
    Call().i(1).i(-1).i(9).run(CmdCfgCtrl);
    Call().i(2).i(4).s("x").run(CmdCfgCtrl);
    Call().i(17).i(400).i(2).i(16).run(CmdCfgCtrl);
    Call().i(17).i(400).i(4).i(0).run(CmdCfgCtrl);
    Call().i(17).i(5000).i(2).i(0).run(CmdCfgCtrl);
    Call().i(0xFF00).i(0).i(2).run(CmdCfgCtrl);  // neither window nor full screen
    EXPECT_EQ(std::memcmp(&before, &gEngine.cfgPages, sizeof before), 0);
    EXPECT_EQ(SCRgetVar(400), 77);
    // A level outside 0-100 is kept in its variable but indexes the curve clamped.
    Call().i(0xFF00).i(33).i(150).run(CmdCfgCtrl);
    EXPECT_EQ(SCRgetVar(2), 150);
    Call().i(0xFF00).i(33).i(50).run(CmdCfgCtrl);
    EXPECT_EQ(SCRgetVar(2), 50);
    ENGresetState();
}

}  // namespace
