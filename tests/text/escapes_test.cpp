// The text escapes through their bound handlers: colours and fonts, pen, lines, page clears
// and waits, ruby and names, faces, voices and stands.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/auto_display.h"
#include "graphics/graphics_state.h"
#include "graphics/shared_state.h"
#include "platform/input/input_state.h"
#include "platform/shared_state.h"
#include "platform/platform_state.h"
#include "script/command_table.h"
#include "sound/shared_state.h"
#include "text/escapes.h"
#include "text/msg_commands.h"
#include "text/msg_hooks.h"
#include "text/msg_state.h"
#include "text/text_services.h"
#include "text/text_snapshot.h"
#include "text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// The script mode word the escapes read.
uint32_t& gMode = gScriptModeFlags;
// The page's read mark the escapes read.
int32_t& gRead = gPageRead;
// Every global flag at once, set or clear (the speakers' voice flags the escapes read).
void allGlobalFlags(int32_t on) { gGlobalFlags.fill(on ? ~0u : 0u); }

using textfx::Call;

// Handlers are looked up by their escape's name in the command table and called directly, with the
// main task working on one text window: character 5 at (100, 400) with surface 20 of 400 x 120.
// Several expected values below contain that position.
class Escapes : public textfx::Text {
protected:
    void SetUp() override {
        Text::SetUp();
        SCRresetHandlers();
        TXTbindMessageCommands();
        savedMode_ = gMode;
        savedRead_ = gRead;
        gMode = 0;
        gRead = 0;
        savedFlags_ = gGlobalFlags;
        // Voices are let through by default; VoiceGates clears the flags itself to see one
        // refused.
        allGlobalFlags(1);
        gMsgHooks = TXTdefaultMsgHooks();
        gPlatform.input = {};
        ADBclearTables();
        usualFonts();
        task_ = SCRcharAlloc(kMainTask);
        gScript.curTask = task_;
        gScript.curTaskNo = kMainTask;
        w_ = &window(5, 20, 400, 120, 24, 100, 400);
        task_->textWindow = int32_t(w_ - gText.windows.data());
    }
    void TearDown() override {
        gMsgHooks = TXTdefaultMsgHooks();
        gMode = savedMode_;
        gRead = savedRead_;
        gGlobalFlags = savedFlags_;
        gScript.curTask = nullptr;
        SCRresetHandlers();
        Text::TearDown();
    }
    // Runs one escape; its VmFlags.
    static int32_t run(const char* name, Call c = Call()) {
        gScript.vmFlags = 0;
        const int32_t i = SCRcommandIndex(name);
        EXPECT_GE(i, 0) << name;
        c.run(gScrHandlers[size_t(i)]);
        return gScript.vmFlags;
    }
    // Frames a waiting escape yields before it ends (at most limit).
    static int32_t yields(const char* name, Call c, int32_t limit = 100) {
        // A waiting escape is called again with the same arguments until it stops yielding, one
        // call standing for one frame. A result equal to limit means that it had not ended by
        // then.
        for (int32_t n = 0; n < limit; ++n)
            if (!(run(name, c) & kVmYield)) return n;
        return limit;
    }
    CharRec* task_ = nullptr;
    uint32_t savedMode_ = 0;
    int32_t savedRead_ = 0;
    std::array<uint32_t, kGlobalFlagCount / 32> savedFlags_{};
    TextWindow* w_ = nullptr;
};

// --- colours, fonts and speed ---

TEST_F(Escapes, FontColFillsOneEntryOfEveryPalette) {
    run("\\FontCol(", Call().i(3).i(10).i(11).i(12).i(13).i(14).i(15).i(16));
    for (int32_t p = 0; p < kTextPalettes; ++p) EXPECT_EQ(gText.palettes[size_t(p)][3], uint32_t(10 + p));
    const auto before = gText.palettes;
    // -1 and 256 are the nearest indices outside the 256 entries. The comparison covers the
    // palettes whole, so a write that landed in a neighbouring palette would show as well.
    for (const int32_t bad : {-1, 256}) run("\\FontCol(", Call().i(bad).i(1).i(1).i(1).i(1).i(1).i(1).i(1));
    EXPECT_EQ(gText.palettes, before);
}

