// The register commands and the free-form data-table command as script handlers.
#include <algorithm>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/print_piece.h"
#include "script/char_table.h"
#include "script/args.h"
#include "script/blocks.h"
#include "script/command_table.h"
#include "script/data_tables.h"
#include "script/registers.h"
#include "script/runner.h"
#include "script/variables.h"
#include "common/arith.h"
#include "script/script_state.h"

namespace {


// Bytes a text area (var, size) holds for text, the terminator left out; 0 when none.
size_t areaRoom(int32_t var, int32_t size) {
    if (var < 0 || var >= kVarCount || size <= 0) return 0;
    // Clipped to the table's end: with var two short of kVarCount and size 3, two variables
    // remain, which gives 2 * 4 - 1 = 7 bytes.
    return std::min<size_t>(size_t(size), size_t(kVarCount - var)) * 4 - 1;
}

bool intTag(uint16_t t) {
    return t == kTagInt || t == kTagFloat || t == kTagGlobal || t == kTagGlobalFloat || t == kTagLocal ||
           t == kTagLocalFloat;
}
// Numbers pass for text too, so a %s piece is dropped just for a tag that is neither.
bool strTag(uint16_t t) { return t == kTagString || intTag(t); }

// Reads through a copy of the cursor, so the argument is still there for the caller's own fetch.
uint16_t peekTag(const ArgCursor& c) {
    ArgCursor copy = c;
    ScrToken t{};
    t.code = int16_t(kTagRuntime);
    SCRgetArg(copy, t);
    return SCRtag(t);
}

// RegPrintf's formatting: each conversion with the literal text after it up to the next '%'
// is one piece; the text before the first '%' is a piece of its own.
std::string printfPieces(ArgCursor& c, std::string_view fmt) {
    std::string out;
    // Without a '%' this is the whole length: the format is copied as it stands and the loop does
    // not run.
    size_t pos = std::min(fmt.find('%'), fmt.size());
    out.append(fmt.substr(0, pos));
    // "a%d, %s" gives "a" before the loop, then the pieces "%d, " and "%s". The last piece may
    // carry the text past the cap, which is why it is cut once more at the end.
    while (pos < fmt.size() && out.size() < gsx::kPieceCap) {
        const size_t start = pos, at = pos + gsx::pieceLetterAt(fmt.substr(pos));
        const char letter = at < fmt.size() ? fmt[at] : '\0';
        // The search starts behind the letter, so the second '%' of "%%" does not open a piece of
        // its own.
        const size_t end = at < fmt.size() ? std::min(fmt.find('%', at + 1), fmt.size()) : fmt.size();
        const std::string_view piece = fmt.substr(pos, end - pos);
        pos = end;
        if (letter == '%') {
            // Only two in a row are one '%'; after a flag, width or precision it is a letter like any other.
            if (at == start + 1) out.append(gsx::formatPiece(piece, 0));
            continue;
        }
        const bool number = gsx::isIntegerLetter(char32_t(letter)) || letter == 'c';
        // An unknown letter, or a conversion with no argument left, drops the piece together with
        // its literal text and takes no argument.
        if ((!number && letter != 's') || !SCRhasArg(c)) continue;
        // A piece whose argument has another tag adds nothing; the argument is taken all the same.
        if (number) {
            // Asked before the fetch, because the fetch moves the cursor on to the next argument.
            const bool fits = intTag(peekTag(c));
            const int32_t v = SCRargInt(c);
            if (fits) out.append(gsx::formatPiece(piece, v));
        } else {
            const bool fits = strTag(peekTag(c));
            const std::string s = SCRargStr(c, 1024);
            if (fits) out.append(gsx::formatPiece(piece, 0, s));
        }
    }
    if (out.size() > gsx::kPieceCap) out.resize(gsx::safeCut(out, gsx::kPieceCap));
    return out;
}

// RegCalc's operands: kind 0 a global variable, 1 a work register of the executing task,
// 2 a task-local variable, 3 the argument itself.
bool readOperand(int32_t kind, int32_t arg, int32_t& v) {
    // On false v is untouched, and CmdRegCalc gives up before it computes or writes anything.
    switch (kind) {
        case 0:
            if (arg < 0 || arg >= kVarCount) return false;
            v = SCRgetVar(arg);
            return true;
        case 1:
            if (!gScript.curTask || arg < 0 || arg > 3) return false;
            v = gScript.curTask->work[arg];
            return true;
        case 2:
            if (arg < 0 || arg >= kLocalCount) return false;
            v = SCRgetLocal(gScript.curTaskNo, arg);
            return true;
        case 3: v = arg; return true;
        default: return false;
    }
}

void writeOperand(int32_t kind, int32_t arg, int32_t v) {
    // CmdRegCalc comes here after readOperand accepted the same kind and arg, so the indices of
    // kinds 0 and 2 are already known to be in range.
    if (kind == 0) SCRsetVar(arg, v);
    else if (kind == 1 && gScript.curTask && arg >= 0 && arg <= 3) gScript.curTask->work[arg] = v;
    else if (kind == 2) SCRsetLocal(gScript.curTaskNo, arg, v);
}

// Stops at most values or at the last argument, whichever comes first; callers compare the size
// with the count they were given to notice missing values. With most 0 no argument is taken.
std::vector<int32_t> restInts(ArgCursor& c, int32_t most) {
    std::vector<int32_t> v;
    while (SCRhasArg(c) && int32_t(v.size()) < most) v.push_back(SCRargInt(c));
    return v;
}

}  // namespace

