// Character creation, erasure, tasks and visibility: the lifecycle commands.
#include <cstring>
#include <string>

#include "graphics/cmd_util.h"
#include "graphics/graphics_commands.h"
#include "common/path.h"
#include "platform/system/random.h"
#include "script/command_table.h"
#include "script/flow.h"
#include "script/slots.h"
#include "script/script_state.h"

using namespace gcmd;

namespace {

// Sprite numbers a script may create or erase: never the main task, never outside the table.
bool isSprite(int32_t n) { return n >= 0 && n < kMainTask; }

// Frees sprites 0 to 1499 only, so the main task's record at 1500 survives. A character task that
// runs this has just lost its own record, which is why stopped() comes last.
void CmdCInit(ArgCursor&) {
    if (inert()) return;
    for (int32_t n = 0; n < kMainTask; ++n) SCRcharFree(n);
    gScript.taskCount = 0;
    if (isCharTask()) stopped();
}

// The variable receives n if that character exists and -1 if not. A negative n asks for the
// executing task's own number instead, with no look at the table.
void CmdCChk(ArgCursor& c) {
    if (inert()) return;
    const int32_t var = SCRargInt(c, -1), n = SCRargInt(c, -1);
    if (var < 0) return;
    SCRsetVar(var, n < 0 ? gScript.curTaskNo : (SCRcharAt(n) ? n : -1));
}

// Gives 1 only when the record exists and its task is in the list, so a sprite without a script
// gives 0. A negative n also gives 0, since it does not mean the executing task here.
void CmdCAChk(ArgCursor& c) {
    if (inert()) return;
    const int32_t var = SCRargInt(c, -1), n = SCRargInt(c, -1);
    if (var < 0) return;
    SCRsetVar(var, SCRcharAt(n) && SCRtaskIndex(n) >= 0 ? 1 : 0);
}

// The label is looked up in the module now executing. An unknown label leaves character n as it
// was.
void CmdCAnime(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1);
    const std::string label = SCRargStr(c, 1024);
    const int32_t ip = SCRfindLabel(gScript.curModuleSlot, label, true);
    const ScriptSlot* s = SCRslot(gScript.curModuleSlot);
    if (ip < 0 || !s) return;
    // The task's pc is kept as index + 1 because 0 means no script: a label at instruction 0
    // starts at 1.
    SCRstartChar(n, s->path.c_str(), ip + 1);
}

void CmdCExtAnime(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1);
    const std::string file = SCRargStr(c, 1024), label = SCRargStr(c, 1024);
    SCRstartCharExt(n, file.c_str(), label.c_str(), false);
}

// Takes -1 for every character or one sprite number; other negatives and the main task are
// ignored.
void CmdCAStop(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1);
    SCRargInt(c, -1);  // the "self" word: the executing task's pass ends whenever it was stopped
    if (n != -1 && !isSprite(n)) return;
    // Must be worked out before SCRstopChar, which takes the task off the list and would make
    // SCRtaskIndex answer -1.
    const bool self = isCharTask() && (n == -1 || n == gScript.curTaskNo) && SCRtaskIndex(gScript.curTaskNo) >= 0;
    SCRstopChar(n);
    if (self) stopped();
}

// Shared body of CMake and CMakeZ, which differ only in the ninth value, the order key; without it
// the key is 0. All arguments are read before n is checked.
void makeChar(ArgCursor& c, bool withOrder) {
    const int32_t n = SCRargInt(c, -1);
    int32_t v[9] = {};
    for (int32_t i = 0; i < (withOrder ? 9 : 8); ++i) v[i] = SCRargInt(c, 0);
    if (!isSprite(n)) return;
    // isSprite has already ruled out the main task, so equality alone shows that a character task
    // is recreating itself. Its pass then ends even if the allocation gave null.
    const bool self = n == gScript.curTaskNo;
    CharRec* r = SCRcharAlloc(n);
    if (self) stopped();
    if (!r) return;
    r->sourceSurface = v[0];
    r->srcX = v[1], r->srcY = v[2], r->srcW = v[3], r->srcH = v[4];
    r->hotX = r->hotY = 0;
    r->x = v[5], r->y = v[6], r->z = v[7];
    r->orderKey = withOrder ? v[8] : 0;
    r->tone = 255;
    r->alpha = 256;
    r->alphaMode = 0;
    r->toneColour = 0;
    r->colourKey = 0xFFFFFF;
}

void CmdCMake(ArgCursor& c) {
    if (!inert()) makeChar(c, true);
}
void CmdCMakeZ(ArgCursor& c) {
    if (!inert()) makeChar(c, false);
}

