// EvtCtrl: defining the scheduler's tables, editing and searching the queues, the daily
// step, event definitions and their state bytes. The calendar's and the map screen's
// sub-commands live in files of their own.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/cp932.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "simulation/evt_sched.h"
#include "simulation/sim_vars.h"
#include "simulation/sim_state.h"

namespace {

int32_t arg(ArgCursor& c, int32_t preset = 0) { return SCRargInt(c, preset); }
// A variable number; a missing one names nothing.
int32_t var(ArgCursor& c) { return SCRargInt(c, -1); }

// The text passes through a zeroed buffer and the whole buffer is copied, so bytes that SCRgetStr
// leaves untouched reach the record as zeros instead of remains of an older name.
void readName(ArgCursor& c, char (&out)[kEvtNameSize]) {
    char buf[kEvtNameSize] = {};
    SCRgetStr(c, buf);
    std::memcpy(out, buf, sizeof buf);
}

// Clearing the field first and asking safeCut for at most kEvtNameSize - 1 bytes keeps a zero at
// the end, whatever the length of the text.
void copyName(char (&out)[kEvtNameSize], const std::string& text) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, text.data(), gsx::safeCut(text, kEvtNameSize - 1));
}

// Looks only at the first count records. When an id occurs twice the lower index wins, and -1
// means that no record has it.
template <typename T, size_t N>
int32_t findById(const std::array<T, N>& table, int32_t count, int32_t id) {
    for (int32_t i = 0; i < count; ++i)
        if (table[size_t(i)].id == id) return i;
    return -1;
}

// The record with that id, or a new one at the end; null when the table is full.
template <typename T, size_t N>
T* defineById(std::array<T, N>& table, int32_t& count, int32_t id, bool* created = nullptr) {
    const int32_t i = findById(table, count, id);
    if (created) *created = i < 0;
    // A known id gets its record back with the old contents, so callers that set only some fields
    // keep the rest.
    if (i >= 0) return &table[size_t(i)];
    if (count >= int32_t(N)) return nullptr;
    T& r = table[size_t(count++)];
    // The slot may still hold older data, so it is reset before the id goes in.
    r = T{};
    r.id = id;
    return &r;
}

bool queueInside(int32_t q) { return q >= 0 && q < kEvtQueueCount; }

// Only the name is replaced. Animation rows set through setPlaceRow survive, and either command
// may be the first to create the place.
void definePlace(ArgCursor& c) {
    const int32_t id = arg(c);
    char name[kEvtNameSize] = {};
    readName(c, name);
    if (EvtPlace* p = defineById(gSim.evtPlaces, gSim.evtPlaceCount, id)) std::memcpy(p->name, name, sizeof name);
}

void setPlaceRow(ArgCursor& c) {
    const int32_t id = arg(c), row = arg(c);
    EvtAnimStep steps[kEvtAnimSteps] = {};
    // The comma operator fixes the reading order: cell, then hold, for each step in turn. The
    // steps are read before the row is tested, so a bad row creates no place.
    for (EvtAnimStep& s : steps) s.cell = arg(c), s.hold = arg(c);
    if (row < 0 || row > 1) return;
    if (EvtPlace* p = defineById(gSim.evtPlaces, gSim.evtPlaceCount, id))
        std::memcpy(p->anim[row], steps, sizeof steps);
}

void defineActor(ArgCursor& c) {
    EvtActor a{};
    a.id = arg(c);
    readName(c, a.name);
    // The numbers fill the fields from mapX on in declaration order, so the order of the fields in
    // EvtActor is the script's argument order. Moving one shifts the values.
    int32_t* v = &a.mapX;
    for (int32_t i = 0; i < 12; ++i) v[i] = arg(c);
    if (EvtActor* r = defineById(gSim.evtActors, gSim.evtActorCount, a.id)) *r = a;
}

void defineEvent(ArgCursor& c) {
    EvtDefinition d{};
    // Here the name comes before the id, the reverse of defineActor. The record is replaced as a
    // whole, so a redefinition keeps nothing of the old one.
    readName(c, d.name);
    d.id = arg(c);
    int32_t* v = &d.stateVar;
    for (int32_t i = 0; i < 13; ++i) v[i] = arg(c);
    if (EvtDefinition* r = defineById(gSim.evtDefs, gSim.evtDefCount, d.id)) *r = d;
}

// q must already be in range; CmdEvtCtrl checks it or loops over the valid queues.
void emptyQueue(int32_t q) {
    gSim.evtQueueEvent[size_t(q)].fill(0);
    gSim.evtQueueDays[size_t(q)].fill(0);
    gSim.evtQueueCount[size_t(q)] = 0;
    gSim.evtQueueCat[size_t(q)].fill(0);
}