void CmdRegSet(ArgCursor& c) {
    const int32_t first = SCRargInt(c);
    // Values go to consecutive variables: arguments 10, 5, 6 set variable 10 to 5 and 11 to 6. The
    // index wraps instead of overflowing when first is close to INT32_MAX.
    for (int32_t i = 0; SCRhasArg(c); ++i) SCRsetVar(gsx::wrapAdd(first, i), SCRargInt(c));
}

void CmdRegSetStr(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1), size = SCRargInt(c);
    SCRstoreText(var, size, SCRargStr(c, 1024));
}

void CmdRegSetNum(ArgCursor& c) {
    // The initializers of one declaration run from left to right, so their order here is the order
    // of the command's arguments.
    const int32_t var = SCRargInt(c, -1), size = SCRargInt(c), full = SCRargInt(c), width = SCRargInt(c),
                  radix = SCRargInt(c, 10), sign = SCRargInt(c), value = SCRargInt(c);
    // Padding beyond the area is cut off anyway: bound the width by it first (a number has
    // at most 33 characters).
    const int64_t most = int64_t(areaRoom(var, size)) + 33;
    // For size 3 the room is 11 and the bound 44, so a width of 1000 becomes 44. Even 33
    // characters of number then leave 11 of padding, enough to fill the area just as the full
    // width would.
    const int32_t bounded = int32_t(std::clamp<int64_t>(width, -most, most));
    SCRstoreText(var, size, REGformatNumber(full, bounded, radix, sign, value));
}

void CmdRegLoad(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1), count = SCRargInt(c);
    const std::string file = SCRargStr(c, 260);
    // A count of 0 or less becomes 0, which SCRloadDataFile takes as no limit but the table's end.
    // The product is formed in 64 bits and capped, so a count of 600000000 gives INT32_MAX and not
    // a negative size.
    const int64_t bytes = count <= 0 ? 0 : std::min<int64_t>(int64_t(count) * 4, INT32_MAX);
    SCRloadDataFile(var, int32_t(bytes), file, 0);
}

void CmdRegPrintf(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1), size = SCRargInt(c);
    const std::string fmt = SCRargStr(c, 1024);
    // The format has to be fetched first: printfPieces goes on from the same cursor and takes what
    // follows as the conversions' values.
    SCRstoreText(var, size, printfPieces(c, fmt));
}

void CmdRegCopy(ArgCursor& c) {
    const int32_t dst = SCRargInt(c), src = SCRargInt(c), count = SCRargInt(c);
    REGcopy(dst, src, count);
}

void CmdRegFill(ArgCursor& c) {
    const int32_t dst = SCRargInt(c), count = SCRargInt(c), value = SCRargInt(c);
    REGfill(dst, count, value);
}

void CmdRegStrLen(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1), strvar = SCRargInt(c, -1);
    REGstrLen(var, strvar);
}

void CmdRegStrCut(ArgCursor& c) {
    const int32_t dst = SCRargInt(c, -1), size = SCRargInt(c), src = SCRargInt(c, -1), mode = SCRargInt(c),
                  start = SCRargInt(c), length = SCRargInt(c);
    const size_t room = areaRoom(dst, size);
    // A valid area has room for at least 3 bytes, so room 0 means there is no area, and nothing is
    // stored.
    if (room == 0 && (dst < 0 || dst >= kVarCount || size <= 0)) return;
    SCRstoreText(dst, size, REGcutText(SCRvarString(src), mode, start, length, room));
}

