// Font slots, choice, the width trials and FontCtrl's sub-codes, on the IPA faces and on
// an injected face list.
#include <array>
#include <limits>
#include <vector>

#include "text/text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

using textfx::Call;
using textfx::kGothic;
using textfx::kMincho;

// Faces as a test lists them; every font reports the widest character it is told to.
class FakeFonts final : public host::Fonts {
public:
    std::vector<host::FontFace> faces;
    int32_t widest = 0;  // 0: twice the width argument
    // Requests stay in the order they were made, so a test can read the first trial, the last one
    // and how many there were.
    std::vector<host::FontRequest> made;
    std::vector<host::FontFace> enumerate() override { return faces; }
    int32_t create(const host::FontRequest& r) override {
        made.push_back(r);
        // The id is the position plus one, so the first font gets 1 and no font gets 0, the value
        // the tests read as "no font".
        return int32_t(made.size());
    }
    // Nothing is taken out of the list here, so a released trial still counts in made and the ids
    // of later fonts do not shift.
    void release(int32_t) override {}
    bool metrics(int32_t id, host::FontMetrics& m) override {
        // Undoes the plus one of create: id 1 is made[0]. The id must come from a create call made
        // since the list was last cleared.
        const host::FontRequest& r = made[size_t(id - 1)];
        m.height = r.height;
        m.ascent = r.height;
        m.aveCharWidth = r.width;
        // With widest at 0 a request of width 16 reports 32; any other value is reported whatever
        // width was asked for, so narrowing the request never helps.
        m.maxCharWidth = widest ? widest : 2 * r.width;
        return true;
    }
    int32_t drawA(int32_t, std::string_view, const host::FontTarget&, int32_t, int32_t,
                  const host::TextPaint&) override {
        return 0;
    }
    int32_t drawW(int32_t, std::u16string_view, const host::FontTarget&, int32_t, int32_t,
                  const host::TextPaint&) override {
        return 0;
    }
};

// Fixture for the font tests: fake() swaps the host's fonts for an injected face list, parts()
// sends a name-part sub-code to a slot, and choose() asks for a face directly, without creating a
// font.
class Fonts : public textfx::Text {
protected:
    FakeFonts& fake(std::initializer_list<const char*> names) {
        auto f = std::make_unique<FakeFonts>();
        for (const char* n : names) f->faces.push_back({n, 128, 0x31, "", 0});
        // Taken before the move below, which hands the object to the host. The reference stays
        // good only as long as the host keeps this object.
        FakeFonts& r = *f;
        hh_->fonts = std::move(f);
        return r;
    }
    static void parts(int32_t sub, int32_t slot, std::initializer_list<const char*> p) {
        Call c;
        c.i(0).i(sub).i(slot);
        for (const char* s : p) c.s(s);
        c.run(CmdFontCtrl);
    }
    // Returns the filled description and gives the index into the face list through the last
    // parameter, -1 when no face is chosen.
    static FontDesc choose(int32_t slot, int32_t size, int32_t& index) {
        FontDesc d{};
        index = TXTchooseFont(d, slot, size);
        return d;
    }
};

