#pragma once
// Start-up's archive set-up: the scrambler keys and the packs, add-on packs first.
#include <cstdint>

void SYSsetupScramblerKeys();
// Mounts the add-on and base packs into the archive slots; returns the slots used.
int32_t SYSmountArchives();
void SYSunmountArchives();
