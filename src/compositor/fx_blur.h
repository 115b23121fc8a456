#pragma once
// Fills the blur effect's table of pre-runs (CompositorState::blurRunTable) and sets its ready
// word; the first blurred draw after a reset calls it.
void BLTfillBlurRunTable();
