// The script sound manager: name resolution, format levels, masters and the commands.
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "script/variables.h"
#include "sound/music.h"
#include "sound/sys_voice.h"
#include "sound/sound_state.h"
#include "sound_fixture.h"
#include "script/script_state.h"

namespace soundtest {
namespace {

class ManagerTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        tone_ = noise(4410, 7, 16000);
        put("Sound\\SEa.WAV", makeWav(16, 2, 44100, tone_));
        put("Sound\\voice1.wav", makeWav(16, 2, 44100, tone_));
        put("Sound\\odd.xyz", makeWav(16, 2, 44100, tone_));
        gScript.vars.fill(0);
    }
    // Checks that channel output from frame at is the tone at the given volume and pan.
    void expectLevels(uint64_t at, int32_t volume, int32_t pan) {
        const int32_t mB = std::clamp(volume, 0, 100) * 100 - 10000, p = std::clamp(pan, -100, 100) * 100;
        const double gl = gainOf(mB) * (p > 0 ? gainOf(-p) : 1.0), gr = gainOf(mB) * (p < 0 ? gainOf(p) : 1.0);
        for (size_t i = 0; i < 2000; ++i) {
            ASSERT_NEAR(out()[(at + i) * 2], tone_[i * 2] * gl, 1.0) << volume << "/" << pan << " at " << i;
            ASSERT_NEAR(out()[(at + i) * 2 + 1], tone_[i * 2 + 1] * gr, 1.0) << volume << "/" << pan << " at " << i;
        }
    }
    std::vector<int16_t> tone_;
};

TEST_F(ManagerTest, NamesResolveBySoundFolderAndLevel) {
    char path[260];
    EXPECT_EQ(SNDresolveSound("SEa", 4, path), kSndWave);
    EXPECT_STREQ(path, "Sound\\SEa.WAV");
    put("Sound\\SEa.ogg", testkit::readFile(dir_ / "Sound" / "SEa.WAV"));  // exists, but is not Ogg
    EXPECT_EQ(SNDresolveSound("SEa", 4, path), kSndOgg);
    EXPECT_EQ(SNDresolveSound("SEa", 3, path), kSndWave);
    EXPECT_EQ(SNDresolveSound("SEa.WAV", 4, path), kSndWave);
    EXPECT_EQ(SNDresolveSound("Sound\\voice1", 4, path), kSndWave);
    EXPECT_STREQ(path, "Sound\\voice1.WAV");
    EXPECT_EQ(SNDresolveSound("SEa", 1, path), kSndNone);
    EXPECT_EQ(SNDresolveSound("missing", 4, path), kSndNone);
    EXPECT_EQ(SNDresolveSound("", 4, path), kSndNone);
    EXPECT_TRUE(SNDisSoundEffect("Sound\\se01"));
    EXPECT_FALSE(SNDisSoundEffect("SE\\voice"));
    // A name longer than a path is cut, never copied past its record.
    EXPECT_EQ(SNDresolveSound(std::string(5000, 'a'), 4, path), kSndNone);
    EXPECT_EQ(SNDplayPcm(std::string(5000, 'S'), 0, -1, -1, 100, 100), kSndNone);
}

TEST_F(ManagerTest, ChannelNamesAreCutByWholeCharacters) {
    // 258 bytes then a double-byte character: only 259 fit, so the whole character goes.
    const std::string name = std::string(258, 'a') + "\x95\x5C";
    DSLsetFileName(5, name);
    ASSERT_NE(DSLchannel(5), nullptr);
    EXPECT_EQ(std::string(DSLchannel(5)->fileName), std::string(258, 'a'));
    DSLsetFileName(5, std::string(257, 'a') + "\x95\x5C");
    EXPECT_EQ(std::string(DSLchannel(5)->fileName), std::string(257, 'a') + "\x95\x5C");
    EXPECT_EQ(DSLloadTable(6, name), 0);
    EXPECT_EQ(std::string(DSLchannel(6)->fileName), std::string(258, 'a'));
}

