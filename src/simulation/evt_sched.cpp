// The scheduler's tables and the edits that keep the queues and their category counts
// together.
#include "simulation/evt_sched.h"

#include <algorithm>
#include <climits>

#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "simulation/sim_vars.h"
#include "simulation/sim_state.h"


namespace {

bool queueInside(int32_t q) { return q >= 0 && q < kEvtQueueCount; }

// The category of a queued event, or -1: an index that names no definition counts as none.
int32_t categoryOf(int32_t event) {
    const EvtDefinition* d = SLGevtDef(event);
    return d && d->placeId >= 0 && d->placeId < kEvtCategoryCount ? d->placeId : -1;
}

bool queueHolds(int32_t q, int32_t event) {
    for (int32_t s = 0; s < gSim.evtQueueCount[size_t(q)]; ++s)
        if (gSim.evtQueueEvent[size_t(q)][size_t(s)] == event) return true;
    return false;
}

// One draw under the seed rule: the system's generator comes out as it went in.
uint32_t seededRandom(int32_t seedVar, uint32_t n) {
    const uint32_t saved = gPlatform.randState;
    const bool seeded = SLGvarInside(seedVar);
    if (seeded) gPlatform.randState = uint32_t(SLGgetVar(seedVar));
    const uint32_t r = SYSrandom(n);
    // The advanced state must go to the variable before the next line puts the system's state
    // back, or the following draw would repeat this one.
    if (seeded) SLGsetVar(seedVar, int32_t(gPlatform.randState));
    gPlatform.randState = saved;
    return r;
}

}  // namespace

uint32_t SLGseededRandom(int32_t seedVar, uint32_t n) { return seededRandom(seedVar, n); }

const EvtDefinition* SLGevtDef(int32_t index) {
    // Bounded by the number of definitions in use, not by the size of the array.
    return index >= 0 && index < gSim.evtDefCount ? &gSim.evtDefs[size_t(index)] : nullptr;
}
const EvtPlace* SLGevtPlace(int32_t index) {
    return index >= 0 && index < gSim.evtPlaceCount ? &gSim.evtPlaces[size_t(index)] : nullptr;
}
const EvtActor* SLGevtActor(int32_t index) {
    return index >= 0 && index < gSim.evtActorCount ? &gSim.evtActors[size_t(index)] : nullptr;
}

int32_t SLGqueueRemove(int32_t queue, int32_t pos, bool countCategory) {
    if (!queueInside(queue)) return 0;
    const size_t q = size_t(queue);
    int32_t& count = gSim.evtQueueCount[q];
    if (pos < 0 || pos >= count || pos >= kEvtQueueSlots) return 0;
    // The category is looked up before the shift below overwrites the slot. Without countCategory
    // the category count keeps its value.
    if (countCategory) {
        const int32_t cat = categoryOf(gSim.evtQueueEvent[q][size_t(pos)]);
        if (cat >= 0) --gSim.evtQueueCat[q][size_t(cat)];
    }
    const int32_t last = std::min(count, kEvtQueueSlots) - 1;
    // Closes the gap from the front. With a count of 4 and pos 1, slots 2 and 3 move to 1 and 2,
    // slot 3 is cleared and the count becomes 3.
    for (int32_t s = pos; s < last; ++s) {
        gSim.evtQueueEvent[q][size_t(s)] = gSim.evtQueueEvent[q][size_t(s + 1)];
        gSim.evtQueueDays[q][size_t(s)] = gSim.evtQueueDays[q][size_t(s + 1)];
    }
    // The freed slot must be zeroed, since the stored block is refused when a slot past the count
    // holds anything.
    gSim.evtQueueEvent[q][size_t(last)] = 0;
    gSim.evtQueueDays[q][size_t(last)] = 0;
    --count;
    return 1;
}