TEST_F(Escapes, ColourEscapes) {
    // Declared and current values, main and ruby, get different numbers so that their sources can
    // be told apart: -1 in these escapes means going back to the declared value of the same style.
    w_->declStyle.colour = 1, w_->declStyle.shadow = 8;
    w_->declRubyStyle.colour = 6, w_->declRubyStyle.shadow = 9;
    w_->style = w_->declStyle, w_->rubyStyle = w_->declRubyStyle;
    run("\\Col(", Call().i(5));
    EXPECT_EQ(w_->style.colour, 5);
    EXPECT_EQ(w_->rubyStyle.colour, 6);  // the ruby colour left out keeps its value
    run("\\Col(", Call().i(-1));
    EXPECT_EQ(w_->style.colour, 1);
    run("\\ColS(", Call().i(2));
    EXPECT_EQ(w_->style.colour, 2);
    EXPECT_EQ(w_->rubyStyle.colour, 2);
    EXPECT_EQ(w_->style.shadow, 8);
    EXPECT_EQ(w_->rubyStyle.shadow, 8);  // rs defaults to s, the current shadow
    run("\\ColS(", Call().i(-1).i(-1).i(-1).i(-1));
    EXPECT_EQ(w_->style.colour, 1);
    EXPECT_EQ(w_->rubyStyle.shadow, 9);
    // Unlike \Col, this writes the declared style as well as the current one, so the values
    // outlast the next page clear.
    run("\\Shadow(", Call().i(4).i(1).i(2));
    EXPECT_EQ(w_->declStyle.shadow, 4);
    EXPECT_EQ(w_->style.ringLast, 2);
    EXPECT_EQ(w_->declStyle.ringFirst, 1);
}

TEST_F(Escapes, ColFTakesItsValuesFieldByField) {
    struct Case {
        int32_t mask;
        std::vector<int32_t> values;
        TextStyle decl, cur;
    };
    const TextStyle d0{1, -1, 8, 0, 0, 0, 0}, c0{2, -1, 3, 0, 0, 0, 0};
    // Bits 1, 2 and 4 pick the first, second and third field, and the values go in that order to
    // the bits set: mask 5 with {7, 1} fills the first and third. Bit 0x80 limits the change to
    // the current style, 0x40 to the declared one. A colour of -1 is stored as it is, while -2
    // brings the current colour back to the declared one.
    const Case cases[] = {
        {0x05, {7, 1}, {7, -1, 1, 0, 0, 0, 0}, {7, -1, 1, 0, 0, 0, 0}},
        {0x85, {7, 1}, d0, {7, -1, 1, 0, 0, 0, 0}},
        {0x45, {7, 1}, {7, -1, 1, 0, 0, 0, 0}, c0},
        {0x01, {-2}, d0, {1, -1, 3, 0, 0, 0, 0}},
        {0x02, {-1}, d0, c0},
        {0x03, {-1}, {-1, -1, 8, 0, 0, 0, 0}, {-1, -1, 3, 0, 0, 0, 0}},
        {0x07, {9}, {9, -1, 8, 0, 0, 0, 0}, {9, -1, 3, 0, 0, 0, 0}},  // fields without a value stay
    };
    for (const Case& k : cases) {
        w_->declStyle = d0, w_->style = c0;
        Call call;
        call.i(k.mask);
        for (const int32_t v : k.values) call.i(v);
        run("\\ColF(", call);
        EXPECT_EQ(std::memcmp(&w_->declStyle, &k.decl, sizeof(TextStyle)), 0) << std::hex << k.mask;
        EXPECT_EQ(std::memcmp(&w_->style, &k.cur, sizeof(TextStyle)), 0) << std::hex << k.mask;
    }
    // Ruby fields: bit 0x100 << i, each after the main one of its field.
    w_->declRubyStyle = d0, w_->rubyStyle = c0, w_->declStyle = d0, w_->style = c0;
    run("\\ColF(", Call().i(0x101).i(4).i(5));
    EXPECT_EQ(w_->style.colour, 4);
    EXPECT_EQ(w_->rubyStyle.colour, 5);
    EXPECT_EQ(w_->declRubyStyle.colour, 5);
}

TEST_F(Escapes, FontEscapes) {
    gText.defaultTextCode = 12;
    w_->style.colour = 3;
    // The colour -1 keeps 3, and the code -3 counts up from the default code 12: 12 + 3 = 15. Cell
    // and line sizes left out come from the new code's own defaults.
    run("\\ms", Call().i(-1).i(-3));
    EXPECT_EQ(w_->code, 15);
    EXPECT_EQ(w_->style.colour, 3);
    EXPECT_EQ(w_->cur.cellW, 10);
    EXPECT_EQ(w_->cur.charW, 10);
    EXPECT_EQ(w_->cur.charH, 20);
    EXPECT_EQ(w_->cur.lineH, 20);
    run("\\ms", Call().i(2).i(24).i(0).i(0).i(30).i(40));
    EXPECT_EQ(w_->code, 24);
    EXPECT_EQ(w_->cur.cellW, 30);
    EXPECT_EQ(w_->cur.lineH, 40);
    EXPECT_EQ(w_->cur.charW, 20);  // the default width of code 24
    run("\\m");                    // keeps colour and code, default cell and line
    EXPECT_EQ(w_->style.colour, 2);
    EXPECT_EQ(w_->code, 24);
    EXPECT_EQ(w_->cur.cellW, 20);
    EXPECT_EQ(w_->cur.lineH, 40);
    run("\\msr", Call().i(5).i(9));
    EXPECT_EQ(w_->rubyStyle.colour, 5);
    EXPECT_EQ(w_->rubyCode, 9);
    EXPECT_EQ(w_->rubyCellW, 6);
    EXPECT_EQ(w_->rubyLineH, 12);
    // \md with no colour takes the recorded speaker's colour 0 and its colour 1 as shadow.
    gText.speakerColours[2] = {4, 7, -1, -1};
    gText.msgFace = {0, 2};
    run("\\md", Call().i(-1).i(18).i(0).i(0).i(0).i(0));
    EXPECT_EQ(w_->declStyle.colour, 4);
    EXPECT_EQ(w_->style.colour, 4);
    EXPECT_EQ(w_->declStyle.shadow, 7);
    EXPECT_EQ(w_->style.shadow, 7);
    EXPECT_EQ(w_->declCode, 18);
    EXPECT_EQ(w_->decl.cellW, 0);  // 0 stays declared: the default later
    EXPECT_EQ(w_->cur.cellW, 12);
    run("\\mdr", Call().i(-1).i(9).i(0).i(0).i(8).i(0));
    EXPECT_EQ(w_->declRubyCode, 9);
    EXPECT_EQ(w_->rubyCellW, 8);
    EXPECT_EQ(w_->rubyLineH, 12);
}

