/*
 * Runs short scripts of music commands and checks what gSound.music then holds about the piece:
 * its kind, info-file key, parameters, path and format. Where IFileSet registers the name first,
 * the recorded key is its index plus one, which leaves 0 free to mean no recorded piece. The
 * fixture supplies the sound device, the stream and two dummy files under Sound, and resets the
 * shared sound state before and after a test.
 */
#include <filesystem>

#include "save/info_files.h"
#include "save/music_info.h"
#include "save_fixture.h"
#include "sound/dsl.h"
#include "sound/music.h"
#include "sound/stream_manager.h"
#include "sound/sound_manager.h"
#include "sound/sound_state.h"

class MusicInfo : public SaveVm {
protected:
    void SetUp() override {
        SaveVm::SetUp();
        ASSERT_EQ(DSLcreate(hh->display.get(), 0x800), 1);
        ASSERT_EQ(DSLstreamInit(), 1);
        SNDresetState();
        std::filesystem::create_directories(game / "Sound");
        // Plain text, not Ogg data, so a play that really has to decode it fails; the fall-through
        // test depends on that.
        testkit::writeFile(game / "Sound" / "bgm01.ogg", "not decoded here");
        testkit::writeFile(game / "Sound" / "bgm02.MID", "x");
    }
    void TearDown() override {
        SNDresetState();
        DSLstreamExit();
        DSLrelease();
        SaveVm::TearDown();
    }
};

TEST_F(MusicInfo, IMPlayRecordsKindAndKey) {
    gSound.formatLevels.music = 0;
    // Index 6 becomes key 7. The name is registered without an extension, and the recorded path
    // gains .ogg. The numbers around the name fill params in order: 2, 10, 20, 80, 90.
    run("IFileSet 6, \"Sound\\\\bgm01\"\nIMPlay 2, \"bgm01\", 10, 20, 80, 90\n");
    EXPECT_EQ(gSound.music.kind, kSndOgg);
    EXPECT_EQ(gSound.music.fileKey, 7);
    const int32_t want[5] = {2, 10, 20, 80, 90};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gSound.music.params[i], want[i]);
    EXPECT_STREQ(gSound.music.path, "Sound\\bgm01.ogg");
    EXPECT_EQ(gSound.music.format, kSndOgg);
    run("IMStop 0\n");
    EXPECT_EQ(gSound.music.fileKey, 0);
    EXPECT_EQ(gSound.music.kind, 0);
    EXPECT_EQ(gSound.music.params[0], 0);
    EXPECT_STREQ(gSound.music.path, "Sound\\bgm01.ogg");  // the current music stays
}

TEST_F(MusicInfo, UnregisteredMusicIsCurrentButRecordedAsNone) {
    run("IMPlay 2, \"bgm01\", 0, 0, 100, 100\n");
    EXPECT_STREQ(gSound.music.path, "Sound\\bgm01.ogg");
    EXPECT_EQ(gSound.music.fileKey, 0);
    EXPECT_EQ(gSound.music.kind, 0);
    EXPECT_EQ(SAVsetMusicInfo("", 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(SAVsetMusicInfo("nothing", 0, 0, 0, 0, 0), 0);
}

TEST_F(MusicInfo, MidiAtLevelTwoIsRecordedAsCdAudio) {
    gSound.formatLevels.music = 2;
    // Index 0 becomes key 1. The path ends in .DA although the fixture wrote only bgm02.MID.
    run("IFileSet 0, \"Sound\\\\bgm02\"\nIMPlay 1, \"bgm02\", 0, 0, 100, 100\n");
    EXPECT_EQ(gSound.music.kind, kSndDA);
    EXPECT_EQ(gSound.music.fileKey, 1);
    EXPECT_STREQ(gSound.music.path, "Sound\\bgm02.DA");
}

TEST_F(MusicInfo, AFailingPlayFallsThroughToNoMusicKeepingTheKey) {
    // The stream cannot be decoded and there is no WAV: each step stops the music and the
    // piece ends with format 0, still recorded under its key.
    run("IFileSet 6, \"Sound\\\\bgm01\"\nMPlay 4, \"bgm01\", 1, 2, 30, 40\n");
    EXPECT_EQ(gSound.music.format, 0);
    EXPECT_STREQ(gSound.music.path, "Sound\\bgm01");
    EXPECT_EQ(gSound.music.fileKey, 7);
    EXPECT_EQ(gSound.music.kind, 0);
    EXPECT_EQ(gSound.music.params[0], 4);
    // The 30 in the command is the left value of the record; the key and params survive the
    // failure too, while kind drops to 0.
    EXPECT_EQ(gSound.music.records[0].left, 30);
    run("MStop 9\n");
    EXPECT_EQ(gSound.music.fileKey, 0);
    EXPECT_EQ(gSound.music.params[0], 0);
    // Channels outside 0-31 and unknown names change nothing.
    run("MPlay 40, \"bgm01\", 1, 2, 30, 40\nMLoad 2, \"nothing\"\nMPlay 2, \"\", 1, 2, 3, 4\n");
    EXPECT_EQ(gSound.music.fileKey, 0);
    EXPECT_EQ(gSound.music.path[0], 0);
}
