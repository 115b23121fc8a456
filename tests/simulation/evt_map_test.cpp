// The map screen: markers from queue 2, the phases, the marker animation and reveal, the
// portraits and the choice, driven frame by frame as a script would.
#include <cstring>

#include "common/char_record.h"
#include "script/char_table.h"
#include "graphics/paste.h"
#include "graphics/surface.h"
#include "platform/input/input_state.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "sim_fixture.h"
#include "simulation/evt_map.h"
#include "simulation/sim_state.h"

namespace {

class Map : public SimVm {
protected:
    void SetUp() override {
        SimVm::SetUp();
        SAVsetGlobalValue(25, 1);
        gPlatform.input = InputState{};
        DXGLcreateSurf(500, 200, 40, kSurfHeap);
        // Cells 0-4 side by side, 40 × 40 with the hot spot at the bottom centre.
        SurfCell cells[6] = {};
        for (int i = 0; i < 5; ++i) cells[i] = {40 * i, 0, 40, 40, 20, 40};
        DXGLsetCellTable(500, cells, 1);
        for (int n : {501, 502, 503}) DXGLcreateSurf(n, 800, 600, kSurfHeap);
        // Places 0 and 1 (the first place's events get no marker character).
        place(0, 10);
        EvtPlace& p = place(1, 20);
        p.anim[0][0] = {3, 4}, p.anim[0][1] = {4, 4}, p.anim[0][2] = {-2, 0};
        p.anim[1][0] = {1, 1}, p.anim[1][1] = {2, 1}, p.anim[1][2] = {-2, 1};
        actor(4, 100, 200, 30, 600, 300);
        actor(9, 400, 250, 20, 200, 300);
    }
    void TearDown() override {
        for (int n = 500; n < 520; ++n) DXGLfreeSurf(n);
        SimVm::TearDown();
    }
    EvtPlace& place(int32_t id, int32_t) {
        EvtPlace& p = gSim.evtPlaces[size_t(gSim.evtPlaceCount++)];
        p = EvtPlace{};
        p.id = id;
        return p;
    }
    EvtActor& actor(int32_t id, int32_t x, int32_t y, int32_t depth, int32_t px, int32_t py) {
        EvtActor& a = gSim.evtActors[size_t(gSim.evtActorCount++)];
        a = EvtActor{};
        a.id = id, a.mapX = x, a.mapY = y, a.depth = depth, a.portraitX = px, a.portraitY = py;
        a.redCode = a.greenCode = a.blueCode = -1;
        return a;
    }
    // An event of queue 2 for an actor at place 1.
    void queueEvent(int32_t actorId, int32_t mapLimit = 10, int32_t placeId = 1) {
        EvtDefinition& d = gSim.evtDefs[size_t(gSim.evtDefCount)];
        d = EvtDefinition{};
        d.id = 100 + gSim.evtDefCount, d.actorId = actorId, d.placeId = placeId, d.mapLimit = mapLimit, d.queue = 2;
        d.stateVar = -1;
        ASSERT_EQ(SLGqueueInsert(2, -1, gSim.evtDefCount++), 1);
    }
    void clearQueue2() {
        while (SLGqueueRemove(2, 0, true)) {}
        gSim.evtDefCount = 0;
    }
    int32_t markers() const {
        int32_t n = 0;
        for (int32_t i = 0; i < gSim.evtMapCount; ++i) n += SLGmapKindClass(gSim.evtMapEntries[size_t(i)].kind) == 0x21;
        return n;
    }
    CharRec& ch(int32_t n) { return *SCRcharAt(n); }
    uint32_t state = 0;
    void frame(int32_t chosen = -1) { state = SLGanimateMap(state, chosen); }
};

TEST_F(Map, OneMarkerPerActorWithinTheMapLimit) {
    queueEvent(4), queueEvent(4), queueEvent(9);
    SLGbuildMap();
    EXPECT_EQ(gSim.evtMapCount, 6);
    EXPECT_EQ(markers(), 2);
    const EvtMapEntry& m = gSim.evtMapEntries[4];
    EXPECT_EQ(m.kind, 0x2100);
    EXPECT_EQ(m.event, 0);
    EXPECT_EQ(m.place, 1);
    EXPECT_EQ(m.actor, 0);
    EXPECT_EQ(gSim.evtMapEntries[5].kind, 0x2101);
    EXPECT_EQ(gSim.evtMapEntries[5].event, 2);
    EXPECT_EQ(gSim.evtMapEntries[5].character, 521);
    ASSERT_NE(SCRcharAt(520), nullptr);
    EXPECT_EQ(ch(520).x, 100);
    EXPECT_EQ(ch(520).y, 200);
    EXPECT_EQ(ch(520).z, 30);
    EXPECT_EQ(ch(520).srcX, 120);  // cell 3
    EXPECT_EQ(ch(520).groupMask1, 0x12u);
    EXPECT_EQ(ch(520).extMode, 3);
    EXPECT_EQ(ch(515).z, 951);
    EXPECT_EQ(ch(516).z, 950);
    EXPECT_EQ(gSim.evtMapEntries[2].kind, 0x1300);
    EXPECT_EQ(gSim.evtMapEntries[2].actor, -1);

    // A map limit of 1 first in the queue: that marker alone.
    clearQueue2();
    gSim.evtDefCount = 0;
    queueEvent(4, 1), queueEvent(9);
    SLGbuildMap();
    EXPECT_EQ(markers(), 1);
    EXPECT_EQ(SCRcharAt(521), nullptr);
    // Limits of 0 and below end the markers there too, the lowest without wrapping.
    for (int32_t limit : {0, -1, INT32_MIN}) {
        clearQueue2();
        gSim.evtDefCount = 0;
        queueEvent(4, limit), queueEvent(9);
        SLGbuildMap();
        EXPECT_EQ(markers(), 1) << limit;
    }
    // The first place's events: an entry, no character.
    clearQueue2();
    gSim.evtDefCount = 0;
    queueEvent(9, 10, 0);
    SLGbuildMap();
    EXPECT_EQ(markers(), 1);
    EXPECT_EQ(SCRcharAt(520), nullptr);
}

TEST_F(Map, TheFadeInTakesNinetyCallsOrASkip) {
    queueEvent(4);
    SLGbuildMap();
    state = SLGmapState(0x100, 0);
    for (int i = 0; i < 90; ++i) {
        const int32_t counter = int32_t(state & 0xFFFF);
        frame();
        const int32_t alpha = ch(502).alpha;
        if (counter <= 30) {
            EXPECT_EQ(alpha, 0) << counter;
        } else if (counter == 45) {
            EXPECT_EQ(alpha, 28);
        } else if (counter >= 75) {
            EXPECT_EQ(alpha, 255) << counter;
        }
        EXPECT_EQ(ch(502).shown, 1);
        if (i < 89) {
            EXPECT_EQ(state, SLGmapState(0x100, uint32_t(i + 1)));
        }
    }
    EXPECT_EQ(state, 0x1010000u);
    state = SLGmapState(0x100, 10);
    gPlatform.input.words.pressed = 0x20;
    frame();
    EXPECT_EQ(state, 0x1010000u);
    gPlatform.input.words.pressed = 0;
    // With value 25 at 0 (as in a plain run) the timed phases skip at once.
    SAVsetGlobalValue(25, 0);
    state = SLGmapState(0x200, 0);
    frame();
    EXPECT_EQ(state, 0x2010000u);
}

TEST_F(Map, MarkerCellsFollowTheRowWithJumpsAndHoldsOfZero) {
    queueEvent(4);
    SLGbuildMap();
    state = SLGmapState(0x201, 0);
    const int32_t cells[] = {3, 3, 3, 4, 4, 4, 4, 3, 3, 3, 3, 4};
    for (int i = 0; i < 12; ++i) {
        frame();
        EXPECT_EQ(ch(520).srcX / 40, cells[i]) << "call " << i + 1;
        EXPECT_EQ(ch(520).shown, 1);
    }
    // A row of holds of 0 and a jump past the start: every call ends, inside the row.
    EvtPlace& p = gSim.evtPlaces[1];
    for (auto& s : p.anim[0]) s = {1, 0};
    p.anim[0][15] = {-40, 0};
    for (int i = 0; i < 50; ++i) {
        frame();
        EXPECT_GE(gSim.evtMapEntries[4].step, 0);
        EXPECT_LT(gSim.evtMapEntries[4].step, 16);
    }
}

TEST_F(Map, MarkersRiseOutOfTheirBaseLine) {
    queueEvent(4);
    SLGbuildMap();
    gPlatform.randState = 5;
    state = SLGmapState(0x200, 0);
    frame();
    const int32_t delay = gSim.evtMarkerDelay[4];
    EXPECT_EQ(delay % 5, 0);
    EXPECT_LE(delay, 25);
    // At counter 0 the whole height is under the line (t < 0) or is about to rise (t = 0).
    EXPECT_EQ(ch(520).srcH, 0);
    EXPECT_EQ(ch(520).y, 240);
    for (int c = 1; c < 30; ++c) {
        frame();
        const int32_t t = c - delay;
        const int32_t o = t < 0 ? 40 : t < 15 ? (15 - t) * 40 / 15 : 0;
        EXPECT_EQ(ch(520).srcH, 40 - o) << c;
        EXPECT_EQ(ch(520).y, 200 + o) << c;
    }
    EXPECT_EQ(state, 0x2010000u);
    // Sinking in 0x202 for all but the chosen entry.
    queueEvent(9);
    SLGbuildMap();
    state = SLGmapState(0x202, 0);
    for (int c = 0; c < 10; ++c) {
        frame(5);
        EXPECT_EQ(ch(520).srcH, 40 - (c < 8 ? c * 40 / 8 : 40)) << c;
        EXPECT_EQ(ch(521).srcH, 40) << c;
    }
    EXPECT_EQ(state, 0x2030000u);
}

TEST_F(Map, PointingOpensAPortraitAndAChoiceReportsIt) {
    queueEvent(4), queueEvent(9);
    SLGbuildMap();
    state = SLGmapState(0x201, 0);
    frame();
    // Marker 0 spans x 80-119, y 160-199 (hot spot at its bottom centre).
    gPlatform.input.mouseX = 90, gPlatform.input.mouseY = 170;
    MapChoice m = SLGpointMap(0x100);
    EXPECT_EQ(m.kind, -1);
    EXPECT_EQ(gSim.evtMapEntries[4].row, 1);
    EXPECT_EQ(gSim.evtMapEntries[2].subState, 0x100);
    EXPECT_EQ(gSim.evtMapEntries[2].actor, 0);
    for (int c = 1; c <= 8; ++c) {
        frame();
        if (c < 8) {
            EXPECT_FLOAT_EQ(ch(515).scaleX, float(c) * 0.125f) << c;
            EXPECT_EQ(ch(515).x, (100 * (8 - c) + 600 * c) / 8) << c;
            EXPECT_EQ(ch(515).y, (200 * (8 - c) + 300 * c) / 8) << c;
        }
        EXPECT_EQ(ch(515).shown, 1);
    }
    EXPECT_EQ(gSim.evtMapEntries[2].subState, 0x200);
    EXPECT_EQ(ch(515).x, 600);
    EXPECT_FLOAT_EQ(ch(515).scaleX, 1.0f);

    // To the other marker: B closes from where A was, A opens for the new actor.
    gPlatform.input.mouseX = 390, gPlatform.input.mouseY = 220;
    SLGpointMap(0x100);
    EXPECT_EQ(gSim.evtMapEntries[4].row, 0);
    EXPECT_EQ(gSim.evtMapEntries[5].row, 1);
    EXPECT_EQ(gSim.evtMapEntries[3].subState, 0x300);
    EXPECT_EQ(gSim.evtMapEntries[3].actor, 0);
    EXPECT_EQ(gSim.evtMapEntries[3].counter, 8);
    EXPECT_EQ(gSim.evtMapEntries[2].actor, 1);
    EXPECT_EQ(gSim.evtMapEntries[2].subState, 0x100);
    frame();
    EXPECT_EQ(gSim.evtMapEntries[3].counter, 6);
    EXPECT_EQ(ch(516).x, (100 * 2 + 600 * 6) / 8);
    EXPECT_EQ(ch(516).shown, 1);

    // The decide button released over it: the five results.
    gPlatform.input.words.released = 0x10;
    m = SLGpointMap(0x100);
    EXPECT_EQ(m.kind, 0x2101);
    EXPECT_EQ(m.event, 1);
    EXPECT_EQ(m.entry, 5);
    EXPECT_EQ(m.x, 400);
    EXPECT_EQ(m.y, 250);
    m = SLGpointMap(0);
    EXPECT_EQ(m.kind, -1);
    EXPECT_EQ(m.event, -1);
    EXPECT_EQ(m.entry, -1);
    EXPECT_EQ(m.x, -1);
    EXPECT_EQ(m.y, -1);
    // A mode with bits 24-31: nothing is pointed at and A closes through B.
    SLGpointMap(0x1000000);
    EXPECT_EQ(gSim.evtMapEntries[5].row, 0);
    EXPECT_EQ(gSim.evtMapEntries[2].actor, -1);
    EXPECT_EQ(gSim.evtMapEntries[3].subState, 0x300);
    EXPECT_EQ(gSim.evtMapEntries[3].actor, 1);
}

TEST_F(Map, TheHitMapPointsByColourCode) {
    queueEvent(4), queueEvent(9);
    SLGbuildMap();
    // The hit value is the hit test's pixel plus character 503's colour key, wrapping: with
    // the default key 0xFFFFFF that is the pixel's colour less one and alpha 0.
    struct Case {
        const char* name;
        uint32_t pixel;  // as the hit map holds it, 0xAARRGGBB
        uint32_t drawFlags, key;
        int32_t divisor, code;  // actor 9's blue test
        int32_t row;
    };
    const Case cases[] = {
        {"blue 0x41 less one is 0x40: code 1", 0xFF000041u, 0, 0xFFFFFFu, 64, 1, 1},
        {"blue 0x40 less one is 0x3F: code 0, not 1", 0xFF000040u, 0, 0xFFFFFFu, 64, 1, 0},
        {"0x3F matches code 0", 0xFF000040u, 0, 0xFFFFFFu, 64, 0, 1},
        {"a key the hit test takes off comes back", 0xFF000040u, 0x2, 0x000010u, 64, 1, 1},
        {"a key without draw flag 0x2 is added too", 0xFF000030u, 0, 0x000010u, 64, 1, 1},
        {"a divisor of 0 switches the test off", 0xFF000041u, 0, 0xFFFFFFu, 0, 1, 0},
    };
    SurfRec* s = DXGLsurf(503);
    uint8_t* px = s->memory.get() + 500 * s->pitch + 700 * 4;
    gPlatform.input.mouseX = 700, gPlatform.input.mouseY = 500;  // far from both markers
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSim.evtActors[1].blueDivisor = c.divisor, gSim.evtActors[1].blueCode = c.code;
        SCRcharAt(503)->drawFlags = c.drawFlags;
        SCRcharAt(503)->colourKey = c.key;
        std::memcpy(px, &c.pixel, 4);
        SLGpointMap(0x1000000);  // nothing pointed: every row 0
        SLGpointMap(0);
        EXPECT_EQ(gSim.evtMapEntries[5].row, c.row);
        EXPECT_EQ(gSim.evtMapEntries[4].row, 0);
    }
}

TEST_F(Map, EntriesNamingNothingTouchNothing) {
    queueEvent(4);
    SLGbuildMap();
    // After a load the definitions may be fewer or none, and an entry's indexes stale.
    gSim.evtMapEntries[4].place = 15, gSim.evtMapEntries[4].actor = 127, gSim.evtMapEntries[4].event = 1023;
    gSim.evtMapEntries[2].actor = 100, gSim.evtMapEntries[2].subState = 0x100;
    gSim.evtMapEntries[3].character = 1500;
    gSim.evtDefCount = 0, gSim.evtActorCount = 0, gSim.evtPlaceCount = 0;
    for (uint32_t phase : {0x100u, 0x200u, 0x201u, 0x202u, 0x300u}) {
        state = SLGmapState(phase, 0);
        frame(4);
        SLGpointMap(0x100);
    }
    ASSERT_NE(SCRcharAt(kMainTask), nullptr);
    SLGbuildMap();
    EXPECT_EQ(markers(), 0);
}

}  // namespace
