#include "save/global_save.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "common/index_range.h"
#include "common/le.h"
#include "host/host.h"
#include "platform/files/save_folder.h"
#include "platform/files/save_home_lock.h"
#include "platform/files/scrambler.h"
#include "platform/system/environment.h"
#include "save/progress_state.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "save/save_time.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"

namespace {

bool getBit(const uint32_t* words, int32_t n) { return (words[n >> 5] >> (n & 31)) & 1u; }

// Changes a bit; true when it changed.
bool putBit(uint32_t* words, int32_t n, bool on) {
    const uint32_t m = 1u << (n & 31);
    const uint32_t old = words[n >> 5];
    words[n >> 5] = on ? (old | m) : (old & ~m);
    return words[n >> 5] != old;
}

void putWords(uint8_t* p, const uint32_t* w, size_t n) {
    for (size_t i = 0; i < n; ++i) gsx::writeLE32(p + 4 * i, w[i]);
}
void getWords(const uint8_t* p, uint32_t* w, size_t n) {
    for (size_t i = 0; i < n; ++i) w[i] = gsx::readLE32(p + 4 * i);
}

void setFlag(int32_t bit, bool on) {
    if (bit >= 0 && bit < kGlobalFlagCount && putBit(gGlobalFlags.data(), bit, on)) SAVwriteGlobal();
}

// Read marks are many and come one a page: a change that only adds marks waits until a
// second has passed since the file was last written, so a quick run of pages does not put
// a durable write (and its disk flushes) on every frame. Any other change writes at once and
// takes the waiting marks with it. A write that fails leaves everything it was to write
// waiting, tried again at the next due check.
constexpr double kMarkWriteGapMs = 1000;
int32_t gFileWrites = 0;
double (*gMarkClock)() = nullptr;

double nowMs() {
    if (gMarkClock) return gMarkClock();
    return host::installed() ? host::clock().nowMs() : 0;
}

bool marksDue() { return nowMs() - gSave.global.lastWriteMs >= kMarkWriteGapMs; }

void refuse(const std::string& name, const char* why) {
    SYSdebugOut("Global save %s ignored: %s\n", name.c_str(), why);
    gSave.global.refusedName = name;
}

// False when the write would replace a refused file of which no copy could be kept.
bool keepRefused(const std::string& name) {
    if (gSave.global.refusedName != name) return true;
    switch (FPKkeepCopy(name, ".bad")) {
        case KeepCopy::Failed: return false;
        case KeepCopy::Kept: SYSdebugOut("Global save %s kept as %s.bad\n", name.c_str(), name.c_str()); break;
        case KeepCopy::Nothing: break;
    }
    gSave.global.refusedName.clear();
    return true;
}

void CmdISaveGbl(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    SAVwriteGlobal();
    gSave.global.on = 1;
}

void CmdILoadGbl(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    SAVreadGlobal();
    gSave.global.on = 1;
}

void CmdIGblFlgGet(ArgCursor& a) {
    const int32_t var = SCRargInt(a, 0), flag = SCRargInt(a, 0);
    if (!SCRreplayGuarded()) SCRsetVar(var, SAVgetGlobalFlag(flag));
}

void CmdIGblFlgSet(ArgCursor& a) {
    const int32_t flag = SCRargInt(a, 0), value = SCRargInt(a, 1);
    if (SCRreplayGuarded()) return;
    if (value == 0) SAVclearGlobalFlag(flag);
    else SAVsetGlobalFlag(flag);
}

void CmdIGblFlgMsk(ArgCursor& a) {
    const int32_t flag = SCRargInt(a, 0);
    if (!SCRreplayGuarded()) SAVclearGlobalFlag(flag);
}

// Only indices inside both tables are walked, so a huge count costs no more than a table.
void CmdIGblValGet(ArgCursor& a) {
    const int32_t var = SCRargInt(a, 0), first = SCRargInt(a, 0), count = SCRargInt(a, 0);
    if (SCRreplayGuarded()) return;
    const gsx::IndexRange steps = gsx::copyStepsInside(count, var, kVarCount, first, kGlobalValueCount);
    for (int64_t i = steps.begin; i < steps.end; ++i)
        SCRsetVar(int32_t(var + i), SAVgetGlobalValue(int32_t(first + i)));
}

void CmdIGblValSet(ArgCursor& a) {
    const int32_t first = SCRargInt(a, 0), var = SCRargInt(a, 0), count = SCRargInt(a, 0);
    if (SCRreplayGuarded()) return;
    const gsx::IndexRange steps = gsx::copyStepsInside(count, first, kGlobalValueCount, var, kVarCount);
    for (int64_t i = steps.begin; i < steps.end; ++i)
        SAVsetGlobalValue(int32_t(first + i), SCRgetVar(int32_t(var + i)));
}

}  // namespace