TEST_F(ManagerTest, PlayScalesByTheClassMasters) {
    // An Ogg that does not decode falls back to the WAV of the same name.
    put("Sound\\SEa.ogg", "not an ogg file");
    const uint64_t a = nowFrame();
    EXPECT_EQ(SNDplayPcm("SEa", 3, -1, 0, 100, 50), kSndWave);
    EXPECT_STREQ(gSound.channels[3].name, "Sound\\SEa.WAV");
    EXPECT_EQ(gSound.channels[3].format, kSndWave);
    advanceMs(200);
    expectLevels(a, 100, -50);
    SNDsetVoiceMaster(50, 50);
    const uint64_t b = nowFrame();
    EXPECT_EQ(SNDplayPcm("voice1", 4, -1, -1, 80, 80), kSndWave);
    advanceMs(200);
    expectLevels(b, 40, 0);
    EXPECT_EQ(gSound.channels[4].records[kSndWave].left, 80);
}

TEST_F(ManagerTest, ChannelVolumeRelativeAndStored) {
    const uint64_t a = nowFrame();
    ASSERT_EQ(SNDplayPcm("SEa", 3, 0, -1, 80, 80), kSndWave);  // loops
    SNDsetChannelVolume(3, 50, 50, 1);
    advanceMs(100);
    expectLevels(a, 40, 0);
    EXPECT_EQ(gSound.channels[3].records[kSndWave].left, 80);
    SNDsetChannelVolume(3, 50, 50, -1);
    EXPECT_EQ(gSound.channels[3].records[kSndWave].left, 50);
    SNDsetSeMaster(50, 100);
    const uint64_t b = nowFrame();
    DSLstop(3);
    DSLplay(3, 1);
    advanceMs(100);
    expectLevels(b, 50, 25);  // left 25, right 50
}

// The volume rule of a channel and of the music, across masters, the sound's class (effect or
// voice by its name), the channel asked (the music's own takes the music masters) and the
// modes: low digit 1 scales the record's levels, below 0 the record keeps the levels given.
TEST_F(ManagerTest, TheVolumeRuleOfAChannelAndOfTheMusic) {
    struct Case {
        bool music;        // the music's record (played on channel 5), not a channel's
        const char* name;  // SEa is an effect, voice1 a voice
        int32_t asked;     // the channel the request names
        SndMasterVolumes masters;
        int32_t playL, playR, left, right, mode;
        int32_t volume, pan, keptL, keptR;
    };
    const Case cases[] = {
        {false, "SEa", 3, {100, 100, 50, 100, 100, 100}, 80, 80, 50, 50, 0, 50, 25, 80, 80},
        {false, "SEa", 3, {100, 100, 100, 40, 100, 100}, 60, 90, 50, 100, 1, 36, 6, 60, 90},
        {false, "voice1", 3, {70, 20, 100, 100, 100, 100}, 100, 100, 80, 60, -1, 56, -44, 80, 60},
        {false, "voice1", 3, {50, 50, 100, 100, 100, 100}, 100, 50, 40, 80, -15, 20, 0, 40, 40},
        {false, "SEa", 3, {100, 100, 100, 100, 100, 100}, 90, 70, 50, 50, 0x11, 45, -10, 90, 70},
        {false, "SEa", 0, {100, 100, 100, 100, 30, 90}, 100, 100, 100, 100, 0, 90, 60, 100, 100},
        {true, "SEa", 5, {100, 100, 20, 20, 50, 100}, 100, 100, 60, 40, 0, 40, 10, 100, 100},
        {true, "SEa", 7, {100, 100, 20, 80, 100, 100}, 100, 100, 100, 50, -1, 40, 20, 100, 50},
        {true, "voice1", 7, {90, 30, 100, 100, 100, 100}, 50, 100, 50, 50, 1, 22, -7, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " asked " << c.asked << " mode " << c.mode);
        SNDresetState();
        gSound.masterVolumes = c.masters;
        const uint64_t a = nowFrame();
        const int32_t ch = c.music ? 5 : c.asked;
        if (c.music) {
            ASSERT_EQ(SNDplayMusic(c.name, ch, 0, -1, c.playL, c.playR), kSndWave);
            EXPECT_EQ(SNDsetMusicVolume(c.asked, c.left, c.right, c.mode), 1);
        } else {
            ASSERT_EQ(SNDplayPcm(c.name, ch, 0, -1, c.playL, c.playR), kSndWave);
            EXPECT_EQ(SNDsetChannelVolume(c.asked, c.left, c.right, c.mode), 1);
        }
        advanceMs(100);
        expectLevels(a, c.volume, c.pan);
        const SndPlayRecord& kept =
            c.music ? gSound.music.records[kSndWave] : gSound.channels[size_t(ch)].records[kSndWave];
        EXPECT_EQ(kept.left, c.keptL);
        EXPECT_EQ(kept.right, c.keptR);
        DSLstopAll();
    }
}

