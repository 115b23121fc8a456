// The compiled form of small sources, worked out by hand, byte for byte; and the same bytes
// read back by a reader written here from the file layout alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"

namespace {

std::vector<uint8_t> hex(const std::string& s) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == ' ' || s[i] == '\n') {
            ++i;
            continue;
        }
        v.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return v;
}

std::vector<uint8_t> compileToFile(const std::string& src) {
    ScrImage img;
    EXPECT_EQ(SCRcompile(0, src, img), 0) << src;
    return SCRbuildImage(img, gScrSignature);
}

// An independent reader: header words, then each section by its offset and size.
struct Read {
    uint32_t words[10];
    std::string data;
    std::vector<std::array<int32_t, 4>> labels, ctrl, code;
};
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
Read readBack(const std::vector<uint8_t>& f) {
    Read r{};
    for (int i = 0; i < 10; ++i) r.words[i] = le32(f.data() + 4 * i);
    r.data.assign(reinterpret_cast<const char*>(f.data() + r.words[2]), r.words[3]);
    for (uint32_t o = r.words[4]; o < r.words[4] + r.words[5]; o += 16)
        r.labels.push_back(
            {int32_t(le32(&f[o])), int32_t(le32(&f[o + 4])), int32_t(le32(&f[o + 8])), int32_t(le32(&f[o + 12]))});
    for (uint32_t o = r.words[6]; o < r.words[6] + r.words[7]; o += 8)
        r.ctrl.push_back({int16_t(f[o] | f[o + 1] << 8), f[o + 2] | f[o + 3] << 8, int32_t(le32(&f[o + 4])), 0});
    for (uint32_t o = r.words[8]; o < r.words[8] + r.words[9]; o += 8)
        r.code.push_back({f[o], f[o + 1], int16_t(f[o + 2] | f[o + 3] << 8), int32_t(le32(&f[o + 4]))});
    return r;
}

const std::string kHeadMagic = "47535831 9801f207 ";  // "GSX1", the signature

TEST(Golden, Assignment) {
    const auto f = compileToFile("@3 = 5\n");
    const auto want = hex(kHeadMagic +
                          "28000000 00000000 28000000 00000000 28000000 00000000 28000000 20000000"
                          "00001080 03000000"    // global variable 3
                          "00000080 05000000"    // integer 5
                          "08012200 00000000"    // = with one argument after it
                          "08000300 00000000");  // ;
    EXPECT_EQ(f, want);
    const Read r = readBack(f);
    EXPECT_EQ(r.words[1], gScrSignature);
    ASSERT_EQ(r.code.size(), 4u);
    EXPECT_EQ(r.code[0], (std::array<int32_t, 4>{0, 0, int16_t(0x8010), 3}));
    EXPECT_EQ(r.code[2], (std::array<int32_t, 4>{8, 1, 34, 0}));
}

TEST(Golden, LabelAndJump) {
    const auto f = compileToFile(":top\nJump \"top\"\n");
    const auto want = hex(kHeadMagic +
                          "28000000 08000000 30000000 10000000 40000000 00000000 40000000 18000000"
                          "746f7000 746f7000"                    // "top" (label), "top" (literal)
                          "00000000 00000000 00000000 00000000"  // label: name at 0, first instruction
                          "01000280 04000000"                    // string at data offset 4
                          "08016b00 05000000"                    // Jump, line starting at 5
                          "08000300 05000000");
    EXPECT_EQ(f, want);
    const Read r = readBack(f);
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_EQ(std::string(r.data.c_str() + r.labels[0][1]), "top");
    EXPECT_EQ(std::string(r.data.c_str() + r.code[0][3]), "top");
}

TEST(Golden, MessageBlock) {
    const auto f = compileToFile("{1 Hi\n}\n");
    const auto want = hex(kHeadMagic +
                          "28000000 08000000 30000000 00000000 30000000 00000000 30000000 30000000"
                          "48690000 00000000"    // "Hi", padded
                          "00000080 01000000"    // window 1
                          "08010100 00000000"    // {
                          "01000280 00000000"    // the text run
                          "08010000 00000000"    // MsgOut, on the line of its text
                          "08000200 06000000"    // }
                          "08000300 06000000");  // ;
    EXPECT_EQ(f, want);
}

TEST(Golden, BlocksWriteTheControlTable) {
    const auto f = compileToFile("If2 @1\n@2 = 1\nElse\n@2 = 2\nEndIf\n");
    const Read r = readBack(f);
    ASSERT_EQ(r.ctrl.size(), 3u);
    EXPECT_EQ(r.ctrl[0], (std::array<int32_t, 4>{1, 1, 0, 0}));       // If2: its statement
    EXPECT_EQ(r.ctrl[1], (std::array<int32_t, 4>{1, 2, 11 * 8, 0}));  // Else: after its statement
    EXPECT_EQ(r.ctrl[2], (std::array<int32_t, 4>{1, 4, 18 * 8, 0}));  // EndIf
    ASSERT_EQ(r.code.size(), 18u);
    EXPECT_EQ(r.code[0], (std::array<int32_t, 4>{0, 0, int16_t(0x8000), 0}));  // control index
    EXPECT_EQ(r.code[2], (std::array<int32_t, 4>{8, 2, 125, 0}));
    EXPECT_EQ(r.code[8], (std::array<int32_t, 4>{0, 0, int16_t(0x8000), 1}));
    EXPECT_EQ(r.code[9], (std::array<int32_t, 4>{8, 1, 126, 14}));
    EXPECT_EQ(r.code[16], (std::array<int32_t, 4>{8, 1, 127, 26}));
    const auto want = hex(kHeadMagic +
                          "28000000 00000000 28000000 00000000 28000000 18000000 40000000 90000000"
                          "01000100 00000000 01000200 58000000 01000400 90000000");
    EXPECT_TRUE(std::equal(want.begin(), want.end(), f.begin()));
}

TEST(Golden, EmptySource) {
    const auto f = compileToFile("");
    EXPECT_EQ(f, hex(kHeadMagic + "28000000 00000000 28000000 00000000 28000000 00000000 28000000 00000000"));
}

TEST(Golden, SwitchAndCase) {
    ScrImage img;
    SCRcompile(0, "Switch @1\nCase 3\n@2 = 1\nCase 4\n@2 = 2\nEndSwitch\n", img);
    ASSERT_EQ(img.ctrl.size(), 4u);
    const uint16_t kinds[4] = {kCtrlSwitch, kCtrlCase, kCtrlCase, kCtrlEndSwitch};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(img.ctrl[size_t(i)].kind, kinds[i]);
    // A Case entry's target is its own statement, which starts after the implicit Break.
    const int32_t t = img.ctrl[1].target;
    EXPECT_EQ(img.tokens[size_t(t)].value, 1);       // the control index operand of Case
    EXPECT_EQ(img.tokens[size_t(t) - 2].code, 132);  // Break, then ;
}

}  // namespace