TEST_F(Escapes, TextWaitTakesTheConfiguredSpeedOfTheReadState) {
    // The two speeds are for unread and read text, and the read mark 1 picks 10. The window
    // character's timer is cleared too, so the leftover 77 cannot hold up text at the new speed. A
    // speed of 0 is taken literally, not as a request for the default.
    gText.textSpeed = {30, 10};
    gRead = 1;
    gScript.charTable[5]->waitTimer = 77;
    run("\\TextWait(", Call().i(-1));
    EXPECT_EQ(w_->speed, 10);
    EXPECT_EQ(gScript.charTable[5]->waitTimer, 0);
    run("\\TextWait(", Call().i(0));
    EXPECT_EQ(w_->speed, 0);
}

// --- pen, lines, pages and waits ---

TEST_F(Escapes, NewLineAtDoubleScaleMovesTwiceTheLineHeight) {
    // Extension mode 18 is double scale, so a line of 24 moves the pen by 48: 10 + 48 = 58. The
    // start of the line is a stored pen position and is not scaled again.
    gScript.charTable[5]->extMode = 18;
    w_->cur.lineH = 24;
    w_->lineStartPenX = 30;
    w_->penX = 200;
    w_->penY = 10;
    const int32_t line = w_->lineNo;
    run("\\n");
    EXPECT_EQ(w_->penY, 58);
    EXPECT_EQ(w_->penX, 30);
    EXPECT_EQ(w_->lineNo, line + 1);
}

TEST_F(Escapes, HalfSpaceMakesAHangingIndent) {
    w_->cur.cellW = 24;
    // The pen stands at the start of the line, so the half space of 24 / 2 = 12 moves the line
    // start along with it, and the line after \n begins there too.
    w_->penX = w_->lineStartPenX = 0;
    run("\\x");
    EXPECT_EQ(w_->penX, 12);
    EXPECT_EQ(w_->lineStartPenX, 12);
    w_->penX = 300;
    run("\\n");
    EXPECT_EQ(w_->penX, 12);
}

TEST_F(Escapes, PenMovesFromTheOrigin) {
    // Both \v and \va count from the point set by \xp, not from the last pen. \va also takes off
    // the face origin of pair 0: 10 + 5 - 4 = 11 and 20 + 6 - 2 = 24.
    run("\\xp", Call().i(10).i(20));
    run("\\v", Call().i(5).i(6));
    EXPECT_EQ(w_->penX, 15);
    EXPECT_EQ(w_->penY, 26);
    EXPECT_EQ(gText.msgRect.r[0].left, 15);  // the empty extents moved with the pen
    w_->face.originX[0] = 4, w_->face.originY[0] = 2;
    run("\\va", Call().i(5).i(6));
    EXPECT_EQ(w_->penX, 11);
    EXPECT_EQ(w_->penY, 24);
    run("\\xi", Call().i(3).i(40));
    EXPECT_EQ(w_->lineStartColumn, 3);
    EXPECT_EQ(w_->lineStartPenX, 40);
}

TEST_F(Escapes, MoveWithCarriesTheWindowCharacter) {
    CharRec* o = SCRcharAlloc(60);
    o->x = 10, o->y = 20, o->orderKey = 5;
    // The target is for character 60, and the window character moves by the same difference: 15 -
    // 10 = 5 gives x 105, 10 - 20 = -10 gives y 390, and the order key rises by 7 - 5 = 2.
    run("\\vw", Call().i(60).i(15).i(10).i(7));
    EXPECT_EQ(o->x, 15);
    EXPECT_EQ(gScript.charTable[5]->x, 105);
    EXPECT_EQ(gScript.charTable[5]->y, 390);
    EXPECT_EQ(gScript.charTable[5]->orderKey, 2);
    run("\\vw", Call().i(61).i(0).i(0).i(0));  // no such character: nothing moves
    EXPECT_EQ(gScript.charTable[5]->x, 105);
}

