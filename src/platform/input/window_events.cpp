#include <algorithm>

#include "host/events.h"
#include "platform/input/cursor.h"
#include "platform/input/input_services.h"
#include "platform/platform_state.h"

void INPwindowEvent(const host::Event& e) {
    using host::EventType;
    switch (e.type) {
        case EventType::Activate: INPacquire(e.value); break;
        case EventType::Wheel:
            // Only the sign is read; the bound keeps a flood of notches from overflowing.
            gPlatform.wheelDelta =
                std::clamp(gPlatform.wheelDelta + std::clamp(e.value, -0x10000, 0x10000), -0x1000000, 0x1000000);
            break;
        case EventType::MouseFocus:
            INPhandleEvent(e);
            if (e.value) INPupdateCursor(1);  // the pointer came in: show the game's
            break;
        case EventType::TextInput:
        case EventType::TextEditing: INPimeMessage(e); break;
        default: INPhandleEvent(e); break;
    }
}
