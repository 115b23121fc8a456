#include "save/saved_places.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "common/fnv.h"
#include "common/le.h"
#include "common/le_record.h"
#include "save/page_table.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/slots.h"

namespace {

constexpr int32_t kToken = int32_t(sizeof(ScrToken));
constexpr uint8_t kMagic[4] = {'G', 'S', 'X', 'P'};
constexpr size_t kHead = 16;
// A statement is compared by this many instructions at most.
constexpr int32_t kCheckedTokens = 32;

// h carried on over v's four bytes, low first.
uint32_t fnv(uint32_t h, uint32_t v) {
    uint8_t b[4];
    gsx::writeLE32(b, v);
    return gsx::fnv1a32(h, b, 4);
}

// A label's name as labels are found: its identifier, letters without case; never 0.
uint32_t nameHash(std::string_view name) {
    uint32_t h = gsx::kFnv32Basis;
    for (const char c : name.substr(0, SCRidentLength(name))) {
        const char folded = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        h = gsx::fnv1a32(h, &folded, 1);
    }
    return h ? h : 1;
}

// Where frame fr of call stack st lies in a snapshot, and how deep the stack is there.
size_t frameOffset(size_t st, size_t fr) {
    return snap::kCallStacks + snap::kCallFrame * (st * size_t(kCallFrames) + fr);
}
int32_t stackDepth(const SaveSnapshot& snap, size_t st) {
    return std::clamp(gsx::readLE32s(&snap.bytes[snap::kStackDepths + 4 * st]), 0, kCallFrames);
}

const std::vector<ScrToken>& tokens(const ScriptSlot& s) { return s.image.tokens; }

bool isCommand(const ScrToken& t, int32_t index) { return t.kind == kTokCommand && t.code == index; }

bool isString(const ScrToken& t) { return !(t.kind == kTokCommand) && SCRtag(t) == kTagString; }

// The label a Call or ExtCall of constant strings at instruction i calls, hashed; 0 when it
// is no such call.
uint32_t calledLabel(const ScriptSlot& s, int32_t i) {
    const auto& t = tokens(s);
    if (i < 0 || size_t(i) >= t.size()) return 0;
    const ScrToken& c = t[size_t(i)];
    const bool call = isCommand(c, kScrCall) && c.count == 1;
    const bool ext = isCommand(c, kScrExtCall) && c.count == 2;
    if ((!call && !ext) || i < (ext ? 2 : 1)) return 0;
    if (!isString(t[size_t(i - 1)]) || (ext && !isString(t[size_t(i - 2)]))) return 0;
    return nameHash(s.text(t[size_t(i - 1)].value));
}

// The page of the IPageStart command at instruction i, or -1.
int32_t pageCommand(const ScriptSlot& s, int32_t i) {
    const auto& t = tokens(s);
    if (i < 1 || size_t(i) >= t.size() || !isCommand(t[size_t(i)], gScrSpecialIds[kSpPageStart])) return -1;
    for (const int32_t args : {1, 2})
        if (i >= args && SAVisPageStartAt(s, i - args, t[size_t(i - args)].value)) return t[size_t(i - args)].value;
    return -1;
}

// The page whose IPageStart statement starts at instruction i, or -1.
int32_t pageAt(const ScriptSlot& s, int32_t i) {
    const auto& t = tokens(s);
    if (i < 0 || size_t(i) >= t.size()) return -1;
    return SAVisPageStartAt(s, i, t[size_t(i)].value) ? t[size_t(i)].value : -1;
}

bool isStatementEnd(const ScrToken& t) { return isCommand(t, gScrSpecialIds[kSpStatementEnd]); }

// The statement from instruction i to its end, as it reads: strings by their text, commands
// without their source positions.
uint32_t statementHash(const ScriptSlot& s, int32_t i) {
    const auto& t = tokens(s);
    uint32_t h = gsx::kFnv32Basis;
    for (int32_t n = 0; size_t(i) < t.size() && n < kCheckedTokens; ++i, ++n) {
        const ScrToken& k = t[size_t(i)];
        h = fnv(h, uint32_t(k.kind) | uint32_t(k.count) << 8 | uint32_t(uint16_t(k.code)) << 16);
        if (isString(k)) {
            const std::string_view text = s.text(k.value);
            h = fnv(h, gsx::fnv1a32(gsx::kFnv32Basis, text.data(), text.size()));
        } else if (k.kind != kTokCommand) h = fnv(h, uint32_t(k.value));
        if (isStatementEnd(k)) break;
    }
    return h;
}

// The label nearest before or at instruction i: its target, and its name hashed (0: none,
// the module's start).
struct LabelBefore {
    int32_t target = 0;
    uint32_t name = 0;
};

LabelBefore labelBefore(const ScriptSlot& s, int32_t i) {
    LabelBefore best;
    for (const ScrLabel& l : s.image.labels) {
        if (l.target < 0 || l.target > i || (best.name && l.target <= best.target)) continue;
        best = {l.target, nameHash(s.text(l.nameOffset))};
    }
    return best;
}

// The one label whose name hashes to h: its target, -1 when none or more than one.
int32_t labelNamed(const ScriptSlot& s, uint32_t h) {
    int32_t found = -1;
    for (const ScrLabel& l : s.image.labels) {
        if (l.target < 0 || nameHash(s.text(l.nameOffset)) != h) continue;
        if (found >= 0 && found != l.target) return -1;
        found = l.target;
    }
    return found;
}

int32_t statementsBetween(const ScriptSlot& s, int32_t from, int32_t to) {
    int32_t n = 0;
    for (int32_t i = from; i < to; ++i) n += isStatementEnd(tokens(s)[size_t(i)]) ? 1 : 0;
    return n;
}

// Described places, by module image and instruction: the stacks under a page seldom change.
std::unordered_map<uint64_t, SavedPlace> gDescribed;

SavedPlace describedPlace(const ScriptSlot& s, int32_t ip) {
    const uint64_t k = uint64_t(s.fingerprint) << 32 | uint32_t(ip);
    if (const auto it = gDescribed.find(k); it != gDescribed.end()) return it->second;
    if (gDescribed.size() >= 4096) gDescribed.clear();
    return gDescribed[k] = SAVdescribePlace(s, ip);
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
    SavedPlace p = describedPlace(*s, offset / kToken);
    p.owner = owner;
    p.frame = frame;
    p.offset = offset;
    p.image = s->fingerprint;
    out.push_back(p);
}

}  // namespace

