// Colour, shadow, font and speed escapes: the current values last until the next page clear,
// the declared ones are what every page clear restores.
#include "common/char_record.h"
#include "script/args.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "sound/shared_state.h"
#include "text/escapes.h"
#include "text/msg_commands.h"
#include "text/msg_state.h"
#include "text/palettes.h"
#include "text/speakers.h"
#include "text/text_window.h"
#include "text/text_state.h"

namespace {

// Gives -1 for a speaker outside the table, so callers can treat an unknown speaker and a negative
// stored colour the same way. The slot i is not checked and has to be valid.
int32_t speakerColour(int32_t sp, size_t i) {
    return sp >= 0 && sp < kSpeakers ? gText.speakerColours[size_t(sp)][i] : -1;
}
int32_t faceSpeaker() { return gText.msgFace[0] != 0 ? gText.msgFace[0] : gText.msgFace[1]; }

// The index order is the bit order of the \ColF mask: bit 0 is the colour, bit 4 colour4. It hands
// back a reference so that the caller can write the field in place.
int32_t& styleField(TextStyle& s, int32_t i) {
    switch (i) {
        case 0: return s.colour;
        case 1: return s.background;
        case 2: return s.shadow;
        case 3: return s.colour3;
        default: return s.colour4;
    }
}

// Each size is settled on its own, and zero or less means not given. Wanting {24, 0, 0, 30} with a
// default cell of 20 by 22 gives {24, 22, 20, 30}.
TextSizes sizesOf(int32_t code, const TextSizes& want) {
    const CellSize d = TXTdefaultCellSize(code);
    return {want.charW > 0 ? want.charW : d.width, want.charH > 0 ? want.charH : d.height,
            want.cellW > 0 ? want.cellW : d.width, want.lineH > 0 ? want.lineH : d.height};
}

TextSizes argSizes(ArgCursor& c, const TextSizes& preset) {
    TextSizes t = preset;
    SCRgetInt(c, t.charW);
    SCRgetInt(c, t.charH);
    SCRgetInt(c, t.cellW);
    SCRgetInt(c, t.lineH);
    return t;
}

void CmdFontCol(ArgCursor& c) {
    const int32_t index = SCRargInt(c, 0);
    std::array<int32_t, kTextPalettes> v{};
    for (int32_t& x : v) x = SCRargInt(c, 0);
    TXTbeginCommand();
    // The test comes after the reads, so a bad index still uses up its arguments and begins the
    // command, but no palette is written.
    if (index < 0 || index > 255) return;
    for (size_t p = 0; p < kTextPalettes; ++p) gText.palettes[p][size_t(index)] = uint32_t(v[p]);
}

// The member pointers choose between the text and the ruby pair. Declared and current style get
// the same values, so the shadow shows at once and also survives the next page clear.
void shadowOf(ArgCursor& c, TextStyle TextWindow::*decl, TextStyle TextWindow::*cur) {
    const int32_t colour = SCRargInt(c, 0), first = SCRargInt(c, 0), last = SCRargInt(c, 0);
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    for (TextStyle* s : {&(w.*decl), &(w.*cur)}) {
        s->shadow = colour;
        s->ringFirst = first;
        s->ringLast = last;
    }
}
void CmdShadow(ArgCursor& c) { shadowOf(c, &TextWindow::declStyle, &TextWindow::style); }
void CmdShadowR(ArgCursor& c) { shadowOf(c, &TextWindow::declRubyStyle, &TextWindow::rubyStyle); }

// The current colours are the defaults and a negative value falls back to the declared one. Only
// the current styles change, so TXTresetPage undoes this at the next page clear.
void CmdCol(ArgCursor& c) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const int32_t col = SCRargInt(c, w.style.colour), ruby = SCRargInt(c, w.rubyStyle.colour);
    w.style.colour = col >= 0 ? col : w.declStyle.colour;
    w.rubyStyle.colour = ruby >= 0 ? ruby : w.declRubyStyle.colour;
}

void CmdColS(ArgCursor& c) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const int32_t col = SCRargInt(c, w.style.colour), sh = SCRargInt(c, w.style.shadow);
    // The ruby defaults are the text values as read, before a negative one is resolved. With -1 as
    // the only argument, text and ruby each return to their own declared colour.
    const int32_t rc = SCRargInt(c, col), rs = SCRargInt(c, sh);
    w.style.colour = col >= 0 ? col : w.declStyle.colour;
    w.style.shadow = sh >= 0 ? sh : w.declStyle.shadow;
    w.rubyStyle.colour = rc >= 0 ? rc : w.declRubyStyle.colour;
    w.rubyStyle.shadow = rs >= 0 ? rs : w.declRubyStyle.shadow;
}

// Bits 0 to 4 of the mask pick text fields and bits 8 to 12 the same ruby fields. Values are taken
// field by field, text before ruby: mask 0x103 reads text colour, ruby colour, then text
// background.
void CmdColF(ArgCursor& c) {
    const uint32_t mask = uint32_t(SCRargInt(c, 0));
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t ruby = 0; ruby < 2; ++ruby) {
            const uint32_t shift = ruby ? 8 : 0;
            if (!(mask & ((1u << i) << shift))) continue;
            // A field without a value keeps what it has.
            if (!SCRhasArg(c)) return;
            const int32_t v = SCRargInt(c, 0);
            int32_t& decl = styleField(ruby ? w.declRubyStyle : w.declStyle, i);
            int32_t& cur = styleField(ruby ? w.rubyStyle : w.style, i);
            // -1 is stored like any other value. Anything lower leaves the declared field alone
            // and sets the current one back to it.
            const int32_t newDecl = v >= -1 ? v : decl;
            const int32_t newCur = v >= -1 ? v : decl;
            // 0x80 shields the declared field and 0x40 the current one, each shifted by 8 for the
            // ruby. With both set the value is read and dropped.
            if (!(mask & (0x80u << shift))) decl = newDecl;
            if (!(mask & (0x40u << shift))) cur = newCur;
        }
}

