// The packing side of FBX, for the packer and the tests: greedy LZ77 over a 2,048-byte
// window with hash chains.
#include <algorithm>
#include <cstring>

#include "common/le.h"
#include "platform/files/fbx.h"

namespace {

constexpr size_t kWindow = 2048;
constexpr size_t kMinMatch = 4;
// The long form's limit: 63 * 32 + 31 + 36.
constexpr size_t kMaxMatch = 2083;
// The long run's limit: 63 * 256 + 255 + 258.
constexpr size_t kMaxLiteral = 16641;
// Bounds the search on repetitive data, at the price of sometimes missing a longer match.
constexpr int kChainDepth = 48;
constexpr size_t kHashBits = 15;

// Appends operations in the order the decoder reads them: a tag byte, then the operands of its up
// to four codes. The tag is reserved as zero and filled in afterwards, found by index because the
// vector may move as it grows. A code must therefore be written before its own operands.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    void code(uint32_t c) {
        if (used_ == 4) {
            tagPos_ = out_.size();
            out_.push_back(0);
            used_ = 0;
        }
        out_[tagPos_] = uint8_t(out_[tagPos_] | (c << (2 * used_)));
        ++used_;
    }
    void byte(uint8_t b) { out_.push_back(b); }
    void bytes(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }

    // Splits a run by length into the three literal forms. 300 bytes use code 3 with v = 42,
    // written as 0 and 42; the high byte stays below 64, which marks it as a literal run.
    void literals(const uint8_t* p, size_t n) {
        while (n > 0) {
            size_t k = std::min(n, kMaxLiteral);
            if (k == 1) {
                code(0);
                byte(p[0]);
            } else if (k <= 257) {
                code(1);
                byte(uint8_t(k - 2));
                bytes(p, k);
            } else {
                code(3);
                const size_t v = k - 258;
                byte(uint8_t(v >> 8));
                byte(uint8_t(v & 255));
                bytes(p, k);
            }
            p += k;
            n -= k;
        }
    }
    // Needs len 4 to 2083 and dist 1 to 2048. Length 100 at distance 10 gives v = 64 and w = 288,
    // so the bytes are 0x42, 0x01, 0x20.
    void match(size_t len, size_t dist) {
        const uint32_t d = uint32_t(dist - 1) << 5;
        if (len <= 35) {
            const uint32_t w = d | uint32_t(len - 4);
            code(2);
            byte(uint8_t(w >> 8));
            byte(uint8_t(w));
        } else {
            const size_t v = len - 36;
            const uint32_t w = d | uint32_t(v & 31);
            code(3);
            byte(uint8_t(0x40 | (v >> 5)));
            byte(uint8_t(w >> 8));
            byte(uint8_t(w));
        }
    }
    // Two end markers close the block; the rest of each marker's tag byte is dropped.
    void endBlock() {
        for (int i = 0; i < 2; ++i) {
            code(3);
            byte(0xC0);
            // Makes the next code open a new tag byte, as the decoder drops the rest of this one
            // after a marker.
            used_ = 4;
        }
    }

private:
    std::vector<uint8_t>& out_;
    size_t tagPos_ = 0;
    int used_ = 4;
};

// Reads four bytes, so the caller must have that many left. Collisions are harmless, as candidates
// are compared byte by byte.
inline uint32_t hash4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<uint8_t> FBXencode(std::span<const uint8_t> data, std::string_view ext, size_t blockSize) {
    std::vector<uint8_t> out(kFbxHeaderSize, 0);
    std::memcpy(out.data(), "FBX", 3);
    out[3] = 1;
    for (size_t i = 0; i < 3 && i < ext.size(); ++i) out[4 + i] = uint8_t(ext[i]);
    gsx::writeLE32(out.data() + 12, uint32_t(data.size()));
    if (data.empty()) return out;
    if (blockSize == 0) blockSize = 65536;

    const uint8_t* src = data.data();
    const size_t n = data.size();
    std::vector<int64_t> head(size_t(1) << kHashBits, -1);
    // A ring that links a position to the previous one with the same hash; head holds the newest.
    std::vector<int64_t> prev(kWindow, -1);
    auto insert = [&](size_t pos) {
        if (pos + kMinMatch > n) return;
        const uint32_t h = hash4(src + pos);
        prev[pos % kWindow] = head[h];
        head[h] = int64_t(pos);
    };

    Writer w(out);
    size_t pos = 0;
    while (pos < n) {
        const size_t blockEnd = std::min(n, pos + blockSize);
        size_t litStart = pos;
        while (pos < blockEnd) {
            size_t bestLen = 0, bestDist = 0;
            if (pos + kMinMatch <= blockEnd) {
                // A match stops at the block's end, though its source may lie in an earlier block.
                const size_t limit = std::min(kMaxMatch, blockEnd - pos);
                int64_t cand = head[hash4(src + pos)];
                for (int depth = 0; cand >= 0 && depth < kChainDepth; ++depth) {
                    const size_t c = size_t(cand);
                    // Chains run from newer to older, so the rest would be out of reach too.
                    if (pos - c > kWindow) break;
                    // The source may run on into the bytes being matched: "aaaaaa" becomes one
                    // literal and a match of length 5 at distance 1.
                    size_t l = 0;
                    while (l < limit && src[c + l] == src[pos + l]) ++l;
                    // On equal lengths the nearer candidate stays.
                    if (l > bestLen) {
                        bestLen = l;
                        bestDist = pos - c;
                        if (l == limit) break;
                    }
                    const int64_t next = prev[c % kWindow];
                    if (next >= cand) break;  // the slot was reused by a newer position
                    cand = next;
                }
            }
            if (bestLen >= kMinMatch) {
                // Pending literals must go out before the match to keep the output in order; an
                // empty run writes nothing.
                w.literals(src + litStart, pos - litStart);
                w.match(bestLen, bestDist);
                // Positions inside the match are indexed too, so later matches can start there.
                for (size_t i = 0; i < bestLen; ++i) insert(pos + i);
                pos += bestLen;
                litStart = pos;
            } else {
                insert(pos);
                ++pos;
            }
        }
        w.literals(src + litStart, pos - litStart);
        w.endBlock();
    }
    return out;
}
