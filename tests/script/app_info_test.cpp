#include <gtest/gtest.h>

#include "platform/system/app_info.h"
#include "platform/platform_state.h"
#include "script/app_info_commands.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace {

class AppInfo : public ::testing::Test {
protected:
    void SetUp() override {
        gScript.vars.fill(0);
        SYSinitAppInfo();
    }
};

TEST_F(AppInfo, StartsWithTheProductValues) {
    EXPECT_EQ(SYSappInfoString(0), product::kTitle);
    EXPECT_EQ(gPlatform.appTitle, product::kTitle);
    SYSgetAppInfo(100, 1, 258);
    EXPECT_EQ(SCRgetVar(100), product::kMajorVersion);
    EXPECT_EQ(SYSappInfoKind(1), 0);
    EXPECT_EQ(SYSappInfoKind(5120), 1);
    EXPECT_EQ(SYSappInfoKind(1027), 2);
}

TEST_F(AppInfo, StringsAreCutToTheAreaWithoutHalfCharacters) {
    struct Case {
        std::string text;
        int32_t count;
        std::string expected;
    } cases[] = {
        {"Long Title Here", 2, "Long Ti"},   // 2 variables: at most 7 bytes
        {"abcdef\x82\xa0xyz", 2, "abcdef"},  // the 7th byte leads a double-byte character
        {"ab\x82\xa0\x82\xa0", 2, "ab\x82\xa0\x82\xa0"},
        // Trail bytes in the lead range: the cut counts characters from the start.
        {"\x82\x81\x82\x81\x82\x81\x82\x81", 2, "\x82\x81\x82\x81\x82\x81"},
        {"short", 4, "short"},
    };
    for (const auto& c : cases) {
        SCRstoreText(10, 8, c.text);
        SYSsetAppInfo(257, 10);
        gScript.vars.fill(0x7F7F7F7F);
        SYSgetAppInfo(200, c.count, 257);
        EXPECT_EQ(SCRvarString(200), c.expected) << c.text;
        gScript.vars.fill(0);
    }
}

TEST_F(AppInfo, SettingTheTitleChangesTheCaption) {
    SCRstoreText(50, 4, "New");
    SYSsetAppInfo(0, 50);
    EXPECT_EQ(gPlatform.appTitle, "New");
    SYSsetAppInfo(0, -1);  // only re-applies the caption
    EXPECT_EQ(gPlatform.appTitle, "New");
    // Unknown ids and negative arguments change nothing.
    SCRsetVar(7, 5);
    SYSgetAppInfo(7, 1, 1);
    SYSgetAppInfo(-1, 1, 258);
    SYSgetAppInfo(7, 0, 258);
    EXPECT_EQ(SCRgetVar(7), 5);
    SCRsetVar(8, 42);
    SYSsetAppInfo(259, 8);
    EXPECT_EQ(SYSappInfoInt(259), 42);
}

TEST_F(AppInfo, TextAtTheEndOfTheTableStaysInside) {
    SCRstoreText(kVarCount - 1, 10, "abcdefgh");
    EXPECT_EQ(SCRvarString(kVarCount - 1), "abc");
    gScript.vars[kVarCount - 1] = 0x41414141;  // no terminator: the read stops at the table's end
    EXPECT_EQ(SCRvarString(kVarCount - 1), "AAAA");
    EXPECT_EQ(SCRvarString(kVarCount), "");
}

}  // namespace
