// Decodes arbitrary bytes as an Ogg Vorbis file held in memory, then opens them as a stream
// object and sets its loop points, as a sound or a stream would.
#include <cstdint>
#include <span>
#include <vector>

#include "sound/ogg_memory.h"
#include "sound/ogg_stream.h"

// libvorbisfile 1.3.7 loses a few bytes of its serial-number list, and on some broken headers
// the whole stream information it set up; that is the library's, not ours, and would hide our
// own leaks. The fuzzer's fast unwinding often stops inside libvorbis, before the frame of
// libvorbisfile that made the call, so both libraries are named.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\nleak:libvorbis.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> image(data, size);
    int32_t channels = 0, rate = 0;
    std::vector<uint8_t> pcm;
    OGGdecodeImage(image, channels, rate, pcm);
    OggStream s;
    if (s.DSLoggOpenImage(std::vector<uint8_t>(data, data + size))) {
        s.DSLoggSetLoopStart(1000);
        s.DSLoggSetLoopEnd(-1);
        s.DSLoggSetLoopEnd(10);
        (void)s.DSLoggGetPcmPos();
        s.DSLoggClose();
    }
    return 0;
}