TEST_F(Escapes, LinesStringBreaksAtLineFeeds) {
    w_->penX = w_->lineStartPenX = 0;
    w_->penY = 0;
    const int32_t line = w_->lineNo;
    run("\\$", Call().s("ab\ncd"));
    EXPECT_EQ(w_->lineNo, line + 1);
    EXPECT_EQ(w_->penY, w_->cur.lineH);
    EXPECT_EQ(w_->penX, 2 * ((w_->cur.cellW + 1) / 2));
    // A line feed inside an escape pair does not break.
    run("\\$", Call().s("\\\nx"));
    EXPECT_EQ(w_->lineNo, line + 1);
}

TEST_F(Escapes, PageClearKeepsTheNamePlateArea) {
    // A colour different from the cleared one marks what survives: the 50 x 20 = 1000 pixels of
    // the plate after \e, and none after \ea, which clears the plate's area too.
    DXGLfillRect(20, nullptr, 0xFF123456);
    FaceBlock& f = w_->face;
    f.plateX[0] = 10, f.plateY[0] = 10, f.plateW[0] = 50, f.plateH[0] = 20;
    run("\\e");
    EXPECT_EQ(count(20, 0xFF123456), 50 * 20);
    EXPECT_EQ(pixel(20, 10, 10), 0xFF123456u);
    EXPECT_EQ(pixel(20, 9, 10), 0xFF00FF00u);
    run("\\ea");
    EXPECT_EQ(count(20, 0xFF123456), 0);
}

TEST_F(Escapes, PageClearOfAHalfSizeWindowClearsItsDrawnQuarter) {
    gScript.charTable[5]->extMode = 18;
    gTextQuality = 1;  // s = 1: a quarter of the source rectangle holds the text
    DXGLfillRect(20, nullptr, 0xFF123456);
    run("\\e");
    // Of 400 x 120 = 48000 pixels the clear covers 200 x 60 = 12000, so 36000 keep the marking
    // colour.
    EXPECT_EQ(count(20, 0xFF123456), 400 * 120 - 200 * 60);
}

TEST_F(Escapes, PageClearResetsThePenAndStyles) {
    w_->originX = 8, w_->originY = 4;
    // Page clear is where a declared style takes effect: the current colour 2 gives way to the
    // declared 6, while the pen returns to the window's origin at (8, 4).
    w_->declStyle.colour = 6;
    w_->style.colour = 2;
    w_->penX = 300, w_->lineNo = 3, w_->markShown = 1;
    run("\\e");
    EXPECT_EQ(w_->penX, 8);
    EXPECT_EQ(w_->penY, 4);
    EXPECT_EQ(w_->lineNo, 0);
    EXPECT_EQ(w_->style.colour, 6);
    EXPECT_EQ(w_->markShown, 0);
}

TEST_F(Escapes, LinePlateDrawnOncePerPage) {
    std::strcpy(gText.speakerNames[3][0].data(), "Aki");
    gText.pageKindFlags[0] = 0x30000;
    gText.msgFace = {0, 3};
    // Bit 0x40 is still clear here. \e sets it when it draws the plate, and that keeps the
    // following line from drawing the plate and adding the offsets 40 and 30 again.
    gText.pageTextState = 0x21;
    gText.faceConv[1] = {0, 0, 0, -1, 40, 30};
    w_->originX = w_->originY = 0;
    run("\\e");
    EXPECT_TRUE(gText.pageTextState & 0x40);
    EXPECT_EQ(w_->penX, 40);
    EXPECT_EQ(w_->penY, 30);
    EXPECT_EQ(w_->lineStartPenX, 40);
    EXPECT_LT(count(20, 0xFF00FF00), 400 * 120);  // the plate was drawn
    const int32_t y = w_->penY;
    run("\\n");  // drawn already on this page
    EXPECT_EQ(w_->penX, 40);
    EXPECT_EQ(w_->penY, y + w_->cur.lineH);
}

TEST_F(Escapes, LinePlateCheckNameOutsideTheEightNamesIsEmpty) {
    for (auto& n : gText.speakerNames[9]) std::strcpy(n.data(), "X");
    gText.pageKindFlags[0] = 0x10000;
    gText.msgFace = {9, 1};  // 2 * (9 / 2) = 8: no such name
    gText.pageTextState = 0x21;
    gText.faceConv[1] = {0, 0, 0, -1, 40, 30};
    w_->originX = w_->originY = 0;
    run("\\e");
    EXPECT_EQ(w_->penY, 0);   // no plate: the y adjustment is not applied
    EXPECT_EQ(w_->penX, 40);  // the x adjustment is
}

