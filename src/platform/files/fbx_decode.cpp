#include <cstring>

#include "common/le.h"
#include "platform/files/fbx.h"

namespace {

// All state of one unpack lives here, so the main thread and the loader may unpack at once.
struct FbxDecodeState {
    const uint8_t* in;
    size_t inPos, inSize;
    uint8_t* out;
    size_t outPos, outSize;
};

enum class Step { Ok, Done, Corrupt };

// The forward byte-by-byte copy of back references: a distance below the length repeats
// the bytes just written.
inline void FPKcopyOverlap(uint8_t* dst, const uint8_t* src, size_t len, size_t room) {
    const size_t dist = size_t(dst - src);
    if (dist >= 8 && room >= len + 8) {
        // Eight bytes at a time: each chunk's source was written before the chunk is read.
        // May write up to 7 bytes past len, inside the output (room counts them).
        for (size_t i = 0; i < len; i += 8) std::memcpy(dst + i, src + i, 8);
    } else if (dist >= len) {
        std::memcpy(dst, src, len);
    } else if (dst - src == 1) {
        std::memset(dst, *src, len);
    } else {
        for (size_t i = 0; i < len; ++i) dst[i] = src[i];
    }
}

// Input that ends once the output is complete is a finished image; anything else is corrupt.
inline Step ranOut(const FbxDecodeState& st) { return st.outPos == st.outSize ? Step::Done : Step::Corrupt; }

Step literal(FbxDecodeState& st, size_t len) {
    if (st.inSize - st.inPos < len) return ranOut(st);
    if (st.outSize - st.outPos < len) return Step::Corrupt;
    std::memcpy(st.out + st.outPos, st.in + st.inPos, len);
    st.inPos += len;
    st.outPos += len;
    return Step::Ok;
}

Step backRef(FbxDecodeState& st, size_t len, size_t dist) {
    if (dist > st.outPos || st.outSize - st.outPos < len) return Step::Corrupt;
    FPKcopyOverlap(st.out + st.outPos, st.out + st.outPos - dist, len, st.outSize - st.outPos);
    st.outPos += len;
    return Step::Ok;
}

// One block: operations until two end markers in a row.
Step FPKfbxDecodeBlock(FbxDecodeState& st) {
    int markers = 0;
    uint32_t tag = 0;
    int codesLeft = 0;
    for (;;) {
        if (codesLeft == 0) {
            if (st.inPos >= st.inSize) return ranOut(st);
            tag = st.in[st.inPos++];
            codesLeft = 4;
        }
        const uint32_t code = tag & 3;
        tag >>= 2;
        --codesLeft;
        Step r;
        switch (code) {
            case 0: r = literal(st, 1); break;
            case 1:
                if (st.inPos >= st.inSize) return ranOut(st);
                r = literal(st, size_t(st.in[st.inPos++]) + 2);
                break;
            case 2: {
                if (st.inSize - st.inPos < 2) return ranOut(st);
                const uint32_t w = uint32_t(st.in[st.inPos] << 8 | st.in[st.inPos + 1]);
                st.inPos += 2;
                r = backRef(st, (w & 31) + 4, (w >> 5) + 1);
                break;
            }
            default: {
                if (st.inPos >= st.inSize) return ranOut(st);
                const uint32_t c = st.in[st.inPos++];
                switch (c >> 6) {
                    case 0: {
                        if (st.inPos >= st.inSize) return ranOut(st);
                        const uint32_t m = st.in[st.inPos++];
                        r = literal(st, (c & 63) * 256 + m + 258);
                        break;
                    }
                    case 1: {
                        if (st.inSize - st.inPos < 2) return ranOut(st);
                        const uint32_t w = uint32_t(st.in[st.inPos] << 8 | st.in[st.inPos + 1]);
                        st.inPos += 2;
                        r = backRef(st, (c & 63) * 32 + (w & 31) + 36, (w >> 5) + 1);
                        break;
                    }
                    case 2: continue;  // no-op: keeps the end-marker count
                    default: {
                        const size_t skip = c & 63;
                        if (st.inSize - st.inPos < skip) return ranOut(st);
                        st.inPos += skip;
                        if (++markers == 2) return Step::Ok;
                        codesLeft = 0;  // the rest of this tag byte is dropped
                        continue;
                    }
                }
            }
        }
        if (r != Step::Ok) return r;
        markers = 0;
    }
}

}  // namespace

uint32_t FPKfbxSize(std::span<const uint8_t> image) {
    if (image.size() < kFbxHeaderSize) return 0;
    if (std::memcmp(image.data(), "FBX", 3) != 0 || image[3] != 1) return 0;
    return gsx::readLE32(image.data() + 12);
}

int32_t FPKfbxDecode(std::span<uint8_t> out, std::span<const uint8_t> image) {
    if (image.size() < kFbxHeaderSize || std::memcmp(image.data(), "FBX", 3) != 0 || image[3] != 1) return 0;
    const uint32_t unpacked = gsx::readLE32(image.data() + 12);
    if (out.size() < unpacked) return 0;
    if (unpacked == 0) return 1;
    FbxDecodeState st{image.data(), kFbxHeaderSize, image.size(), out.data(), 0, unpacked};
    while (st.outPos < st.outSize) {
        const size_t before = st.inPos;
        const Step r = FPKfbxDecodeBlock(st);
        if (r == Step::Done) return 1;
        if (r == Step::Corrupt || st.inPos == before) return 0;
    }
    return 1;
}
