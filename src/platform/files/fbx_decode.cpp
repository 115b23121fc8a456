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
// the bytes just written. room is the output left from dst.
inline void FPKcopyOverlap(uint8_t* dst, const uint8_t* src, size_t len, size_t room) {
    const size_t dist = size_t(dst - src);
    if (dist >= 16 && room >= len + 16) {
        // Sixteen bytes at a time: each chunk's source was written before the chunk is read.
        // May write up to 15 bytes past len, inside the output (room counts them).
        for (size_t i = 0; i < len; i += 16) std::memcpy(dst + i, src + i, 16);
    } else if (dist >= 8 && room >= len + 8) {
        for (size_t i = 0; i < len; i += 8) std::memcpy(dst + i, src + i, 8);
    } else if (dist >= len) {
        std::memcpy(dst, src, len);
    } else if (dist == 1) {
        std::memset(dst, *src, len);
    } else {
        for (size_t i = 0; i < len; ++i) dst[i] = src[i];
    }
}

// Literal bytes: sixteen at a time where both sides have room past the run.
inline void FPKcopyLiteral(uint8_t* dst, const uint8_t* src, size_t len, size_t room, size_t avail) {
    if (room >= len + 16 && avail >= len + 16)
        for (size_t i = 0; i < len; i += 16) std::memcpy(dst + i, src + i, 16);
    else std::memcpy(dst, src, len);
}

// One block: operations until two end markers in a row. The positions live in locals while
// it runs: the output's bytes could alias the state, which would have it read again after
// every write.
Step FPKfbxDecodeBlock(FbxDecodeState& st) {
    const uint8_t* const in = st.in;
    uint8_t* const out = st.out;
    const size_t inSize = st.inSize, outSize = st.outSize;
    size_t ip = st.inPos, op = st.outPos;
    const auto leave = [&](Step r) {
        st.inPos = ip, st.outPos = op;
        return r;
    };
    // Input that ends once the output is complete is a finished image; else it is corrupt.
    const auto ranOut = [&] { return leave(op == outSize ? Step::Done : Step::Corrupt); };
    // A run of len literal bytes, both sides checked.
    const auto literal = [&](size_t len) {
        FPKcopyLiteral(out + op, in + ip, len, outSize - op, inSize - ip);
        ip += len, op += len;
    };
    int markers = 0;
    uint32_t tag = 0;
    int codesLeft = 0;
    for (;;) {
        if (codesLeft == 0) {
            if (ip >= inSize) return ranOut();
            tag = in[ip++];
            codesLeft = 4;
        }
        const uint32_t code = tag & 3;
        tag >>= 2;
        --codesLeft;
        if (code == 0) {
            if (ip >= inSize) return ranOut();
            if (op >= outSize) return leave(Step::Corrupt);
            out[op++] = in[ip++];
        } else if (code == 1) {
            if (ip >= inSize) return ranOut();
            const size_t len = size_t(in[ip++]) + 2;
            if (inSize - ip < len) return ranOut();
            if (outSize - op < len) return leave(Step::Corrupt);
            literal(len);
        } else {
            size_t len, dist;
            if (code == 2) {
                if (inSize - ip < 2) return ranOut();
                const uint32_t w = uint32_t(in[ip] << 8 | in[ip + 1]);
                ip += 2;
                len = (w & 31) + 4, dist = (w >> 5) + 1;
            } else {
                if (ip >= inSize) return ranOut();
                const uint32_t c = in[ip++];
                const uint32_t kind = c >> 6;
                if (kind == 0) {
                    if (ip >= inSize) return ranOut();
                    const size_t n = (c & 63) * 256 + in[ip++] + 258;
                    if (inSize - ip < n) return ranOut();
                    if (outSize - op < n) return leave(Step::Corrupt);
                    literal(n);
                    markers = 0;
                    continue;
                }
                if (kind == 2) continue;  // no-op: keeps the end-marker count
                if (kind == 3) {
                    const size_t skip = c & 63;
                    if (inSize - ip < skip) return ranOut();
                    ip += skip;
                    if (++markers == 2) return leave(Step::Ok);
                    codesLeft = 0;  // the rest of this tag byte is dropped
                    continue;
                }
                if (inSize - ip < 2) return ranOut();
                const uint32_t w = uint32_t(in[ip] << 8 | in[ip + 1]);
                ip += 2;
                len = (c & 63) * 32 + (w & 31) + 36, dist = (w >> 5) + 1;
            }
            if (dist > op || outSize - op < len) return leave(Step::Corrupt);
            FPKcopyOverlap(out + op, out + op - dist, len, outSize - op);
            op += len;
        }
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