TEST_F(Escapes, FaceConvTakesEntries0And1Only) {
    run("\\FaceConv(", Call().i(1).i(1).i(2).i(3).i(4).i(5).i(6));
    EXPECT_EQ(gText.faceConv[1], (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
    const FaceConvTable before = gText.faceConv;
    // Entry 2 is the first one past the table. Comparing both entries shows that the values did
    // not end up in a neighbour either.
    run("\\FaceConv(", Call().i(2).i(9).i(9).i(9).i(9).i(9).i(9));
    EXPECT_EQ(gText.faceConv, before);
}

TEST_F(Escapes, PageWaitFrames) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keys;  // slow-repeat mask per frame
        uint32_t mode;
        int32_t endsAt;  // frame index that ends the wait, -1 none
    };
    // A press counts only after a frame without a key. With the key down in frames 0 and 1, the
    // release in frame 2 arms the wait and the press in frame 3 ends it, so one long press does
    // not run through a page. Mode bit 0x800 is skipping, which ends the wait in its first frame.
    const Case cases[] = {
        {"no key", {0, 0, 0, 0}, 0, -1},
        {"press", {0, 0, 0x10, 0}, 0, 2},
        {"key already down", {0x10, 0x10, 0, 0x10}, 0, 3},
        {"skipping", {0}, 0x800, 0},
    };
    for (const Case& k : cases) {
        w_->markShown = 0, w_->waitState = 0;
        w_->penX = 40, w_->penY = 20;
        gMode = k.mode;
        int32_t ended = -1;
        for (size_t i = 0; i < k.keys.size() && ended < 0; ++i) {
            gPlatform.input.words.slowRepeat = k.keys[i];
            if (!(run("\\p") & kVmYield)) {
                ended = int32_t(i);
            } else {
                EXPECT_EQ(w_->markShown, 1) << k.what;
            }
        }
        EXPECT_EQ(ended, k.endsAt) << k.what;
        if (ended >= 0) {
            EXPECT_EQ(w_->markShown, 0) << k.what;
        }
    }
    // Placement 0 puts the mark after the last character, offsets by the window character.
    gMode = 0;
    gPlatform.input.words.slowRepeat = 0;
    w_->markShown = 0;
    run("\\p");
    EXPECT_EQ(w_->markX, 140);
    EXPECT_EQ(w_->markY, 420);
    run("\\WaitPos(", Call().i(0x0503).i(7).i(9));
    w_->markShown = 0;
    run("\\p");
    EXPECT_EQ(w_->markX, 7 + 100);  // fixed offset plus the character's x, no pen
    EXPECT_EQ(w_->markY, 9 + 20);   // fixed offset plus the pen, no character
}

TEST_F(Escapes, TimedWaits) {
    EXPECT_EQ(yields("\\t", Call().i(0)), 0);
    EXPECT_EQ(yields("\\t", Call().i(3)), 3);
    gPlatform.input.words.held = 0x20;
    // A held key makes a frame count for more: with 0x20 it takes 16 off the wait, so 64 lasts 4
    // frames, and with 0x10 it takes 4, so 64 lasts 16.
    EXPECT_EQ(yields("\\tk", Call().i(64)), 4);
    gPlatform.input.words.held = 0x10;
    EXPECT_EQ(yields("\\tk", Call().i(64)), 16);
    gPlatform.input.words.held = 0;
    EXPECT_EQ(yields("\\t", Call().i(INT32_MAX), 3), 3);  // no overflow into an early end
    // The long wait was broken off by the limit, so its rest is cleared; otherwise the next \t
    // could carry on with it.
    task_->waitTimer = 0;
    // A timed wait leaves the wait state set: the page wait first needs a frame without a key.
    run("\\t", Call().i(1));
    EXPECT_EQ(w_->waitState, 1);
}

TEST_F(Escapes, InstantFlag) {
    run("\\w");
    EXPECT_EQ(w_->instant, 1);
    run("\\r");
    EXPECT_EQ(w_->instant, 0);
}

// --- ruby, names, faces, voices and stands ---

TEST_F(Escapes, RubyOverAWiderAndANarrowerBase) {
    // The wider of base and reading decides the advance: two characters of 24 make 48 over a
    // reading of 12, while three readings of 12 make 36 over a base of 24. The cell width has to
    // be back at 24 afterwards, or the text that follows would be spaced like the ruby.
    w_->cur.cellW = 24;
    w_->rubyCellW = 12;
    w_->penX = 100;
    run("\\R(", Call().s("\x8A\xBF\x8E\x9A").s("\x82\xA9"));  // two characters, one reading
    EXPECT_EQ(w_->penX, 148);
    EXPECT_EQ(w_->cur.cellW, 24);
    w_->penX = 100;
    run("\\R(", Call().s("\x8E\x9A").s("\x82\xA9\x82\xA9\x82\xA9"));  // one character, three readings
    EXPECT_EQ(w_->penX, 136);
}

