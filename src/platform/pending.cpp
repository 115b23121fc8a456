// Stand-ins until the input devices and the popup menus are built.
#include "platform/input_services.h"

int32_t gImeKeyClear = 0;
int32_t INPinit() { return 1; }
int32_t INPreinit() { return 1; }
int32_t INPshutdown() { return 1; }
int32_t INPacquire(int32_t) { return 1; }
void INPupdateFrame() {}
void INPresetKeySts(int32_t) {}
void INPimeAttach() {}
void INPimeDetach() {}
void INPimeUpdate() {}
int32_t SYSrunExCmd() { return 0; }
void INPhandleEvent(const host::Event&) {}
