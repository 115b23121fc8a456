#pragma once
// The simulation room's state in one record, with its start values; SLGresetState puts all of
// it back at once, so a table added here cannot be left out of a reset. The calendar's name
// tables and month lengths are constants and stay apart.
#include <array>
#include <cstdint>

#include "simulation/cal_astro.h"
#include "simulation/calendar.h"
#include "simulation/evt_queue.h"
#include "simulation/evt_sched.h"
#include "simulation/slg_action.h"

struct SimState {
    // The calendar: its plan entries, today and the days of the window.
    CalendarState calendar{};
    LunarDate lunarDate{};
    // The two folders of the plan-file search (set by the scheduler's reset).
    std::array<char, 260> planBaseFolder{};
    std::array<char, 260> planFolder{};

    // The event queues and the map's entries (saved in the event block).
    EvtQueueSlots evtQueueEvent{};
    EvtQueueSlots evtQueueDays{};
    std::array<int32_t, kEvtQueueCount> evtQueueCount{};
    std::array<std::array<int32_t, kEvtCategoryCount>, kEvtQueueCount> evtQueueCat{};
    std::array<EvtMapEntry, kEvtMapEntryMax> evtMapEntries{};
    int32_t evtMapCount = 0;
    // Start delays of the marker reveal (frames), one per entry; not saved.
    std::array<int32_t, kEvtMapEntryMax> evtMarkerDelay{};

    // The scheduler's tables.
    std::array<EvtPlace, kEvtPlaceMax> evtPlaces{};
    int32_t evtPlaceCount = 0;
    std::array<EvtActor, kEvtActorMax> evtActors{};
    int32_t evtActorCount = 0;
    std::array<EvtDefinition, kEvtDefMax> evtDefs{};
    int32_t evtDefCount = 0;

    // The simulation actions and their registers.
    SlgState slg{};
};

extern SimState gSim;

// Puts the whole room back in its start state (game start and tests).
void SLGresetState();