TEST_F(ManagerTest, LoadThenPlayLoadedAndStop) {
    EXPECT_EQ(SNDloadPcm("SEa", 31), kSndWave);
    uint32_t st = 1;
    DSLgetStatus(31, &st);
    EXPECT_EQ(st, 0u);
    for (int round = 0; round < 2; ++round) {
        const uint64_t a = nowFrame();
        EXPECT_EQ(SNDplayLoadedPcm("SEa", 31, -1, -1, 100, 100), kSndWave);
        advanceMs(150);
        expectLevels(a, 100, 0);
    }
    ASSERT_EQ(SNDplayPcm("SEa", 5, 0, -1, 100, 100), kSndWave);
    EXPECT_EQ(SNDstopChannel(5), kSndWave);
    EXPECT_EQ(gSound.channels[5].name[0], 0);
    EXPECT_EQ(SNDstopChannel(5), kSndNone);
    EXPECT_EQ(SNDloadPcm("missing", 30), kSndNone);
    for (int32_t ch : {-1, 32}) {
        EXPECT_EQ(SNDplayPcm("SEa", ch, -1, -1, 100, 100), 0);
        EXPECT_EQ(SNDloadPcm("SEa", ch), 0);
        EXPECT_EQ(SNDplayLoadedPcm("SEa", ch, -1, -1, 100, 100), 0);
        EXPECT_EQ(SNDstopChannel(ch), 0);
        EXPECT_EQ(SNDsetChannelVolume(ch, 1, 1, 0), 1);
    }
}

// A sound loaded into its channel plays again without its file being looked for: it still
// plays when the file has gone since. A stop ends that: the name is looked for again.
TEST_F(ManagerTest, ALoadedSoundPlaysAgainWithoutItsFileBeingLookedFor) {
    ASSERT_EQ(SNDloadPcm("SEa", 31), kSndWave);
    std::filesystem::remove(dir_ / "Sound" / "SEa.WAV");
    for (int round = 0; round < 2; ++round) {
        const uint64_t a = nowFrame();
        EXPECT_EQ(SNDplayLoadedPcm("SEa", 31, -1, -1, 100, 100), kSndWave);
        EXPECT_STREQ(gSound.channels[31].name, "Sound\\SEa.WAV");
        advanceMs(150);
        expectLevels(a, 100, 0);
    }
    SNDstopChannel(31);
    EXPECT_EQ(SNDplayLoadedPcm("SEa", 31, -1, -1, 100, 100), kSndNone);
}

TEST_F(ManagerTest, UnknownExtensionAndLevelZero) {
    EXPECT_EQ(SNDplayPcm("odd.xyz", 2, -1, -1, 100, 100), kSndNone);
    EXPECT_EQ(gSound.channels[2].name[0], 0);
    ASSERT_EQ(SNDplayPcm("SEa", 2, 0, -1, 100, 100), kSndWave);
    gSound.formatLevels.soundEffect = 0;
    // Resolves, plays nothing, leaves the looping sound alone, but is recorded.
    EXPECT_EQ(SNDplayPcm("SEa", 2, -1, -1, 100, 100), kSndWave);
    uint32_t st = 0;
    DSLgetStatus(2, &st);
    EXPECT_EQ(st, kDslPlaying);
}

