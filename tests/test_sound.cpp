// The mixer: what each frame's samples are, against values worked out here;
// the conversion of rate at load; what the calls refuse; and the sound's
// place in the frame loop (a sound started during a frame begins at that
// frame's first sample; the run's fingerprint).
#include <gtest/gtest.h>

#include <vector>

#include "display/audio.h"
#include "support/harness.h"

namespace {

// All stereo samples the listener has received since the last fresh(), interleaved left then
// right, so heard[2 * k] is the left sample of stereo frame k.
std::vector<int16_t> heard;
// One entry per listener call, holding that call's count of stereo frames, so each KZ_MixFrame
// here adds one entry.
std::vector<int> frame_sizes;
// Holds the muted flag of the latest listener call, and -1 before any call; fresh() does not reset
// it.
int heard_muted = -1;

// `frames` counts stereo pairs, so the copy takes frames * 2 int16 values.
void listen(const int16_t* stereo, int frames, int muted) {
    heard.insert(heard.end(), stereo, stereo + frames * 2);
    frame_sizes.push_back(frames);
    heard_muted = muted;
}

// The engine at its start, the mixer's samples going to `heard`.
void fresh() {
    engine_reset();
    heard.clear();
    frame_sizes.clear();
    // The listener is set after engine_reset, so each test begins from the engine's start state
    // and delivers into `heard`.
    KZ_SetSoundListener(listen);
}

// Loads a sound at KZ_AUDIO_RATE, so no conversion is needed, and every sample equals `value`. The
// default of 4000 frames outlasts one 1102-frame mix, so a case's value holds to the frame's end.
// Returns the sound number or a negative error.
int constant(int16_t value, size_t frames = 4000, int channels = 1) {
    std::vector<int16_t> s(frames * size_t(channels), value);
    return KZ_LoadSoundSamples(s.data(), frames, channels, KZ_AUDIO_RATE);
}

// One sound to start in a case: its constant sample, its volume (0 to 32) and its pan (-16 to 16).
struct Playing {
    int16_t value;
    int volume, pan;
};

// A mix case: the sounds started together, the master volume, and the left and right sample
// expected throughout the first frame.
struct MixCase {
    const char* what;
    std::vector<Playing> sounds;
    int master;
    int16_t left, right;
};

TEST(Mixer, EachSideIsTheFlooredSumOfSampleVolumeShareAndMasterHeldAtTheEnds) {
    // left = floor(sum(s * v * min(16, 16 - pan)) * master / 2^14), right alike with 16 + pan.
    const MixCase cases[] = {
        {"one sound as it is", {{1000, 32, 0}}, 32, 1000, 1000},
        {"two sounds summed", {{1000, 32, 0}, {2000, 32, 0}}, 32, 3000, 3000},
        {"half volume", {{1000, 16, 0}}, 32, 500, 500},
        {"panned left: the right side at half", {{1000, 32, -8}}, 32, 1000, 500},
        {"panned right only", {{1000, 32, 16}}, 32, 0, 1000},
        {"rounded down, not towards zero", {{-1001, 16, -8}}, 32, -501, -251},
        {"master at a quarter", {{1000, 32, 0}, {-200, 32, 0}}, 8, 200, 200},
        {"held at the top, never wrapped", {{30000, 32, 0}, {30000, 32, 0}, {30000, 32, 0}}, 32, 32767, 32767},
        {"held at the bottom", {{-30000, 32, 0}, {-30000, 32, 0}}, 32, -32768, -32768},
        {"sixteen channels at the top", std::vector<Playing>(16, {32767, 32, 0}), 32, 32767, 32767},
        {"sixteen at the bottom", std::vector<Playing>(16, {-32768, 32, 0}), 32, -32768, -32768},
        {"volume 0 is silence", {{1000, 0, 0}}, 32, 0, 0},
    };
    // Worked numbers for "rounded down": s = -1001, v = 16, pan -8. The left share is min(16, 24)
    // = 16, giving -1001 * 16 * 16 * 32 / 16384 = -500.5, floored to -501. The right share is 8,
    // giving -250.25, floored to -251.
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Each case starts fresh, so the master is set before any sound and no earlier case's
        // channels remain.
        ASSERT_EQ(KZ_SetMasterVolume(c.master), KZ_SND_OK);
        // Channel -1 asks for any free channel. Loop 0 is enough because each sound is 4000 frames
        // long.
        for (const Playing& p : c.sounds) ASSERT_GE(KZ_PlaySound(constant(p.value), -1, p.volume, p.pan, 0), 0);
        KZ_MixFrame();
        // At the default 40 frames a second, the first frame holds 1102 stereo frames.
        ASSERT_EQ(heard.size(), 1102u * 2);
        EXPECT_EQ(heard[0], c.left);
        EXPECT_EQ(heard[1], c.right);
        EXPECT_EQ(heard[2 * 1101], c.left) << "the same to the frame's end";
    }
}

