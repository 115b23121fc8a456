#pragma once
// Events: one queue of what the player and the desktop did; the main loop takes one per turn.
#include <cstdint>
#include <string>

namespace host {

enum class EventType : uint8_t {
    None,
    CloseRequest,  // close box or the window manager's close; value: ModAlt when Alt is held
    Destroy,       // the window is gone
    Activate,      // value: 1 active, 0 inactive (the application's foreground state)
    KeyDown,       // key: engine key code; value: modifier bits (ModAlt ...); button: 1 for
                   // the keyboard's own auto-repeat
    KeyUp,
    MouseMove,       // x, y in page (800x600) coordinates; outside 0..799 / 0..599 over the
                     // black bars of a scaled window
    MouseButton,     // button: 0 left, 1 right, 2 middle, 3 and 4 the extra buttons;
                     // value: 1 down, 0 up; x, y
    MouseFocus,      // value: 1 the pointer entered the client area, 0 it left
    Wheel,           // value: signed wheel delta, 120 a notch
    JoyAxis,         // device, button: axis 0 X, 1 Y, 2 Z, 3 R; value 0..65535, centre 32768
    JoyButton,       // device, button: 0..15; value: 1 down 0 up
    JoyDevice,       // device added (value 1) or removed (value 0). Devices are numbered in
                     // the order they came; after a removal the later ones move down by one
    TextInput,       // text: UTF-8 committed text
    TextEditing,     // text: UTF-8 composition (empty: it ended); value: cursor, button: length
                     // of the selected (converted target) part, both in characters
    Expose,          // the window needs repainting
    Moved,           // the window was moved (windowPosition() tells where)
    ModeSwitchDone,  // posted by the engine itself: a display switch ended; value: 1 full screen
    Drop,            // text: the UTF-8 path of a file or folder dropped onto the window
};

// Up to this many game controllers are reported; later ones are ignored.
constexpr int32_t kMaxControllers = 16;

// A stick's axis counts as pushed below the low threshold or above the high one: a quarter of
// its travel from either end. At exactly a threshold it is not pushed.
constexpr int32_t kStickLow = 16384, kStickHigh = 49152;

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
