/*
 * Defines the one global compositor record and resets it by moving a fresh one in, which destroys
 * every surface still held.
 */
#include "compositor/compositor_state.h"

#include "compositor/surface_record.h"

CompositorState::CompositorState() = default;
CompositorState::~CompositorState() = default;
CompositorState::CompositorState(CompositorState&&) noexcept = default;
CompositorState& CompositorState::operator=(CompositorState&&) noexcept = default;

CompositorState gCompositorState;

void BLTresetState() { gCompositorState = CompositorState{}; }