TEST(Mixer, StereoSoundsKeepTheirSidesAndPanScalesEach) {
    fresh();
    const int16_t frames[] = {1000, -2000, 3000, -4000};
    int sound = KZ_LoadSoundSamples(frames, 2, 2, KZ_AUDIO_RATE);
    ASSERT_GE(sound, 0);
    // Pan 8 gives a left share of 16 - 8 = 8, which is half, and a right share of min(16, 24) =
    // 16, which is whole. Asking for channel 5 returns 5.
    ASSERT_EQ(KZ_PlaySound(sound, 5, 32, 8, 0), 5);
    KZ_MixFrame();
    // The left at half its share, the right whole.
    EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + 6), (std::vector<int16_t>{500, -2000, 1500, -4000, 0, 0}));
}

TEST(Mixer, FramesGetTheirShareOfTheSecondAndALoopWrapsWithoutAGap) {
    fresh();
    const int16_t ramp[] = {1, 2, 3};
    // A looped ramp of three frames on channel 0, so every mixed sample shows where the loop
    // stands.
    ASSERT_EQ(KZ_PlaySound(KZ_LoadSoundSamples(ramp, 3, 1, KZ_AUDIO_RATE), 0, 32, 0, 1), 0);
    for (int f = 0; f < 4; f++) KZ_MixFrame();
    // 44100 / 40 = 1102.5 stereo frames per frame, so the running totals are 1102, 2205, 3307 and
    // 4410.
    EXPECT_EQ(frame_sizes, (std::vector<int>{1102, 1103, 1102, 1103})) << "two frames make 2,205 at 40 a second";
    // Sample i is ramp[i % 3] across the loop's wraps and across frame boundaries alike.
    for (size_t i = 0; i < heard.size() / 2; i++) ASSERT_EQ(heard[2 * i], ramp[i % 3]) << "frame " << i;
    // After 4410 frames the position is 4410 % 3 = 0.
    EXPECT_EQ(KZ_ChannelPosition(0), int32_t(4410 % 3));

    // 44100 / 60 = 735 and 44100 / 30 = 1470. Rate 0 falls back to 40, and this frame gets 1102.
    for (const auto& [rate, size] : {std::pair{60, 735}, {30, 1470}, {0, 1102}}) {
        KZ_SetFrameRate(uint16_t(rate));
        frame_sizes.clear();
        KZ_MixFrame();
        EXPECT_EQ(frame_sizes[0], size) << "at " << rate << " frames a second (0: counted as 40)";
    }
}