TEST_F(ManagerTest, PcmStopForms) {
    // Without music the music channel is channel 0: the forms that stop several channels stop
    // the music there, and a sound on channel 0 plays on. With music on channel 5, channel 0
    // is a channel like any other.
    put("Sound\\bgm.WAV", makeWav(16, 2, 44100, tone_));
    struct Case {
        int32_t arg, kept1, kept2;
        bool music;
    } cases[] = {{-1, 0, 0, false},  {-2, 0, 0, false}, {-5, 0, 3, false}, {7, -2, -2, false},
                 {-1, -1, -1, true}, {-2, 0, 0, true},  {-6, 4, 4, true}};
    for (const Case& c : cases) {
        for (int32_t ch = 0; ch < 32; ++ch) {
            if (c.music && ch == 5) continue;
            ASSERT_EQ(SNDplayPcm("SEa", ch, 0, -1, 100, 100), kSndWave);
        }
        if (c.music) {
            ASSERT_EQ(SNDplayMusic("bgm", 5, 0, -1, 100, 100), kSndWave);
        }
        SNDcmdPcmStop(c.arg);
        for (int32_t ch = 0; ch < 32; ++ch) {
            uint32_t st = 0;
            DSLgetStatus(ch, &st);
            const bool stopped = c.kept1 == -2 ? ch == c.arg : ch != c.kept1 && ch != c.kept2;
            EXPECT_EQ(st == 0, stopped) << c.arg << " channel " << ch << " music " << c.music;
        }
        EXPECT_EQ(gSound.music.path[0], 0) << c.arg;
        SNDcmdPcmStop(-1);
        SNDstopChannel(0);
    }
}

TEST_F(ManagerTest, LoopPointsOfAPlay) {
    // A loop start below 0 plays once whatever the loop end; a loop end past the sound's
    // 4,410 frames fails the play: nothing plays and nothing is recorded as playing.
    const uint64_t a = nowFrame();
    ASSERT_EQ(SNDplayPcm("SEa", 3, -1, 2000, 100, 100), kSndWave);
    advanceMs(300);
    for (uint64_t f = 0; f < 13000; ++f) ASSERT_EQ(out()[(a + f) * 2], f < 4410 ? tone_[f * 2] : 0) << "frame " << f;
    EXPECT_EQ(SNDplayPcm("SEa", 4, 0, 4411, 100, 100), kSndNone);
    EXPECT_EQ(gSound.channels[4].format, kSndNone);
    uint32_t st = 1;
    DSLgetStatus(4, &st);
    EXPECT_EQ(st, 0u);
    SNDcmdPcmGetPos(4, 100);
    EXPECT_EQ(SCRgetVar(100), -1);
    EXPECT_EQ(SNDplayPcm("SEa", 4, 0, 4410, 100, 100), kSndWave);  // the last frame is a loop end
}