SavedPlace SAVdescribePlace(const ScriptSlot& s, int32_t ip) {
    SavedPlace p{};
    if (const uint32_t called = calledLabel(s, ip - 1)) {
        p.kind = kPlaceAfterCall;
        p.key = called;
        for (int32_t i = 0; i < ip - 1; ++i) p.count += calledLabel(s, i) == called ? 1 : 0;
        return p;
    }
    if (const int32_t page = pageAt(s, ip); page >= 0) return p.kind = kPlacePage, p.key = uint32_t(page), p;
    if (const int32_t page = pageCommand(s, ip - 1); page >= 0)
        return p.kind = kPlacePage, p.key = uint32_t(page), p.count = 1, p;
    const LabelBefore l = labelBefore(s, ip);
    if (l.name && l.target == ip && labelNamed(s, l.name) == ip) return p.kind = kPlaceLabel, p.key = l.name, p;
    p.kind = kPlaceStatement;
    p.key = l.name;
    p.count = statementsBetween(s, l.target, ip);
    p.check = statementHash(s, ip);
    return p;
}

int32_t SAVfindPlace(const ScriptSlot& s, const SavedPlace& p, int32_t savedIp) {
    const auto& t = tokens(s);
    switch (p.kind) {
        case kPlaceAfterCall: {
            int32_t n = p.count;
            for (int32_t i = 0; size_t(i) < t.size(); ++i)
                if (calledLabel(s, i) == p.key && n-- == 0) return i + 1;
            return -1;
        }
        case kPlacePage: {
            if (p.key >= uint32_t(kPageTableSize)) return -1;
            const int32_t at = SAVnearestPageStart(s, int32_t(p.key), savedIp);
            if (at < 0 || p.count == 0) return at;
            for (const int32_t args : {1, 2})
                if (pageCommand(s, at + args) == int32_t(p.key)) return at + args + 1;
            return -1;
        }
        case kPlaceLabel: return labelNamed(s, p.key);
        case kPlaceStatement: {
            int32_t i = p.key ? labelNamed(s, p.key) : 0;
            if (i < 0) return -1;
            for (int32_t n = p.count; n > 0 && size_t(i) < t.size(); ++i) n -= isStatementEnd(t[size_t(i)]) ? 1 : 0;
            if (size_t(i) > t.size() || statementHash(s, i) != p.check) return -1;
            return i;
        }
        default: return -1;
    }
}

bool SAVplausiblePlace(const ScriptSlot& s, int32_t ip) {
    const auto& t = tokens(s);
    if (ip < 0 || size_t(ip) > t.size()) return false;
    if (ip == 0 || t[size_t(ip - 1)].kind == kTokCommand) return true;
    return std::any_of(s.image.labels.begin(), s.image.labels.end(), [&](const ScrLabel& l) { return l.target == ip; });
}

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
    std::vector<uint8_t> block;
    eachSpareFrame(snap, [&](size_t offset) {
        block.insert(block.end(), &snap.bytes[offset], &snap.bytes[offset] + snap::kCallFrame);
    });
    std::vector<SavedPlace> places;
    if (block.size() < kHead || std::memcmp(block.data(), kMagic, 4) != 0) return places;
    const size_t count = gsx::readLE32(&block[4]);
    if (count > (block.size() - kHead) / sizeof(SavedPlace) || gsx::readLE32(&block[8]) != blockSum(block, count))
        return places;
    places.resize(count);
    for (size_t i = 0; i < count; ++i) gsx::loadRecordLE(places[i], &block[kHead + i * sizeof(SavedPlace)]);
    return places;
}

void SAVplacesInit() { gDescribed.clear(); }
