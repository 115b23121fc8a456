#include "file_check.h"

#include <algorithm>
#include <cstring>

#include "common/cp932.h"
#include "common/path.h"
#include "graphics/bmp.h"
#include "graphics/png_decode.h"
#include "platform/files/fbx.h"
#include "sound/wave_format.h"

namespace {

bool startsWith(std::span<const uint8_t> b, const char* magic) {
    const size_t n = std::strlen(magic);
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

std::string pictureWhy(const std::string& ext, std::span<const uint8_t> b) {
    if (gsx::equalsNoCase(ext, "png")) {
        if (!DXGLpngInfo(b, nullptr, nullptr, nullptr)) return "not a PNG picture (no PNG signature and header)";
        if (!DXGLpngFitsData(b)) return "a PNG picture cut short";
        return {};
    }
    if (gsx::equalsNoCase(ext, "bmp")) {
        BmpInfo info;
        if (!startsWith(b, "BM") || !DXGLbmpInfo(b, info))
            return "not a BMP picture the loader reads (uncompressed, its rows inside the file)";
        if (info.bits != 8 && info.bits != 16 && info.bits != 24 && info.bits != 32)
            return std::to_string(info.bits) + "-bit BMP (8, 16, 24 or 32 bits are read)";
        return {};
    }
    if (gsx::equalsNoCase(ext, "dds")) return startsWith(b, "DDS ") ? "" : "not a DDS picture (no \"DDS \" mark)";
    if (gsx::equalsNoCase(ext, "fbx")) return FPKfbxSize(b) ? "" : "not an FBX file the loader unpacks";
    return {};
}

std::string soundWhy(const std::string& ext, std::span<const uint8_t> b) {
    if (gsx::equalsNoCase(ext, "wav")) {
        WaveImage w;
        if (!DSLparseWave(b, w)) return "not a WAV file (no RIFF WAVE with a fmt and a data chunk)";
        if (std::string why = DSLwaveRefusal(w.format); !why.empty()) return "a WAV of " + why;
        if (w.dataLength == 0) return "a WAV with no sound in its data chunk";
        return {};
    }
    if (gsx::equalsNoCase(ext, "ogg")) {
        // The first page of an Ogg Vorbis stream carries the Vorbis identification header.
        if (!startsWith(b, "OggS")) return "not an Ogg file (no \"OggS\" page)";
        static const uint8_t kVorbis[7] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
        const size_t n = std::min<size_t>(b.size(), 64);
        for (size_t i = 0; i + 7 <= n; ++i)
            if (std::memcmp(b.data() + i, kVorbis, 7) == 0) return {};
        return "an Ogg file without a Vorbis stream";
    }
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