TEST_F(Fonts, ChoiceByPartPositionThenListOrder) {
    fake({"Serif-One", "Sans-Mono", "Sans-Bold-Mono", "Mono-Serif"});
    TXTenumFonts();
    ASSERT_EQ(gFontCount, 4);
    // Size entry 3 is 20 high and 10 wide, followed by one weight for each part position: 400 for
    // part 0, 700 for part 1, 900 for part 2.
    Call().i(0).i(0x121).i(3).i(20).i(10).i(400).i(700).i(900).run(CmdFontCtrl);
    // The style word goes to position 1, so its italic and orientation are expected once part 1
    // makes the match.
    Call().i(0).i(0x114).i(1).i(0x1000002).run(CmdFontCtrl);
    Call().i(0).i(0x111).i(2).i(1).run(CmdFontCtrl);
    int32_t f = 0;
    choose(2, 3, f);
    EXPECT_EQ(f, -1);  // an enabled slot without wanted parts finds nothing
    parts(0x112, 2, {"Bold", "Sans"});
    FontDesc d = choose(2, 3, f);
    EXPECT_EQ(f, 2);  // part 0 beats a face found earlier only through part 1
    EXPECT_EQ(d.weight, 400);
    // "Bold" now rules out Sans-Bold-Mono, the one face part 0 could match. Part 1, "Sans", then
    // finds Sans-Mono at index 1.
    parts(0x113, 2, {"Bold"});
    d = choose(2, 3, f);
    EXPECT_EQ(f, 1);           // excluded: the search goes on with part 1
    EXPECT_EQ(d.weight, 700);  // style word and weight of the matching part's position
    EXPECT_EQ(d.orientation, 1800);
    EXPECT_EQ(d.italic, 1);
    EXPECT_EQ(d.height, 20);
    EXPECT_EQ(d.cellWidth, 10);
    EXPECT_EQ(d.outPrecision, 7);
    EXPECT_EQ(d.clipPrecision, 32);
    EXPECT_EQ(d.quality, 2);
    EXPECT_EQ(std::string(d.faceName), "Sans-Mono");
    Call().i(0).i(0x111).i(2).i(0).run(CmdFontCtrl);
    choose(2, 3, f);
    EXPECT_EQ(f, -1);  // disabled
    // The slot has to be enabled again first, or the -1 below would come from the disabled slot
    // and not from the size entry.
    Call().i(0).i(0x111).i(2).i(1).run(CmdFontCtrl);
    Call().i(0).i(0x121).i(3).i(20).i(-1).run(CmdFontCtrl);
    choose(2, 3, f);
    EXPECT_EQ(f, -1);  // unusable size entry
}

TEST_F(Fonts, NamePartsStopAtTheFirstEmptyOneAndAreCutOnACharacter) {
    parts(0x112, 2, {"One", "Two", "Three"});
    // The shorter list replaces the earlier one whole: "Two" and "Three" must be gone, and "Five",
    // behind the empty part, must not be stored.
    parts(0x112, 2, {"Four", "", "Five"});
    EXPECT_STREQ(gText.fontNameParts[2][0].data(), "Four");
    // Wanted parts take indexes 0 to 15 of a slot; the excluded ones begin at 16, which is where
    // the 0x113 text is looked for below.
    for (int p = 1; p < 16; ++p) EXPECT_EQ(gText.fontNameParts[2][size_t(p)][0], 0) << p;
    std::string longPart(126, 'a');
    longPart += "\x82\xA0";  // a double-byte character across the 127th byte
    // The text is 128 bytes. A plain cut at 127 would leave half of the last character, so that
    // character goes whole and 126 bytes remain.
    parts(0x113, 2, {longPart.c_str()});
    EXPECT_EQ(std::string(gText.fontNameParts[2][16].data()), std::string(126, 'a'));
    // Slot 16 must not spill into slot 0, whose first part is checked to be still empty.
    parts(0x112, 16, {"Nope"});
    EXPECT_EQ(gText.fontNameParts[0][0][0], 0);
}