TEST_F(Escapes, EmphasisMark) {
    run("\\RA(", Call().s("\x81\x45zz"));
    EXPECT_EQ(std::string(w_->mark), "\x81\x45");
    run("\\RA(", Call().s(""));
    EXPECT_EQ(w_->mark[0], 0);
}

TEST_F(Escapes, NamesOutsideTheTableAreEmpty) {
    std::strcpy(gText.speakerNames[3][6].data(), "AB");
    std::strcpy(gText.speakerNames[3][7].data(), "cd");
    w_->penX = 0;
    w_->cur.cellW = 24;
    run("\\Name(", Call().i(6).i(3));
    EXPECT_EQ(w_->penX, 24);
    // There are eight names for each of 128 speakers. These pairs lie just outside either range,
    // and the unchanged pen shows that nothing was drawn.
    for (const auto& [i, sp] : {std::pair{8, 3}, {-1, 3}, {0, 128}, {0, -1}}) {
        run("\\Name(", Call().i(i).i(sp));
        EXPECT_EQ(w_->penX, 24);
    }
    // The reading of name i is name i + 1. For 7 that would be 8, outside the table, so the two
    // letters are drawn without ruby and the pen moves on by 24.
    run("\\NameR(", Call().i(7).i(3));  // the eighth name has no reading
    EXPECT_EQ(w_->penX, 48);
}

TEST_F(Escapes, NameGetCopiesIntoTheVariables) {
    std::strcpy(gText.speakerNames[1][0].data(), "abcdefghij");
    // The last argument of \NameGet counts variables of 4 bytes, and the terminator has to fit in.
    // Two of them hold 8 bytes, which leaves 7 for text; the full-width character here would need
    // bytes 6 and 7, so it is dropped whole instead of being cut in half.
    std::strcpy(gText.speakerNames[1][2].data(), "abcdef\x82\xA0xx");
    auto bytes = [](int32_t v) { return reinterpret_cast<const char*>(gScript.vars.data()) + 4 * v; };
    gScript.vars.fill(-1);
    run("\\NameGet(", Call().i(0).i(1).i(10).i(2));
    EXPECT_EQ(std::string(bytes(10), 8), std::string("abcdefg\0", 8));
    run("\\NameGet(", Call().i(2).i(1).i(20).i(2));
    EXPECT_EQ(std::string(bytes(20), 8), std::string("abcdef\0\0", 8));
    run("\\NameGet(", Call().i(0).i(1).i(30).i(4));
    EXPECT_EQ(std::string(bytes(30)), "abcdefghij");
    run("\\NameGet(", Call().i(0).i(1).i(40).i(0));
    EXPECT_EQ(gScript.vars[40], -1);
    run("\\NameGet(", Call().i(0).i(1).i(kVarCount - 1).i(4));  // cut at the table's end
    EXPECT_EQ(std::string(bytes(kVarCount - 1), 4), std::string("abc\0", 4));
    run("\\NameGet(", Call().i(0).i(1).i(kVarCount).i(4));
    // A start before the first variable writes nothing, not even the part that would fall inside
    // the table: variable 0 keeps its -1.
    run("\\NameGet(", Call().i(0).i(1).i(-1).i(4));
    EXPECT_EQ(gScript.vars[0], -1);
}

// Adds surface 30 of 256 x 128 and character 40 to show it. Pair 1 reads the surface as 4 columns
// and 2 rows of 64 x 64 cells, pair 0 as 8 columns of 32 x 32; pair 0 is the fallback when pair 1
// has no such cell.
class Faces : public Escapes {
protected:
    void SetUp() override {
        Escapes::SetUp();
        ASSERT_EQ(DXGLcreateSurf(30, 256, 128, kSurfDib), 1);
        face_ = SCRcharAlloc(40);
        Call c;
        c.i(1).i(30).i(40).i(64).i(64).i(4).i(1).i(2).i(16).i(8);  // pair, surface ... origin
        c.i(3).i(-100).i(-1).i(-1).i(-1).i(-1).i(4).i(-100).i(-1).i(-1).i(-1).i(-1);
        c.i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0);
        run("\\FaceInit(", c);
        run("\\FaceInit(", Call()
                               .i(0)
                               .i(30)
                               .i(40)
                               .i(32)
                               .i(32)
                               .i(8)
                               .i(0)
                               .i(0)
                               .i(2)
                               .i(2)
                               .i(-1)
                               .i(-100)
                               .i(-1)
                               .i(-1)
                               .i(-1)
                               .i(-1)
                               .i(-1)
                               .i(-100)
                               .i(-1)
                               .i(-1)
                               .i(-1)
                               .i(-1)
                               .i(0)
                               .i(0)
                               .i(0)
                               .i(0)
                               .i(0)
                               .i(0)
                               .i(0)
                               .i(0)
                               .i(0)
                               .i(0)
                               .i(0)
                               .i(0));
        gText.pageTextState = 0x1;
    }
    CharRec* face_ = nullptr;
};

