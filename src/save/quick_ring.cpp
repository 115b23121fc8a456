/*
 * Keeps page snapshots in a fixed array that slides down by one when full: a push copies
 * gSave.snapshot to the position word's entry, and lookups count back from the newest. The state
 * word gates pushes, closing after each one until a page start opens it again. A ring file fills
 * the same arrays, and a script command can read and change the three words directly, so the push
 * and the lookup clamp what they use as an index.
 */
#include "save/quick_ring.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/le.h"
#include "common/path.h"
#include "platform/files/save_folder.h"
#include "platform/files/scrambler.h"
#include "platform/system/environment.h"
#include "save/page_state.h"
#include "save/progress_state.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"

namespace {

void toVar(int32_t var, int32_t value) {
    if (var >= 0) SCRsetVar(var, value);
}

void CmdIQSaveCtrl(ArgCursor& c) {
    const int32_t sub = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    QuickSaveRing& q = gSave.quickRing;
    // Sub 128 is followed by two strings where the others have one integer, so it is handled
    // before value is read.
    if (sub == 128) {
        std::string script = SCRargStr(c, 260);
        const std::string label = SCRargStr(c, 260);
        // A script named without an extension gets one: "menu" is kept as "menu.gks".
        if (gsx::extensionOf(script).empty()) script += ".gks";
        gSave.pageHookScript = script;
        gSave.pageHookLabel = label;
        return;
    }
    const int32_t value = SCRargInt(c, -1);
    switch (sub) {
        case 0: SAVemptyQuickRing(); break;
        case 1: SAVloadQuickSaveFile(); break;
        case 16: toVar(value, q.count); break;
        case 17:
            // The count can only shrink: from 10, a value of 4 leaves the four oldest entries and
            // 20 changes nothing. The position is pulled back with it so that it never lies past
            // the count.
            q.count = value < 0 ? 0 : std::min(q.count, value);
            q.position = std::min(q.position, q.count);
            break;
        case 32: toVar(value, q.position); break;
        case 33:
            // Negative values go to the start and values past the count are ignored. Moving back
            // makes the next push overwrite from there: with count 10 and position 3, it writes
            // entry 3 and leaves a count of 4.
            if (value < 0) q.position = 0;
            else if (value <= q.count) q.position = value;
            break;
        case 48: toVar(value, q.state); break;
        case 49: q.state = value; break;
        case 144: toVar(value, gSave.progress.pageHookMask); break;
        case 145: gSave.progress.pageHookMask = value; break;
        default: break;
    }
}

}  // namespace

// Only the three words are cleared; old snapshots and times stay in the arrays, out of reach
// because lookups are bounded by the count.
void SAVemptyQuickRing() { gSave.quickRing.count = gSave.quickRing.position = gSave.quickRing.state = 0; }

void SAVringPageStart(int32_t pageFlags) {
    // -1 becomes 1 whatever the page flags are, and a later page start with bit 0 clear makes it
    // 0. With bit 0 set the state stays as it is, so a page that pushed keeps pushes closed for
    // its continuations.
    if (gSave.quickRing.state == -1) gSave.quickRing.state = 1;
    else if (!(pageFlags & 0x1)) gSave.quickRing.state = 0;
}

// Returns the entry written, or -1 when the state forbids a push.
int32_t SAVpushQuickSave() {
    QuickSaveRing& q = gSave.quickRing;
    if (q.state != 0) return -1;
    q.position = std::clamp(q.position, 0, kRingEntries);
    // At position 48 the oldest entry is dropped: entries 1 to 47 move to 0 to 46, and the push
    // goes into 47. Snapshots and times must move together, since they are paired by index.
    if (q.position >= kRingEntries) {
        std::move(q.snapshots.begin() + 1, q.snapshots.end(), q.snapshots.begin());
        std::move(q.times.begin() + 1, q.times.end(), q.times.begin());
        --q.position;
    }
    const int32_t e = q.position;
    q.times[size_t(e)] = SAVlocalTime();
    q.state = 1;
    q.snapshots[size_t(e)] = gSave.snapshot;
    // The count follows the position, so entries newer than a position that was moved back are
    // discarded.
    q.count = q.position = e + 1;
    return e;
}