// A negative n erases every sprite, while the main task and numbers above it are refused. self is
// taken before the records go.
void CmdCErase(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1);
    if (n >= kMainTask) return;
    const bool self = isCharTask() && (n < 0 || n == gScript.curTaskNo);
    if (n < 0)
        for (int32_t k = 0; k < kMainTask; ++k) SCRcharFree(k);
    else SCRcharFree(n);
    if (self) stopped();
}

void CmdCUpdate(ArgCursor& c) {
    if (inert()) return;
    if (CharRec* r = SCRcharAt(SCRargInt(c, -1))) r->changed = 1;
}

// The value is stored as given and compared exactly, so going from 1 to 2 counts as a change while
// repeating 1 does not mark the record.
void CmdCShow(ArgCursor& c) {
    if (inert()) return;
    CharRec* r = SCRcharAt(SCRargInt(c, -1));
    const int32_t show = SCRargInt(c, 0);
    if (r && r->shown != show) r->shown = show, r->changed = 1;
}

void CmdCShowGroup(ArgCursor& c) {
    if (inert()) return;
    const int32_t kind = SCRargInt(c, 0), mask = SCRargInt(c, 0), show = SCRargInt(c, 0), push = SCRargInt(c, 0);
    CHRshowGroup(kind, uint32_t(mask), show, push);
}

}  // namespace

// Kind 0 selects by groupMask1, kind 1 by groupMask2, and other kinds take every existing sprite.
// A positive show reveals, 0 hides and a negative one restores the last saved state. For example,
// a visible sprite given show 0 with push saves 1 and hides; a later show of -1 without push
// brings the 1 back and empties the stack.
int32_t CHRshowGroup(int32_t kind, uint32_t mask, int32_t show, int32_t push) {
    for (int32_t n = 0; n < kMainTask; ++n) {
        CharRec* r = SCRcharAt(n);
        if (!r) continue;
        if ((kind == 0 && !(r->groupMask1 & mask)) || (kind == 1 && !(r->groupMask2 & mask))) continue;
        int32_t v = r->shown;
        if (show > 0) {
            v = 1;
        } else if (show == 0) {
            v = 0;
        } else if (r->visDepth > 0 && r->visDepth <= 3) {
            // An empty stack never gets here, so v keeps the present state and a restore without a
            // save changes nothing.
            v = r->visStack[--r->visDepth];
        }
        // Saves the state from before this call, and runs after the pop, so a restore with push
        // swaps the present state with the saved one. With three states already held the save is
        // dropped, but the visibility still changes.
        if (push && r->visDepth >= 0 && r->visDepth < 3) r->visStack[r->visDepth++] = r->shown;
        if (v != r->shown) r->shown = v, r->changed = 1;
    }
    return 1;
}

// Returns the label's instruction index, or -1 when it is not found. The index tells only that the
// label was found, since the result of SCRstartChar is not passed on. A null file or label is
// searched for as an empty string.
int32_t SCRstartCharExt(int32_t n, const char* file, const char* label, bool reportErrors) {
    if (file && label) {
        SCRprobeName(file, 'm');
        SCRprobeName(label, 'L');
    }
    std::string name(gsx::withoutExtension(file ? file : ""));
    STRpathSeparators(name.data());
    name += ".gks";
    int32_t slot = 0;
    const int32_t ip = SCRfindExtLabel(&slot, -1, name, label ? label : "", reportErrors);
    if (ip < 0) return -1;
    // SCRstartChar takes the position as one in the current module, so the slot is switched for
    // that call alone. Without the restore the calling script would carry on in the wrong module.
    const int32_t saved = gScript.curModuleSlot;
    gScript.curModuleSlot = slot;
    SCRstartChar(n, name.c_str(), ip + 1);
    gScript.curModuleSlot = saved;
    return ip;
}

void CHRbindLifecycleCommands() {
    SCRbindHandler("CInit", CmdCInit);
    SCRbindHandler("CChk", CmdCChk);
    SCRbindHandler("CAChk", CmdCAChk);
    SCRbindHandler("CAnime", CmdCAnime);
    SCRbindHandler("CExtAnime", CmdCExtAnime);
    SCRbindHandler("CAStop", CmdCAStop);
    SCRbindHandler("CMake", CmdCMake);
    SCRbindHandler("CMakeZ", CmdCMakeZ);
    SCRbindHandler("CErase", CmdCErase);
    SCRbindHandler("CUpdate", CmdCUpdate);
    SCRbindHandler("CShow", CmdCShow);
    SCRbindHandler("CShowGroup", CmdCShowGroup);
}

// Single entry point that registers all four groups of graphics commands.
void DXGLbindCommands() {
    CHRbindLifecycleCommands();
    CHRbindAttributeCommands();
    CHRbindScreenCommands();
    DXGLbindSurfaceCommands();
}
