// The engine's start fills, through each room's own filler, every slot of the lower rooms'
// hook records that the game calls: a table over the records' members.
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/hooks.h"
#include "graphics/graphics_hooks.h"
#include "platform/platform_hooks.h"
#include "save/save_hooks.h"
#include "script/script_hooks.h"
#include "sound/sound_hooks.h"
#include "text/msg_hooks.h"

namespace {

// Both the record and the member are template arguments, so each instantiation is a separate plain
// function whose address fits Slot::set. Live is a reference to the global record, so the slot is
// read when the function is called, not when the table is built.
template <auto& Live, auto Member>
bool isSet() {
    return Live.*Member != nullptr;
}

struct Slot {
    const char* name;
    // The record's address serves as its identity: the counting test matches it against Record::at
    // to find which rows belong to which record.
    const void* record;
    bool (*set)();
    // Filled by the engine's start (a test's program fills the others itself).
    bool filled;
};

// A member added to a hook record needs a row here, or the count test fails for that record. The
// false row is checked as strictly as the others: that slot must still be null after the engine's
// fill.
const Slot kSlots[] = {
    {"platform getVar", &gPlatformHooks, isSet<gPlatformHooks, &PlatformHooks::getVar>, true},
    {"platform refreshMenuInput", &gPlatformHooks, isSet<gPlatformHooks, &PlatformHooks::refreshMenuInput>, true},
    {"platform loadSurf", &gPlatformHooks, isSet<gPlatformHooks, &PlatformHooks::loadSurf>, true},
    {"platform freeSurf", &gPlatformHooks, isSet<gPlatformHooks, &PlatformHooks::freeSurf>, true},
    {"script bindHandlers", &gScriptHooks, isSet<gScriptHooks, &ScriptHooks::bindHandlers>, true},
    {"script handlersBound", &gScriptHooks, isSet<gScriptHooks, &ScriptHooks::handlersBound>, false},
    {"script performLoad", &gScriptHooks, isSet<gScriptHooks, &ScriptHooks::performLoad>, true},
    {"script initFonts", &gScriptHooks, isSet<gScriptHooks, &ScriptHooks::initFonts>, true},
    {"script deleteFonts", &gScriptHooks, isSet<gScriptHooks, &ScriptHooks::deleteFonts>, true},
    {"graphics surfListing", &gGraphicsHooks, isSet<gGraphicsHooks, &GraphicsHooks::surfListing>, true},
    {"graphics infoFileKey", &gGraphicsHooks, isSet<gGraphicsHooks, &GraphicsHooks::infoFileKey>, true},
    {"graphics infoFileName", &gGraphicsHooks, isSet<gGraphicsHooks, &GraphicsHooks::infoFileName>, true},
    {"graphics findInfoFile", &gGraphicsHooks, isSet<gGraphicsHooks, &GraphicsHooks::findInfoFile>, true},
    {"graphics infoFileValue", &gGraphicsHooks, isSet<gGraphicsHooks, &GraphicsHooks::infoFileValue>, true},
    {"graphics storeSnapshotThumb", &gGraphicsHooks, isSet<gGraphicsHooks, &GraphicsHooks::storeSnapshotThumb>, true},
    {"graphics waitMark", &gGraphicsHooks, isSet<gGraphicsHooks, &GraphicsHooks::waitMark>, true},
    {"sound musicFileKey", &gSoundHooks, isSet<gSoundHooks, &SoundHooks::musicFileKey>, true},
    {"message applyStopRequests", &gMsgHooks, isSet<gMsgHooks, &MsgHooks::applyStopRequests>, true},
    {"message setGlobalValue", &gMsgHooks, isSet<gMsgHooks, &MsgHooks::setGlobalValue>, true},
    {"message pageFlags", &gMsgHooks, isSet<gMsgHooks, &MsgHooks::pageFlags>, true},
    {"save writeEvtBlock", &gSaveHooks, isSet<gSaveHooks, &SaveHooks::writeEvtBlock>, true},
    {"save checkEvtBlock", &gSaveHooks, isSet<gSaveHooks, &SaveHooks::checkEvtBlock>, true},
    {"save readEvtBlock", &gSaveHooks, isSet<gSaveHooks, &SaveHooks::readEvtBlock>, true},
};

// Counts slots by size, which holds only while a record consists of nothing but function pointers.
// With 8-byte pointers, the four platform rows answer to a 32-byte record: 32 / 8 = 4. A member of
// another kind would upset the count.
template <class R>
constexpr std::size_t slotsOf() {
    return sizeof(R) / sizeof(void (*)());
}

struct Record {
    const char* name;
    const void* at;
    std::size_t slots;
};

// A new hook record needs an entry here as well as its rows in kSlots, since only the records
// listed here are counted.
const Record kRecords[] = {
    {"platform", &gPlatformHooks, slotsOf<PlatformHooks>()},
    {"script", &gScriptHooks, slotsOf<ScriptHooks>()},
    {"graphics", &gGraphicsHooks, slotsOf<GraphicsHooks>()},
    {"sound", &gSoundHooks, slotsOf<SoundHooks>()},
    {"message", &gMsgHooks, slotsOf<MsgHooks>()},
    {"save", &gSaveHooks, slotsOf<SaveHooks>()},
};

TEST(EngineHooks, TheTableNamesEverySlotOfEveryHookRecord) {
    for (const Record& r : kRecords) {
        std::size_t rows = 0;
        // The comparison adds 0 or 1, so rows ends as the number of table rows that carry this
        // record's address.
        for (const Slot& s : kSlots) rows += s.record == r.at;
        EXPECT_EQ(rows, r.slots) << r.name;
    }
}

TEST(EngineHooks, TheEngineFillsEverySlotTheGameCalls) {
    // The records are globals shared by the whole test program, so they are copied here and put
    // back at the end; otherwise later tests would run with the bare engine fill and lose what the
    // program had set itself.
    const PlatformHooks platform = gPlatformHooks;
    const ScriptHooks script = gScriptHooks;
    const GraphicsHooks graphics = gGraphicsHooks;
    const SoundHooks sound = gSoundHooks;
    const MsgHooks msg = gMsgHooks;
    const SaveHooks save = gSaveHooks;
    // Emptying the records first makes the check mean something: a slot found set afterwards was
    // filled by ENGinstallHooks, not left over from the program's start.
    gPlatformHooks = {};
    gScriptHooks = {};
    gGraphicsHooks = {};
    gSoundHooks = {};
    gMsgHooks = {};
    gSaveHooks = {};

    ENGinstallHooks();
    // EXPECT rather than ASSERT, so that one wrong slot neither hides the rest nor returns before
    // the records are restored.
    for (const Slot& s : kSlots) EXPECT_EQ(s.set(), s.filled) << s.name;

    gPlatformHooks = platform;
    gScriptHooks = script;
    gGraphicsHooks = graphics;
    gSoundHooks = sound;
    gMsgHooks = msg;
    gSaveHooks = save;
}

}  // namespace
