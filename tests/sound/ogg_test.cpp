// Ogg Vorbis: whole-file decoding and streams give what oggdec gives for the same file.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/system/app_info.h"
#include "platform/platform_state.h"
#include "sound/ogg_memory.h"
#include "sound/ogg_stream.h"
#include "sound/stream_sink.h"
#include "sound/sound_state.h"
#include "sound_fixture.h"

namespace soundtest {
namespace {

class OggTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        shell(
            "sox -D -n -r 44100 -b 16 -c 2 src.wav synth 2.5 sine 440 sine 660 vol 0.5 && mkdir -p Sound && "
            "oggenc -Q -q 3 -o Sound/SEtone.ogg src.wav && cp Sound/SEtone.ogg bgm.ogg && "
            "oggdec -Q -o ref.wav bgm.ogg");
        ref_ = readWav16(testkit::readFile(dir_ / "ref.wav"));
        ASSERT_GT(ref_.size(), 200000u);
        frames_ = ref_.size() / 2;
    }
    // Output from frame at holds the reference frames src(i) for i in [0, n).
    template <class F>
    void expectOutput(uint64_t at, uint64_t n, F src) {
        ASSERT_GE(out().size(), (at + n) * 2);
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t s = src(i);
            ASSERT_EQ(out()[(at + i) * 2], ref_[s * 2]) << "frame " << i << " from " << s;
            ASSERT_EQ(out()[(at + i) * 2 + 1], ref_[s * 2 + 1]) << "frame " << i;
        }
    }
    std::vector<int16_t> ref_;
    uint64_t frames_ = 0;
};

TEST_F(OggTest, MemoryDecoderMatchesOggdec) {
    const std::string img = testkit::readFile(dir_ / "bgm.ogg");
    int32_t channels = 0, rate = 0;
    std::vector<uint8_t> pcm;
    ASSERT_TRUE(OGGdecodeImage({reinterpret_cast<const uint8_t*>(img.data()), img.size()}, channels, rate, pcm));
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100);
    ASSERT_EQ(pcm.size(), ref_.size() * 2);
    EXPECT_EQ(std::memcmp(pcm.data(), ref_.data(), pcm.size()), 0);
    // Into a buffer that holds more than the piece: replaced, not appended to.
    pcm.assign(ref_.size() * 3, 0x55);
    ASSERT_TRUE(OGGdecodeImage({reinterpret_cast<const uint8_t*>(img.data()), img.size()}, channels, rate, pcm));
    ASSERT_EQ(pcm.size(), ref_.size() * 2);
    EXPECT_EQ(std::memcmp(pcm.data(), ref_.data(), pcm.size()), 0);
    // Not Ogg, or cut short: refused or decoded as far as it goes, never past the image.
    EXPECT_FALSE(OGGdecodeImage({reinterpret_cast<const uint8_t*>(img.data()), 100}, channels, rate, pcm));
    EXPECT_FALSE(OGGdecodeImage({}, channels, rate, pcm));
}

TEST_F(OggTest, SoundEffectDecodedWholeIntoItsChannel) {
    const uint64_t at = nowFrame();
    EXPECT_EQ(SNDplayPcm("SEtone", 3, -1, 0, 100, 100), kSndWave);
    EXPECT_STREQ(gSound.channels[3].name, "Sound\\SEtone.ogg");
    advanceMs(3000);
    expectOutput(at, frames_, [](uint64_t i) { return i; });
    for (uint64_t i = at + frames_; i < nowFrame(); ++i) ASSERT_EQ(out()[i * 2], 0);
}