// Removes every entry the test picks, looking at the same position again after a removal.
template <typename Pick>
void removeWhere(Pick pick) {
    for (int32_t q = 0; q < kEvtQueueCount; ++q)
        for (int32_t s = 0; s < gSim.evtQueueCount[size_t(q)] && s < kEvtQueueSlots;) {
            // Only a successful removal keeps s in place. If SLGqueueRemove refuses, s moves on,
            // so the loop still ends.
            if (pick(gSim.evtQueueEvent[size_t(q)][size_t(s)]) && SLGqueueRemove(q, s, true)) continue;
            ++s;
        }
}

// Queues hold indexes into evtDefs, not ids, so the id has to be looked up through the definition.
// An index without a definition matches nothing.
bool eventHasId(int32_t event, int32_t id) {
    const EvtDefinition* d = SLGevtDef(event);
    return d && d->id == id;
}

int32_t firstEventWithId(int32_t id) { return findById(gSim.evtDefs, gSim.evtDefCount, id); }

// Both variables are input and output, so repeated calls walk from hit to hit. After a miss both
// hold -1, and the next call starts again at the first queue.
void findNext(ArgCursor& c, bool byId) {
    const int32_t qVar = var(c), pVar = var(c), key = arg(c);
    // An event that does not exist is no search: the variables keep their values.
    if (key <= 0 || (byId ? firstEventWithId(key) < 0 : key >= gSim.evtDefCount)) return;
    // A coordinate without its variable starts at 0 and is not written back.
    int32_t q = std::max(SLGgetVar(qVar), 0);
    // The position after the largest one is past every queue's end, not a negative one.
    const int64_t pv = SLGgetVar(pVar);
    // The search begins behind the last hit. From queue 1, position 3, it goes on at position 4,
    // or at position 0 of queue 2 when queue 1 has only four entries.
    int64_t p = pv < 0 ? 0 : pv + 1;
    if (q < kEvtQueueCount && p >= gSim.evtQueueCount[size_t(q)]) ++q, p = 0;
    int32_t foundQ = -1, foundP = -1;
    for (; q < kEvtQueueCount && foundQ < 0; ++q, p = 0) {
        for (int32_t s = int32_t(p); s < gSim.evtQueueCount[size_t(q)] && s < kEvtQueueSlots; ++s) {
            const int32_t ev = gSim.evtQueueEvent[size_t(q)][size_t(s)];
            if (byId ? eventHasId(ev, key) : ev == key) {
                // The outer loop still raises q after a hit, so the queue is kept in foundQ.
                foundQ = q, foundP = s;
                break;
            }
        }
    }
    if (qVar >= 0) SLGsetVar(qVar, foundQ);
    if (pVar >= 0) SLGsetVar(pVar, foundP);
}

void readDefinition(ArgCursor& c) {
    int32_t v[14];
    for (int32_t& x : v) x = var(c);
    // The index variable sits behind the name, the ten fields and the draw result; the seed
    // variable comes last. A negative index is read as 0 and written back as 0, while one without
    // a definition comes back as -1.
    const int32_t indexVar = v[12];
    const int32_t index = std::max(SLGgetVar(indexVar), 0);
    const EvtDefinition* d = SLGevtDef(index);
    if (!d) {
        SLGsetVar(indexVar, -1);
        return;
    }
    SCRstoreText(v[0], int32_t(kEvtNameSize / 4), d->name);
    const int32_t fields[10] = {d->id,      d->stateVar, d->queue,      d->priority,   d->actorId,
                                d->placeId, d->spare,    d->weights[0], d->weights[1], d->weights[2]};
    for (int32_t i = 0; i < 10; ++i)
        if (v[1 + i] >= 0) SLGsetVar(v[1 + i], fields[i]);
    if (v[11] >= 0) {
        // The weights become running limits, in 64 bits so that the sums cannot wrap. Weights 10,
        // 20 and 30 give limits 10, 30 and 60: a draw of 25 yields 1, and a draw of 60 or more
        // would yield 3.
        const int64_t w1 = d->weights[0], w2 = w1 + d->weights[1], w3 = w2 + d->weights[2];
        // The bound is the 32-bit sum taken unsigned: a negative sum is a bound above 65,536.
        const int64_t r = SLGseededRandom(v[13], uint32_t(w3));
        SLGsetVar(v[11], r < w1 ? 0 : r < w2 ? 1 : r < w3 ? 2 : 3);
    }
    // Stored last, so the index wins if the script names the same variable for a field too.
    SLGsetVar(indexVar, index);
}