// n counts back from the newest entry: with a count of 5, n = 0 gives 4, n = 4 gives 0 and n = 5
// gives -1. The sum is done in 64 bits because it runs before n is tested, and a very negative n
// would overflow 32.
int32_t SAVringIndex(int32_t n) {
    // The count word is bounded here, where it is used: a ring file may hold any value there.
    const int64_t e = int64_t(std::clamp(gSave.quickRing.count, 0, kRingEntries)) - n - 1;
    return (n < 0 || e < 0) ? -1 : int32_t(e);
}

// The pointer leads into the ring itself, so a later push or load may change what it shows. On
// null, *time is left untouched.
const SaveSnapshot* SAVringEntry(int32_t n, SaveTime* time) {
    const int32_t e = SAVringIndex(n);
    if (e < 0) return nullptr;
    if (time) *time = gSave.quickRing.times[size_t(e)];
    return &gSave.quickRing.snapshots[size_t(e)];
}

// Out of line, so the fuzz builds can leave its loop out of their coverage callbacks.
[[gnu::noinline]] uint32_t SAVringChecksum(const uint8_t* file) {
    uint32_t sum = 0;
    // Starts past the checksum word and the eight magic bytes. The plain size is a multiple of 4,
    // so the last read ends exactly at the end; the sum wraps at 32 bits.
    for (size_t at = 12; at < kRingFilePlainSize; at += 4) sum += gsx::readLE32(file + at);
    return sum;
}

const char* SAVreadRingImage(uint8_t* file, size_t size) {
    if (size != kRingFileSize) return "wrong size";
    uint32_t len = uint32_t(size);
    // Unscrambling works in place and takes eight bytes off the length, which must then be exactly
    // the plain size.
    if (!FPKunscramble(file, len) || len != kRingFilePlainSize) return "bad scrambling";
    if (gsx::readLE32(file) != SAVringChecksum(file)) return "wrong checksum";
    std::array<uint8_t, 8> magic;
    // The magic comes from the name set in force, so any IFNameSet for the ring has to run before
    // the load.
    SAVmakeFileName(kSaveKindRing, &magic);
    if (std::memcmp(file + 4, magic.data(), 8) != 0) return "another magic";
    // The three words are taken as they are (a script may have set any state); each use
    // bounds them.
    QuickSaveRing& q = gSave.quickRing;
    for (size_t e = 0; e < size_t(kRingEntries); ++e) {
        std::memcpy(q.snapshots[e].bytes.data(), file + kRingFileSnaps + e * snap::kSize, snap::kSize);
        const uint8_t* t = file + kRingFileTimes + e * 16;
        q.times[e] =
            SaveTime{gsx::readLE16(t),     gsx::readLE16(t + 2),  gsx::readLE16(t + 4),  gsx::readLE16(t + 6),
                     gsx::readLE16(t + 8), gsx::readLE16(t + 10), gsx::readLE16(t + 12), gsx::readLE16(t + 14)};
    }
    q.count = gsx::readLE32s(file + kRingFileCount);
    q.position = gsx::readLE32s(file + kRingFileCount + 4);
    q.state = gsx::readLE32s(file + kRingFileCount + 8);
    return nullptr;
}

int32_t SAVloadQuickSaveFile() {
    const std::string name = SAVmakeFileName(kSaveKindRing);
    // A ring file that could not be deleted (a read-only game folder) counts as gone once read.
    if (gSave.ringFileKept || !FPKsaveExists(name)) {
        SAVemptyQuickRing();
        return 0;
    }
    std::vector<uint8_t> file(kRingFileSize);
    uint64_t actual = 0;
    const SaveRead r = FPKreadSave(name, file.data(), file.size(), &actual);
    // Read once: the file goes before anything is checked.
    gSave.ringFileKept = !FPKremoveSave(name);
    const char* why = r == SaveRead::Ok ? SAVreadRingImage(file.data(), file.size()) : "wrong size or unreadable";
    if (why) {
        SYSdebugOut("Quick-save ring file %s ignored: %s\n", name.c_str(), why);
        // The old ring goes too, although SAVreadRingImage leaves it alone on failure: after a
        // load, the ring holds the file's entries or none.
        SAVemptyQuickRing();
        return 0;
    }
    return 1;
}

void SAVbindQuickRingCommands() { SCRbindHandler("IQSaveCtrl", CmdIQSaveCtrl); }
