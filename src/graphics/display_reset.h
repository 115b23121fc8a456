#pragma once
// Display reset: every surface keeps its number, size, pixels and cell table while the
// device and its screen surfaces are made again.
#include <cstdint>


int32_t DXGLresetDevice(int32_t width, int32_t height, int32_t bits, uint32_t flags);
int32_t DXGLsaveSurfaces();
int32_t DXGLreinit(int32_t width, int32_t height, int32_t bits, uint32_t flags);
int32_t DXGLrestoreSurfaces();
int32_t DXGLbackupSurf(int32_t n);
int32_t DXGLrestoreSurf(int32_t n);
// Drops every back-up (DXGLresetState's part kept beside the display reset).
void DXGLforgetBackups();
