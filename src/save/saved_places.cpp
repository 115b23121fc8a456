/*
 * Stores module positions in the frames a snapshot's call stacks leave unused, reads them back
 * under a checksum, and carries a saved position into a module whose statements have changed.
 * Writing runs from the frames and characters in use, through their loaded modules, to one block
 * spread over the spare frames. Carrying runs from a byte offset to the saved statement holding
 * it, through an alignment to a statement of the present module, and back to an offset. The
 * alignments are shared in gSave.alignments, the latest used first.
 */
#include "save/saved_places.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/fnv.h"
#include "common/le.h"
#include "common/le_record.h"
#include "save/save_state.h"
#include "save/statement_align.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/slots.h"
#include "script/statements.h"

namespace {

// Saved offsets count bytes, while statement starts and lengths count tokens; this converts
// between the two.
constexpr int32_t kToken = int32_t(sizeof(ScrToken));
constexpr uint8_t kMagic[4] = {'G', 'S', 'X', 'P'};
// The head holds the magic at 0, the count at 4 and the checksum at 8; bytes 12 to 15 stay zero.
constexpr size_t kHead = 16;

// h carried on over v's four bytes, low first.
uint32_t fnv(uint32_t h, uint32_t v) {
    // The byte order is fixed, so the sum kept in a save does not depend on the machine's own
    // order.
    uint8_t b[4];
    gsx::writeLE32(b, v);
    return gsx::fnv1a32(h, b, 4);
}

// Where frame fr of call stack st lies in a snapshot, and how deep the stack is there.
size_t frameOffset(size_t st, size_t fr) {
    return snap::kCallStacks + snap::kCallFrame * (st * size_t(kCallFrames) + fr);
}
int32_t stackDepth(const SaveSnapshot& snap, size_t st) {
    // The depth comes from the snapshot's bytes; unclamped, a bad one would send the frame loops
    // outside the stack.
    return std::clamp(gsx::readLE32s(&snap.bytes[snap::kStackDepths + 4 * st]), 0, kCallFrames);
}

// The spare frames of a snapshot: above each stack's depth, in stack order.
template <class F>
void eachSpareFrame(const SaveSnapshot& snap, F f) {
    // Writer and readers find the block only by walking the same depths in the same order, so a
    // depth changed after writing loses it. A full stack adds no frame.
    for (size_t st = 0; st < size_t(kCallStackCount); ++st)
        for (size_t fr = size_t(stackDepth(snap, st)); fr < size_t(kCallFrames); ++fr) f(frameOffset(st, fr));
}

// The count is hashed ahead of the records. The caller must know that count records fit behind the
// head, as nothing here checks it.
uint32_t blockSum(const std::vector<uint8_t>& b, size_t count) {
    return gsx::fnv1a32(fnv(gsx::kFnv32Basis, uint32_t(count)), &b[kHead], count * sizeof(SavedPlace));
}

void addPlace(std::vector<SavedPlace>& out, int16_t owner, int16_t frame, std::string_view module, int32_t offset) {
    if (module.empty() || offset < 0 || offset % kToken != 0) return;
    const ScriptSlot* s = SCRslot(SCRfindLoadedScript(-1, module));
    // An offset equal to the token count passes, since a position may stand just past the last
    // token.
    if (!s || offset / kToken > s->tokenCount()) return;
    // Called for its effect: the image's record has to be made while the module is still loaded as
    // it was.
    SAVrecordOfSlot(*s);
    SavedPlace p{};
    p.owner = owner;
    p.frame = frame;
    p.offset = offset;
    // Low word first, the order in which SAVplaceImage joins them again.
    p.image[0] = uint32_t(s->imageId.lo);
    p.image[1] = uint32_t(s->imageId.lo >> 32);
    p.image[2] = uint32_t(s->imageId.hi);
    p.image[3] = uint32_t(s->imageId.hi >> 32);
    p.kind = kPlaceAligned128;
    out.push_back(p);
}

// The spare frames are joined into one buffer first, because a record may straddle two of them.
// Without the magic, or room for a head, the answer is None; with the magic but a bad count or sum
// it is Damaged. Only Whole fills places.
PlacesBlock readBlock(const SaveSnapshot& snap, std::vector<SavedPlace>& places) {
    std::vector<uint8_t> block;
    eachSpareFrame(snap, [&](size_t offset) {
        block.insert(block.end(), &snap.bytes[offset], &snap.bytes[offset] + snap::kCallFrame);
    });
    if (block.size() < kHead || std::memcmp(block.data(), kMagic, 4) != 0) return PlacesBlock::None;
    const size_t count = gsx::readLE32(&block[4]);
    // The size test must come first, so that blockSum never reads past the buffer. A 100-byte
    // block, for example, could hold (100 - 16) / 28 = 3 records.
    if (count > (block.size() - kHead) / sizeof(SavedPlace) || gsx::readLE32(&block[8]) != blockSum(block, count))
        return PlacesBlock::Damaged;
    places.resize(count);
    for (size_t i = 0; i < count; ++i) gsx::loadRecordLE(places[i], &block[kHead + i * sizeof(SavedPlace)]);
    return PlacesBlock::Whole;
}


// One pass from the end; lengths {2, 0, 3} give {2, 2, 3}, where the final 3 is the count and
// means that none follows.
std::vector<int32_t> nextWithInstructions(const std::vector<int32_t>& lengths) {
    std::vector<int32_t> next(lengths.size());
    auto after = int32_t(lengths.size());
    for (size_t i = lengths.size(); i-- > 0;) {
        next[i] = after;
        if (lengths[i] > 0) after = int32_t(i);
    }
    return next;
}

// Both ids and the record's contents must agree for a kept alignment to be used again. The
// reference returned points into a list of at most eight, so do not hold it across calls that may
// align other images or clear the list.
const PlaceAlignment& alignmentOf(const PlaceRecord& was, const ScriptSlot& now) {
    for (auto it = gSave.alignments.begin(); it != gSave.alignments.end(); ++it)
        if (it->was == was.image && it->now == now.imageId && it->wasHashes == was.hashes &&
            it->wasLengths == was.lengths && it->wasShapes == was.shapes && it->wasRefs == was.refs) {
            // Splicing moves the entry without copying it, and makes the one dropped at the back
            // the least recently used.
            gSave.alignments.splice(gSave.alignments.begin(), gSave.alignments, it);
            return gSave.alignments.front();
        }
    std::vector<int32_t> nowRefs;
    // The initialisers follow the field order of PlaceAlignment, so a field added or moved there
    // must be matched here.
    PlaceAlignment a{was.image, now.imageId, was.hashes, was.lengths, was.shapes, was.refs, {}, {}, {}, {}, {}, {}, {}};
    a.nowStatements = SCRstatements(now, &nowRefs);
    std::vector<uint64_t> nowHashes, nowShapes;
    std::vector<int32_t> nowLengths, nowRefStart;
    nowHashes.reserve(a.nowStatements.size());
    nowLengths.reserve(a.nowStatements.size());
    int32_t pages = 0;
    for (const ScrStatement& s : a.nowStatements) {
        nowHashes.push_back(s.hash);
        nowLengths.push_back(s.length);
        pages += s.opensPage ? 1 : 0;
        a.nowPages.push_back(pages);
    }
    a.match = SAValignStatements(was.hashes, nowHashes);
    // A record that keeps the labels its statements name carries them through labels renamed.
    if (!was.shapes.empty()) {
        nowShapes.reserve(a.nowStatements.size());
        for (const ScrStatement& s : a.nowStatements) {
            nowShapes.push_back(s.shape);
            nowRefStart.push_back(s.firstRef);
        }
        // A closing start, the total count, bounds the last statement's refs as the next start
        // bounds the others'.
        nowRefStart.push_back(int32_t(nowRefs.size()));
        SAVmatchRenamed({was.shapes, was.lengths, was.refStart, was.refs},
                        {nowShapes, nowLengths, nowRefStart, nowRefs}, a.match);
    }
    a.wasStart.resize(was.lengths.size());
    int64_t at = 0;
    pages = 0;
    for (size_t i = 0; i < was.lengths.size(); ++i) {
        // Starts are running sums: lengths {2, 0, 3} start at 0, 2 and 2. The sum is 64-bit and
        // capped, so that long lengths cannot wrap the stored value.
        a.wasStart[i] = int32_t(std::min<int64_t>(at, INT32_MAX));
        at += was.lengths[i];
        // A record without page marks counts no pages here; SAVinPage answers for it before
        // looking at these.
        pages += i < was.pages.size() && was.pages[i] ? 1 : 0;
        a.wasPages.push_back(pages);
    }
    a.wasNext = nextWithInstructions(was.lengths);
    a.nowNext = nextWithInstructions(nowLengths);
    gSave.alignments.push_front(std::move(a));
    if (gSave.alignments.size() > 8) gSave.alignments.pop_back();
    return gSave.alignments.front();
}

// The saved statement holding instruction ip (the one ending there when ip is the image's
// end), or -1.
int32_t statementAt(const PlaceRecord& was, const std::vector<int32_t>& start, int32_t ip) {
    const auto n = int32_t(start.size());
    // The last statement starting at or before ip with instructions.
    int32_t lo = 0, hi = n;
    // Leaves in lo the number of statements starting at or before ip. With starts {0, 2, 2} and
    // lengths {2, 0, 3}, ip 2 gives lo 3 and the loop below returns statement 2; ip 5, the image's
    // end, also returns 2, and ip 6 returns -1.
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

// Whether saved statements a and b (b the next with instructions after a, or the count) went,
// both kept, to statements that follow one another in the module as it is.
bool keptTogether(const PlaceAlignment& al, int32_t a, int32_t b) {
    const auto wasCount = int32_t(al.match.size()), nowCount = int32_t(al.nowStatements.size());
    if (a < 0 || a >= wasCount || al.match[size_t(a)] < 0) return false;
    const int32_t ma = al.match[size_t(a)];
    const int32_t next = al.nowNext[size_t(ma)];
    // If nothing followed a in the saved image, nothing with instructions may follow its match
    // either.
    if (b >= wasCount) return next >= nowCount;
    // Labels put between the two pass, but an inserted instruction does not: if a and b now match
    // 0 and 2 and statement 1 has instructions, the next after 0 is 1 and the answer is false.
    return al.match[size_t(b)] >= 0 && al.match[size_t(b)] == next;
}

// The statement with instructions before statement i (labels passed over), or -1.
int32_t previousWithInstructions(const std::vector<int32_t>& lengths, int32_t i) {
    for (--i; i >= 0 && lengths[size_t(i)] == 0; --i) {}
    return i;
}

}  // namespace

void SAVwritePlaces(SaveSnapshot& snap) {
    std::vector<SavedPlace> places;
    for (size_t st = 0; st < size_t(kCallStackCount); ++st) {
        const int32_t depth = stackDepth(snap, st);
        for (int32_t fr = 0; fr < depth; ++fr) {
            CallFrame f;
            gsx::loadRecordLE(f, &snap.bytes[frameOffset(st, size_t(fr))]);
            // A name may fill all 32 bytes with no terminator, hence the bounded length.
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
    // Without room for a head no block is written, and the readers find None.
    if (room < kHead) return;
    // When room is short the last places gathered are left out; the characters come after the
    // stacks, so they go first.
    const size_t count = std::min(places.size(), (room - kHead) / sizeof(SavedPlace));
    // The whole room is written, its unused end as zeros, so no old frame bytes remain behind the
    // records.
    std::vector<uint8_t> block(room, 0);
    std::memcpy(block.data(), kMagic, 4);
    gsx::writeLE32(&block[4], uint32_t(count));
    for (size_t i = 0; i < count; ++i) gsx::storeRecordLE(&block[kHead + i * sizeof(SavedPlace)], places[i]);
    // The sum covers the stored records, so it can only be taken after they are in place.
    gsx::writeLE32(&block[8], blockSum(block, count));
    size_t at = 0;
    eachSpareFrame(snap, [&](size_t offset) {
        std::memcpy(&snap.bytes[offset], &block[at], snap::kCallFrame);
        at += snap::kCallFrame;
    });
    SAVpruneKeptRecords(&snap);
}

std::vector<SavedPlace> SAVreadPlaces(const SaveSnapshot& snap) {
    std::vector<SavedPlace> places;
    if (readBlock(snap, places) != PlacesBlock::Whole) places.clear();
    return places;
}

PlacesBlock SAVplacesBlock(const SaveSnapshot& snap) {
    std::vector<SavedPlace> places;
    return readBlock(snap, places);
}

// A whole block with a count of 0 also gives true, though SAVreadPlaces then returns an empty
// list.
bool SAVhasPlaces(const SaveSnapshot& snap) { return SAVplacesBlock(snap) == PlacesBlock::Whole; }

PlaceImage SAVplaceImage(const SavedPlace& p) {
    if (p.kind != kPlaceAligned128) return {{p.image[0], 0}, false};
    return {{p.image[0] | uint64_t(p.image[1]) << 32, p.image[2] | uint64_t(p.image[3]) << 32}, true};
}

bool SAVsameImage(const SavedPlace& p, const ScriptSlot& s) {
    const PlaceImage im = SAVplaceImage(p);
    if (im.wide) return im.id == s.imageId;
    if (uint32_t(im.id.lo) != s.fingerprint) return false;
    // 32 bits alone could be met by another image: its record, when kept, must read as the module.
    const std::shared_ptr<const PlaceRecord> r = SAVfindRecord(im);
    // With no record to compare, the matching fingerprint is accepted alone.
    if (!r) return true;
    const std::shared_ptr<const PlaceRecord> now = SAVrecordOfSlot(s);
    return r->hashes == now->hashes && r->lengths == now->lengths;
}

// Finds the saved statement, checks that it and its neighbour stayed together, then adds the
// distance into it to its new start: if it began at token 10 and now begins at 14, token 12 moves
// to 16. When a check fails, offset and now stay -1, but was is already set if a statement was
// found.
CarriedPlace SAVcarryPlace(const PlaceRecord& was, const ScriptSlot& now, int32_t offset, PlaceRole role) {
    CarriedPlace out;
    if (offset < 0 || offset % kToken != 0) return out;
    const PlaceAlignment& a = alignmentOf(was, now);
    const int32_t ip = offset / kToken;
    const int32_t e = statementAt(was, a.wasStart, ip);
    if (e < 0) return out;
    out.was = e;
    // What must be kept together: at a statement's start a return runs that statement, right
    // after the call before it; anywhere else the statement goes on and the next follows.
    const bool atStart = ip == a.wasStart[size_t(e)];
    const int32_t m = a.match[size_t(e)];
    if (role == PlaceRole::Return && atStart) {
        const int32_t call = previousWithInstructions(was.lengths, e);
        if (call >= 0 && !keptTogether(a, call, e)) return out;
        // The image's first statement has no call before it, so it only needs a match of its own.
        if (call < 0 && m < 0) return out;
    } else if (!keptTogether(a, e, a.wasNext[size_t(e)])) {
        return out;
    }
    // The same instruction of the statement it became; a record whose lengths do not fit the
    // statement it names places nothing.
    const ScrStatement& to = a.nowStatements[size_t(m)];
    const int64_t within = int64_t(ip) - a.wasStart[size_t(e)];
    // A distance equal to the length is let through for a position at the image's end, which
    // statementAt gives to the last statement.
    if (within < 0 || within > to.length) return out;
    const int64_t moved = to.start + within;
    if (!SCRisStatementBoundary(now, int32_t(moved))) return out;
    out.offset = int32_t(moved) * kToken;
    out.now = m;
    return out;
}

int32_t SAVmapOffset(const PlaceRecord& was, const ScriptSlot& now, int32_t offset) {
    // As a task, a position at a statement's start depends on the statement after it, not on the
    // call before.
    return SAVcarryPlace(was, now, offset, PlaceRole::Task).offset;
}

bool SAVinPage(const PlaceRecord& was, const ScriptSlot& now, bool nowSide, int32_t page, int32_t inner) {
    if (was.pages.size() != was.lengths.size()) return true;
    const PlaceAlignment& a = alignmentOf(was, now);
    const std::vector<int32_t>& opened = nowSide ? a.nowPages : a.wasPages;
    if (page < 0 || inner < page || size_t(inner) >= opened.size()) return false;
    // The lists hold running counts of opened pages, so equal counts mean that none opened in
    // between. With counts {1, 1, 2}, statement 1 lies in the page of statement 0 and statement 2
    // does not.
    return opened[size_t(inner)] == opened[size_t(page)];
}

void SAVplacesInit() {
    gSave.alignments.clear();
    SAVrecordsInit();
}
