#include "save/slot_saves.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "common/cp932.h"
#include "common/i18n.h"
#include "common/index_range.h"
#include "common/le.h"
#include "graphics/thumbnail.h"
#include "graphics/graphics_state.h"
#include "host/host.h"
#include "platform/files/save_folder.h"
#include "platform/files/scrambler.h"
#include "platform/system/app_info.h"
#include "platform/system/environment.h"
#include "platform/system/work_meter.h"
#include "platform/platform_state.h"
#include "save/global_save.h"
#include "save/place_records.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/flow.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace {

uint32_t checksum(const uint8_t* file) {
    uint32_t sum = 0;
    for (size_t at = 24; at < kSlotPlainSize; at += 4) sum += gsx::readLE32(file + at);
    return sum;
}

void putDate(uint8_t* p, const SaveTime& t) {
    const uint16_t f[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (size_t i = 0; i < 6; ++i) gsx::writeLE16(p + 2 * i, f[i]);
}

void dateToVars(int32_t var, const SaveTime& t) {
    const int32_t f[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int32_t i = 0; i < 6; ++i) SCRsetVar(int32_t(int64_t(var) + i), f[i]);
}

void requestLoad(int32_t slot) {
    gScript.requests = slot < 0 ? 0x2000000u : ((uint32_t(slot) & 0xFFFFFFu) | kRequestSlotLoad);
}

// The snapshot a slot names: a ring entry or the checked file (into own, made only when the
// slot has a file: asking after an empty slot costs a look-up of its name).
const SaveSnapshot* source(int32_t slot, std::unique_ptr<SaveSnapshot>& own, SaveTime* date) {
    if (uint32_t(slot) & kRingSlotBit) return SAVringEntry(slot & 0xFFFF, date);
    if (!SAVslotFileExists(slot)) return nullptr;
    own = std::make_unique<SaveSnapshot>();
    SaveTime t{};
    if (!SAVreadSlot(slot, *own, t)) return nullptr;
    if (date) *date = t;
    return own.get();
}

// The player asked for the save: they are told it was not made, and the old file stays.
void saveFailed(const std::string& name, const WriteResult& why) {
    const std::string reason = FPKwriteFailText(why);
    SYSdebugOut("Save file %s not written: %s\n", name.c_str(), reason.c_str());
    // The player asked for the save: they are told it was not made, and the old file stays.
    if (host::installed())
        SYSmessageBox(gsx::fillText(gsx::trCp932("The game could not be saved: %s"), {gsx::utf8ToCp932(reason)}),
                      gPlatform.appTitle, MB_OK | MB_ICONWARNING);
}

void CmdISave(ArgCursor& c) {
    const int32_t slot = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    SAVflushReadMarks();
    // The ring lives in memory, beside the records of the modules it was taken in.
    if (uint32_t(slot) & kRingSlotBit) {
        SAVpushQuickSave();
        return;
    }
    // The statements of the modules the save refers to go beside it first, so that a load
    // after an edit can place it: a save whose records cannot be written is not made. Records
    // no save refers to any more go after it. Their work depends on what earlier runs left in
    // the folder: it counts as a set amount.
    constexpr int64_t kRecordWork = 2 * work::kFileOpen + int64_t(kSlotFileSize) / work::kBytesPerUnit;
    WriteResult why;
    bool kept = false;
    {
        const work::Fixed counted(kRecordWork);
        kept = SAVkeepRecords(gSave.snapshot, &why);
    }
    if (!kept) {
        saveFailed(SAVmakeFileName(slot & 0xFFFF), why);
        return;
    }
    if (SAVwriteSlot(slot)) {
        const work::Fixed counted(kRecordWork);
        SAVdropUnusedRecords();
    }
}

void CmdIFileChk(ArgCursor& c) {
    const int32_t slot = SCRargInt(c, 0), var = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    std::unique_ptr<SaveSnapshot> own;
    SaveTime t{};
    if (!source(slot, own, &t)) {
        SCRsetVar(int32_t(int64_t(var) + 1), 0);
        if (!(uint32_t(slot) & kRingSlotBit)) gSave.slotDates[size_t(slot & 0xFF)].month = 0;
        return;
    }
    dateToVars(var, t);
}

void CmdILoad(ArgCursor& c) {
    const int32_t slot = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    gSave.loadCallScript.clear();
    gSave.loadCallLabel.clear();
    requestLoad(slot);
}

void CmdILoadCall(ArgCursor& c) {
    const int32_t slot = SCRargInt(c, 0);
    const std::string script = SCRargStr(c, 260), label = SCRargStr(c, 260);
    if (SCRreplayGuarded()) return;
    gSave.loadCallScript = script.empty() ? SCRrunningModule() : script;
    gSave.loadCallLabel = label;
    requestLoad(slot);
}

// Only indices inside both the saved variables and the variable table are walked.
void CmdILoadReg(ArgCursor& c) {
    const int32_t dest = SCRargInt(c, 0), slot = SCRargInt(c, 0), first = SCRargInt(c, 0), count = SCRargInt(c, 0);
    if (SCRreplayGuarded() || slot < 0) return;
    std::unique_ptr<SaveSnapshot> own;
    const SaveSnapshot* s = source(slot, own, nullptr);
    if (!s) return;
    const gsx::IndexRange steps = gsx::copyStepsInside(count, dest, kVarCount, first, int64_t(snap::kSavedVariables));
    for (int64_t i = steps.begin; i < steps.end; ++i)
        SCRsetVar(int32_t(dest + i), SAVsnapshotVar(*s, int32_t(first + i)));
    std::memcpy(gGraphics.thumbB.data(), &s->bytes[snap::kThumb], kThumbBytes);
}

}  // namespace