TEST_F(Fonts, CodeMapSubCodes) {
    Call().i(0).i(0x100).run(CmdFontCtrl);
    EXPECT_EQ(gText.fontCodeMap[5].slot, -1);
    EXPECT_EQ(gText.fontFallback[3][7], -1);
    // After first code and count come two groups of base, step, divisor and modulus, for slot and
    // for size. Each value is (base + n * step) / divisor % modulus: code 38 gets slot 38 % 3 = 2
    // and size 38 / 3 % 13 = 12.
    Call().i(0).i(0x133).i(0).i(39).i(0).i(1).i(1).i(3).i(0).i(1).i(3).i(13).run(CmdFontCtrl);
    for (int32_t c = 0; c < 39; ++c) {
        EXPECT_EQ(gText.fontCodeMap[size_t(c)].slot, c % 3) << c;
        EXPECT_EQ(gText.fontCodeMap[size_t(c)].size, c / 3) << c;
    }
    EXPECT_EQ(gText.fontCodeMap[39].slot, -1);
    // Zero divisors follow the division rule; codes outside 0-63 are skipped.
    Call().i(0).i(0x133).i(62).i(5).i(7).i(1).i(0).i(5).i(9).i(1).i(1).i(0).run(CmdFontCtrl);
    // The slot group has divisor 0 and gives 0, not a value built from its base 7; for code 63
    // below, modulus 0 does the same to the size.
    EXPECT_EQ(gText.fontCodeMap[62].slot, 0);
    EXPECT_EQ(gText.fontCodeMap[63].size, 0);
    Call().i(0).i(0x132).i(-1).i(3).i(1).i(2).i(3).i(4).i(5).i(6).run(CmdFontCtrl);
    EXPECT_EQ(gText.fontCodeMap[0].slot, 3);  // the pair of code -1 was read and skipped
    EXPECT_EQ(gText.fontCodeMap[1].size, 6);
    // Two codes are asked for but one value is given. Missing values read as -1, so code 10 gets
    // size -1 and code 11, which held slot 2 from the progression above, becomes -1 as well.
    Call().i(0).i(0x132).i(10).i(2).i(7).run(CmdFontCtrl);
    EXPECT_EQ(gText.fontCodeMap[10].slot, 7);
    EXPECT_EQ(gText.fontCodeMap[10].size, -1);
    EXPECT_EQ(gText.fontCodeMap[11].slot, -1);
    Call().i(0).i(0x131).i(64).i(1).i(1).run(CmdFontCtrl);
    Call().i(0).i(0x132).i(-2000000000).i(2000000000).run(CmdFontCtrl);  // no hang
    // The range ends exactly at code 63, which is step 1000000063. Steps below code 0 count too,
    // so its slot is 1000000063 % 16 = 15.
    Call().i(0).i(0x133).i(-1000000000).i(1000000064).i(0).i(1).i(1).i(16).i(0).i(1).i(1).i(32).run(CmdFontCtrl);
    EXPECT_EQ(gText.fontCodeMap[63].slot, (1000000000 + 63) % 16);
}

