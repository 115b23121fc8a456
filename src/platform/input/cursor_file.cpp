/*
 * Turns the bytes of a still or animated cursor file into BGRA images with hot spots, and the list
 * of steps that shows them. INPparseCursorFile looks at the first four bytes: RIFF data goes to
 * parseAni, which splits it into chunks and hands the icon chunks it uses to
 * INPparseCursorDirectory, and other data goes to that function directly. The directory parser
 * picks one image and passes its bytes to decodePng or decodeDib. No state is kept between calls;
 * a failure at any depth returns false with its reason in error.
 */
#include "platform/input/cursor_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/png_read.h"

namespace {

constexpr int32_t kMaxSide = 256;
constexpr size_t kMaxFrames = 256, kMaxSteps = 1024;

// Little-endian reads with no bounds check of their own: the caller has to know that at + 2, or at
// + 4 for u32, lies inside d.
uint16_t u16(std::span<const uint8_t> d, size_t at) { return uint16_t(d[at] | (d[at + 1] << 8)); }
uint32_t u32(std::span<const uint8_t> d, size_t at) {
    return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) | (uint32_t(d[at + 3]) << 24);
}

bool fail(std::string& error, const char* why) {
    error = why;
    return false;
}

bool decodePng(std::span<const uint8_t> data, CursorImage& out, std::string& error) {
    int32_t w = 0, h = 0;
    if (!host::readPngSize(data, w, h)) return fail(error, "bad PNG image");
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return fail(error, "PNG image too large");
    out.width = w;
    out.height = h;
    out.bgra.assign(size_t(w) * size_t(h) * 4, 0);
    if (!host::decodePngRows(data, out.bgra.data(), w * 4, w, h, host::PngColours::kForDisplay))
        return fail(error, "bad PNG image");
    return true;
}

// A DIB of the directory: header, palette, colour rows bottom-up, then the 1-bit mask.
bool decodeDib(std::span<const uint8_t> d, int32_t dirH, CursorImage& out, std::string& error) {
    if (d.size() < 40) return fail(error, "short bitmap header");
    const uint32_t hdr = u32(d, 0);
    if (hdr < 40 || hdr > d.size()) return fail(error, "bad bitmap header");
    const int32_t w = int32_t(u32(d, 4));
    const int32_t h2 = int32_t(u32(d, 8));
    const uint16_t bpp = u16(d, 14);
    const uint32_t compression = u32(d, 16);
    uint32_t colours = u32(d, 32);
    // A negative height, which marks a top-down bitmap, is refused here, so the rows below can be
    // taken as bottom-up.
    if (w <= 0 || w > kMaxSide || h2 <= 0 || h2 > 2 * kMaxSide) return fail(error, "bad bitmap size");
    // The height counts the colour rows and the mask rows; some writers store the image's own.
    const int32_t h = h2 == dirH ? h2 : h2 / 2;
    // With a directory height of 32, a stored 64 gives 64 / 2 = 32 and a stored 32 is used as it
    // is. A stored 1 that is not the directory's height halves to 0 and ends here.
    if (h <= 0 || h > kMaxSide) return fail(error, "bad bitmap size");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return fail(error, "unsupported bit depth");
    if (compression != 0 && !(compression == 3 && bpp == 32)) return fail(error, "compressed bitmap");
    if (bpp <= 8) {
        // Zero means the full palette of the depth, and a larger count is cut to it: 4 bits give
        // 16 entries.
        if (colours == 0 || colours > (1u << bpp)) colours = 1u << bpp;
    } else {
        colours = 0;
    }
    size_t at = hdr;
    if (compression == 3 && hdr == 40) at += 12;  // the three channel masks follow the header
    const size_t paletteAt = at;
    if (paletteAt + size_t(colours) * 4 > d.size()) return fail(error, "short palette");
    at += size_t(colours) * 4;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
    // 32 bytes for 30 bytes of colour.
    const size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
    const size_t maskStride = ((size_t(w) + 31) / 32) * 4;
    const size_t colourBytes = stride * size_t(h);
    if (at + colourBytes > d.size()) return fail(error, "short bitmap");
    const size_t maskAt = at + colourBytes;
    const bool hasMask = maskAt + maskStride * size_t(h) <= d.size();

    out.width = w;
    out.height = h;
    out.bgra.assign(size_t(w) * size_t(h) * 4, 0);
    bool anyAlpha = false;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = d.data() + at + size_t(h - 1 - y) * stride;
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = out.bgra.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            if (bpp == 32) {
                std::memcpy(px, row + size_t(x) * 4, 4);
                // Stays false when every alpha byte is 0; the alpha then carries no shape, and the
                // mask or full opacity takes its place.
                anyAlpha |= px[3] != 0;
            } else if (bpp == 24) {
                std::memcpy(px, row + size_t(x) * 3, 3);
                px[3] = 0xFF;
            } else {
                const size_t bit = size_t(x) * bpp;
                // Pixels are packed from the high bits down: at 4 bits, x = 3 starts at bit 12, so
                // it is row[1] shifted by 8 - 4 - 4 = 0, the low half.
                const uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (index < colours) std::memcpy(px, d.data() + paletteAt + size_t(index) * 4, 3);
                px[3] = 0xFF;
            }
        }
    }
    // Without alpha, the mask tells what is transparent; a masked pixel that is not black
    // would invert the screen, which a colour pointer cannot, so it is shown black.
    if (!(bpp == 32 && anyAlpha) && hasMask) {
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = d.data() + maskAt + size_t(h - 1 - y) * maskStride;
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* px = out.bgra.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
                const bool transparent = (row[size_t(x) / 8] >> (7 - x % 8)) & 1;
                if (!transparent) {
                    px[3] = 0xFF;
                } else if (px[0] | px[1] | px[2]) {
                    px[0] = px[1] = px[2] = 0;
                    px[3] = 0xFF;
                } else {
                    px[3] = 0;
                }
            }
        }
    } else if (bpp == 32 && !anyAlpha) {
        // With neither alpha nor mask the pointer would be wholly invisible, so each pixel is made
        // opaque.
        for (size_t i = 3; i < out.bgra.size(); i += 4) out.bgra[i] = 0xFF;
    }
    return true;
}

