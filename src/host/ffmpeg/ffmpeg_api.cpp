/*
 * Opens FFmpeg's shared libraries by name and copies the address of each function the movie code
 * uses into one table. load() runs loadOnce() behind a once flag, so the first outcome, success or
 * error text, answers later calls too. Input::open() goes through load() before it uses api().
 */
#include "host/ffmpeg/ffmpeg_api.h"

#include <dlfcn.h>

#include <array>
#include <mutex>

#include "host/movies.h"

namespace host::ff {
namespace {

// These values index kSonames, gNames and the handles alike, so all three must keep this order.
enum Lib { Util, Resample, Scale, Codec, Format, kLibs };

#define GSX_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)
constexpr std::array<const char*, kLibs> kSonames = {
    GSX_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), GSX_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    GSX_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR), GSX_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    GSX_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR)};
#undef GSX_SONAME

std::array<const char*, kLibs> gNames = kSonames;
std::once_flag gOnce;
Api gApi;
bool gLoaded = false;
std::string gError;

void loadOnce() {
    std::array<void*, kLibs> handles{};
    for (int k = 0; k < kLibs; ++k) {
        // Kept for the whole run: movie threads may still hold FFmpeg's code.
        handles[size_t(k)] = dlopen(gNames[size_t(k)], RTLD_NOW | RTLD_LOCAL);
        if (!handles[size_t(k)]) {
            const char* why = dlerror();
            gError = std::string("FFmpeg's libraries cannot be loaded: ") + (why ? why : gNames[size_t(k)]);
            return;
        }
    }
    // Filled aside and copied to gApi once complete, so a missing function leaves the shared table
    // all null and gLoaded false.
    Api a;
#define GSX_FFMPEG_BIND(lib, name)                                                           \
    a.name = reinterpret_cast<decltype(a.name)>(dlsym(handles[size_t(lib)], #name));         \
    if (!a.name) {                                                                           \
        gError = std::string("FFmpeg's ") + gNames[size_t(lib)] + " has no function " #name; \
        return;                                                                              \
    }
    GSX_FFMPEG_FUNCTIONS(GSX_FFMPEG_BIND)
#undef GSX_FFMPEG_BIND
    gApi = a;
    gLoaded = true;
}

}  // namespace

bool load(std::string& error) {
    std::call_once(gOnce, loadOnce);
    if (!gLoaded) error = gError;
    return gLoaded;
}

const Api& api() { return gApi; }

}  // namespace host::ff

namespace host {

// Utilities, resampling, scaling, codecs, formats: each after those it needs.
std::span<const char* const> ffmpegSonames() { return ff::kSonames; }

// Names count only if set before the first load(); a shorter list replaces just the first entries,
// and extra names are dropped.
void setFfmpegSonamesForTest(std::span<const char* const> names) {
    for (size_t k = 0; k < ff::gNames.size() && k < names.size(); ++k) ff::gNames[k] = names[k];
}

}  // namespace host
