#pragma once
// What the engine calls of the sound and movie subsystem at start, per frame and at the end.
#include <cstdint>

#include "sound/dsl.h"
#include "sound/movie_layer.h"
#include "sound/sound_manager.h"
#include "sound/stream_manager.h"
#include "sound/sys_voice.h"