int32_t SLGqueueInsert(int32_t queue, int32_t pos, int32_t event) {
    const EvtDefinition* d = SLGevtDef(event);
    if (!queueInside(queue) || !d) return 0;
    const size_t q = size_t(queue);
    int32_t& count = gSim.evtQueueCount[q];
    if (count >= kEvtQueueLimit || count < 0) return 0;
    // A position outside the queue, such as the daily step's -1, appends.
    if (pos < 0 || pos > count) pos = count;
    // Runs from the back so that each entry is copied before it is overwritten. As the count is at
    // most 14 here, slot 15 is never written.
    for (int32_t s = count; s > pos; --s) {
        gSim.evtQueueEvent[q][size_t(s)] = gSim.evtQueueEvent[q][size_t(s - 1)];
        gSim.evtQueueDays[q][size_t(s)] = gSim.evtQueueDays[q][size_t(s - 1)];
    }
    gSim.evtQueueEvent[q][size_t(pos)] = event;
    // A duration of zero or less never runs out, because the daily step counts down only positive
    // values.
    gSim.evtQueueDays[q][size_t(pos)] = d->duration;
    ++count;
    const int32_t cat = categoryOf(event);
    if (cat >= 0) ++gSim.evtQueueCat[q][size_t(cat)];
    return 1;
}

// Ageing comes first, so an event that expires today frees its slot and its category place and can
// be drawn again in the same call.
void SLGdailyStep(int32_t seedVar, int32_t age) {
    if (age != 0) {
        for (int32_t q = 0; q < kEvtQueueCount; ++q) {
            for (int32_t s = 0; s < gSim.evtQueueCount[size_t(q)];) {
                int32_t& days = gSim.evtQueueDays[size_t(q)][size_t(s)];
                if (days > 0 && --days == 0) {
                    SLGqueueRemove(q, s, true);
                    // The next entry has slid into slot s, so s stays put; advancing would skip
                    // that entry's day.
                    continue;
                }
                ++s;
            }
        }
    }
    for (int32_t i = 0; i < gSim.evtDefCount; ++i) {
        const EvtDefinition& d = gSim.evtDefs[size_t(i)];
        // Only the low byte counts, read as signed: 1-127 lets the event in, while 200 reads as
        // -56 and keeps it out.
        if (d.stateVar < 0 || int8_t(SLGgetVar(d.stateVar)) <= 0) continue;
        const int32_t q = int32_t(uint8_t(d.queue));
        if (q >= kEvtQueueCount || queueHolds(q, i)) continue;
        const int32_t cat = categoryOf(i);
        // A negative limit means no limit.
        if (cat >= 0 && d.categoryLimit >= 0 && gSim.evtQueueCat[size_t(q)][size_t(cat)] >= d.categoryLimit) continue;
        if (gSim.evtQueueCount[size_t(q)] >= kEvtQueueLimit) continue;
        // The draw comes after all the other tests, so definitions they skip leave the seed
        // untouched; moving it would change later results. The 64-bit comparison keeps a negative
        // chance from turning into a huge unsigned number and always passing.
        if (int64_t(seededRandom(seedVar, 100)) < int64_t(d.chance)) SLGqueueInsert(q, -1, i);
    }
}

void SLGsortQueues() {
    for (int32_t q = 0; q < kEvtQueueCount; ++q) {
        auto& ev = gSim.evtQueueEvent[size_t(q)];
        auto& days = gSim.evtQueueDays[size_t(q)];
        const int32_t n = std::min(gSim.evtQueueCount[size_t(q)], kEvtQueueSlots);
        auto priority = [](int32_t e) {
            const EvtDefinition* d = SLGevtDef(e);
            // Events without a definition sort to the end.
            return d ? d->priority : INT32_MIN;
        };
        // Selection sort that swaps events and days together, so each event keeps its own days.
        // Events 7, 3 and 9 with priorities 5, 5 and 8 end up as 9, 3, 7.
        for (int32_t i = 0; i + 1 < n; ++i) {
            int32_t best = i;
            for (int32_t j = i + 1; j < n; ++j) {
                const int32_t pj = priority(ev[size_t(j)]), pb = priority(ev[size_t(best)]);
                if (pj > pb || (pj == pb && ev[size_t(j)] < ev[size_t(best)])) best = j;
            }
            std::swap(ev[size_t(i)], ev[size_t(best)]);
            std::swap(days[size_t(i)], days[size_t(best)]);
        }
    }
}