// The ruby's current sizes stand in the window record as four words of their own.
TextSizes rubySizes(const TextWindow& w) { return TextSizes{w.rubyCharW, w.rubyCharH, w.rubyCellW, w.rubyLineH}; }
void setRubySizes(TextWindow& w, const TextSizes& t) {
    w.rubyCharW = t.charW, w.rubyCharH = t.charH, w.rubyCellW = t.cellW, w.rubyLineH = t.lineH;
}

// \ms and \msr: the sizes left out take the defaults of the new code.
void currentFont(ArgCursor& c, bool ruby) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    // These references write straight into the window's current fields. The declared font is left
    // alone, so the change lasts until the page clear.
    int32_t& colour = ruby ? w.rubyStyle.colour : w.style.colour;
    int32_t& code = ruby ? w.rubyCode : w.code;
    const int32_t col = SCRargInt(c, colour), cd = SCRargInt(c, code);
    const TextSizes want = argSizes(c, TextSizes{0, 0, 0, 0});
    if (col >= 0) colour = col;
    // The code has to be resolved before the sizes, because the default cell is looked up by the
    // resolved code.
    code = TXTresolveCode(cd);
    const TextSizes t = sizesOf(code, want);
    if (ruby) {
        setRubySizes(w, t);
    } else {
        w.cur = t;
    }
}
void CmdMs(ArgCursor& c) { currentFont(c, false); }
void CmdMsr(ArgCursor& c) { currentFont(c, true); }

// Sets the declared font and makes it current. Unlike \ms, the size presets are the window's
// current sizes, not zeros.
void CmdMd(ArgCursor& c) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const int32_t col = SCRargInt(c, w.style.colour), code = SCRargInt(c, w.code);
    const TextSizes given = argSizes(c, w.cur);
    const int32_t sp = faceSpeaker();
    if (col >= 0) w.declStyle.colour = col;
    else w.declStyle.colour = speakerColour(sp, 0) >= 0 ? speakerColour(sp, 0) : col;
    // The speaker's shadow applies whether or not a colour was given; the speaker's colour above
    // counts only when the colour read is negative.
    if (speakerColour(sp, 1) >= 0) w.declStyle.shadow = w.style.shadow = speakerColour(sp, 1);
    // Code and sizes are declared as read, unresolved, because TXTresetPage resolves them again at
    // each page clear.
    w.declCode = code;
    w.decl = given;
    w.style.colour = w.declStyle.colour;
    w.code = TXTresolveCode(code);
    w.cur = sizesOf(w.code, given);
}

// The ruby form of \md, without speaker colours. A negative colour keeps the declared ruby colour,
// which then becomes the current one.
void CmdMdr(ArgCursor& c) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    const int32_t col = SCRargInt(c, w.rubyStyle.colour), code = SCRargInt(c, w.rubyCode);
    const TextSizes given = argSizes(c, rubySizes(w));
    if (col >= 0) w.declRubyStyle.colour = col;
    w.declRubyCode = code;
    w.declRuby = given;
    w.rubyStyle.colour = w.declRubyStyle.colour;
    w.rubyCode = TXTresolveCode(code);
    setRubySizes(w, sizesOf(w.rubyCode, given));
}

// Only the cell width and line height go to the defaults of the resolved code. The character sizes
// stay as they are, so glyph size and spacing can differ afterwards.
void defaultCells(ArgCursor& c, bool ruby) {
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    int32_t& colour = ruby ? w.rubyStyle.colour : w.style.colour;
    int32_t& code = ruby ? w.rubyCode : w.code;
    const int32_t col = SCRargInt(c, colour), cd = SCRargInt(c, code);
    if (col >= 0) colour = col;
    code = TXTresolveCode(cd);
    const CellSize d = TXTdefaultCellSize(code);
    (ruby ? w.rubyCellW : w.cur.cellW) = d.width;
    (ruby ? w.rubyLineH : w.cur.lineH) = d.height;
}
void CmdM(ArgCursor& c) { defaultCells(c, false); }
void CmdMr(ArgCursor& c) { defaultCells(c, true); }

void CmdTextWait(ArgCursor& c) {
    const int32_t speed = SCRargInt(c, -1);
    TXTbeginCommand();
    TextWindow& w = *gText.curWindow;
    // A negative or missing speed takes the configured one, from slot 1 if gPageRead is set and
    // slot 0 otherwise.
    w.speed = speed >= 0 ? speed : gText.textSpeed[gPageRead ? 1 : 0];
    if (CharRec* ch = SCRcharAt(w.id)) ch->waitTimer = 0;
}

}  // namespace

// The handlers are private to this file, so a new one does nothing until it is bound here. For the
// long escapes the opening bracket is part of the bound name.
void TXTbindFontEscapes() {
    SCRbindHandler("\\FontCol(", CmdFontCol);
    SCRbindHandler("\\Shadow(", CmdShadow);
    SCRbindHandler("\\ShadowR(", CmdShadowR);
    SCRbindHandler("\\Col(", CmdCol);
    SCRbindHandler("\\ColS(", CmdColS);
    SCRbindHandler("\\ColF(", CmdColF);
    SCRbindHandler("\\ms", CmdMs);
    SCRbindHandler("\\msr", CmdMsr);
    SCRbindHandler("\\md", CmdMd);
    SCRbindHandler("\\mdr", CmdMdr);
    SCRbindHandler("\\m", CmdM);
    SCRbindHandler("\\mr", CmdMr);
    SCRbindHandler("\\TextWait(", CmdTextWait);
}
