#include "save/saved_places.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <string_view>

#include "common/fnv.h"
#include "common/le.h"
#include "common/le_record.h"
#include "save/statement_align.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/slots.h"
#include "script/statements.h"

namespace {

constexpr int32_t kToken = int32_t(sizeof(ScrToken));
constexpr uint8_t kMagic[4] = {'G', 'S', 'X', 'P'};
constexpr size_t kHead = 16;

// h carried on over v's four bytes, low first.
uint32_t fnv(uint32_t h, uint32_t v) {
    uint8_t b[4];
    gsx::writeLE32(b, v);
    return gsx::fnv1a32(h, b, 4);
}

// Where frame fr of call stack st lies in a snapshot, and how deep the stack is there.
size_t frameOffset(size_t st, size_t fr) {
    return snap::kCallStacks + snap::kCallFrame * (st * size_t(kCallFrames) + fr);
}
int32_t stackDepth(const SaveSnapshot& snap, size_t st) {
    return std::clamp(gsx::readLE32s(&snap.bytes[snap::kStackDepths + 4 * st]), 0, kCallFrames);
}

// The spare frames of a snapshot: above each stack's depth, in stack order.
template <class F>
void eachSpareFrame(const SaveSnapshot& snap, F f) {
    for (size_t st = 0; st < size_t(kCallStackCount); ++st)
        for (size_t fr = size_t(stackDepth(snap, st)); fr < size_t(kCallFrames); ++fr) f(frameOffset(st, fr));
}

uint32_t blockSum(const std::vector<uint8_t>& b, size_t count) {
    return gsx::fnv1a32(fnv(gsx::kFnv32Basis, uint32_t(count)), &b[kHead], count * sizeof(SavedPlace));
}

void addPlace(std::vector<SavedPlace>& out, int16_t owner, int16_t frame, std::string_view module, int32_t offset) {
    if (module.empty() || offset < 0 || offset % kToken != 0) return;
    const ScriptSlot* s = SCRslot(SCRfindLoadedScript(-1, module));
    if (!s || offset / kToken > s->tokenCount()) return;
    SAVrecordOfSlot(*s);
    SavedPlace p{};
    p.owner = owner;
    p.frame = frame;
    p.offset = offset;
    p.image = s->fingerprint;
    p.key = gsx::fnv1a32(gsx::kFnv32Basis, s->baseName.data(), s->baseName.size());
    p.kind = kPlaceAligned;
    out.push_back(p);
}

bool readBlock(const SaveSnapshot& snap, std::vector<SavedPlace>& places) {
    std::vector<uint8_t> block;
    eachSpareFrame(snap, [&](size_t offset) {
        block.insert(block.end(), &snap.bytes[offset], &snap.bytes[offset] + snap::kCallFrame);
    });
    if (block.size() < kHead || std::memcmp(block.data(), kMagic, 4) != 0) return false;
    const size_t count = gsx::readLE32(&block[4]);
    if (count > (block.size() - kHead) / sizeof(SavedPlace) || gsx::readLE32(&block[8]) != blockSum(block, count))
        return false;
    places.resize(count);
    for (size_t i = 0; i < count; ++i) gsx::loadRecordLE(places[i], &block[kHead + i * sizeof(SavedPlace)]);
    return true;
}

// Alignments made for the last loads, by the image saved and the image now.
struct Alignment {
    uint32_t was, now;
    std::vector<uint64_t> wasHashes;  // the record aligned, kept to tell it from another of its image
    std::vector<int32_t> wasLengths;
    std::vector<int32_t> match;
    std::vector<int32_t> wasStart;  // each saved statement's first instruction
    std::vector<ScrStatement> nowStatements;
};
std::list<Alignment> gAligned;

const Alignment& alignmentOf(const PlaceRecord& was, const ScriptSlot& now) {
    for (auto it = gAligned.begin(); it != gAligned.end(); ++it)
        if (it->was == was.image && it->now == now.fingerprint && it->wasHashes == was.hashes &&
            it->wasLengths == was.lengths) {
            gAligned.splice(gAligned.begin(), gAligned, it);
            return gAligned.front();
        }
    Alignment a{was.image, now.fingerprint, was.hashes, was.lengths, {}, {}, SCRstatements(now)};
    std::vector<uint64_t> nowHashes;
    nowHashes.reserve(a.nowStatements.size());
    for (const ScrStatement& s : a.nowStatements) nowHashes.push_back(s.hash);
    a.match = SAValignStatements(was.hashes, nowHashes);
    a.wasStart.resize(was.lengths.size());
    int64_t at = 0;
    for (size_t i = 0; i < was.lengths.size(); ++i) {
        a.wasStart[i] = int32_t(std::min<int64_t>(at, INT32_MAX));
        at += was.lengths[i];
    }
    gAligned.push_front(std::move(a));
    if (gAligned.size() > 8) gAligned.pop_back();
    return gAligned.front();
}

// The saved statement holding instruction ip (the one ending there when ip is the image's
// end), or -1.
int32_t statementAt(const PlaceRecord& was, const std::vector<int32_t>& start, int32_t ip) {
    const auto n = int32_t(start.size());
    // The last statement starting at or before ip with instructions.
    int32_t lo = 0, hi = n;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (start[size_t(mid)] <= ip) lo = mid + 1;
        else hi = mid;
    }
    for (int32_t i = lo - 1; i >= 0; --i) {
        const int32_t length = was.lengths[size_t(i)];
        if (length == 0) continue;
        const int64_t end = int64_t(start[size_t(i)]) + length;
        if (ip < end) return i;
        // After a statement's last instruction only at the image's end.
        const bool last = std::all_of(was.lengths.begin() + i + 1, was.lengths.end(), [](int32_t l) { return l == 0; });
        return ip == end && last ? i : -1;
    }
    return -1;
}

}  // namespace

