#pragma once
// Uncompressed bottom-up BMP of 8 (palette), 16 (5-5-5, or 5-6-5 bit fields), 24 or 32 bits,
// read from a byte buffer and converted row by row into a surface's pixel format.
#include <cstdint>
#include <span>

struct BmpInfo {
    int32_t width = 0, height = 0;
    int32_t bits = 0;
    uint32_t dataOffset = 0;
    int64_t rowSize = 0;  // bytes of one stored row
    bool rgb565 = false;
    uint32_t palette[256] = {};  // entries 0x00RRGGBB with the reserved byte on top
};

// Reads the headers; false when the size is not positive, the rows are run-length coded, or
// the headers and pixel rows do not fit inside the data. A depth other than those above is
// read (rows of the usual 4-byte stride) and converts nothing.
bool DXGLbmpInfo(std::span<const uint8_t> data, BmpInfo& out);
// Converts the rows, bottom row first, into height rows of width pixels at dst (dstBits 16,
// 24 or 32). A depth with no converter writes nothing.
void DXGLbmpConvert(const BmpInfo& info, std::span<const uint8_t> data, uint8_t* dst, int32_t dstBits, int32_t pitch);

// Row converters: height rows of width pixels; after each row the source moves by srcStep
// bytes and the destination by pitch.
using BmpRowConv = void (*)(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int64_t srcStep,
                            int64_t pitch, const uint32_t* palette);
void DXGLconvRow8To15(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow16To16(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow24To15(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow32To15(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow8To24(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow15To24(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow24To24(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow32To24(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow8To32(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow15To32(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow24To32(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow32To32(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow565To24(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow565To32(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
void DXGLconvRow565To15(const uint8_t*, int32_t, int32_t, uint8_t*, int64_t, int64_t, const uint32_t*);