// The body is a view into the file's bytes, not a copy, so the data has to outlive the chunk.
struct Chunk {
    uint32_t id;
    std::span<const uint8_t> body;
};

constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
           (uint32_t(uint8_t(s[3])) << 24);
}

// The chunks of a RIFF body; false when one runs past the end.
bool chunks(std::span<const uint8_t> d, std::vector<Chunk>& out) {
    size_t at = 0;
    while (at + 8 <= d.size()) {
        const uint32_t id = u32(d, at), size = u32(d, at + 4);
        if (size > d.size() - at - 8) return false;
        out.push_back({id, d.subspan(at + 8, size)});
        // An odd body is followed by a pad byte that its size does not count: size 5 moves on 8 +
        // 5 + 1 = 14.
        at += 8 + size_t(size) + (size & 1);
        if (out.size() > 4 * kMaxFrames) return false;
    }
    return true;
}

bool parseAni(std::span<const uint8_t> d, CursorFile& out, std::string& error) {
    if (d.size() < 12 || u32(d, 8) != fourcc("ACON")) return fail(error, "not an animated cursor");
    const uint32_t riffSize = u32(d, 4);
    // The RIFF size leaves out its own 8-byte head. Bytes after that end are ignored, and a file
    // cut short is read as far as it goes.
    const size_t end = std::min(d.size(), size_t(riffSize) + 8);
    if (end < 12) return fail(error, "short animated cursor");
    std::vector<Chunk> top;
    if (!chunks(d.subspan(12, end - 12), top)) return fail(error, "bad chunk in animated cursor");
    uint32_t frames = 0, steps = 0, rate = 0, flags = 0;
    bool haveHeader = false;
    std::vector<int32_t> rates, seq;
    std::vector<std::span<const uint8_t>> icons;
    // Values are only gathered here and weighed against each other after the loop, because the
    // chunks may come in any order.
    for (const Chunk& c : top) {
        if (c.id == fourcc("anih")) {
            if (c.body.size() < 36) return fail(error, "short animation header");
            frames = u32(c.body, 4);
            steps = u32(c.body, 8);
            rate = u32(c.body, 28);
            flags = u32(c.body, 32);
            haveHeader = true;
        } else if (c.id == fourcc("rate") || c.id == fourcc("seq ")) {
            auto& v = c.id == fourcc("rate") ? rates : seq;
            for (size_t i = 0; i + 4 <= c.body.size() && v.size() < kMaxSteps; i += 4)
                v.push_back(int32_t(u32(c.body, i)));
        } else if (c.id == fourcc("LIST") && c.body.size() >= 4 && u32(c.body, 0) == fourcc("fram")) {
            std::vector<Chunk> inner;
            if (!chunks(c.body.subspan(4), inner)) return fail(error, "bad frame list");
            for (const Chunk& f : inner)
                if (f.id == fourcc("icon") && icons.size() < kMaxFrames) icons.push_back(f.body);
        }
    }
    if (!haveHeader) return fail(error, "no animation header");
    if (!(flags & 1)) return fail(error, "raw animation frames");
    if (icons.empty()) return fail(error, "no frames");
    // A header that counts 10 frames over 8 icons gives 8; one that counts fewer than there are
    // leaves the rest unused.
    if (frames == 0 || frames > icons.size()) frames = uint32_t(icons.size());
    if (steps == 0 || steps > kMaxSteps) steps = (flags & 2) && !seq.empty() ? uint32_t(seq.size()) : frames;
    for (uint32_t i = 0; i < frames; ++i) {
        CursorImage img;
        std::string why;
        if (!INPparseCursorDirectory(icons[i], img, why)) {
            error = "frame " + std::to_string(i) + ": " + why;
            return false;
        }
        out.frames.push_back(std::move(img));
    }
    for (uint32_t s = 0; s < steps; ++s) {
        int32_t f = int32_t(s % frames);
        // Steps past the end of the sequence fall back to plain order: 4 frames over 6 steps
        // without a sequence give 0, 1, 2, 3, 0, 1.
        if ((flags & 2) && s < seq.size()) f = seq[s];
        // currentFrameId in cursor.cpp indexes the loaded frames with this value unchecked, so a
        // bad one has to be stopped here.
        if (f < 0 || uint32_t(f) >= frames) return fail(error, "sequence names a missing frame");
        out.sequence.push_back(f);
        int32_t j = s < rates.size() ? rates[s] : int32_t(rate);
        // At least 1, as a step of no length would never move animate's clock on; at most 6000,
        // which is 100 seconds.
        out.jiffies.push_back(j > 0 ? std::min(j, 6000) : 1);
    }
    return true;
}

}  // namespace