TEST(Mixer, ASoundPlayedOnceFreesItsChannelAndStopsAreHeardAtOnce) {
    fresh();
    int short_sound = constant(700, 1500), long_sound = constant(100, 40000);
    ASSERT_EQ(KZ_PlaySound(short_sound, -1, 32, 0, 0), 0);
    // Channel 0 is taken, so the next free channel is 1. The long sound loops, so it never ends by
    // itself.
    ASSERT_EQ(KZ_PlaySound(long_sound, -1, 32, 0, 1), 1) << "the lowest free channel";
    KZ_MixFrame();
    EXPECT_EQ(KZ_ChannelPlaying(0), 1);
    // Once per mixed frame, the position advances by 1102.
    EXPECT_EQ(KZ_ChannelPosition(0), 1102);
    KZ_MixFrame();
    // Stereo frame 1499 is the short sound's last frame: 700 + 100 = 800. From frame 1500 on, only
    // the long sound's 100 is heard.
    EXPECT_EQ(heard[2 * 1499], 800);
    EXPECT_EQ(heard[2 * 1500], 100) << "the short sound ended after its 1,500 frames";
    // When a sound ends, its channel reads as not playing and its position returns to 0.
    EXPECT_EQ(KZ_ChannelPlaying(0), 0);
    EXPECT_EQ(KZ_ChannelPosition(0), 0);
    ASSERT_EQ(KZ_StopChannel(1), KZ_SND_OK);
    heard.clear();
    KZ_MixFrame();
    // Both channels are now off, so the whole frame is zero.
    EXPECT_EQ(heard, std::vector<int16_t>(1102 * 2, 0));

    // Freeing a sound stops it where it plays; KZ_StopAllSounds stops everything.
    KZ_PlaySound(long_sound, 3, 32, 0, 1);
    // The channel reads as stopped right away, with no mix in between.
    ASSERT_EQ(KZ_FreeSound(long_sound), KZ_SND_OK);
    EXPECT_EQ(KZ_ChannelPlaying(3), 0);
    KZ_PlaySound(short_sound, 4, 32, 0, 1);
    KZ_StopAllSounds();
    EXPECT_EQ(KZ_ChannelPlaying(4), 0);
    // A sound of no frames plays and ends at once, even looped.
    ASSERT_EQ(KZ_PlaySound(KZ_LoadSoundSamples(nullptr, 0, 1, KZ_AUDIO_RATE), 2, 32, 0, 1), 2);
    KZ_MixFrame();
    EXPECT_EQ(KZ_ChannelPlaying(2), 0);
}

TEST(Mixer, OtherRatesAreConvertedOnceByLinearInterpolationRoundedHalfAwayFromZero) {
    fresh();
    const int16_t two[] = {0, 1000};
    // Two frames at 22050 become four at 44100: 0, 500, 1000, and then the last value, 1000.
    int up = KZ_LoadSoundSamples(two, 2, 1, 22050);
    EXPECT_EQ(KZ_SoundLength(up), 4);
    const int16_t halves[] = {-1, 0, 1, 0};
    // Halfway points fall on -0.5 and 0.5, which round away from zero to -1 and 1.
    int rounded = KZ_LoadSoundSamples(halves, 4, 1, 22050);
    const int16_t eleven[] = {0, 11025, -11025, 7};
    // Four frames at 88200 halve to two, which are source frames 0 and 2.
    int down = KZ_LoadSoundSamples(eleven, 4, 1, 88200);
    EXPECT_EQ(KZ_SoundLength(down), 2);
    KZ_PlaySound(up, 0, 32, 0, 0);
    KZ_MixFrame();
    // heard[2k] is the left sample of stereo frame k. Frame 4 is past the four-frame sound, so it
    // is 0.
    EXPECT_EQ((std::vector<int16_t>{heard[0], heard[2], heard[4], heard[6], heard[8]}),
              (std::vector<int16_t>{0, 500, 1000, 1000, 0}))
        << "past the last frame the last value holds";
    heard.clear();
    KZ_PlaySound(rounded, 0, 32, 0, 0);
    KZ_MixFrame();
    EXPECT_EQ((std::vector<int16_t>{heard[0], heard[2], heard[4], heard[6], heard[8]}),
              (std::vector<int16_t>{-1, -1, 0, 1, 1}));
    heard.clear();
    KZ_PlaySound(down, 0, 32, 0, 0);
    KZ_MixFrame();
    EXPECT_EQ(heard[0], 0);
    EXPECT_EQ(heard[2], -11025) << "every other source frame";
}