void SAVwritePlaces(SaveSnapshot& snap) {
    std::vector<SavedPlace> places;
    for (size_t st = 0; st < size_t(kCallStackCount); ++st) {
        const int32_t depth = stackDepth(snap, st);
        for (int32_t fr = 0; fr < depth; ++fr) {
            CallFrame f;
            gsx::loadRecordLE(f, &snap.bytes[frameOffset(st, size_t(fr))]);
            addPlace(places, int16_t(st), int16_t(fr), std::string_view(f.moduleName, strnlen(f.moduleName, 32)),
                     f.returnOffset);
        }
    }
    for (size_t i = 0; i < snap::kCharEntries; ++i) {
        CharRec c;
        gsx::loadRecordLE(c, &snap.bytes[snap::kChars + snap::kCharEntry * i]);
        if (c.pc == -1) continue;
        addPlace(places, int16_t(kPlaceCharOwner + int16_t(i)), 0,
                 std::string_view(c.moduleName, strnlen(c.moduleName, sizeof c.moduleName)), c.pc);
    }
    size_t room = 0;
    eachSpareFrame(snap, [&](size_t) { room += snap::kCallFrame; });
    if (room < kHead) return;
    const size_t count = std::min(places.size(), (room - kHead) / sizeof(SavedPlace));
    std::vector<uint8_t> block(room, 0);
    std::memcpy(block.data(), kMagic, 4);
    gsx::writeLE32(&block[4], uint32_t(count));
    for (size_t i = 0; i < count; ++i) gsx::storeRecordLE(&block[kHead + i * sizeof(SavedPlace)], places[i]);
    gsx::writeLE32(&block[8], blockSum(block, count));
    size_t at = 0;
    eachSpareFrame(snap, [&](size_t offset) {
        std::memcpy(&snap.bytes[offset], &block[at], snap::kCallFrame);
        at += snap::kCallFrame;
    });
}

std::vector<SavedPlace> SAVreadPlaces(const SaveSnapshot& snap) {
    std::vector<SavedPlace> places;
    if (!readBlock(snap, places)) places.clear();
    return places;
}

bool SAVhasPlaces(const SaveSnapshot& snap) {
    std::vector<SavedPlace> places;
    return readBlock(snap, places);
}

int32_t SAVmapOffset(const PlaceRecord& was, const ScriptSlot& now, int32_t offset) {
    if (offset < 0 || offset % kToken != 0) return -1;
    const Alignment& a = alignmentOf(was, now);
    const int32_t ip = offset / kToken;
    const int32_t e = statementAt(was, a.wasStart, ip);
    if (e < 0) return -1;
    const int32_t m = a.match[size_t(e)];
    if (m < 0) return -1;
    // The same instruction of the statement it became; a record whose lengths do not fit the
    // statement it names places nothing.
    const ScrStatement& to = a.nowStatements[size_t(m)];
    const int64_t within = int64_t(ip) - a.wasStart[size_t(e)];
    if (within < 0 || within > to.length) return -1;
    const int64_t moved = to.start + within;
    return SCRisStatementBoundary(now, int32_t(moved)) ? int32_t(moved) * kToken : -1;
}

void SAVplacesInit() {
    gAligned.clear();
    SAVrecordsInit();
}
