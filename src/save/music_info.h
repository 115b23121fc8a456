#pragma once
// The recorded music of the snapshot, set and cleared by scripts that play music by other
// means ("IMPlay", "IMStop"); the music cores keep it up to date themselves.
#include <cstdint>
#include <string_view>

// The kind found (1-4), 0 when the music is not found.
int32_t SAVsetMusicInfo(std::string_view name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left,
                        int32_t right);
void SAVclearMusicInfo();
void SAVbindMusicInfoCommands();