TEST_F(Faces, FaceInitStoresThePairInBlockOrder) {
    const FaceBlock& f = w_->face;
    EXPECT_EQ(f.surface[1], 30);
    EXPECT_EQ(f.character[1], 40);
    EXPECT_EQ(f.cellW[1], 64);
    EXPECT_EQ(f.columns[1], 4);
    EXPECT_EQ(f.hotX[1], 1);
    EXPECT_EQ(f.originX[1], 16);
    EXPECT_EQ(f.originY[1], 8);
    EXPECT_EQ(f.textColour[1], 3);
    EXPECT_EQ(f.rubyColour[1], 4);
    EXPECT_EQ(f.picture[1], -1);
    EXPECT_EQ(f.cell[1], -1);
    EXPECT_EQ(f.cellW[0], 32);
}

TEST_F(Faces, FaceShowsItsCellAndDeclaresItsLayout) {
    // Cell 2 in 4 columns is column 2 of row 0, so the source starts at 2 * 64 = 128.
    run("\\Face(", Call().i(5).i(2));
    EXPECT_EQ(w_->face.picture[1], 5);
    EXPECT_EQ(face_->srcX, 128);
    EXPECT_EQ(face_->srcY, 0);
    EXPECT_EQ(face_->srcW, 64);
    EXPECT_EQ(face_->hotY, 2);
    EXPECT_EQ(w_->face.cell[1], 2);
    EXPECT_EQ(w_->originX, 16);
    EXPECT_EQ(w_->declStyle.colour, 3);
    EXPECT_EQ(w_->style.colour, 1);  // current colour waits for the next page clear
    EXPECT_EQ(gText.msgFace, (std::array<int32_t, 2>{5, 2}));
    EXPECT_EQ(gText.pageTextState & 0x22, 0x22);
}

TEST_F(Faces, ACellOutsidePairOnesPictureFallsBackToPairZero) {
    run("\\Face(", Call().i(9).i(8));  // row 2 of 64-pixel cells: outside 128 rows
    // With pair 0 the first argument, 9, becomes the cell of picture 0: 9 % 8 = 1 and 9 / 8 = 1,
    // which puts the source at (32, 32).
    EXPECT_EQ(w_->face.picture[0], 0);
    EXPECT_EQ(w_->face.cell[0], 9);
    EXPECT_EQ(face_->srcX, 32);
    EXPECT_EQ(face_->srcY, 32);
    EXPECT_EQ(w_->originX, 2);  // pair 0's layout
    EXPECT_EQ(gText.msgFace, (std::array<int32_t, 2>{0, 9}));
}

TEST_F(Faces, NoFacesOnAPageKindFlagged0x80) {
    // The flag hides the face but not the layout that belongs to it, so the text begins in the
    // same place with or without a portrait.
    run("\\FaceMode(", Call().i(0).i(0x80));
    run("\\Face(", Call().i(5).i(2));
    EXPECT_EQ(w_->face.picture[1], -1);
    EXPECT_EQ(w_->originX, 16);  // the layout still applies
    // Kind 15 is out of range for both escapes: the mode is not stored and the page keeps kind 0.
    run("\\FaceMode(", Call().i(15).i(0x80));
    run("\\PageKind(", Call().i(15));
    EXPECT_EQ(gText.pageKind, 0);
    EXPECT_EQ(TXTpageKindFlags(15), 0);
}

TEST_F(Escapes, VoiceGates) {
    gVoiceChannels = {10, 11, 12, 13};
    struct Case {
        const char* what;
        uint32_t mode;
        int32_t flag, slot;
        bool recorded;
    };
    // Zero speeds and waits are what the automatic mode case relies on: with no time to wait, the
    // voice is left out as in skipping.
    gText.textSpeed = {0, 0};
    gText.autoWait = {0, 0};
    gMsgOptions = 0;
    const Case cases[] = {
        {"plays", 0, 1, 0, true},
        {"skipping", 0x800, 1, 0, false},
        {"auto without waits", 0x8000000, 1, 0, false},
        {"voice flag clear", 0, 0, 0, false},
        {"slot 4", 0, 1, 4, false},
        {"slot -1", 0, 1, -1, false},
    };
    for (const Case& k : cases) {
        // Cleared for each case because a voice already recorded on the page would keep a later
        // one from being recorded.
        gText.pageVoiceDone = 0;
        gText.msgVoice = {};
        gMode = k.mode;
        allGlobalFlags(k.flag);
        run("\\Voice(", Call().i(k.slot).i(3).i(120).i(80));
        EXPECT_EQ(gText.pageVoiceDone == 1, k.recorded) << k.what;
        if (k.recorded) {
            EXPECT_EQ(gText.msgVoice, (std::array<int32_t, 4>{k.slot, 3, 120, 80})) << k.what;
        }
    }
    // The first voice of the page stays recorded.
    gMode = 0;
    // The last case left the record empty and the flags set, so this voice is taken; the next one
    // on the same page leaves the 5 in place.
    run("\\Voice(", Call().i(1).i(4).i(5).i(6));
    EXPECT_EQ(gText.msgVoice[2], 5);
    run("\\Voice(", Call().i(0).i(4).i(9).i(6));
    EXPECT_EQ(gText.msgVoice[2], 5);
}

