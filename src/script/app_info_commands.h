#pragma once
// GetAppInfo and SetAppInfo: the application-info table (platform/app_info.h) and the
// script variables.
#include <cstdint>

// GetAppInfo: a string entry into the text stored from variable v (count variables at most),
// an integer entry into variable v.
void SYSgetAppInfo(int32_t v, int32_t count, int32_t id);
// SetAppInfo: entry id from variable v (text stored there, or its value); id 0 re-applies
// the window caption whatever v is.
void SYSsetAppInfo(int32_t id, int32_t v);

// Binds GetAppInfo and SetAppInfo into the command table.
void SYSbindAppInfoCommands();