// The loop region of a WAV played by PcmPlay, PcmLPlay and MPlay, read back from a ramp (left
// frame + 1, right its negative): a loop end with a loop start of 1 or more jumps back to
// that start; with a loop start of 0 the jump would land before the sound and is refused, so
// the sound wraps at its own end; a loop start below 0 plays it once.
TEST_F(ManagerTest, ALoopStartOfZeroWrapsAtTheSoundsEndAndOneOrMoreIsJumpedTo) {
    constexpr int64_t kFrames = 20000, kEnd = 15000;
    std::vector<int16_t> ramp;
    for (int64_t f = 0; f < kFrames; ++f) {
        ramp.push_back(int16_t(f + 1));
        ramp.push_back(int16_t(-(f + 1)));
    }
    put("Sound\\SEl.wav", makeWav(16, 2, 44100, ramp));
    put("Sound\\mus.wav", makeWav(16, 2, 44100, ramp));
    enum How { kPcmPlay, kPcmLPlay, kMPlay };
    for (const How how : {kPcmPlay, kPcmLPlay, kMPlay}) {
        for (const int32_t start : {0, 1, 3000, -1}) {
            SCOPED_TRACE(std::to_string(how) + " from " + std::to_string(start));
            const int32_t ch = 4;
            SNDstopChannel(ch);
            SNDstopMusic(0);
            const uint64_t at = nowFrame();
            int32_t played = kSndNone;
            if (how == kPcmPlay) played = SNDplayPcm("SEl", ch, start, kEnd, 100, 100);
            if (how == kPcmLPlay && SNDloadPcm("SEl", ch) == kSndWave)
                played = SNDplayLoadedPcm("SEl", ch, start, kEnd, 100, 100);
            if (how == kMPlay) played = SNDplayMusic("mus", ch, start, kEnd, 100, 100);
            ASSERT_EQ(played, kSndWave);
            advanceMs(400);  // 17,640 frames: past the loop end, before the sound's end
            const int32_t pos = DSLgetPosition(ch);
            advanceMs(600);
            for (int64_t f = 0; f < 44100; ++f) {
                int64_t src = f % kFrames;
                if (start >= 1 && f >= kEnd) src = start + (f - kEnd) % (kEnd - start);
                if (start < 0 && f >= kFrames) src = -1;  // silence
                ASSERT_EQ(out()[(at + uint64_t(f)) * 2], int16_t(src + 1)) << "frame " << f;
                ASSERT_EQ(out()[(at + uint64_t(f)) * 2 + 1], int16_t(-(src + 1))) << "frame " << f;
            }
            EXPECT_EQ(pos, start >= 1 ? start + 17640 - kEnd : 17640);
        }
    }
    SNDstopChannel(4);
    SNDstopMusic(0);
}

TEST_F(ManagerTest, PcmGetPosAndConfig) {
    SNDcmdPcmGetPos(6, 100);
    EXPECT_EQ(SCRgetVar(100), -1);
    ASSERT_EQ(SNDplayPcm("SEa", 6, 0, -1, 100, 100), kSndWave);
    advanceMs(50);
    SNDcmdPcmGetPos(6, 100);
    EXPECT_EQ(SCRgetVar(100), 2205);
    SNDcmdPcmGetPos(6, -1);
    SNDcmdPcmGetPos(40, 100);
    EXPECT_EQ(SCRgetVar(100), 2205);
    SNDsetFormatLevels(0, 0, 10, 11, 12);
    EXPECT_EQ(SCRgetVar(10), 4);
    EXPECT_EQ(SCRgetVar(11), 4);
    EXPECT_EQ(SCRgetVar(12), 4);
    // A looping sound effect named in variables 40-49 restarts when its level changes.
    const char name[] = "Sound\\SEa.WAV";
    std::memcpy(&gScript.vars[40], name, sizeof name);
    SCRsetVar(45, 8);
    SCRsetVar(46, 0);
    SCRsetVar(47, -1);
    SCRsetVar(48, 100);
    SCRsetVar(49, 100);
    SCRsetVar(10, 4);
    SCRsetVar(11, 3);
    SCRsetVar(12, 4);
    SNDsetFormatLevels(1, 0, 10, 11, 12);
    EXPECT_EQ(gSound.formatLevels.soundEffect, 3);
    uint32_t st = 0;
    DSLgetStatus(8, &st);
    EXPECT_EQ(st, kDslPlaying);
    EXPECT_STREQ(gSound.channels[8].name, "Sound\\SEa.WAV");
    SCRsetVar(11, 0);
    SNDsetFormatLevels(1, 0, 10, 11, 12);
    DSLgetStatus(8, &st);
    EXPECT_EQ(st, 0u);
    // Places outside the table read 0 and take nothing.
    SNDsetFormatLevels(0, 0, -1, 99999, 12);
}