// The code-map progressions over ranges partly, wholly or never inside the 64 codes: only the
// listed entries change, the others keep a marker.
TEST_F(Fonts, CodeMapRangesAtTheEdges) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        int32_t sub;
        std::vector<int32_t> args;
        // Codes not listed here must keep their marker, so an entry of -1, -1 means written with
        // missing values, not left alone.
        std::vector<std::array<int32_t, 3>> set;  // code, slot, size
    };
    // Ranges run from first to first + count, end excluded: -kMax with count kMax stops at code -1
    // and writes nothing. In "steps below 0 advance" code 0 is step 2, hence slot 5 + 2 = 7 and
    // size 2 * 2 = 4. In "steps that wrap" code 1 is kMax + kMax, which wraps to -2 and stays -2
    // after the modulus.
    const std::vector<Case> cases = {
        {"count 0", 0x132, {0, 0, 1, 2}, {}},
        {"negative count", 0x132, {0, -5, 1, 2}, {}},
        {"past the last code", 0x132, {62, 5, 1, 1, 2, 2, 3, 3}, {{62, 1, 1}, {63, 2, 2}}},
        {"pairs of codes below 0 are read", 0x132, {-1, 3, 1, 2, 3, 4, 5, 6}, {{0, 3, 4}, {1, 5, 6}}},
        {"pairs run out below 0", 0x132, {-3, 5, 1, 1}, {{0, -1, -1}, {1, -1, -1}}},
        {"half a pair", 0x132, {10, 2, 7}, {{10, 7, -1}, {11, -1, -1}}},
        {"first past the table", 0x132, {64, 5, 1, 1}, {}},
        {"largest first and count", 0x132, {kMax, kMax, 1, 1}, {}},
        {"huge count from 60", 0x132, {60, kMax, 1, 2}, {{60, 1, 2}, {61, -1, -1}, {62, -1, -1}, {63, -1, -1}}},
        {"wholly below 0, the pairs run out", 0x132, {-5, 3, 1, 1}, {}},
        {"wholly below 0, no pairs", 0x132, {kMin, kMax}, {}},
        {"far below 0 into the table", 0x132, {-2000000000, 2000000002}, {{0, -1, -1}, {1, -1, -1}}},
        {"step", 0x133, {0, 3, 5, 1, 1, 100, 0, 2, 1, 100}, {{0, 5, 0}, {1, 6, 2}, {2, 7, 4}}},
        {"steps below 0 advance", 0x133, {-2, 4, 5, 1, 1, 100, 0, 2, 1, 100}, {{0, 7, 4}, {1, 8, 6}}},
        {"count 0 steps", 0x133, {0, 0, 5, 1, 1, 100, 0, 2, 1, 100}, {}},
        {"negative count steps", 0x133, {0, kMin, 5, 1, 1, 100, 0, 2, 1, 100}, {}},
        {"steps from the last code", 0x133, {63, kMax, 5, 1, 1, 100, 0, 2, 1, 100}, {{63, 5, 0}}},
        {"steps from past the table", 0x133, {64, 3, 5, 1, 1, 100, 0, 2, 1, 100}, {}},
        {"steps wholly below 0", 0x133, {kMin, kMax, 5, 1, 1, 100, 0, 2, 1, 100}, {}},
        {"steps ending at code 0", 0x133, {-kMax, kMax, 5, 1, 1, 100, 0, 2, 1, 100}, {}},
        {"steps that wrap", 0x133, {0, 2, kMax, kMax, 1, kMax, 0, 0, 1, 1}, {{0, 0, 0}, {1, -2, 0}}},
        {"far below 0 steps",
         0x133,
         {-2147483000, 2147483002, 0, 1, 1, 16, 0, 1, 1, 32},
         {{0, 2147483000 % 16, 2147483000 % 32}, {1, 2147483001 % 16, 2147483001 % 32}}},
    };
    for (const Case& k : cases) {
        // Markers differ for each code and for slot and size, so a value moved from another entry
        // shows up too. They are set again for each case, which keeps the cases independent.
        for (int32_t c = 0; c < kFontCodes; ++c) gText.fontCodeMap[size_t(c)] = {100 + c, 200 + c};
        Call call;
        call.i(0).i(k.sub);
        for (int32_t a : k.args) call.i(a);
        call.run(CmdFontCtrl);
        for (int32_t c = 0; c < kFontCodes; ++c) {
            FontCodeEntry want{100 + c, 200 + c};
            for (const auto& e : k.set)
                if (e[0] == c) want = {e[1], e[2]};
            EXPECT_EQ(gText.fontCodeMap[size_t(c)].slot, want.slot) << k.what << ", code " << c;
            EXPECT_EQ(gText.fontCodeMap[size_t(c)].size, want.size) << k.what << ", code " << c;
        }
    }
}

TEST_F(Fonts, RealFacesBuildPairsAndMinchoTakesANarrowerWidth) {
    usualFonts();
    EXPECT_EQ(gFontCount, 2);
    EXPECT_EQ(std::string(gFontList[0].faceName), kGothic);
    EXPECT_EQ(gText.fontFaceChoice[0][0], 0);
    EXPECT_EQ(gText.fontFaceChoice[1][0], 1);
    // -1 means the slot found a face by its own parts, without a fallback.
    EXPECT_EQ(gText.fontFallbackUsed[1][0], -1);
    // The host:: prefix is needed: inside this test plain Fonts names the fixture.
    host::Fonts& f = *host::current().fonts;
    host::FontMetrics m;
    ASSERT_TRUE(f.metrics(gFontHandles[0][0].normal, m));
    EXPECT_EQ(m.aveCharWidth, 10);  // the Gothic face's widest glyph is twice its average
    EXPECT_LE(m.maxCharWidth, 20);
    EXPECT_EQ(m.height, 20);
    ASSERT_TRUE(f.metrics(gFontHandles[1][0].normal, m));
    EXPECT_LT(m.aveCharWidth, 10);  // Mincho's widest glyph is wider: the trials go below
    EXPECT_LE(m.maxCharWidth, 20);
    // The second font of a pair is double size, so both its height and its width limit are twice
    // those of the normal one: 40 and 40.
    ASSERT_TRUE(f.metrics(gFontHandles[1][0].twice, m));
    EXPECT_LE(m.maxCharWidth, 40);
    EXPECT_LT(m.aveCharWidth, 20);
    EXPECT_EQ(m.height, 40);
    EXPECT_EQ(gFontHandles[0][3].normal, 0);   // size entries left zero make no font
    EXPECT_EQ(gText.fontFaceChoice[0][3], 0);  // ... though the face is chosen
    EXPECT_EQ(gFontHandles[2][0].normal, 0);
}