TEST_F(Escapes, VoiceWhileSkippingStopsOnlyAnAnimatingBoundCharacter) {
    gMode = 0x800;
    SCRcharAlloc(7);
    // Slot 0 is bound to character 7, and its place in the task list is what makes it count as
    // animating. Neither call records a voice, since skipping is on.
    gText.voiceSlotChars[0] = 7;
    run("\\Voice(", Call().i(0).i(3).i(1).i(80));
    EXPECT_NE(SCRcharAt(7), nullptr);  // not animating: left alone
    gScript.taskList[0] = 7;
    gScript.taskCount = 1;
    run("\\Voice(", Call().i(0).i(3).i(1).i(80));
    EXPECT_EQ(gScript.taskCount, 0);
    EXPECT_EQ(gText.pageVoiceDone, 0);
}

TEST_F(Escapes, StandStepLists) {
    // The numbers after the first two are field * 100 + value: 401 puts 1 into V4, which is p[3],
    // and 1100 puts 0 into V11. A value of 99 stands for -1.
    run("\\StandS(", Call().i(10).i(2).i(300).i(401).i(599).i(1100));
    const AutoDBStep& v = gGraphics.autoDBSteps[2];
    EXPECT_EQ(v.p[2], 0);   // V3
    EXPECT_EQ(v.p[3], 1);   // V4
    EXPECT_EQ(v.p[4], -1);  // V5: 99 is -1
    EXPECT_EQ(v.p[10], 0);  // V11
    w_->speed = 30;         // shown progressively: the text step comes last
    // This second start takes the next slot, 1, and its list has one step more than that of slot
    // 0, whose fifth entry is still -1. Duration index 4 belongs to that extra step.
    run("\\StandS(", Call().i(10).i(2));
    const AutoDBSlot& s = gGraphics.autoDBSlots[1];
    EXPECT_EQ(s.link, 52);
    EXPECT_EQ(std::vector<int32_t>(s.steps, s.steps + 8),
              (std::vector<int32_t>{100, 201, 1000, 1900, 1020, -1, -1, -1}));
    EXPECT_EQ(s.durations[4], 10);
    EXPECT_EQ(gGraphics.autoDBSlots[0].steps[4], -1);  // the first start was not progressive
    // \StandM: the position steps only; shown at once it finishes them at once.
    w_->speed = 0;
    run("\\StandM(", Call().i(5).i(3).i(801).i(1103));
    const AutoDBSlot& m = gGraphics.autoDBSlots[2];
    EXPECT_EQ(std::vector<int32_t>(m.steps, m.steps + 3), (std::vector<int32_t>{1100, 1903, -1}));
    EXPECT_EQ(m.durations[1], 5);
    EXPECT_TRUE(m.state & kAdbFastForward);
    EXPECT_EQ(run("\\StandS(", Call().i(1).i(20)), 0);
    EXPECT_FALSE(gGraphics.autoDBSlots[3].state & kAdbActive);
}

TEST_F(Escapes, StandWaitAndEnd) {
    const std::array<int32_t, 8> steps{30, -1, -1, -1, -1, -1, -1, -1}, args{};
    const std::array<int32_t, 8> held{31, -1, -1, -1, -1, -1, -1, -1};
    gGraphics.autoDBSteps[31].flags = kAdbHold;
    ADBstartSlot(60, held, args);
    EXPECT_EQ(run("\\StandW("), 0);  // a held step does not keep anyone waiting
    EXPECT_EQ(run("\\StandE("), 0);
    ADBstartSlot(61, steps, args);
    ADBstartSlot(62, steps, args);
    EXPECT_EQ(run("\\StandW("), kVmWait);
    // With two running slots beside the held one, \StandE marks those two as finished and asks the
    // script to wait; the held slot is left as it was.
    EXPECT_EQ(run("\\StandE("), kVmWait);
    EXPECT_TRUE(gGraphics.autoDBSlots[1].state & kAdbFinished);
    EXPECT_TRUE(gGraphics.autoDBSlots[2].state & kAdbFinished);
    EXPECT_FALSE(gGraphics.autoDBSlots[0].state & kAdbFinished);
}

}  // namespace