TEST(Mixer, NewCallsRefuseWhatIsOutOfRangeAndChangeNothing) {
    fresh();
    const int sound = constant(1);
    const int16_t s[4] = {};
    struct Refusal {
        const char* what;
        int result, expected;
    };
    // Each call runs as the array is built, in order. The checks below then confirm that none of
    // them changed the master volume or any channel.
    const Refusal refusals[] = {
        {"sound -1", KZ_PlaySound(-1, 0, 32, 0, 0), KZ_SND_EARG},
        {"sound past the table", KZ_PlaySound(KZ_MAXSOUNDS, 0, 32, 0, 0), KZ_SND_EARG},
        {"a sound not loaded", KZ_PlaySound(sound + 1, 0, 32, 0, 0), KZ_SND_EARG},
        {"channel -2", KZ_PlaySound(sound, -2, 32, 0, 0), KZ_SND_EARG},
        {"channel past the last", KZ_PlaySound(sound, KZ_SOUND_CHANNELS, 32, 0, 0), KZ_SND_EARG},
        {"volume 33", KZ_PlaySound(sound, 0, 33, 0, 0), KZ_SND_EARG},
        {"volume -1", KZ_PlaySound(sound, 0, -1, 0, 0), KZ_SND_EARG},
        {"pan 17", KZ_PlaySound(sound, 0, 32, 17, 0), KZ_SND_EARG},
        {"pan -17", KZ_SetChannelVolume(0, 32, -17), KZ_SND_EARG},
        {"master 33", KZ_SetMasterVolume(33), KZ_SND_EARG},
        {"stop channel 16", KZ_StopChannel(16), KZ_SND_EARG},
        {"state of channel -1", KZ_ChannelPlaying(-1), KZ_SND_EARG},
        {"position of channel 16", KZ_ChannelPosition(16), KZ_SND_EARG},
        {"free a sound twice", (KZ_FreeSound(constant(1)), KZ_FreeSound(sound + 1)), KZ_SND_EARG},
        {"three channels", KZ_LoadSoundSamples(s, 1, 3, 44100), KZ_SND_EARG},
        {"rate 0", KZ_LoadSoundSamples(s, 1, 1, 0), KZ_SND_EARG},
        {"rate 7999", KZ_LoadSoundSamples(s, 1, 1, 7999), KZ_SND_EARG},
        {"rate 192001", KZ_LoadSoundSamples(s, 1, 1, 192001), KZ_SND_EARG},
        {"no samples", KZ_LoadSoundSamples(nullptr, 4, 1, 44100), KZ_SND_EARG},
        {"no WAV", KZ_LoadSoundWav(nullptr, 44), KZ_SND_EARG},
        {"longer than a minute", KZ_LoadSoundSamples(s, size_t(KZ_SOUND_MAXFRAMES) / 2 + 1, 1, 22050),
         KZ_SND_ETOOBIG},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(r.result, r.expected) << r.what;
    EXPECT_EQ(KZ_GetMasterVolume(), 32);
    for (int c = 0; c < KZ_SOUND_CHANNELS; c++) EXPECT_EQ(KZ_ChannelPlaying(c), 0) << "channel " << c;

    // Full: every channel busy, every sound number taken.
    for (int c = 0; c < KZ_SOUND_CHANNELS; c++) ASSERT_EQ(KZ_PlaySound(sound, -1, 32, 0, 1), c);
    EXPECT_EQ(KZ_PlaySound(sound, -1, 32, 0, 1), KZ_SND_EFULL);
    int n = 0;
    while (constant(1, 1) >= 0) n++;
    EXPECT_EQ(constant(1, 1), KZ_SND_EFULL);
    EXPECT_EQ(n, KZ_MAXSOUNDS - 1) << "the table holds KZ_MAXSOUNDS, one was taken";
}

// In the frame loop: a sound started during a frame (between two refreshes)
// begins at the first sample of the frame that refresh makes; muting silences
// the speakers but not the run's sound, which the fingerprint covers.
TEST(Mixer, ASoundStartedDuringAFrameBeginsAtThatFramesFirstSample) {
    const int16_t ramp[] = {11, 22, 33, 44};
    std::vector<std::vector<int16_t>> frames;
    std::vector<int> muted;
    uint64_t fingerprint[2] = {};
    for (int mute = 0; mute < 2; mute++) {
        frames.clear();
        // The observer receives each frame's samples whether or not the speakers are muted.
        zp::set_audio_observer([&](const int16_t* stereo, int n) { frames.emplace_back(stereo, stereo + 2 * n); });
        run_game([&] {
            KZ_Init();
            KZ_MuteSound(mute);
            const int sound = KZ_LoadSoundSamples(ramp, 4, 1, KZ_AUDIO_RATE);
            KZ_Refresh();
            KZ_Refresh();
            // Started between the second and third refresh, so the third frame, frames[2], must
            // begin with it.
            KZ_PlaySound(sound, 0, 32, 0, 0);
            KZ_Refresh();
            KZ_Refresh();
            return 0;
        });
        zp::set_audio_observer(nullptr);
        ASSERT_EQ(frames.size(), 4u);
        // The second frame is 1103 stereo frames, and all of them are silent.
        EXPECT_EQ(frames[1], std::vector<int16_t>(1103 * 2, 0));
        EXPECT_EQ(std::vector<int16_t>(frames[2].begin(), frames[2].begin() + 10),
                  (std::vector<int16_t>{11, 11, 22, 22, 33, 33, 44, 44, 0, 0}));
        fingerprint[mute] = zp::audio_hash();
        // Four frames of 1102, 1103, 1102 and 1103 stereo frames.
        EXPECT_EQ(zp::audio_frames(), 1102u * 2 + 1103 * 2);
    }
    EXPECT_EQ(fingerprint[0], fingerprint[1]) << "muting leaves the run's sound as it is";
}

}  // namespace