TEST_F(Fonts, FallbacksEndAtZeroAndFontsGoToTheAskingSlot) {
    usualFonts();
    Call().i(0).i(0x111).i(2).i(1).run(CmdFontCtrl);
    // The slot is enabled but matches no face by itself, so whatever it gets must come from the
    // fallback list.
    parts(0x112, 2, {"NoSuchFace"});
    // Slot 0 does have a face, so the -1 below shows that 0 ended the list and was not tried as a
    // slot; slot 1 behind it is never reached.
    Call().i(0).i(0x115).i(2).i(3).i(0).i(1).run(CmdFontCtrl);
    // Sub-code 0 builds the fonts again; the choices below reflect the new fallback list only
    // after it.
    Call().i(0).i(0).run(CmdFontCtrl);
    EXPECT_EQ(gText.fontFaceChoice[2][0], -1);  // 3 finds nothing and 0 ends the list
    Call().i(0).i(0x115).i(2).i(3).i(99).i(1).run(CmdFontCtrl);
    Call().i(0).i(0).run(CmdFontCtrl);
    EXPECT_EQ(gText.fontFaceChoice[2][0], 1);
    // This is the position in the list 3, 99, 1, not the slot number: slot 1 stands at position 2,
    // and 3 and 99 were passed over.
    EXPECT_EQ(gText.fontFallbackUsed[2][0], 2);
    EXPECT_NE(gFontHandles[2][0].normal, 0);
    Call().i(0).i(0xFFFF).run(CmdFontCtrl);
    EXPECT_EQ(gFontHandles[2][0].normal, 0);
    EXPECT_EQ(gFontCount, 0);
}

TEST_F(Fonts, WidthTrialsStopAtOne) {
    FakeFonts& f = fake({"Wide"});
    // No trial can fit a width of 10 or 20 with this, so both searches run to their end.
    f.widest = 1000;
    TXTenumFonts();
    FontDesc d{};
    d.height = 20;
    d.width = 10;
    d.faceName = gFontList[0].faceName;
    TXTcreateFontPair(d, 0, 0);
    ASSERT_FALSE(f.made.empty());
    EXPECT_EQ(f.made.back().width, 1);
    EXPECT_EQ(f.made.front().width, 32);  // the double-size trials start at 2W + 12
    EXPECT_EQ(f.made.front().height, 40);
    EXPECT_EQ(f.made.size(), size_t(17 + 16));  // 32, 30 .. 2, 1 and 16, 15 .. 1
    // The last trial is kept even though it is still too wide, so the slot does not end up without
    // a font.
    EXPECT_NE(gFontHandles[0][0].normal, 0);
    // Emptying the list lets the check below prove that no font was even requested; it also
    // restarts the ids at 1.
    f.made.clear();
    f.widest = 0;
    d.width = 512;
    TXTcreateFontPair(d, 0, 0);
    EXPECT_TRUE(f.made.empty());  // too wide for either font
    EXPECT_EQ(gFontHandles[0][0].normal, 0);
    EXPECT_EQ(gFontHandles[0][0].twice, 0);
}

TEST_F(Fonts, ReplayedTaskChangesNothing) {
    gScriptModeFlags |= 0x2;
    // With flag 0x2 set, a current task that is also the replayed one makes the command leave the
    // slot as it was.
    gScript.curTask = gScript.replayTask = SCRcharAlloc(kMainTask);
    Call().i(0).i(0x111).i(0).i(1).run(CmdFontCtrl);
    EXPECT_EQ(gText.fontSlotEnabled[0], 0);
    // Only the flag changes; the two task pointers stay equal, so the same call taking effect now
    // shows that the flag is needed for the skip.
    gScriptModeFlags &= ~0x2u;
    Call().i(0).i(0x111).i(0).i(1).run(CmdFontCtrl);
    EXPECT_EQ(gText.fontSlotEnabled[0], 1);
    gScript.curTask = gScript.replayTask = nullptr;
}

}  // namespace
