// Stand-in until the per-frame input is built: the pointer rests at (0, 0) with no button
// down. The input room replaces this body with a read of its state.
#include "script/builtin_input.h"

ScrInputView SCRinputView() { return ScrInputView{0, 0, 0, 0, 0}; }
