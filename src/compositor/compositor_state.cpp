#include "compositor/compositor_state.h"

#include "compositor/surface_record.h"

CompositorState gCompositorState;

void BLTresetState() { gCompositorState = CompositorState{}; }