TEST_F(OggTest, StreamPlaysOnceThenStopsByItself) {
    ASSERT_EQ(DSLstreamOpen(4, "bgm.ogg"), 1);
    EXPECT_EQ(DSLstreamGetPos(4), -1);
    const uint64_t at = nowFrame();
    ASSERT_EQ(DSLstreamPlay(4, "bgm.ogg", -1, -1, 100, 100), 1);
    EXPECT_STREQ(DSLchannel(4)->fileName, "bgm.ogg");
    for (int i = 0; i < 100; ++i) advanceMs(10);
    EXPECT_EQ(DSLstreamGetPos(4), int32_t(nowFrame() - at));
    // The piece, its silent tail of 9 blocks, then the sink stops the channel.
    for (int i = 0; i < 400; ++i) advanceMs(20);
    expectOutput(at, frames_, [](uint64_t i) { return i; });
    for (uint64_t i = at + frames_; i < nowFrame(); ++i) ASSERT_EQ(out()[i * 2], 0) << i - at;
    EXPECT_EQ(DSLstreamGetPos(4), -1);
    EXPECT_EQ(DSLgetPosition(4), -1);
    EXPECT_EQ(DSLstreamPlay(4, "bgm.ogg", -1, -1, 100, 100), 0);  // played out: open it again first
}

TEST_F(OggTest, StreamLoopsWithoutAGap) {
    struct Case {
        int32_t start, end;
    } cases[] = {{0, -1}, {20000, 60000}, {1000, 1500}, {100, 400}};
    for (const Case& c : cases) {
        ASSERT_EQ(DSLstreamOpen(6, "bgm.ogg"), 1);
        const uint64_t at = nowFrame();
        ASSERT_EQ(DSLstreamPlay(6, "bgm.ogg", c.start, c.end, 100, 100), 1);
        const uint64_t end = c.end < 0 ? frames_ : uint64_t(c.end), ls = uint64_t(c.start);
        const uint64_t n = frames_ * 2 + frames_ / 2;
        for (uint64_t t = 0; t < n; t += 441) advanceMs(10);
        expectOutput(at, n, [&](uint64_t i) { return i < end ? i : ls + (i - end) % (end - ls); });
        // The position counts frames of the piece, folded back by the loop.
        const uint64_t played = nowFrame() - at;
        const uint64_t want = played < end ? played : ls + (played - end) % (end - ls);
        EXPECT_EQ(DSLstreamGetPos(6), int32_t(want)) << c.start << "-" << c.end;
        ASSERT_EQ(DSLstreamStop(6), 1);
        const uint64_t stopped = nowFrame();
        advanceMs(100);
        for (uint64_t i = stopped; i < nowFrame(); ++i) ASSERT_EQ(out()[i * 2], 0);
        EXPECT_EQ(DSLstreamGetPos(6), -1);
    }
}

TEST_F(OggTest, StreamLevelsApplyOnceItPlays) {
    ASSERT_EQ(DSLstreamOpen(2, "bgm.ogg"), 1);
    const uint64_t at = nowFrame();
    ASSERT_EQ(DSLstreamPlay(2, "bgm.ogg", 0, -1, 50, 50), 1);
    advanceMs(200);
    const double g = gainOf(50 * 100 - 10000);
    for (uint64_t i = 0; i < 8000; ++i) ASSERT_NEAR(out()[(at + i) * 2], ref_[i * 2] * g, 1.0) << i;
    DSLstreamSetLR(2, 100, 0);  // volume 100, pan -100: the right side falls silent
    const uint64_t b = nowFrame();
    advanceMs(100);
    for (uint64_t i = b; i < nowFrame(); ++i) {
        ASSERT_EQ(out()[i * 2], ref_[(i - at) * 2]);
        ASSERT_EQ(out()[i * 2 + 1], 0);
    }
}