bool INPparseCursorDirectory(std::span<const uint8_t> d, CursorImage& out, std::string& error) {
    if (d.size() < 6 || u16(d, 0) != 0 || (u16(d, 2) != 1 && u16(d, 2) != 2))
        return fail(error, "not a cursor or icon file");
    const bool isCursor = u16(d, 2) == 2;
    const uint16_t count = u16(d, 4);
    if (count == 0 || 6 + size_t(count) * 16 > d.size()) return fail(error, "bad cursor directory");
    int32_t best = -1, bestScore = 0, bestDepth = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t e = 6 + size_t(i) * 16;
        const int32_t w = d[e] ? d[e] : 256;
        const uint32_t size = u32(d, e + 8), offset = u32(d, e + 12);
        if (offset > d.size() || size > d.size() - offset || size == 0) continue;
        // In a cursor this field holds the hot spot's y instead of the depth, so cursors of equal
        // width score go to the first entry.
        const int32_t depth = isCursor ? 0 : u16(d, e + 6);
        const int32_t score = std::abs(w - 32);
        if (best < 0 || score < bestScore || (score == bestScore && depth > bestDepth)) {
            best = i;
            bestScore = score;
            bestDepth = depth;
        }
    }
    if (best < 0) return fail(error, "no image inside the cursor directory");
    const size_t e = 6 + size_t(best) * 16;
    const int32_t dirH = d[e + 1] ? d[e + 1] : 256;
    const auto image = d.subspan(u32(d, e + 12), u32(d, e + 8));
    static const uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool ok = image.size() >= 8 && std::memcmp(image.data(), kPngSig, 8) == 0
                        ? decodePng(image, out, error)
                        : decodeDib(image, dirH, out, error);
    if (!ok) return false;
    if (isCursor) {
        // Held inside the image; the decoders refuse a width or height below 1, so the result is
        // never negative.
        out.hotX = std::min<int32_t>(u16(d, e + 4), out.width - 1);
        out.hotY = std::min<int32_t>(u16(d, e + 6), out.height - 1);
    } else {
        out.hotX = out.width / 2;
        out.hotY = out.height / 2;
    }
    return true;
}

bool INPparseCursorFile(std::span<const uint8_t> data, CursorFile& out, std::string& error) {
    out = CursorFile{};
    if (data.size() >= 4 && u32(data, 0) == fourcc("RIFF")) {
        if (!parseAni(data, out, error)) {
            // Frames read before the failure are dropped, so a false return leaves out empty.
            out = CursorFile{};
            return false;
        }
        return true;
    }
    CursorImage img;
    if (!INPparseCursorDirectory(data, img, error)) return false;
    out.frames.push_back(std::move(img));
    out.sequence.push_back(0);
    out.jiffies.push_back(0);
    return true;
}