// A game that ends by itself (a quit button) lets the sound it started last
// play out after its last frame, for at most 20 frames (half a second);
// looping sounds have no end and stop. A game closed from outside does not wait.
TEST(Mixer, AGameThatEndsByItselfLetsItsLastSoundPlayOut) {
    // `heard` counts every stereo frame made, including the frames played out after the game's
    // last frame.
    struct Case {
        const char* what;
        size_t frames;
        int loop;
        bool closed;
        uint64_t heard;  // stereo frames made in all
    };
    // Short: 1102 frames before the sound starts, then 1103 + 1102 + 1103 = 3308, which covers its
    // 3000 frames. Long: 20 frames make 10 * (1103 + 1102) = 22050 stereo frames.
    const Case cases[] = {
        {"a short sound plays to its end", 3000, 0, false, 1102 + 1103 + 1102 + 1103},
        {"a long one for half a second", 100000, 0, false, 1102 + 10 * (1103 + 1102)},
        {"a loop stops", 100000, 1, false, 1102},
        {"closed from outside", 3000, 0, true, 1102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run_game([&] {
            KZ_Init();
            std::vector<int16_t> samples(c.frames, 1000);
            const int sound = KZ_LoadSoundSamples(samples.data(), c.frames, 1, KZ_AUDIO_RATE);
            KZ_Refresh();
            KZ_PlaySound(sound, 0, 32, 0, c.loop);
            // Throwing kz_windowclosed ends the game as a close from outside would, so no play-out
            // follows.
            if (c.closed) throw kz_windowclosed{};
            return 0;
        });
        EXPECT_EQ(zp::audio_frames(), c.heard);
    }
}