TEST_F(ManagerTest, SystemVoices) {
    SNDdefineSysVoice(3, 1, 1, 1, "SEa");
    SNDdefineSysVoice(3, 2, 3, 1, "voice1");
    SNDdefineSysVoice(3, 4, 5, 0, "voice1");  // disabled
    SNDdefineSysVoice(3, 0, 1, 1, "SEa");
    SNDdefineSysVoice(3, 16, 1, 1, "SEa");
    EXPECT_EQ(gSound.sysVoiceTable[3][0].group, 0);
    EXPECT_EQ(SNDplaySysVoice(7, 3, -2), 0);  // never played
    int32_t counts[16] = {};
    for (int i = 0; i < 400; ++i) {
        const int32_t e = SNDplaySysVoice(7, 3, -1);
        ASSERT_TRUE(e == 1 || e == 2) << e;
        ++counts[e];
    }
    EXPECT_GT(counts[2], counts[1] * 2);
    const int32_t last = SNDplaySysVoice(7, 3, -1);
    EXPECT_EQ(SNDplaySysVoice(7, 3, -2), last);
    EXPECT_EQ(SNDplaySysVoice(7, 3, -3), last);
    EXPECT_EQ(SNDplaySysVoice(7, 3, 4), 4);
    EXPECT_EQ(SNDisChannel7Playing(3), 1);
    for (int i = 0; i < 30; ++i) advanceMs(10);
    EXPECT_EQ(SNDisChannel7Playing(3), 0);
    EXPECT_EQ(SNDplaySysVoice(32, 3, 1), 0);
    EXPECT_EQ(SNDplaySysVoice(7, 256, 1), 0);
    EXPECT_EQ(SNDplaySysVoice(7, 3, 9), 0);  // undefined entry: no name resolves
}

// Weights whose sum passes 31 and 32 bits: equal weights are equally likely, and the picks
// follow the fast generator's state as any other draw does.
TEST_F(ManagerTest, SystemVoicesOfTheLargestWeightsAreEquallyLikely) {
    struct Case {
        int32_t entries;
        int32_t atLeast;  // picks of each entry out of 600
    } cases[] = {{2, 240}, {3, 160}, {15, 20}};
    for (const Case& c : cases) {
        SNDclearSysVoices();
        for (int32_t e = 1; e <= c.entries; ++e) SNDdefineSysVoice(4, e, INT32_MAX, 1, "SEa");
        gPlatform.randState = 12345;
        std::vector<int32_t> picks;
        int32_t counts[16] = {};
        for (int i = 0; i < 600; ++i) {
            picks.push_back(SNDplaySysVoice(7, 4, -1));
            ASSERT_GE(picks.back(), 1);
            ASSERT_LE(picks.back(), c.entries);
            ++counts[picks.back()];
        }
        for (int32_t e = 1; e <= c.entries; ++e) EXPECT_GE(counts[e], c.atLeast) << c.entries << " entries: " << e;
        gPlatform.randState = 12345;
        for (int i = 0; i < 600; ++i) ASSERT_EQ(SNDplaySysVoice(7, 4, -1), picks[size_t(i)]) << i;
    }
    // A sum within 32 bits is one draw below it.
    SNDclearSysVoices();
    SNDdefineSysVoice(4, 2, 7, 1, "SEa");
    SNDdefineSysVoice(4, 5, 2, 1, "SEa");
    for (uint32_t seed : {1u, 99u, 0xDEADBEEFu}) {
        gPlatform.randState = seed;
        const uint32_t r = SYSrandom(9);
        gPlatform.randState = seed;
        EXPECT_EQ(SNDplaySysVoice(7, 4, -1), r < 7 ? 2 : 5);
    }
}

TEST_F(ManagerTest, SndInitRebuildsTheDevice) {
    ASSERT_EQ(SNDplayPcm("SEa", 1, 0, -1, 100, 100), kSndWave);
    SNDcmdSndInit();
    EXPECT_TRUE(DSLcreated());
    EXPECT_EQ(DSLgetPosition(1), -1);
    EXPECT_STREQ(gSound.channels[1].name, "Sound\\SEa.WAV");  // kept, though the buffer is gone
    EXPECT_EQ(SNDplayPcm("SEa", 1, 0, -1, 100, 100), kSndWave);
    EXPECT_EQ(DSLstreamExists("Sound\\SEa.WAV"), 1);
}

}  // namespace
}  // namespace soundtest