namespace {

// The global save's file as the tables hold it now, and its name; false when it cannot be made.
bool makeGlobalFile(std::string& name, std::vector<uint8_t>& file) {
    std::array<uint8_t, 8> magic;
    name = SAVmakeFileName(kSaveKindGlobal, &magic);
    file.assign(kGlobalFileSize, 0);
    const SaveTime t = SAVlocalTime();
    const uint16_t date[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (size_t i = 0; i < 6; ++i) gsx::writeLE16(&file[2 * i], date[i]);
    std::memcpy(&file[12], magic.data(), 8);
    uint32_t len = 20;
    if (!FPKscramble(file.data(), 28, len) || len != 28) return false;
    putWords(&file[kGlobalMarksAt], gSave.global.data.readMarks.data(), gSave.global.data.readMarks.size());
    putWords(&file[kGlobalFlagsAt], gGlobalFlags.data(), gGlobalFlags.size());
    for (size_t i = 0; i < gGlobalValues.size(); ++i)
        gsx::writeLE32(&file[kGlobalValuesAt + 4 * i], uint32_t(gGlobalValues[i]));
    for (size_t i = 0; i < gSave.global.data.selMem.size(); ++i) {
        gsx::writeLE32(&file[kGlobalSelMemAt + 8 * i], gSave.global.data.selMem[i].page);
        gsx::writeLE32(&file[kGlobalSelMemAt + 8 * i + 4], gSave.global.data.selMem[i].bits);
    }
    return true;
}

// What the last whole frame left waiting, for an abrupt end on another thread.
std::mutex gWaitingLock;
std::string gWaitingName;
std::vector<uint8_t> gWaitingFile;

}  // namespace

void SAVtakeWaiting() {
    std::string name;
    std::vector<uint8_t> file;
    if (!gSave.global.on || !gSave.global.marksPending || !makeGlobalFile(name, file)) name.clear(), file.clear();
    std::lock_guard lock(gWaitingLock);
    gWaitingName = std::move(name);
    gWaitingFile = std::move(file);
}

void SAVwriteWaiting() {
    std::lock_guard lock(gWaitingLock);
    if (gWaitingName.empty()) return;
    FPKwriteSave(gWaitingName, gWaitingFile.data(), gWaitingFile.size(), true, nullptr);
    gWaitingName.clear();
}

int32_t SAVwriteGlobal() {
    if (!gSave.global.on) return 0;
    std::string name;
    std::vector<uint8_t> file;
    if (!makeGlobalFile(name, file)) return 0;
    // Whatever the outcome the next try waits its gap, so a full disk is not asked every frame.
    gSave.global.lastWriteMs = nowMs();
    gSave.global.marksPending = true;
    if (!keepRefused(name)) {
        SYSdebugOut("Global save %s not written: no copy of the refused file could be kept; kept waiting\n",
                    name.c_str());
        return 0;
    }
    ++gFileWrites;
    WriteResult why;
    if (!FPKwriteSave(name, file.data(), file.size(), true, &why)) {
        SYSdebugOut("Global save %s not written: %s; kept waiting\n", name.c_str(), FPKwriteFailText(why).c_str());
        FPKkeepingWaiting(true);
        return 0;
    }
    gSave.global.marksPending = false;
    FPKkeepingWaiting(false);
    return 1;
}

void SAVflushReadMarks() {
    if (gSave.global.marksPending) SAVwriteGlobal();
}

void SAVflushReadMarksIfAsked() {
    if (gSave.global.marksPending && FPKreaderWaits()) SAVwriteGlobal();
}

void SAVflushReadMarksIfDue() {
    if (gSave.global.marksPending && marksDue()) SAVwriteGlobal();
}

int32_t SAVglobalFileWrites() { return gFileWrites; }
void SAVsetMarkClock(double (*clock)()) { gMarkClock = clock; }

const char* SAVloadGlobalImage(const uint8_t* file, size_t size) {
    std::array<uint8_t, 8> magic;
    SAVmakeFileName(kSaveKindGlobal, &magic);
    if (size != kGlobalFileSize) return "wrong size";
    uint8_t head[28];
    std::memcpy(head, file, sizeof head);
    uint32_t len = 28;
    if (!FPKunscramble(head, len) || len != 20) return "bad scrambling";
    if (std::memcmp(head + 12, magic.data(), 8) != 0) return "another magic";
    getWords(&file[kGlobalMarksAt], gSave.global.data.readMarks.data(), gSave.global.data.readMarks.size());
    getWords(&file[kGlobalFlagsAt], gGlobalFlags.data(), gGlobalFlags.size());
    for (size_t i = 0; i < gGlobalValues.size(); ++i) gGlobalValues[i] = gsx::readLE32s(&file[kGlobalValuesAt + 4 * i]);
    for (size_t i = 0; i < gSave.global.data.selMem.size(); ++i) {
        gSave.global.data.selMem[i].page = gsx::readLE32(&file[kGlobalSelMemAt + 8 * i]);
        gSave.global.data.selMem[i].bits = gsx::readLE32(&file[kGlobalSelMemAt + 8 * i + 4]);
    }
    return nullptr;
}

int32_t SAVreadGlobal() {
    // A waiting change reaches the file before the file is read over memory, this run's and
    // those of any other run of the game.
    SAVflushReadMarks();
    FPKaskOthersToWrite();
    const std::string name = SAVmakeFileName(kSaveKindGlobal);
    std::vector<uint8_t> file(kGlobalFileSize);
    switch (FPKreadSave(name, file.data(), file.size())) {
        case SaveRead::Ok: break;
        case SaveRead::WrongSize: refuse(name, "wrong size"); return 0;
        default: return 0;
    }
    if (const char* why = SAVloadGlobalImage(file.data(), file.size())) {
        refuse(name, why);
        return 0;
    }
    if (gSave.global.refusedName == name) gSave.global.refusedName.clear();
    return 1;
}

int32_t SAVgetGlobalFlag(int32_t bit) { return SYSglobalFlag(bit); }
void SAVsetGlobalFlag(int32_t bit) { setFlag(bit, true); }
void SAVclearGlobalFlag(int32_t bit) { setFlag(bit, false); }

int32_t SAVgetGlobalValue(int32_t index) { return SYSglobalValue(index); }

void SAVsetGlobalValue(int32_t index, int32_t value) {
    if (index < 0 || index >= kGlobalValueCount || gGlobalValues[size_t(index)] == value) return;
    gGlobalValues[size_t(index)] = value;
    SAVwriteGlobal();
}

int32_t SAVisPageRead(int32_t page) {
    return (page >= 0 && page < kPageNumbers && getBit(gSave.global.data.readMarks.data(), page)) ? 1 : 0;
}

void SAVmarkPageRead(int32_t page) {
    if (page < 0 || page >= kPageNumbers || !putBit(gSave.global.data.readMarks.data(), page, true)) return;
    // Marks made while saving is off reach the file with the next write, as before.
    if (!gSave.global.on) return;
    gSave.global.marksPending = true;
    FPKkeepingWaiting(true);
    SAVflushReadMarksIfDue();
    SAVflushReadMarksIfAsked();
}

void SAVglobalInit() {
    gSave.global = {};
    gGlobalFlags.fill(0);
    gGlobalValues.fill(0);
    FPKkeepingWaiting(false);
}

void SAVbindGlobalCommands() {
    SCRbindHandler("ISaveGbl", CmdISaveGbl);
    SCRbindHandler("ILoadGbl", CmdILoadGbl);
    SCRbindHandler("IGblFlgGet", CmdIGblFlgGet);
    SCRbindHandler("IGblFlgSet", CmdIGblFlgSet);
    SCRbindHandler("IGblFlgMsk", CmdIGblFlgMsk);
    SCRbindHandler("IGblValGet", CmdIGblValGet);
    SCRbindHandler("IGblValSet", CmdIGblValSet);
}