// The index is a plain number here, not a variable. The variables follow in readDefinition's order
// for the name and the ten fields, and a variable number out of range leaves its field as it was.
void writeDefinition(ArgCursor& c) {
    const int32_t index = arg(c, -1);
    int32_t v[11];
    for (int32_t& x : v) x = var(c);
    if (index < 0 || index >= gSim.evtDefCount) return;
    EvtDefinition& d = gSim.evtDefs[size_t(index)];
    if (SLGvarInside(v[0])) copyName(d.name, SCRvarString(v[0]));
    int32_t* fields[10] = {&d.id,      &d.stateVar, &d.queue,      &d.priority,   &d.actorId,
                           &d.placeId, &d.spare,    &d.weights[0], &d.weights[1], &d.weights[2]};
    for (int32_t i = 0; i < 10; ++i)
        if (SLGvarInside(v[1 + i])) *fields[i] = SLGgetVar(v[1 + i]);
}

// Variable numbers for the four bytes of a state value, lowest byte first. A negative number skips
// its byte.
struct ByteVars {
    int32_t v[4];
};
ByteVars byteVars(ArgCursor& c) {
    ByteVars b;
    for (int32_t& x : b.v) x = var(c);
    return b;
}

int32_t packBytes(int32_t target, const ByteVars& b) {
    uint32_t t = uint32_t(target);
    for (int32_t i = 0; i < 4; ++i) {
        if (b.v[i] < 0) continue;
        const uint32_t shift = uint32_t(8 * i);
        // Only the low eight bits of a variable go in and the other bytes stay. With target
        // 0x11223344 and a second variable holding 0x1AA, the result is 0x1122AA44.
        t = (t & ~(0xFFu << shift)) | ((uint32_t(SLGgetVar(b.v[i])) & 0xFF) << shift);
    }
    return int32_t(t);
}

// The cast to int8_t makes the bytes signed: 0xFF is stored as -1 and 0x80 as -128. packBytes
// turns these back into the same bytes.
void unpackBytes(int32_t source, const ByteVars& b) {
    for (int32_t i = 0; i < 4; ++i)
        if (b.v[i] >= 0) SLGsetVar(b.v[i], int8_t(uint32_t(source) >> (8 * i)));
}

void idAndIndex(ArgCursor& c) {
    const int32_t idVar = var(c), indexVar = var(c);
    int32_t id = SLGvarInside(idVar) ? SLGgetVar(idVar) : -1;
    int32_t index = SLGvarInside(indexVar) ? SLGgetVar(indexVar) : -1;
    // Whichever of the two is negative is derived from the other. When both are given they pass
    // through unchanged, without a check that they belong together.
    if (id < 0 && SLGevtDef(index)) id = gSim.evtDefs[size_t(index)].id;
    if (index < 0) index = firstEventWithId(id);
    SLGsetVar(idVar, id);
    SLGsetVar(indexVar, index);
}

// Ranks up to eight values from large to small and stores their indexes, not the values. Values 5,
// 9, 9 with an empty mask give 1, 2, 0, since the strict comparison lets the lower index win a
// tie.
void orderValues(ArgCursor& c) {
    const int32_t result = var(c), source = var(c), count = arg(c);
    uint32_t mask = uint32_t(arg(c));
    const int32_t n = std::clamp(count, 0, 8);
    int32_t values[8] = {};
    // The values are copied before a result is written, so the result variables may overlap the
    // source.
    for (int32_t i = 0; i < n; ++i) values[i] = SLGgetVar(source, i);
    for (int32_t j = 0; j < n; ++j) {
        int32_t best = -1;
        for (int32_t i = 0; i < n; ++i) {
            // Bit 4 * i + 1 leaves value i out. The script can set such bits beforehand, and each
            // ranked value gets its own bit below.
            if (mask & (1u << (4 * i + 1))) continue;
            if (values[i] > -999999 && (best < 0 || values[i] > values[best])) best = i;
        }
        // Once no value is left, because of the mask or because the rest are -999999 or less, the
        // remaining ranks receive -1.
        if (result >= 0) SLGsetVar(result, j, best);
        if (best >= 0) mask |= 1u << (4 * best + 1);
    }
}

}  // namespace

