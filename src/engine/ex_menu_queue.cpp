// The popup menus' records and request queue, and ExCmdCtrl that scripts reach them through.
#include <algorithm>
#include <cstring>

#include "engine/ex_menus.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "engine/engine_state.h"

namespace {

// Keeps the popup menus' records and their waiting requests in gEngine.exMenus, and gives scripts
// and the engine one way in. CmdExCmdCtrl parses a script's arguments into the same SYSexCmdQueue
// call that the menus' frame step makes for itself. Requests are only stored here; SYSrunExCmd
// takes them from the front later. The queue is a packed array, entries 0 to count - 1 in use, and
// insertAt and removeAt shift the tail to keep it so.
bool menuOk(int32_t m) { return m >= 0 && m < kExMenuCount; }
// 0x3F0 is action 240 for menu 3. The result runs from 0 to 255, so it must be checked before it
// indexes a menu record.
int32_t menuOf(int32_t request) { return (request >> 8) & 0xFF; }
bool ofMenu(int32_t request, int32_t menu) { return menu < 0 || menuOf(request) == menu; }

// Queue index of the menu's request number `nth`, or -1.
int32_t findNth(int32_t menu, int32_t nth) {
    // nth counts down only on a match: with 0x100, 0x201, 0x1F0 queued, menu 1 and nth 1 give
    // index 2. A negative nth finds nothing.
    for (int32_t i = 0; i < gEngine.exMenus.queue.count; ++i)
        if (ofMenu(gEngine.exMenus.queue.req[i], menu) && nth-- == 0) return i;
    return -1;
}

void removeAt(int32_t i) {
    // The ranges overlap, hence memmove. With count 5 and i 1, three words slide down.
    std::memmove(&gEngine.exMenus.queue.req[i], &gEngine.exMenus.queue.req[i + 1],
                 size_t(gEngine.exMenus.queue.count - i - 1) * sizeof(int32_t));
    --gEngine.exMenus.queue.count;
}

void insertAt(int32_t i, int32_t request) {
    if (gEngine.exMenus.queue.count == kExQueueSize) --gEngine.exMenus.queue.count;  // a full queue drops its last
    // An append to a full queue arrives with i 16 while count has just become 15, so it takes the
    // dropped request's slot.
    i = std::min(i, gEngine.exMenus.queue.count);
    std::memmove(&gEngine.exMenus.queue.req[i + 1], &gEngine.exMenus.queue.req[i],
                 size_t(gEngine.exMenus.queue.count - i) * sizeof(int32_t));
    gEngine.exMenus.queue.req[i] = request;
    ++gEngine.exMenus.queue.count;
}

}  // namespace

void SYSexRemoveFirstOf(int32_t menu) {
    // The mask keeps a negative number from meaning any menu: -1 matches only requests with menu
    // byte 255.
    if (const int32_t i = findNth(menu & 0xFF, 0); i >= 0) removeAt(i);
}

int32_t SYSexMenuIsOpen(int32_t menu) {
    return menuOk(menu) && (uint32_t(gEngine.exMenus.menus[size_t(menu)].w[exm::kFlags]) & exm::kOpen) != 0;
}

int32_t SYSexCmdQueue(int32_t code, int32_t menu, int32_t position, const int32_t* buffer) {
    const int32_t value = buffer ? buffer[0] : 0;
    if (code == 0) {
        gEngine.exMenus = {};
        return 0;
    }
    if (code == 1 || code == 2) {
        // Position is a block number here: block 2 starts at word 64, and block 15 ends the
        // 512-word record.
        if (!menuOk(menu) || position < 0 || position >= kExMenuBlocks) return 0;
        int32_t* block = &gEngine.exMenus.menus[size_t(menu)].w[32 * position];
        if (code == 1) {
            if (buffer) std::memcpy(block, buffer, 32 * sizeof(int32_t));
            return 0;
        }
        return value >= 0 && value < 32 ? block[value] : 0;
    }
    // Requests carry any menu byte, so the queue codes take any menu number.
    if (code < 16 || code > 21) return 0;
    const int32_t nth = std::max(position, 0);
    switch (code) {
        case 16: {
            int32_t removed = 0;
            // Back to front, so removeAt shifts only entries already looked at.
            for (int32_t i = gEngine.exMenus.queue.count - 1; i >= 0; --i)
                if (ofMenu(gEngine.exMenus.queue.req[i], menu)) removeAt(i), ++removed;
            return removed;
        }
        case 17: {
            int32_t n = 0;
            for (int32_t i = 0; i < gEngine.exMenus.queue.count; ++i)
                n += ofMenu(gEngine.exMenus.queue.req[i], menu) ? 1 : 0;
            return n;
        }
        case 18: {
            const int32_t i = findNth(menu, nth);
            return i < 0 ? -1 : gEngine.exMenus.queue.req[i];
        }
        case 19: {
            // A negative position is the front of the whole queue, and names no request of one menu.
            const int32_t i = position < 0 ? (menu < 0 ? 0 : -1) : findNth(menu, position);
            // Without a matching request the new one goes to the end.
            insertAt(i < 0 ? gEngine.exMenus.queue.count : i, value);
            return 1;
        }
        case 20: {
            if (position < 0) return 0;
            const int32_t i = findNth(menu, position);
            if (i < 0) return 0;
            gEngine.exMenus.queue.req[i] = value;
            return 1;
        }
        default: {
            const int32_t i = findNth(menu, nth);
            if (i < 0) return 0;
            removeAt(i);
            return 1;
        }
    }
}

void CmdExCmdCtrl(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1), code = SCRargInt(c, -1);
    int32_t menu = -1, position = 0;
    int32_t buffer[32] = {};
    switch (code) {
        case 0: break;
        case 1:
            menu = SCRargInt(c, -1);
            position = SCRargInt(c, -1);
            for (int32_t& v : buffer) v = SCRargInt(c, 0);
            break;
        case 2:
            menu = SCRargInt(c, -1);
            position = SCRargInt(c, -1);
            buffer[0] = SCRargInt(c, -1);
            break;
        case 16:
        case 17: menu = SCRargInt(c, -1); break;
        case 18:
        case 21:
            menu = SCRargInt(c, -1);
            position = SCRargInt(c, -1);
            break;
        case 19:
        case 20:
            menu = SCRargInt(c, -1);
            position = SCRargInt(c, -1);
            buffer[0] = SCRargInt(c, 0);
            break;
        default: break;
    }
    // The arguments are read before this return, so the cursor has passed them either way.
    if (SCRreplayGuarded()) return;
    const bool known = code == 0 || code == 1 || code == 2 || (code >= 16 && code <= 21);
    const int32_t result = known ? SYSexCmdQueue(code, menu, position, buffer) : 0;
    // An unknown code still stores 0; a variable number out of range only drops the result.
    if (var >= 0 && var < kVarCount) SCRsetVar(var, result);
}

void ENGbindExMenuCommands() { SCRbindHandler("ExCmdCtrl", CmdExCmdCtrl); }