TEST_F(OggTest, StreamManagerEdges) {
    EXPECT_EQ(DSLstreamPlay(9, "bgm.ogg", 0, -1, 100, 100), 0);  // never opened
    EXPECT_EQ(DSLstreamStop(9), 0);
    EXPECT_EQ(DSLstreamClose(9), 0);
    EXPECT_EQ(DSLstreamSetLoop(9, 0, 1), 0);
    EXPECT_EQ(DSLstreamDecodeToChannel(9), -1);
    for (int32_t n : {-1, 32}) {
        EXPECT_EQ(DSLstreamOpen(n, "bgm.ogg"), 0);
        EXPECT_EQ(DSLstreamGetPos(n), -1);
    }
    EXPECT_EQ(DSLstreamOpen(9, "missing.ogg"), 0);
    EXPECT_EQ(DSLstreamOpen(9, "ref.wav"), 0);  // not Ogg Vorbis
    EXPECT_EQ(DSLstreamExists("bgm.ogg"), 1);
    // Opening again replaces a playing pair; exit stops everything.
    ASSERT_EQ(DSLstreamOpen(9, "bgm.ogg"), 1);
    ASSERT_EQ(DSLstreamPlay(9, "bgm.ogg", 0, -1, 100, 100), 1);
    advanceMs(50);
    ASSERT_EQ(DSLstreamOpen(9, "bgm.ogg"), 1);
    EXPECT_EQ(DSLstreamGetPos(9), -1);
    ASSERT_EQ(DSLstreamPlay(9, "bgm.ogg", 0, -1, 100, 100), 1);
    advanceMs(50);
    EXPECT_EQ(DSLstreamExit(), 1);
    EXPECT_EQ(DSLstreamExists("bgm.ogg"), 0);
    EXPECT_EQ(DSLstreamOpen(9, "bgm.ogg"), 0);
    // The window title is the platform shell's: the stream system leaves it alone.
    gPlatform.appTitle = "changed by a script";
    ASSERT_EQ(DSLstreamInit(), 1);
    EXPECT_EQ(DSLstreamSetOwner(), 1);
    EXPECT_EQ(gPlatform.appTitle, "changed by a script");
}

TEST_F(OggTest, SinkRingPacesTheWriterAndStopsAfterTheLastBlock) {
    DsStreamSink sink(12);
    ASSERT_EQ(sink.DSLsinkCreate(0, {2, 16, 44100, 4096}), 1);
    EXPECT_EQ(sink.DSLsinkCreate(0, {2, 16, 44100, 4096}), 0);
    EXPECT_EQ(sink.DSLsinkBlockCount(), 8);
    sink.DSLsinkSetLR(100, 100);
    const auto s = noise(1024 * 8, 9);
    const uint64_t at = nowFrame();
    for (int32_t b = 0; b < 8; ++b) {
        ASSERT_EQ(sink.DSLsinkWrite({reinterpret_cast<const uint8_t*>(s.data()) + b * 4096, 4096}, 0, -1, -1), 1);
        EXPECT_TRUE(sink.DSLsinkPlaying());
    }
    EXPECT_EQ(sink.freeBlocks(), 0);
    sink.DSLsinkPause();  // this writer is done: the headless mixer need not wait for it
    advanceMs(1000);      // 8 blocks of 1024 frames play, then the sink stops the channel
    for (uint64_t i = 0; i < 8192; ++i) ASSERT_EQ(out()[(at + i) * 2], s[i * 2]) << i;
    for (uint64_t i = at + 8192; i < nowFrame(); ++i) ASSERT_EQ(out()[i * 2], 0) << i;
    EXPECT_EQ(sink.freeBlocks(), 8);
    EXPECT_FALSE(sink.DSLsinkPlaying());
    EXPECT_EQ(DSLgetPosition(12), -1);
    EXPECT_EQ(sink.DSLsinkRelease(), 1);
    EXPECT_EQ(sink.DSLsinkRelease(), 0);
    EXPECT_EQ(sink.DSLsinkWrite({reinterpret_cast<const uint8_t*>(s.data()), 4096}, 0, -1, -1), 0);
}

// Another buffer's settle call, made after the sink's in the same pass: what the mixer finds
// once the sink has let it through, and when the sink closes.
struct CloseProbe {
    DsStreamSink* sink = nullptr;
    std::mutex m;
    std::condition_variable cv;
    bool passed = false, openWhenPassed = false;
    int32_t channelAfterClose = -2;
};

