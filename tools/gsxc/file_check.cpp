/*
 * Tells from a file's bytes why the loader of its kind would turn it down. The kind picks the
 * picture or the sound check, and the answer is a phrase GameIndex::unusable can put after the
 * path and "is", or an empty string for no objection. Pictures are judged by their bytes, the
 * extension helping only to word the message; sounds are judged by the extension first, then by
 * the bytes.
 */
#include "file_check.h"

#include <algorithm>
#include <cstring>

#include "common/cp932.h"
#include "common/path.h"
#include "graphics/image_load.h"
#include "sound/wave_format.h"

namespace {

bool startsWith(std::span<const uint8_t> b, const char* magic) {
    const size_t n = std::strlen(magic);
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// The bytes as the file layer gives them (an FBX already unpacked), read by the picture
// decoder's own header step: it goes by what the bytes are, not by the name's extension.
std::string pictureWhy(const std::string& ext, std::span<const uint8_t> b) {
    PictureHeader head;
    // The size test comes first, so b[0] and subspan(1) are not taken from a file too short to
    // have them.
    const bool pngMark = b.size() >= 8 && b[0] == 0x89 && startsWith(b.subspan(1), "PNG");
    switch (DXGLprobePicture(b, head)) {
        case kPictureUnreadable:
            // The PNG mark is asked before the other names, so a broken PNG called x.bmp is still
            // told of as a PNG.
            if (pngMark || gsx::equalsNoCase(ext, "png"))
                return "not a PNG picture the loader reads (no PNG signature and header)";
            if (startsWith(b, "BM") || gsx::equalsNoCase(ext, "bmp"))
                return "not a BMP picture the loader reads (uncompressed, its rows inside the file)";
            if (gsx::equalsNoCase(ext, "dds"))
                return "a DDS file, which the loader does not decode: save the picture as a PNG or BMP";
            if (gsx::equalsNoCase(ext, "fbx")) return "an FBX file that unpacks to neither a PNG nor a BMP picture";
            return "neither a PNG nor a BMP picture";
        case kPictureRefused:
            return head.png ? "a PNG picture cut short"
                            : "a picture too large to be held (" + std::to_string(head.width) + "x" +
                                  std::to_string(head.height) + ")";
        default: break;
    }
    const int32_t bits = head.bmp.bits;
    if (!head.png && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::to_string(bits) + "-bit BMP (8, 16, 24 or 32 bits are read)";
    return {};
}

std::string soundWhy(const std::string& ext, std::span<const uint8_t> b) {
    if (gsx::equalsNoCase(ext, "wav")) {
        WaveImage w;
        if (!DSLparseWave(b, w)) return "not a WAV file (no RIFF WAVE with a fmt and a data chunk)";
        // The format and the data length are filled in by DSLparseWave, so these tests must follow
        // it.
        if (std::string why = DSLwaveRefusal(w.format); !why.empty()) return "a WAV of " + why;
        if (w.dataLength == 0) return "a WAV with no sound in its data chunk";
        return {};
    }
    if (gsx::equalsNoCase(ext, "ogg")) {
        // The first page of an Ogg Vorbis stream carries the Vorbis identification header.
        if (!startsWith(b, "OggS")) return "not an Ogg file (no \"OggS\" page)";
        // With one segment in the page header (27 bytes and 1), the mark starts at byte 28, well
        // inside the 64 searched; the last start tried is 57.
        static const uint8_t kVorbis[7] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
        const size_t n = std::min<size_t>(b.size(), 64);
        for (size_t i = 0; i + 7 <= n; ++i)
            if (std::memcmp(b.data() + i, kVorbis, 7) == 0) return {};
        return "an Ogg file without a Vorbis stream";
    }
    // Any other extension, "mid" among them, passes without its bytes being looked at.
    return {};
}

}  // namespace

std::string whyUnusable(AskKind kind, const std::string& path, std::span<const uint8_t> bytes) {
    const std::string ext(gsx::extensionOf(path));
    switch (kind) {
        case AskKind::Picture:
        case AskKind::Face: return pictureWhy(ext, bytes);
        case AskKind::Sound:
        case AskKind::Voice:
        case AskKind::Music: return soundWhy(ext, bytes);
        default: return {};
    }
}