void CmdEvtCtrl(ArgCursor& c) {
    // Leaves before an argument is read, so no sub-command has an effect in this state.
    if (SCRreplayGuarded()) return;
    const int32_t sub = arg(c, -1);
    switch (sub) {
        case 1: definePlace(c); break;
        case 2: setPlaceRow(c); break;
        case 3: defineActor(c); break;
        case 4: defineEvent(c); break;
        case 16: {
            const int32_t q = arg(c, -1);
            // A negative or missing queue number empties every queue; one past the last queue does
            // nothing.
            if (q < 0) {
                for (int32_t i = 0; i < kEvtQueueCount; ++i) emptyQueue(i);
            } else if (queueInside(q)) {
                emptyQueue(q);
            }
            break;
        }
        case 17: {
            const int32_t q = arg(c, -1), pos = arg(c, -1);
            SLGqueueRemove(q, pos, true);
            break;
        }
        case 18: {
            const int32_t event = arg(c);
            // Index 0 is refused because 0 also stands for no event: emptyQueue fills the slots
            // with it, and sub-command 21 reports it behind a queue's end.
            if (event > 0) removeWhere([&](int32_t e) { return e == event; });
            break;
        }
        case 19: {
            const int32_t id = arg(c);
            if (id > 0) removeWhere([&](int32_t e) { return eventHasId(e, id); });
            break;
        }
        case 21: {
            const int32_t v = var(c), q = arg(c, -1), pos = arg(c, -1);
            // A position outside the slots leaves the variable alone, while a valid slot behind
            // the count stores 0.
            if (!queueInside(q) || pos < 0 || pos >= kEvtQueueSlots) break;
            SLGsetVar(v, pos < gSim.evtQueueCount[size_t(q)] ? gSim.evtQueueEvent[size_t(q)][size_t(pos)] : 0);
            break;
        }
        case 22: findNext(c, false); break;
        case 23: findNext(c, true); break;
        case 24: {
            const int32_t q = arg(c, -1), event = arg(c);
            if (event > 0) SLGqueueInsert(q, -1, event);
            break;
        }
        case 25: {
            const int32_t q = arg(c, -1), id = arg(c, -1);
            // An id of 0 is accepted here, unlike in sub-commands 19 and 23. The first definition
            // with the id is the one queued.
            if (id >= 0) SLGqueueInsert(q, -1, firstEventWithId(id));
            break;
        }
        case 28: {
            const int32_t q = arg(c, -1), pos = arg(c, -1), event = arg(c);
            // The position is tested first so that a missing one does not turn into the -1 that
            // sub-commands 24 and 25 pass.
            if (pos >= 0 && pos < kEvtQueueSlots && event > 0) SLGqueueInsert(q, pos, event);
            break;
        }
        case 29: {
            const int32_t q = arg(c, -1), pos = arg(c, -1), id = arg(c, -1);
            if (pos >= 0 && pos < kEvtQueueSlots && id >= 0) SLGqueueInsert(q, pos, firstEventWithId(id));
            break;
        }
        case 32: {
            const int32_t v = var(c), reseed = arg(c);
            if (reseed != 0) SYSseedRandom(SYSclockSeed());
            SLGsetVar(v, int32_t(gPlatform.randState));
            break;
        }
        case 33: readDefinition(c); break;
        case 34: writeDefinition(c); break;
        case 35: {
            const int32_t v = var(c);
            const ByteVars b = byteVars(c);
            if (SLGvarInside(v)) SLGsetVar(v, packBytes(SLGgetVar(v), b));
            break;
        }
        case 36: {
            const int32_t v = var(c);
            const ByteVars b = byteVars(c);
            if (SLGvarInside(v)) unpackBytes(SLGgetVar(v), b);
            break;
        }
        case 37:
        case 38: {
            const int32_t id = arg(c);
            const ByteVars b = byteVars(c);
            // Goes through every definition with the id, not just the first. When sub-command 38
            // finds several, they write to the same variables and the last one remains.
            for (int32_t i = 0; i < gSim.evtDefCount; ++i) {
                const int32_t sv = gSim.evtDefs[size_t(i)].stateVar;
                if (gSim.evtDefs[size_t(i)].id != id || !SLGvarInside(sv)) continue;
                if (sub == 37) SLGsetVar(sv, packBytes(SLGgetVar(sv), b));
                else unpackBytes(SLGgetVar(sv), b);
            }
            break;
        }
        case 39: idAndIndex(c); break;
        case 48: {
            const int32_t seed = var(c), age = arg(c);
            SLGdailyStep(seed, age);
            break;
        }
        case 49: SLGsortQueues(); break;
        case 50: {
            const int32_t v = var(c), q = arg(c, -1);
            // An empty queue gives -1 here, where sub-command 21 gives 0.
            if (queueInside(q)) SLGsetVar(v, gSim.evtQueueCount[size_t(q)] > 0 ? gSim.evtQueueEvent[size_t(q)][0] : -1);
            break;
        }
        case 51: SLGqueueRemove(arg(c, -1), 0, false); break;
        case 248: orderValues(c); break;
        case 0:
        case 31:
        case 64:
        case 65:
        // The cursor already stands behind the sub-command number, so the callee reads its own
        // arguments from there.
        case 66: SLGevtCalendarSub(sub, c); break;
        case 240:
        case 241:
        case 242: SLGevtMapSub(sub, c); break;
        default: break;
    }
}