void probeSettle(void* user, int32_t index) {
    auto* p = static_cast<CloseProbe*>(user);
    if (index != host::kAudioSettle) return;
    {
        std::lock_guard g(p->m);
        if (p->passed) return;
        p->passed = true;
        p->openWhenPassed = p->sink->DSLsinkPlaying();
    }
    p->cv.notify_all();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (p->sink->DSLsinkPlaying() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    p->channelAfterClose = DSLgetPosition(p->sink->channel());
}

// A writer that has filled the ring and then closes the sink: the mixer waits for the close
// rather than for the full ring alone, and a closed sink plays nothing more.
TEST_F(OggTest, HeadlessMixWaitsForAWriterThatClosesItsSink) {
    DsStreamSink sink(12);
    ASSERT_EQ(sink.DSLsinkCreate(0, {2, 16, 44100, 4096}), 1);
    sink.DSLsinkSetLR(100, 100);
    const auto s = noise(1024 * 8, 5);
    for (int32_t b = 0; b < 8; ++b)
        ASSERT_EQ(sink.DSLsinkWrite({reinterpret_cast<const uint8_t*>(s.data()) + b * 4096, 4096}, 0, -1, -1), 1);
    CloseProbe probe;
    probe.sink = &sink;
    host::Audio* audio = DSLaudio();
    const int32_t own = audio->createBuffer({2, 16, 44100}, 4096);  // after the sink's buffer
    ASSERT_NE(own, 0);
    const uint32_t at0[] = {0};
    ASSERT_TRUE(audio->setNotifications(own, at0, &probeSettle, &probe));
    // The writer is still busy: it closes once the mixer has moved on, or after a while.
    std::thread closer([&] {
        {
            std::unique_lock g(probe.m);
            probe.cv.wait_for(g, std::chrono::milliseconds(200), [&] { return probe.passed; });
        }
        sink.DSLsinkRelease();
    });
    const uint64_t at = nowFrame();
    advanceMs(100);
    closer.join();
    EXPECT_FALSE(probe.openWhenPassed);
    EXPECT_EQ(probe.channelAfterClose, -1);
    for (uint64_t i = at; i < nowFrame(); ++i) ASSERT_EQ(out()[i * 2], 0) << i - at;
    EXPECT_EQ(DSLgetPosition(12), -1);
    audio->releaseBuffer(own);
}

// A stream that plays out reads as stopped once its sink has closed, at the same virtual time.
TEST_F(OggTest, APlayedOutStreamIsStoppedWhenItsSinkCloses) {
    OggStream s;
    DsStreamSink sink(10);
    const std::string img = testkit::readFile(dir_ / "bgm.ogg");
    ASSERT_EQ(s.DSLoggOpenImage(std::vector<uint8_t>(img.begin(), img.end())), 1);
    ASSERT_EQ(s.DSLoggSetSink(&sink), 1);
    ASSERT_EQ(s.DSLoggSetCallback(&DSLoggIgnoreEvent, nullptr), 1);
    s.DSLoggSetLoopStart(-1);
    s.DSLoggSetLoopEnd(-1);
    ASSERT_EQ(s.DSLoggStart(), 1);
    while (!sink.DSLsinkPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    struct Watch {
        DsStreamSink* sink;
        OggStream* s;
        std::atomic<int32_t> stateAtClose{-1}, channelAtClose{-2};
    } w{&sink, &s};
    host::Audio* audio = DSLaudio();
    const int32_t own = audio->createBuffer({2, 16, 44100}, 4096);  // after the sink's buffer
    ASSERT_NE(own, 0);
    const uint32_t at0[] = {0};
    ASSERT_TRUE(audio->setNotifications(
        own, at0,
        [](void* user, int32_t index) {
            auto* v = static_cast<Watch*>(user);
            if (index != host::kAudioSettle || v->stateAtClose != -1 || v->sink->DSLsinkPlaying()) return;
            v->stateAtClose = v->s->DSLoggGetState();
            v->channelAtClose = DSLgetPosition(v->sink->channel());
        },
        &w));
    for (int i = 0; i < 400 && w.stateAtClose == -1; ++i) advanceMs(20);
    EXPECT_EQ(w.stateAtClose, kOggStopped);
    EXPECT_EQ(w.channelAtClose, -1);
    EXPECT_EQ(s.DSLoggStopWait(), 1);
    ASSERT_TRUE(audio->setNotifications(own, {}, nullptr, nullptr));
    audio->releaseBuffer(own);
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

TEST_F(OggTest, SeekPauseAndResumeOnTheDecodeThread) {
    OggStream s;
    DsStreamSink sink(10);
    const std::string img = testkit::readFile(dir_ / "bgm.ogg");
    ASSERT_EQ(s.DSLoggOpenImage(std::vector<uint8_t>(img.begin(), img.end())), 1);
    EXPECT_EQ(s.DSLoggStart(), 0);  // no sink, no callback yet
    ASSERT_EQ(s.DSLoggSetSink(&sink), 1);
    ASSERT_EQ(s.DSLoggSetCallback(&DSLoggIgnoreEvent, nullptr), 1);
    s.DSLoggSetLoopStart(0);
    s.DSLoggSetLoopEnd(-1);
    sink.DSLsinkSetLR(100, 100);
    ASSERT_EQ(s.DSLoggStart(), 1);
    // Sent before the thread may even run: queued, not lost.
    EXPECT_EQ(s.DSLoggSeek(30000), 1);
    EXPECT_EQ(s.DSLoggSetSink(&sink), 0);
    while (!sink.DSLsinkPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const uint64_t at = nowFrame();
    advanceMs(500);
    expectOutput(at, 22050, [](uint64_t i) { return 30000 + i; });
    // Pause: what is queued plays out, then silence; resume goes on from the next frame.
    s.DSLoggPause();
    EXPECT_EQ(s.DSLoggGetState(), kOggPaused);
    for (int i = 0; i < 400; ++i) advanceMs(10);
    uint64_t last = at;
    for (uint64_t i = at; i < nowFrame(); ++i)
        if (out()[i * 2] != 0 || out()[i * 2 + 1] != 0) last = i;
    ASSERT_LT(last + 1000, nowFrame());
    const uint64_t next = (30000 + (last - at) + 1) % frames_;
    s.DSLoggResume();
    EXPECT_EQ(s.DSLoggGetState(), kOggPlaying);
    while (!sink.DSLsinkPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const uint64_t again = nowFrame();
    advanceMs(300);
    expectOutput(again, 8000, [&](uint64_t i) { return (next + i) % frames_; });
    EXPECT_EQ(s.DSLoggStopWait(), 1);
    EXPECT_EQ(s.DSLoggGetState(), kOggStopped);
    EXPECT_EQ(s.DSLoggGetPcmPos(), -1);
    EXPECT_EQ(s.DSLoggClose(), 1);
    EXPECT_EQ(s.DSLoggClose(), 0);
}

// A sink whose blocks free only when the test says so; it notes every block offered to it
// between its pause and its resume.
class HandSink final : public StreamSink {
public:
    int32_t DSLsinkCreate(int32_t, const SinkFormat&) override { return 1; }
    int32_t DSLsinkRelease() override {
        std::lock_guard g(m_);
        open_ = false;
        cv_.notify_all();
        return 1;
    }
    int32_t DSLsinkWrite(std::span<const uint8_t>, int32_t, int32_t, int32_t) override {
        std::unique_lock g(m_);
        if (paused_) ++offeredWhilePaused_;
        waiting_ = true;
        cv_.notify_all();
        cv_.wait(g, [&] { return !open_ || free_ > 0 || interrupted_; });
        waiting_ = false;
        if (!open_) return 0;
        if (interrupted_) {
            interrupted_ = false;
            return -1;
        }
        --free_;
        ++written_;
        return 1;
    }
    int32_t DSLsinkStop() override { return 1; }
    int32_t DSLsinkPause() override {
        std::lock_guard g(m_);
        paused_ = true;
        return 0;
    }
    int32_t DSLsinkResume() override {
        std::lock_guard g(m_);
        paused_ = false;
        return 0;
    }
    int32_t DSLsinkSetLR(int32_t, int32_t) override { return 0; }
    int32_t DSLsinkBlockCount() override { return 8; }
    int32_t DSLsinkPlayPos(int32_t) override { return 0; }
    int32_t DSLsinkSetLength(int32_t) override { return 1; }
    int32_t DSLsinkSetRange(int32_t, int32_t) override { return 1; }
    int32_t DSLsinkSetLoop(int32_t, int32_t) override { return 1; }
    void DSLsinkInterrupt() override {
        std::lock_guard g(m_);
        interrupted_ = true;
        cv_.notify_all();
    }
    bool DSLsinkPlaying() override { return true; }

    // Waits until every free block is taken and the writer waits for one more.
    void awaitFull() {
        std::unique_lock g(m_);
        cv_.wait(g, [&] { return waiting_ && free_ == 0 && !interrupted_; });
    }
    void freeOne() {
        std::lock_guard g(m_);
        ++free_;
        cv_.notify_all();
    }
    int32_t written() {
        std::lock_guard g(m_);
        return written_;
    }
    int32_t offeredWhilePaused() {
        std::lock_guard g(m_);
        return offeredWhilePaused_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true, paused_ = false, waiting_ = false, interrupted_ = false;
    int32_t free_ = 8, written_ = 0, offeredWhilePaused_ = 0;
};

// A pause that finds the decode thread waiting for a free block holds it there: the block it
// holds goes to the sink after the resume, never while paused, whenever the thread next runs.
TEST_F(OggTest, APausedStreamOffersItsSinkNothing) {
    struct Case {
        const char* where;
        int32_t loopStart;  // 0 loops for ever; -1 plays once, so the 8 blocks reach the silent tail
    } cases[] = {{"mid-piece", 0}, {"silent tail", -1}};
    const std::string img = testkit::readFile(dir_ / "bgm.ogg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        OggStream s;
        HandSink sink;
        ASSERT_EQ(s.DSLoggOpenImage(std::vector<uint8_t>(img.begin(), img.end())), 1);
        ASSERT_EQ(s.DSLoggSetSink(&sink), 1);
        ASSERT_EQ(s.DSLoggSetCallback(&DSLoggIgnoreEvent, nullptr), 1);
        s.DSLoggSetLoopStart(c.loopStart);
        s.DSLoggSetLoopEnd(-1);
        ASSERT_EQ(s.DSLoggStart(), 1);
        sink.awaitFull();
        ASSERT_EQ(sink.written(), 8);
        s.DSLoggPause();
        EXPECT_EQ(s.DSLoggGetState(), kOggPaused);
        sink.freeOne();          // a queued block plays out while paused
        s.DSLoggSetLoopEnd(-1);  // a command the paused thread handles, and stays paused
        EXPECT_EQ(s.DSLoggGetState(), kOggPaused);
        EXPECT_EQ(sink.written(), 8);
        s.DSLoggResume();
        EXPECT_EQ(s.DSLoggGetState(), kOggPlaying);
        sink.awaitFull();
        EXPECT_EQ(sink.written(), 9);
        EXPECT_EQ(sink.offeredWhilePaused(), 0);
        EXPECT_EQ(s.DSLoggStopWait(), 1);
        EXPECT_EQ(s.DSLoggGetState(), kOggStopped);
    }
}

TEST_F(OggTest, CapturedAudioIsWrittenAsAWavFile) {
    ASSERT_EQ(SNDplayPcm("SEtone", 0, -1, -1, 100, 100), kSndWave);
    advanceMs(3000);
    const auto path = dir_ / "dump.wav";
    ASSERT_TRUE(host::writeCapturedAudioWav(host::current(), path.string()));
    EXPECT_EQ(readWav16(testkit::readFile(path)), out());
}

}  // namespace
}  // namespace soundtest
