#pragma once
// Events: one queue of what the player and the desktop did; the main loop takes one per turn.
#include <cstdint>
#include <string>

namespace host {

enum class EventType : uint8_t {
    None,
    CloseRequest,  // close box or the window manager's close
    Destroy,       // the window is gone
    Activate,      // value: 1 active, 0 inactive (the application's foreground state)
    KeyDown,       // key: engine key code; value: modifier bits (ModAlt ...)
    KeyUp,
    MouseMove,     // x, y in client (800x600) coordinates
    MouseButton,   // button: 0 left, 1 right, 2 middle; value: 1 down, 0 up; x, y
    Wheel,         // value: signed wheel delta, 120 a notch
    JoyAxis,       // device, button: axis index, value
    JoyButton,     // device, button, value: 1 down 0 up
    JoyDevice,     // device added (value 1) or removed (value 0)
    TextInput,     // text: UTF-8 committed text
    TextEditing,   // text: UTF-8 composition, value: cursor
    Expose,        // the window needs repainting
};

constexpr int32_t ModShift = 1, ModCtrl = 2, ModAlt = 4;

struct Event {
    EventType type = EventType::None;
    int32_t key = 0;
    int32_t button = 0;
    int32_t device = 0;
    int32_t value = 0;
    int32_t x = 0, y = 0;
    std::string text;
};

class Events {
public:
    virtual ~Events() = default;
    // Takes the next event; false when the queue is empty.
    virtual bool poll(Event& out) = 0;
    // True when an event is waiting (without taking it).
    virtual bool pending() = 0;
    // Puts an event at the end of the queue (the engine's own messages).
    virtual void post(const Event& e) = 0;
};

}  // namespace host
