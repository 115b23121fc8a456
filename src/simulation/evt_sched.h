#pragma once
// The event scheduler: places, actors and event definitions that scripts define, the daily
// step that draws events into the five queues, and the script command EvtCtrl that also
// reaches the calendar and the map screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "script/script_types.h"
#include "simulation/evt_queue.h"

inline constexpr int32_t kEvtPlaceMax = 16;
inline constexpr int32_t kEvtActorMax = 128;
inline constexpr int32_t kEvtDefMax = 1024;
inline constexpr int32_t kEvtAnimSteps = 16;
inline constexpr size_t kEvtNameSize = 32;  // 31 bytes and a terminator

struct EvtAnimStep {
    int32_t cell;  // negative: jump back that many steps
    int32_t hold;  // frames, as an absolute value
};

struct EvtPlace {
    int32_t id;
    char name[kEvtNameSize];
    EvtAnimStep anim[2][kEvtAnimSteps];  // row 0 idle, row 1 pointed at
};
static_assert(sizeof(EvtPlace) == 292 && std::is_standard_layout_v<EvtPlace>);

struct EvtActor {
    int32_t id;
    char name[kEvtNameSize];
    int32_t mapX, mapY;
    int32_t depth;
    int32_t portraitX, portraitY;
    int32_t spare;
    int32_t redDivisor, redCode;
    int32_t greenDivisor, greenCode;
    int32_t blueDivisor, blueCode;
};
static_assert(sizeof(EvtActor) == 84 && std::is_standard_layout_v<EvtActor>);

struct EvtDefinition {
    char name[kEvtNameSize];
    int32_t id;
    int32_t stateVar;
    int32_t queue;  // low byte
    int32_t priority;
    int32_t actorId;
    int32_t placeId;  // also the category, when 0-63
    int32_t categoryLimit;
    int32_t duration;
    int32_t spare;
    int32_t chance;
    int32_t mapLimit;
    int32_t weights[3];
};
static_assert(sizeof(EvtDefinition) == 88 && std::is_standard_layout_v<EvtDefinition>);


// The definition an index names, or null (also for one past a shrunken table).
const EvtDefinition* SLGevtDef(int32_t index);
const EvtPlace* SLGevtPlace(int32_t index);
const EvtActor* SLGevtActor(int32_t index);

// Queue edits as the commands make them; 0 when nothing changed.
int32_t SLGqueueRemove(int32_t queue, int32_t pos, bool countCategory);
int32_t SLGqueueInsert(int32_t queue, int32_t pos, int32_t event);
// The daily step: ages the entries (when age is not 0), then draws every definition.
void SLGdailyStep(int32_t seedVar, int32_t age);
// Orders every queue by priority, higher first; the lower event index between equals.
void SLGsortQueues();
// SYSrandom(n) on the seed variable's copy of the generator (when it names a variable, which
// then gets the new state); the system's generator is left as it was.
uint32_t SLGseededRandom(int32_t seedVar, uint32_t n);

void CmdEvtCtrl(ArgCursor& c);
// The calendar's and the map screen's sub-commands of EvtCtrl.
void SLGevtCalendarSub(int32_t sub, ArgCursor& c);
void SLGevtMapSub(int32_t sub, ArgCursor& c);
// Binds the simulation room's commands.
void SLGbindCommands();
