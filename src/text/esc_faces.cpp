// Ruby, emphasis marks, speaker names, faces with their name plate and layout, voice lines
// and the stand pictures of the automatic display.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/char_record.h"
#include "common/cp932.h"
#include "compositor/blt.h"
#include "compositor/surface_record.h"
#include "graphics/auto_display.h"
#include "graphics/image_load.h"
#include "graphics/picture_file.h"
#include "graphics/shared_state.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"
#include "platform/shared_state.h"
#include "platform/system/environment.h"
#include "platform/text_escape.h"
#include "script/args.h"
#include "script/asker.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/shared_state.h"
#include "sound/sound_manager.h"
#include "text/escapes.h"
#include "text/face_voice_names.h"
#include "text/msg_commands.h"
#include "text/msg_hooks.h"
#include "text/msg_state.h"
#include "text/shared_state.h"
#include "text/speakers.h"
#include "text/text_draw.h"
#include "text/text_services.h"
#include "text/text_snapshot.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

// A kind outside the table reads as 0, that is, with no flag set.
int32_t TXTpageKindFlags(int32_t kind) {
    return kind >= 0 && kind < kPageKinds ? gText.pageKindFlags[size_t(kind)] : 0;
}

namespace {

// Page kind flag that makes faceUsable refuse faces.
constexpr int32_t kNoFacesKind = 0x80;
// There are 20 stand pictures, and stand n is shown by character 50 + n.
constexpr int32_t kStands = 20, kStandChar = 50;

// Layout is computed in 64 bits and saturated here, so extreme script values end at the limit
// instead of wrapping.
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// -1 stands for no colour, also for a speaker outside the table; faceLayout tests for values of 0
// and up.
int32_t speakerColour(int32_t sp, size_t i) {
    return sp >= 0 && sp < kSpeakers ? gText.speakerColours[size_t(sp)][i] : -1;
}

// A speaker's name as stored, at most its 32 bytes.
std::string nameOf(int32_t sp, int32_t i) {
    // A name that fills all its bytes has no terminator, so the length is bounded.
    const char* p = TXTspeakerName(sp, i);
    return std::string(p, strnlen(p, kSpeakerNameBytes));
}

struct Measure {
    int64_t width = 0, bytes = 0;
};
// Width in scaled pixels: a two-byte character takes a whole cell, any other half a cell rounded
// up. With cell 25 and scale 2, one of each gives 50 + 26 = 76. The byte count is kept because
// ruby uses it to count gaps.
Measure measure(std::string_view t, int64_t cell, int64_t s) {
    Measure m;
    for (size_t i = 0; i < t.size();) {
        const size_t n = gsx::charLen(t, i);
        m.width += n == 2 ? s * cell : s * ((cell + 1) / 2);
        i += n;
    }
    m.bytes = int64_t(t.size());
    return m;
}
int64_t div0(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// Base and reading measured as given and drawn as drawBase/drawReading.
void ruby(std::string_view base, std::string_view reading, std::string_view drawBase, std::string_view drawReading) {
    // The wider text keeps its own pitch and the narrower one is spread or centred over it. The
    // reading is drawn first, above the line, and the base afterwards at the original height.
    TextWindow& w = *gText.curWindow;
    const int64_t s = TXTdrawScale();
    const int64_t W = w.cur.cellW, R = w.rubyCellW;
    const Measure b = measure(base, W, s), r = measure(reading, R, s);
    // The pitch is doubled before the division, so the last character ends with the other text.
    int64_t P, BX, Q, RX;
    if (b.width >= r.width) {
        P = W, BX = 0;
        // n two-byte characters have 2n - 2 bytes past the first, twice their gaps, which the
        // doubling cancels out. A base 72 wide with four such characters of cell 12 gives 2 * (72
        // - 12) / 6 = 20, so they start at 0, 20, 40 and 60 and end at 72. One or two bytes have
        // no gap to stretch and are centred.
        if (r.bytes >= 3) Q = div0(2 * (b.width / s - R), r.bytes - 2), RX = 0;
        else Q = 0, RX = (b.width - s * R) / 2;
    } else {
        Q = R, RX = 0;
        if (b.bytes >= 3) P = div0(2 * (r.width / s - W), b.bytes - 2), BX = 0;
        else P = 0, BX = (r.width - s * W) / 2;
    }
    // Both passes change the window, so every position and style below is taken from this copy.
    const TextWindow A = w;
    // Moves just these five fields, leaving the rest of the window's style alone.
    auto five = [](TextStyle& to, const TextStyle& from) {
        to.colour = from.colour, to.background = from.background, to.shadow = from.shadow;
        to.ringFirst = from.ringFirst, to.ringLast = from.ringLast;
    };
    w.penX = clamp32(A.penX + RX);
    w.penY = clamp32(A.penY - s * TXTdefaultCellSize(A.rubyCode).height);
    w.code = A.rubyCode;
    // The computed pitch takes the place of the ruby cell width; the other sizes are the window's
    // ruby sizes.
    w.cur = {A.rubyCharW, A.rubyCharH, clamp32(Q), A.rubyLineH};
    five(w.style, A.rubyStyle);
    if (!drawReading.empty()) TXTdrawA(drawReading);
    w.penX = clamp32(A.penX + BX);
    w.penY = A.penY;
    w.code = A.code;
    w.cur = A.cur;
    w.cur.cellW = clamp32(P);
    five(w.style, A.style);
    if (!drawBase.empty()) TXTdrawA(drawBase);
    // The pen goes past the wider text, wherever the drawing left it, and the pitch P is taken
    // back so that later text gets its normal spacing.
    w.penX = clamp32(A.penX + std::max(b.width, r.width));
    w.cur.cellW = A.cur.cellW;
    if (CharRec* c = SCRcharAt(w.id)) c->changed = 1;
}

// Arguments are read first, then TXTbeginCommand runs, and after it the current window is used.
// The same text serves for measuring and drawing here.
void CmdRuby(ArgCursor& c) {
    char base[256] = {}, reading[256] = {};
    SCRgetStr(c, base);
    SCRgetStr(c, reading);
    TXTbeginCommand();
    ruby(base, reading, base, reading);
}

void CmdMark(ArgCursor& c) {
    char m[256] = {};
    SCRgetStr(c, m);
    TXTbeginCommand();
    const std::string_view t(m, std::strlen(m));
    // The whole field is cleared, so a one-byte mark leaves no second byte of an older one. Only
    // the first character is stored, and an empty argument removes the mark.
    std::memset(gText.curWindow->mark, 0, sizeof gText.curWindow->mark);
    if (!t.empty()) std::memcpy(gText.curWindow->mark, t.data(), gsx::charLen(t, 0));
}

void CmdName(ArgCursor& c) {
    const int32_t i = SCRargInt(c, 0), sp = SCRargInt(c, 0);
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const std::string name = nameOf(sp, i);
    // Measured from the stored name, because the escaped text drawn below may hold extra bytes.
    // The pen is then set from this width and not from where the drawing ended.
    const int64_t NW = measure(name, w.cur.cellW, TXTdrawScale()).width;
    const int32_t x = w.penX;
    if (!name.empty()) TXTdrawA(STRescapeTextA(name));
    w.penX = clamp32(x + NW);
    if (CharRec* ch = SCRcharAt(w.id)) ch->changed = 1;
}

void CmdNameR(ArgCursor& c) {
    const int32_t i = SCRargInt(c, 0), sp = SCRargInt(c, 0);
    TXTbeginCommand();
    // The reading is the speaker's next name, so index 2 is shown under 3. An index outside 0 to 6
    // has no next one and gets an empty reading.
    const std::string base = nameOf(sp, i), reading = i >= 0 && i < 7 ? nameOf(sp, i + 1) : std::string();
    ruby(base, reading, STRescapeTextA(base), STRescapeTextA(reading));
}

void CmdNameGet(ArgCursor& c) {
    const int32_t i = SCRargInt(c, 0), sp = SCRargInt(c, 0), v = SCRargInt(c, 0), count = SCRargInt(c, 0);
    TXTbeginCommand();
    if (count <= 0 || v < 0 || v >= kVarCount) return;
    const std::string name = nameOf(sp, i);
    // Room in bytes, four to a variable, limited by both the count and the end of the table: 8
    // variables asked for at the last one leave 4 bytes. Computed in 64 bits, as count * 4 could
    // overflow.
    const size_t room = size_t(std::min<int64_t>(int64_t(count) * 4, int64_t(kVarCount - v) * 4));
    const size_t keep = SCRstoreText(v, count, name);
    // A cut name leaves the rest of its room clear.
    if (name.size() >= room)
        std::memset(reinterpret_cast<char*>(gScript.vars.data()) + size_t(v) * 4 + keep, 0, room - keep);
}

void CmdFaceInit(ArgCursor& c) {
    const int32_t pair = TXTfaceInitPair(SCRargInt(c, 0));
    std::array<int32_t, 33> a{};
    for (int32_t& x : a) x = SCRargInt(c, 0);
    TXTbeginCommand();
    // Argument n (2-34) is a[n - 2]; the block's pairs are in offset order.
    std::array<int32_t, 35> field{};
    // The block's order differs from the argument order: arguments 9 and 10 come first, then 4 to
    // 8, 11 to 34, and 2 and 3. The last two fields take no argument and start at -1.
    field[0] = a[9 - 2], field[1] = a[10 - 2];
    for (size_t f = 2; f <= 6; ++f) field[f] = a[f + 2 - 2];
    for (size_t f = 7; f <= 30; ++f) field[f] = a[f + 4 - 2];
    field[31] = a[0], field[32] = a[1], field[33] = -1, field[34] = -1;
    // The face block is treated as 35 pairs of words, so a field added or moved there shifts
    // everything here. Only the chosen pair's column changes; the other is written back as read.
    int32_t block[35][2];
    std::memcpy(block, &gText.curWindow->face, sizeof block);
    for (size_t f = 0; f < 35; ++f) block[f][pair] = field[f];
    std::memcpy(&gText.curWindow->face, block, sizeof block);
}

// Fills pair k's name plate area in the window's picture with its colour key. An empty rectangle
// is not filled, but the window is still marked as changed.
void fillPlate(const TextWindow& w, int32_t k, int64_t s) {
    CharRec* wc = SCRcharAt(w.id);
    if (!wc) return;
    const FaceBlock& f = w.face;
    const int64_t x = s * f.plateX[k], y = s * f.plateY[k];
    const RECT r{clamp32(x), clamp32(y), clamp32(x + s * f.plateW[k]), clamp32(y + s * f.plateH[k])};
    if (!r.empty()) DXGLfillRect(wc->sourceSurface, &r, wc->colourKey);
    wc->changed = 1;
}

// Places cell p of pair k's picture; false when the cell lies outside the picture.
bool placeFace(TextWindow& w, int32_t k, int32_t f, int32_t p) {
    // Call this only after faceUsable agreed: the character is used below without a null test, and
    // the column count is a divisor.
    FaceBlock& b = w.face;
    if (b.picture[k] != f) {
        const std::string picture = TXTfacePicture(f);
        const char* name = picture.c_str();
        // Said as the author names the file: the picture may be of any kind the loader reads.
        if (std::string resolved; SYSdebugShown() && !SYSmissingIsQuiet() && !DXGLresolvePicture(name, resolved)) {
            const std::string where = SCRaskedAt();
            SYSdebugOut("Face Load Error:[face%02d] not found: no Graph\\face%02d.png, .bmp, .dds or .FBX%s%s\n", f, f,
                        where.empty() ? "" : ", asked at ", where.c_str());
        }
        const SYSquietMissing quiet;
        DXGLloadSurf(b.surface[k], name, 0, 16);
        // Noted whether or not the load worked, so a missing picture is not looked for again each
        // time the same face is asked for.
        b.picture[k] = f;
    }
    CharRec* fc = SCRcharAt(b.character[k]);
    const int64_t cols = b.columns[k];
    // Cells are numbered row by row: with 4 columns of 100 by 120, cell 7 lies at x 300, y 120.
    const int64_t x = (p % cols) * b.cellW[k], y = (p / cols) * b.cellH[k];
    fc->srcX = clamp32(x), fc->srcY = clamp32(y);
    fc->srcW = b.cellW[k], fc->srcH = b.cellH[k];
    fc->hotX = b.hotX[k], fc->hotY = b.hotY[k];
    fc->changed = 1;
    b.cell[k] = p;
    // The character already points at the cell by now, even if the answer is false; CmdFace deals
    // with that.
    const SurfRec* surf = DXGLsurf(b.surface[k]);
    if (!surf) return false;
    const int64_t W = surf->width, H = surf->height, cw = b.cellW[k], ch = b.cellH[k];
    // The whole cell must fit: in a picture of 400 by 240 with those cells, cell 7 ends exactly at
    // the edges, while cell 8 starts at y 240 and fails.
    return 0 <= x && x < W && 0 < x + cw && x + cw <= W && 0 <= y && y < H && 0 < y + ch && y + ch <= H;
}

bool faceUsable(const TextWindow& w, int32_t k) {
    const FaceBlock& b = w.face;
    return TXTfaceBoxShows(b.surface[k], b.character[k], b.columns[k]) && SCRcharAt(b.character[k]) &&
           !(TXTpageKindFlags(gText.pageKind) & kNoFacesKind);
}

// The sizes a face gives (those not below 0) over the declared ones.
void overlaySizes(TextSizes& to, const TextSizes& given) {
    // 0 counts as given; only a negative size keeps the declared one.
    if (given.charW >= 0) to.charW = given.charW;
    if (given.charH >= 0) to.charH = given.charH;
    if (given.cellW >= 0) to.cellW = given.cellW;
    if (given.lineH >= 0) to.lineH = given.lineH;
}

void faceLayout(TextWindow& w, int32_t k, int32_t sp) {
    const FaceBlock& b = w.face;
    const int32_t c0 = speakerColour(sp, 0), c1 = speakerColour(sp, 1);
    w.originX = b.originX[k], w.originY = b.originY[k];
    // The face's own colour wins, then the speaker's first colour; with neither, the face's
    // negative value is declared as it stands. The ruby colour follows the same order.
    w.declStyle.colour = b.textColour[k] >= 0 ? b.textColour[k] : c0 >= 0 ? c0 : b.textColour[k];
    // The speaker's second colour is the shadow. It goes into the current style as well as the
    // declared one, unlike the text colour.
    if (c1 >= 0) w.declStyle.shadow = w.style.shadow = c1;
    // Negative codes down to -99 are real choices here; anything lower keeps the declared font.
    if (b.fontCode[k] >= -99) w.declCode = b.fontCode[k];
    overlaySizes(w.decl, TextSizes{b.charW[k], b.charH[k], b.cellWidth[k], b.lineH[k]});
    w.declRubyStyle.colour = b.rubyColour[k] >= 0 ? b.rubyColour[k] : c0 >= 0 ? c0 : b.rubyColour[k];
    if (c1 >= 0) w.declRubyStyle.shadow = w.rubyStyle.shadow = c1;
    if (b.rubyCode[k] >= -99) w.declRubyCode = b.rubyCode[k];
    overlaySizes(w.declRuby, TextSizes{b.rubyCharW[k], b.rubyCharH[k], b.rubyCellW[k], b.rubyLineH[k]});
}

void CmdFace(ArgCursor& c) {
    int32_t f = SCRargInt(c, 0), p = SCRargInt(c, 0);
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const int64_t s = TXTdrawScale();
    // Needed when the page is replayed: the loop is skipped then, yet the layout below still
    // depends on the pair.
    int32_t k = TXTfacePair(f);
    if (!TXTreplayed()) {
        bool placed = false;
        // Runs at most twice. If cell 3 of face 12 does not fit, the second pass tries cell 12 of
        // picture 0, with the pair worked out anew.
        for (;;) {
            k = TXTfacePair(f);
            // Done before the usability test, so an old name plate goes even when no face can be
            // shown.
            if (gText.pageTextState != 0) fillPlate(w, k, s);
            if (!faceUsable(w, k)) break;
            if (placeFace(w, k, f, p)) {
                placed = true;
                break;
            }
            if (f == 0) {
                // placeFace has marked the character although its cell lies outside the picture;
                // the mark is taken back. The face still counts as placed, so a name plate may
                // follow.
                SCRcharAt(w.face.character[k])->changed = 0;
                placed = true;
                break;
            }
            // A face missing from pair 1 is looked for as a cell of pair 0's picture.
            p = f;
            f = 0;
        }
        // Gives the same speaker before and after the fallback: 12 from face 12, or from cell 12
        // of face 0.
        const int32_t sp = f != 0 ? f : p;
        // Both the pair and the speaker must have bit 0x80 set for a plate to be drawn.
        if (placed && (w.face.flags[k] & 0x80) && sp >= 0 && sp < kSpeakers &&
            (gText.speakerNameSel[size_t(sp)] & 0x80)) {
            int32_t flags = 16 + k;
            // 0x40 takes precedence when both bits are set.
            if (w.face.flags[k] & 0x40) flags += 0x1000000;
            else if (w.face.flags[k] & 0x20) flags += 0x2000000;
            const int32_t id = gPageId;
            if (id != -1 && !(gMsgHooks.pageFlags(id) & 0x1)) gTextQuality = gText.noSmoothText;
            TXTdrawNamePlate(1001, gText.speakerNameSel[size_t(sp)] & 0xF, sp, flags, 0, 0, 0, 0, 0, 0, 0, 0);
        }
    }
    // Applied even if no face was placed, since the text position and colours depend on it.
    faceLayout(w, k, f != 0 ? f : p);
    if (gText.pageTextState != 0) {
        // Stores the pair of numbers left after the fallback, {0, 12} in the example above, and
        // only while the page state is not 0.
        gText.msgFace = {f, p};
        gText.pageTextState |= 0x22;
    }
}

void CmdFaceMode(ArgCursor& c) {
    const int32_t kind = SCRargInt(c, 0), flags = SCRargInt(c, 0);
    // This handler picks the window itself instead of calling TXTbeginCommand. Without a running
    // task, or with a number outside the table, it takes window 0.
    const int32_t i = gScript.curTask ? gScript.curTask->textWindow : 0;
    gText.curWindow = &gText.windows[size_t(i >= 0 && i < kTextWindows ? i : 0)];
    gText.curWindowId = gText.curWindow->id;
    if (kind >= 0 && kind < kPageKinds) gText.pageKindFlags[size_t(kind)] = flags;
}

void CmdPageKind(ArgCursor& c) {
    const int32_t kind = SCRargInt(c, 0);
    TXTbeginCommand();
    if (kind >= 0 && kind < kPageKinds) gText.pageKind = kind;
}

// The first voice recorded wins; later ones are ignored until pageVoiceDone is 0 again.
void recordVoice(int32_t slot, int32_t speaker, int32_t number, int32_t volume) {
    if (gText.pageVoiceDone != 0) return;
    gText.msgVoice = {slot, speaker, number, volume};
    gText.pageVoiceDone = 1;
}

void CmdVoice(ArgCursor& c) {
    const int32_t slot = SCRargInt(c, 0), sp = SCRargInt(c, 0), number = SCRargInt(c, 0), volume = SCRargInt(c, 0);
    TXTbeginCommand();
    if (slot < 0 || slot > 3) return;
    // A replayed page just notes the voice and leaves the channels alone.
    if (TXTreplayed()) return recordVoice(slot, sp, number, volume);
    const int32_t ch = gVoiceChannels[size_t(slot)];
    const int32_t bound = gText.voiceSlotChars[size_t(slot)];
    // A character bound to the slot that still has a task is stopped with its channel. This comes
    // before the skipping test, so the old voice ends even if no new one starts.
    if (bound >= 1 && bound < kMainTask && SCRtaskIndex(bound) >= 0) {
        SCRstopChar(bound);
        SNDstopChannel(ch);
    }
    const uint32_t mode = gScriptModeFlags;
    if (mode & kModeSkipping) return;
    const int32_t read = gPageRead ? 1 : 0;
    // In automatic mode, a page with neither text speed nor wait time plays no voice unless the
    // option bit allows it: bit 0 for unread pages, bit 1 for read ones.
    if ((mode & kModeAuto) && gText.textSpeed[size_t(read)] <= 0 && gText.autoWait[size_t(read)] <= 0 &&
        !(gMsgOptions & (1u << read)))
        return;
    // An unknown speaker, or one whose global flag is off, silences the channel, and nothing is
    // recorded.
    if (sp < 0 || sp >= kSpeakers || !SYSglobalFlag(gText.speakerVoiceFlag[size_t(sp)])) {
        SNDstopChannel(ch);
        return;
    }
    SNDplayPcm(TXTvoiceName(sp, number), ch, -1, -1, volume, volume);
    recordVoice(slot, sp, number, volume);
}

// Stand n's values: word 0 the step record's flags, words 1-15 its values.
int32_t& standValue(int32_t n, int32_t k) {
    // The reference points into the shared step record, so values set by one command stay for the
    // next. n must be 0 to 19 and k 0 to 15.
    AutoDBStep& r = gGraphics.autoDBSteps[size_t(n)];
    return k == 0 ? reinterpret_cast<int32_t&>(r.flags) : r.p[size_t(k - 1)];
}

// Reads wait and stand and applies the items; false when nothing is to be shown.
bool standValues(ArgCursor& c, int32_t& w, int32_t& n) {
    w = SCRargInt(c, -1);
    n = SCRargInt(c, -1);
    std::array<int32_t, 16> items;
    items.fill(-1);
    for (int32_t& x : items) x = SCRargInt(c, -1);
    TXTbeginCommand();
    if (n < 0 || n >= kStands) return false;
    // An item is 100 * word + value: 305 sets word 3 to 5, and 1199 sets word 11 to -1. The first
    // negative item ends the list, and words from 16 up are skipped.
    for (const int32_t item : items) {
        if (item < 0) break;
        const int32_t part = item / 100, value = item % 100;
        if (part < 16) standValue(n, part) = value == 99 ? -1 : value;
    }
    // With a negative wait the values are stored but nothing is started.
    return w >= 0;
}

void CmdStandS(ArgCursor& c) {
    int32_t w, n;
    if (!standValues(c, w, n)) return;
    auto V = [n](int32_t k) { return int64_t(standValue(n, k)); };
    // Eight steps are just enough: up to four parts, one from word 7, two further ones and the
    // wait. Places left at -1 hold no step.
    std::array<int32_t, 8> S, args{};
    S.fill(-1);
    size_t at = 0;
    // Stops at the first part below 0. With words 1 to 4 as 1, 3, 5 and 7, the steps are 25 * 50 +
    // 5 = 1255 and 27 * 50 + 7 = 1357.
    for (int32_t i = 0; i < 4 && V(3 + i) >= 0; ++i) S[at++] = clamp32((20 * V(1) + V(2) + 2 * i + 2) * 50 + V(3 + i));
    if (V(7) > 0) S[at++] = clamp32(V(7) + 1000);
    // Words 8, 9 and 10 act as decimal digits: 2, 3 and 4 give step 1234.
    S[at++] = clamp32(100 * V(8) + 10 * V(9) + V(10) + 1000);
    S[at++] = clamp32(V(11) + 1900);
    if (w > 0 && TXTprogressive()) {
        // An argument belongs to the step at the same index, so it is set before at moves on.
        args[at] = w;
        S[at++] = 1020;
    }
    ADBstartSlot(kStandChar + n, S, args);
}

void CmdStandM(ArgCursor& c) {
    int32_t w, n;
    if (!standValues(c, w, n)) return;
    auto V = [n](int32_t k) { return int64_t(standValue(n, k)); };
    std::array<int32_t, 8> S, args{};
    S.fill(-1);
    S[0] = clamp32(100 * V(8) + 10 * V(9) + V(10) + 1000);
    S[1] = clamp32(V(11) + 1900);
    // Here the wait is handed to the second step, where CmdStandS adds a step of its own.
    args[1] = w;
    // Looked up before the start, because the slot counts as active afterwards. This relies on
    // ADBstartSlot taking the first inactive slot; if none is free, slot stays -1 and no flag is
    // set.
    int32_t slot = -1;
    for (int32_t i = 0; i < kAutoDBSlots && slot < 0; ++i)
        if (!(gGraphics.autoDBSlots[size_t(i)].state & kAdbActive)) slot = i;
    if (ADBstartSlot(kStandChar + n, S, args) && slot >= 0 && w > 0 && !TXTprogressive())
        gGraphics.autoDBSlots[size_t(slot)].state |= kAdbFastForward;
}

// Whether an active slot is on a step that ends by itself.
bool onTimedStep(const AutoDBSlot& s) {
    if (!(s.state & kAdbActive) || s.position < 0 || s.position >= 8) return false;
    const int32_t step = s.steps[size_t(s.position)];
    if (step < 0 || step >= kAutoDBSteps) return false;
    return !(gGraphics.autoDBSteps[size_t(step)].flags & kAdbHold);
}

void CmdStandW(ArgCursor&) {
    TXTbeginCommand();
    // One such slot is enough to ask the script for a wait; the handler itself does not block.
    for (const AutoDBSlot& s : gGraphics.autoDBSlots)
        if (onTimedStep(s)) {
            gScript.vmFlags |= kVmWait;
            return;
        }
}

void CmdStandE(ArgCursor&) {
    TXTbeginCommand();
    bool any = false;
    for (AutoDBSlot& s : gGraphics.autoDBSlots)
        if (onTimedStep(s)) {
            // Only marks the slot as finished; the wait flag is then set once for all the slots
            // marked.
            s.state |= kAdbFinished;
            any = true;
        }
    if (any) gScript.vmFlags |= kVmWait;
}

}  // namespace

// The opening bracket is part of each name, which keeps names with a common start apart, such as
// \Name( and \NameR(.
void TXTbindFaceEscapes() {
    SCRbindHandler("\\R(", CmdRuby);
    SCRbindHandler("\\RA(", CmdMark);
    SCRbindHandler("\\Name(", CmdName);
    SCRbindHandler("\\NameR(", CmdNameR);
    SCRbindHandler("\\NameGet(", CmdNameGet);
    SCRbindHandler("\\FaceInit(", CmdFaceInit);
    SCRbindHandler("\\Face(", CmdFace);
    SCRbindHandler("\\FaceMode(", CmdFaceMode);
    SCRbindHandler("\\PageKind(", CmdPageKind);
    SCRbindHandler("\\Voice(", CmdVoice);
    SCRbindHandler("\\StandS(", CmdStandS);
    SCRbindHandler("\\StandM(", CmdStandM);
    SCRbindHandler("\\StandW(", CmdStandW);
    SCRbindHandler("\\StandE(", CmdStandE);
}

void TXTbindEscapeCommands() {
    TXTbindFontEscapes();
    TXTbindPageEscapes();
    TXTbindFaceEscapes();
}