const char* SAVcheckSlotImage(uint8_t* file, size_t size, const std::array<uint8_t, 8>& magic, SaveSnapshot* snapshot,
                              SaveTime* date) {
    if (size != kSlotFileSize) return "wrong size";
    uint32_t len = uint32_t(size);
    if (!FPKunscramble(file, len) || len != kSlotPlainSize) return "bad scrambling";
    if (gsx::readLE32(file) != checksum(file)) return "wrong checksum";
    if (std::memcmp(file + 16, magic.data(), 8) != 0) return "another magic";
    if (date) {
        date->year = gsx::readLE16(file + 4);
        date->month = gsx::readLE16(file + 6);
        date->day = gsx::readLE16(file + 8);
        date->hour = gsx::readLE16(file + 10);
        date->minute = gsx::readLE16(file + 12);
        date->second = gsx::readLE16(file + 14);
    }
    if (snapshot) std::memcpy(snapshot->bytes.data(), file + 24, snap::kSize);
    return nullptr;
}

bool SAVslotFileExists(int32_t slot) { return FPKsaveExists(SAVmakeFileName(slot & 0xFFFF)); }

bool SAVreadSlot(int32_t slot, SaveSnapshot& snapshot, SaveTime& date) {
    std::array<uint8_t, 8> magic;
    const std::string name = SAVmakeFileName(slot & 0xFFFF, &magic);
    std::vector<uint8_t> file(kSlotFileSize);
    uint64_t actual = 0;
    const SaveRead r = FPKreadSave(name, file.data(), file.size(), &actual);
    const char* why = nullptr;
    if (r == SaveRead::Missing || r == SaveRead::Refused) return false;
    if (r == SaveRead::WrongSize) why = "wrong size";
    SaveTime t = gSave.slotDates[size_t(slot & 0xFF)];
    if (!why) why = SAVcheckSlotImage(file.data(), file.size(), magic, &snapshot, &t);
    if (why) {
        SYSdebugOut("Save file %s ignored: %s\n", name.c_str(), why);
        return false;
    }
    gSave.slotDates[size_t(slot & 0xFF)] = t;  // the day of the week is kept
    date = t;
    return true;
}

int32_t SAVwriteSlot(int32_t slot) {
    std::array<uint8_t, 8> magic;
    const std::string name = SAVmakeFileName(slot & 0xFFFF, &magic);
    std::vector<uint8_t> file(kSlotFileSize, 0);
    std::memcpy(&file[24], gSave.snapshot.bytes.data(), snap::kSize);
    const SaveTime t = SAVlocalTime();
    gSave.slotDates[size_t(slot & 0xFF)] = t;
    putDate(&file[4], t);
    std::memcpy(&file[16], magic.data(), 8);
    gsx::writeLE32(&file[0], checksum(file.data()));
    FPKsetKey2(0);
    uint32_t len = kSlotPlainSize;
    WriteResult why{false, WriteStep::Create, EINVAL};
    if (FPKscramble(file.data(), file.size(), len) && len == kSlotFileSize &&
        FPKwriteSave(name, file.data(), file.size(), true, &why))
        return 1;
    saveFailed(name, why);
    return 0;
}

void SAVbindSlotCommands() {
    SCRbindHandler("ISave", CmdISave);
    SCRbindHandler("IFileChk", CmdIFileChk);
    SCRbindHandler("ILoad", CmdILoad);
    SCRbindHandler("ILoadCall", CmdILoadCall);
    SCRbindHandler("ILoadReg", CmdILoadReg);
}
