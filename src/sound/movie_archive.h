#pragma once
// The bytes of a movie inside an archive, read where they lie: the decoder reads them by
// position through the host's movies, so no copy of the entry is ever written anywhere.
#include <cstdint>
#include <memory>

#include "host/movies.h"

// The entry that path resolves to in the mounted archives, read in place; an entry stored
// scrambled or packed is held unpacked in memory instead, since it only decodes whole. Null
// when it cannot be opened or loaded (showBox as for the file layer's opens). Counted as the
// work of loading the entry whole; the decoder's reads later count nothing.
std::shared_ptr<host::MovieBytes> MOVarchiveBytes(const char* path, int32_t showBox);