void CmdRegCalc(ArgCursor& c) {
    const int32_t dst = SCRargInt(c), src = SCRargInt(c);
    const uint32_t flags = uint32_t(SCRargInt(c));
    // Bits 24 to 27 give the kind of dst, bits 16 to 19 that of src, and REGcalc reads the
    // operation from the low byte. Flags 0x01000010 therefore add (16) global variable src (kind
    // 0) to work register dst (kind 1).
    const int32_t dk = int32_t((flags >> 24) & 0xF), sk = int32_t((flags >> 16) & 0xF);
    int32_t d = 0, s = 0;
    if (!readOperand(dk, dst, d) || !readOperand(sk, src, s)) return;
    if (REGcalc(flags, d, s) && dk != 3) writeOperand(dk, dst, d);
}

void CmdFreeDBCtrl(ArgCursor& c) {
    const int32_t resultVar = SCRargInt(c, -1), table = SCRargInt(c, -1), sub = SCRargSub(c, -1);
    // Stays -1 for an unknown sub-command and for 0x8000 and 0xFFFF, which report no outcome; a
    // failed allocation or load gives 0 instead.
    int32_t result = -1;
    auto product = [](const std::vector<int32_t>& d) {
        int64_t p = 1;
        // Capped after each factor, so the next multiplication still fits 64 bits: 100000 by
        // 100000 ends as INT32_MAX. An empty list gives 1.
        for (int32_t x : d) p = std::min<int64_t>(p * x, INT32_MAX);
        return int32_t(p);
    };
    switch (sub) {
        case 0: {
            const int32_t id = SCRargInt(c), bytes = SCRargInt(c), count = SCRargInt(c);
            std::vector<int32_t> dims = restInts(c, std::max(count, 0));
            TBLfree(table);  // a refused shape leaves no table either
            // The count must match the sizes really passed: count 3 followed by two sizes gives 0
            // without calling TBLalloc. A count of 0 is allowed here, while sub-command 1 needs at
            // least one size.
            result =
                (count >= 0 && int32_t(dims.size()) == count && TBLalloc(table, id, bytes, dims)) ? product(dims) : 0;
            break;
        }
        case 1: {
            const std::string file = SCRargStr(c, 260);
            const int32_t id = SCRargInt(c);
            const std::string format = SCRargStr(c, 1024);
            const int32_t count = SCRargInt(c);
            std::vector<int32_t> dims = restInts(c, std::max(count, 0));
            result = (count >= 1 && int32_t(dims.size()) == count && TBLloadText(table, file, id, format, dims))
                         ? product(dims)
                         : 0;
            break;
        }
        case 256:
        case 257: {
            const int32_t first = SCRargInt(c), word = SCRargInt(c), count = SCRargInt(c);
            const std::vector<int32_t> idx = restInts(c, 127);
            // Both directions take the same arguments, so one parse serves 256, table to
            // variables, and 257, variables to table.
            result = sub == 256 ? TBLcopyToVars(table, first, word, count, idx)
                                : TBLcopyFromVars(table, first, word, count, idx);
            break;
        }
        case 0x8000: {
            const int32_t kind = SCRargInt(c), start = SCRargInt(c), count = SCRargInt(c);
            TBLwriteCurve(table, kind, start, count, restInts(c, 4));
            break;
        }
        case 0xFFFF: TBLfree(table); break;
        default: break;
    }
    // Written last, so if 256 copied table values over resultVar, the result replaces what was
    // copied there. A missing argument leaves -1 and nothing is stored.
    if (resultVar >= 0 && resultVar < kVarCount) SCRsetVar(resultVar, result);
}

void SCRbindBlockAndRegisterCommands() {
    // A handler written above is reached through its row here, so a new command needs both. The
    // rows from If2 to FileExist name handlers that are declared in the included headers.
    static const struct {
        const char* name;
        ScrHandler fn;
    } bindings[] = {
        {"If2", CmdIf2},
        {"Else", CmdElse},
        {"Switch", CmdSwitch},
        {"Case", CmdCase},
        {"Continue", CmdContinue},
        {"Break", CmdBreak},
        {"On", CmdOn},
        {"Loop", CmdLoop},
        {"DebugT", CmdDebugT},
        {"SkipReset", CmdSkipReset},
        {"FileExist", CmdFileExist},
        {"RegSet", CmdRegSet},
        {"RegSetStr", CmdRegSetStr},
        {"RegSetNum", CmdRegSetNum},
        {"RegLoad", CmdRegLoad},
        {"RegPrintf", CmdRegPrintf},
        {"RegCopy", CmdRegCopy},
        {"RegFill", CmdRegFill},
        {"RegStrLen", CmdRegStrLen},
        {"RegStrCut", CmdRegStrCut},
        {"RegCalc", CmdRegCalc},
        {"FreeDBCtrl", CmdFreeDBCtrl},
    };
    for (const auto& b : bindings) SCRbindHandler(b.name, b.fn);
}
