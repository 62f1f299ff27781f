// The audio output: CQVAudioBase routing, and AudioOpenAL playing through
// OpenAL Soft's null back end (ALSOFT_DRIVERS=null, set by CTest). The
// device is paused with ALC_SOFT_pause_device where a test needs the
// source's processed count to stand still.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "coder/DataBuffer.h"
#include "osa/AudioOpenAL.h"
#include "osa/QVAudioBase.h"
#include "support/common/LogCapture.h"

namespace {

// PCM buffer of `frames` sample frames, filled with a ramp so buffers differ.
std::unique_ptr<CAudioBuffer> MakePcm(int channels, int bits, unsigned rate, int frames) {
    CAudioBufferInfo info;
    info.channels = static_cast<uint32_t>(channels);
    info.bitsPerSample = static_cast<uint32_t>(bits);
    info.samplesPerSecond = rate;
    info.decodedEncoding = 1;
    info.dataEncoding = 1;
    // Zero channels and depths under 8 bits count as 1, so the formats meant to be refused still
    // get a buffer with data in it. Two channels of 16 bits and 480 frames give 480 * 2 * 2 = 1920
    // bytes; 12 bits round down to 1 byte a sample.
    size_t bytes = static_cast<size_t>(frames) * static_cast<size_t>(channels > 0 ? channels : 1) *
                   static_cast<size_t>(bits >= 8 ? bits / 8 : 1);
    auto buffer = std::make_unique<CAudioBuffer>();
    EXPECT_TRUE(buffer->Create(&info, bytes));
    for (size_t i = 0; i < bytes; ++i)
        buffer->GetData()[i] = static_cast<uint8_t>(i * 7);
    buffer->SetDataSize(bytes);
    return buffer;
}

// Shows which way the base's StreamAudio sends a buffer: to StreamAudioBody when unmuted, to
// DiscardAudio when muted. Nothing is played. DiscardAudio still calls the base, so the answer of
// the muted path is the base's own.
class RecordingAudio : public CQVAudioBase {
public:
    void Stop() override { ++stops; }
    bool StreamAudioBody(int stream, const CAudioBuffer*) override {
        played.push_back(stream);
        return bodyResult;
    }
    bool DiscardAudio(int stream, const CAudioBufferInfo* format) override {
        discarded.push_back(stream);
        // Only the pointer is kept, so it may be compared or read only while the streamed buffer
        // lives.
        lastDiscardFormat = format;
        return CQVAudioBase::DiscardAudio(stream, format);
    }

    int stops = 0;
    // False by default, to tell the body's result from the true that a muted call answers.
    bool bodyResult = false;
    std::vector<int> played;
    std::vector<int> discarded;
    const CAudioBufferInfo* lastDiscardFormat = nullptr;
};

// Stream 3 goes in while muted and stream 4 after unmuting, so the two numbers show which path
// took which buffer. The log line is counted over both calls: the second buffer must not announce
// itself as the first.
TEST(AudioBase, FirstPacketFlagIsSetOnceWhetherMutedOrNot) {
    vltest::LogCapture log;
    RecordingAudio audio;
    auto pcm = MakePcm(2, 16, 48000, 10);
    EXPECT_FALSE(audio.WasAudioReceived());
    audio.mute();
    EXPECT_TRUE(audio.StreamAudio(3, pcm.get())) << "muted StreamAudio answers true";
    EXPECT_TRUE(audio.WasAudioReceived()) << "the first buffer sets the flag while muted";
    audio.unmute();
    EXPECT_FALSE(audio.StreamAudio(4, pcm.get())) << "unmuted, StreamAudioBody's result comes back";
    EXPECT_EQ(log.Count("StreamAudio: Received first audio packet"), 1u);
    ASSERT_EQ(audio.discarded.size(), 1u);
    EXPECT_EQ(audio.discarded[0], 3);
    // The addresses are compared: the discard path gets the buffer's own format record, not a
    // copy.
    EXPECT_EQ(audio.lastDiscardFormat, &pcm->GetInfo());
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0], 4);
}

TEST(AudioBase, MuteAndUnmuteTwiceLogOnceAndKeepTheState) {
    vltest::LogCapture log;
    RecordingAudio audio;
    EXPECT_FALSE(audio.IsMuted()) << "the base starts unmuted";
    audio.unmute();
    EXPECT_EQ(log.Count("Cannot unmute because we're not muted"), 1u);
    audio.mute();
    audio.mute();
    EXPECT_TRUE(audio.IsMuted());
    EXPECT_EQ(log.Count("Cannot mute because we're already muted"), 1u);
    // This unmute is a real change of state, so the count of refused unmutes checked below stays
    // at the 1 from the start of the test.
    audio.unmute();
    EXPECT_FALSE(audio.IsMuted());
    EXPECT_EQ(log.Count("Cannot unmute because we're not muted"), 1u);
}

// The null check has to come before the flag and before the choice of path, or a call without data
// would count as received audio.
TEST(AudioBase, NullBufferIsRefusedWithoutSettingTheFlag) {
    RecordingAudio audio;
    EXPECT_FALSE(audio.StreamAudio(0, nullptr));
    EXPECT_FALSE(audio.WasAudioReceived());
    EXPECT_TRUE(audio.played.empty() && audio.discarded.empty());
}

// The count is the smaller of what was processed and what is left up to the ring's end: at index
// 94 of 96 entries, 5 processed buffers give 96 - 94 = 2. The rest needs another round from index
// 0. A negative index or count gives 0.
TEST(AudioRing, ReturnableCountNeverWrapsPastTheRingEnd) {
    struct Case {
        int returnIndex, processed, expected;
    } cases[] = {
        {0, 0, 0}, {0, 5, 5}, {94, 5, 2}, {95, 1, 1}, {95, 3, 1}, {0, 96, 96}, {10, 96, 86}, {-1, 4, 0}, {3, -2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioOpenAL::ReturnableCount(c.returnIndex, c.processed), c.expected)
            << "return index " << c.returnIndex << ", processed " << c.processed;
}

class AudioOpenALTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* drivers = std::getenv("ALSOFT_DRIVERS");
        // Without the null back end the tests would depend on the machine's sound device. A skip
        // here leaves out the test body but still runs TearDown, which therefore has to cope with
        // a null audio pointer.
        if (drivers == nullptr || std::strcmp(drivers, "null") != 0)
            GTEST_SKIP() << "runs with ALSOFT_DRIVERS=null (set by CTest)";
        std::unique_ptr<CQVAudioBase> made(CQVAudioBase::create());
        EXPECT_TRUE(log.Contains("OpenAL Audio object created"));
        // Ownership moves from the base pointer to the derived one. The cast is unchecked and
        // rests on create() having made an AudioOpenAL, which the log line above confirms.
        audio.reset(static_cast<AudioOpenAL*>(made.release()));
        ASSERT_TRUE(audio->HasDevice() && audio->HasContext()) << "null back end device and context";
        // Drops the lines of the creation, so that each test counts only what it caused itself.
        log.Clear();
    }

    void TearDown() override {
        // The device has to run again before the output is destroyed, and Resume needs the live
        // object to reach the device, so it comes before the reset.
        if (audio && paused)
            Resume();
        audio.reset();
    }

    ALint SourceInt(ALenum what) {
        // A failed query leaves the value untouched, so -1 comes back, which is neither a source
        // state nor a possible count.
        ALint value = -1;
        alGetSourcei(audio->GetSource(), what, &value);
        return value;
    }

    void Pause() {
        // A paused device stops mixing but its context still takes calls: buffers can be queued
        // and sources started while the processed count stands still.
        alcDevicePauseSOFT(audio->GetDevice());
        paused = true;
    }
    void Resume() {
        alcDeviceResumeSOFT(audio->GetDevice());
        paused = false;
    }

    // Lets the device play until `count` buffers are processed (bounded wait).
    bool PlayUntilProcessed(int count) {
        // Polls every 2 ms for at most 5 s. The device is paused before the last reading, so the
        // count the caller relies on no longer moves after the return. It may be higher than asked
        // for, as mixing goes on between the last poll and the pause.
        Resume();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (SourceInt(AL_BUFFERS_PROCESSED) < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Pause();
        return SourceInt(AL_BUFFERS_PROCESSED) >= count;
    }

    // Declared before the output, so the capture is destroyed after it and is still there for what
    // the destructor logs.
    vltest::LogCapture log;
    std::unique_ptr<AudioOpenAL> audio;
    bool paused = false;
};

TEST_F(AudioOpenALTest, StartsMutedAndDiscardsWithoutQueueing) {
    EXPECT_TRUE(audio->IsMuted()) << "a new output starts muted";
    EXPECT_FALSE(audio->WasAudioReceived());
    auto pcm = MakePcm(2, 16, 48000, 480);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(audio->StreamAudio(0, pcm.get()));
    EXPECT_TRUE(audio->WasAudioReceived());
    // Source 0 and format -1 are the values before any setup; the three discarded buffers must not
    // have changed them.
    EXPECT_EQ(audio->GetSource(), 0u) << "nothing set up while muted";
    EXPECT_EQ(audio->GetFormat(), -1);
    EXPECT_EQ(audio->GetQueuedCount(), 0);
}

TEST_F(AudioOpenALTest, FirstBufferSetsUpTheFormatOnceAndPlays) {
    audio->unmute();
    auto pcm = MakePcm(2, 16, 48000, 480);
    ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    EXPECT_EQ(audio->GetFormat(), AL_FORMAT_STEREO16);
    EXPECT_EQ(audio->GetSampleRate(), 48000);
    EXPECT_EQ(audio->GetChannels(), 2);
    EXPECT_EQ(audio->GetBytesPerSample(), 2);
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(AL_SOURCE_RELATIVE), AL_TRUE);
    // A looping source does not report its buffers as processed, so the ring would get none back.
    EXPECT_EQ(SourceInt(AL_LOOPING), AL_FALSE);
    const ALuint source = audio->GetSource();
    ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    EXPECT_EQ(audio->GetSource(), source) << "same format: no new source";
    EXPECT_EQ(audio->GetFillIndex(), 2);
    // 4355 is the decimal value of AL_FORMAT_STEREO16. A count of 1 after two buffers shows that
    // the setup ran only for the first.
    EXPECT_EQ(log.Count("Audio: hz:48000 chans:2 bits:16 fmt:4355"), 1u);
    EXPECT_EQ(log.Count("8bit audio is deprecated"), 0u);
    EXPECT_EQ(log.Count("OpenAL error"), 0u) << "no OpenAL errors on the normal path";
}

TEST_F(AudioOpenALTest, FormatTableForMonoStereoAndEightBits) {
    struct Case {
        int channels, bits;
        ALenum format;
        bool deprecated;
    } cases[] = {
        {1, 16, AL_FORMAT_MONO16, false},
        {1, 8, AL_FORMAT_MONO8, true},
        {2, 8, AL_FORMAT_STEREO8, true},
        {2, 16, AL_FORMAT_STEREO16, false},
    };
    audio->unmute();
    // Every row differs from the one before it in channels or bits, so each buffer forces a new
    // setup, and the log is cleared to tie the 8-bit warning to its own row.
    for (const Case& c : cases) {
        log.Clear();
        auto pcm = MakePcm(c.channels, c.bits, 22050, 64);
        EXPECT_TRUE(audio->StreamAudio(0, pcm.get())) << c.channels << " ch " << c.bits << " bits";
        EXPECT_EQ(audio->GetFormat(), c.format) << c.channels << " ch " << c.bits << " bits";
        EXPECT_EQ(log.Contains("Audio: 8bit audio is deprecated:8"), c.deprecated)
            << c.channels << " ch " << c.bits << " bits";
        EXPECT_EQ(audio->GetQueuedCount(), 1) << "the new ring holds only the new buffer";
    }
}

TEST_F(AudioOpenALTest, FormatChangeFreesTheOldSourceAndRing) {
    audio->unmute();
    auto stereo = MakePcm(2, 16, 48000, 480);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(audio->StreamAudio(0, stereo.get()));
    const ALuint oldSource = audio->GetSource();
    ASSERT_NE(oldSource, 0u);
    ASSERT_EQ(audio->GetQueuedCount(), 4);

    auto mono = MakePcm(1, 16, 44100, 441);
    ASSERT_TRUE(audio->StreamAudio(0, mono.get()));
    EXPECT_EQ(log.Count("AudioOpenAL Stopped Decoding"), 1u);
    EXPECT_EQ(audio->GetFormat(), AL_FORMAT_MONO16);
    EXPECT_EQ(audio->GetQueuedCount(), 1);
    EXPECT_EQ(audio->GetFillIndex(), 1);
    // OpenAL may give the new source the name of the deleted one. Then alIsSource would rightly
    // answer true, so the check is made only when the names differ.
    const bool newSourceIsOld = audio->GetSource() == oldSource;
    if (!newSourceIsOld) {
        EXPECT_FALSE(alIsSource(oldSource)) << "old source " << oldSource << " still exists";
    }
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_PLAYING);
    // With the old ring deleted, OpenAL has only the new ring's 96 buffers.
    int alive = 0;
    // Tries the names 1 to 383, which works because OpenAL Soft hands out small numbers. Name 0 is
    // left out because alIsBuffer accepts it as the null buffer. A surviving old ring would give
    // 192 instead of 96.
    for (ALuint name = 1; name < 4 * AudioOpenAL::RING_SIZE; ++name)
        alive += alIsBuffer(name) ? 1 : 0;
    EXPECT_EQ(alive, AudioOpenAL::RING_SIZE) << "buffers alive after the format change";
    EXPECT_EQ(log.Count("OpenAL error"), 0u);
}

TEST_F(AudioOpenALTest, RefusesBitDepthsAndChannelCountsOpenALCannotPlay) {
    struct Case {
        int channels, bits;
    } cases[] = {{2, 24}, {2, 32}, {1, 12}, {3, 16}, {6, 16}, {0, 16}};
    audio->unmute();
    auto good = MakePcm(2, 16, 48000, 480);
    ASSERT_TRUE(audio->StreamAudio(0, good.get()));
    for (const Case& c : cases) {
        log.Clear();
        auto pcm = MakePcm(c.channels, c.bits, 48000, 480);
        EXPECT_FALSE(audio->StreamAudio(0, pcm.get())) << c.channels << " ch " << c.bits << " bits";
        // The second refusal of the same format stays silent. The next row has another format and
        // logs again, although no accepted buffer came in between.
        EXPECT_FALSE(audio->StreamAudio(0, pcm.get())) << c.channels << " ch " << c.bits << " bits";
        char expected[96];
        std::snprintf(expected, sizeof(expected), "Audio: unsupported format refused: hz:48000 chans:%d bits:%d",
                      c.channels, c.bits);
        EXPECT_EQ(log.Count(expected), 1u) << expected << " (logged once per run of refused buffers)";
        EXPECT_EQ(audio->GetFormat(), AL_FORMAT_STEREO16) << "the current stream stays set up";
        // A refused buffer must be turned away before the ring is touched: no entry is added and
        // the one of the good format is not taken back.
        EXPECT_EQ(audio->GetQueuedCount(), 1);
    }
    EXPECT_TRUE(audio->StreamAudio(0, good.get())) << "the old format still plays";
}

TEST_F(AudioOpenALTest, FullRingDropsThePacketAndReturnedBuffersMakeRoom) {
    audio->unmute();
    auto pcm = MakePcm(1, 16, 8000, 80);
    // Paused before the first buffer, so none is processed and returned while the ring fills;
    // otherwise the 97th buffer could find room.
    Pause();
    for (int i = 0; i < AudioOpenAL::RING_SIZE; ++i)
        ASSERT_TRUE(audio->StreamAudio(0, pcm.get())) << "buffer " << i;
    ASSERT_EQ(audio->GetQueuedCount(), 96);
    // Read while the device stands still, so it matches the number that the overload message
    // prints after the 96 queued buffers.
    const int processedBefore = SourceInt(AL_BUFFERS_PROCESSED);
    EXPECT_FALSE(audio->StreamAudio(0, pcm.get())) << "97th buffer with a full ring";
    char expected[64];
    std::snprintf(expected, sizeof(expected), "Audio overloaded.  Dropping audio packet: 96 %d", processedBefore);
    EXPECT_EQ(log.Count(expected), 1u) << expected;
    EXPECT_EQ(audio->GetQueuedCount(), 96);

    // Once buffers are processed, the next packet takes their room at once:
    // the check counts what is still queued after returning them.
    const int fill = audio->GetFillIndex();
    ASSERT_TRUE(PlayUntilProcessed(3));
    log.Clear();
    EXPECT_TRUE(audio->StreamAudio(0, pcm.get()));
    EXPECT_EQ(log.Count("Audio overloaded"), 0u);
    // After 96 fills the index is back at the ring's start, so one more accepted packet moves it
    // by exactly one without a wrap.
    EXPECT_EQ(audio->GetFillIndex(), fill + 1);
}

TEST_F(AudioOpenALTest, ReturnIndexWrapsAtTheRingEnd) {
    audio->unmute();
    // 1 ms buffers, so the device processes a run of them quickly.
    auto pcm = MakePcm(1, 16, 8000, 8);
    // One second of sound against 1 ms for the short buffers, so the source is still playing when
    // the five before it are done.
    auto longPcm = MakePcm(1, 16, 8000, 8000);
    Pause();
    for (int i = 0; i < 94; ++i)
        ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    ASSERT_TRUE(PlayUntilProcessed(94));
    // From index 0 the 94 processed buffers lie in one run, 94 against 96 entries left, so a
    // single call returns them all.
    ASSERT_TRUE(audio->StreamAudio(0, pcm.get())); // returns all 94, fills entry 94
    ASSERT_EQ(audio->GetReturnIndex(), 94);
    for (int i = 0; i < 4; ++i) // entries 95, 0, 1, 2
        ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    ASSERT_TRUE(audio->StreamAudio(0, longPcm.get())); // entry 3 keeps the source playing
    ASSERT_EQ(audio->GetQueuedCount(), 6);
    ASSERT_TRUE(PlayUntilProcessed(5));
    // The source must not have run dry here: a stopped source gets all its processed buffers
    // returned in one call, and the two-step return checked below would not happen.
    ASSERT_EQ(SourceInt(AL_SOURCE_STATE), AL_PLAYING);

    // Five buffers are processed, entries 94, 95, 0, 1 and 2, but only 96 - 94 = 2 come back. The
    // new buffer goes into entry 4.
    ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    EXPECT_EQ(audio->GetReturnIndex(), 0) << "only entries 94 and 95 come back in one call";
    EXPECT_EQ(audio->GetQueuedCount(), 5) << "6 queued - 2 returned + 1 new";
    // The three left over, entries 0 to 2, come back now and the new buffer takes entry 5, hence
    // return index 3 and fill index 6.
    ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    EXPECT_EQ(audio->GetReturnIndex(), 3);
    EXPECT_EQ(audio->GetFillIndex(), 6);
    EXPECT_EQ(log.Count("OpenAL error"), 0u) << "buffers came back in ring order";
}

// Playing a stopped source starts again at the front of its queue. One return round from index 94
// frees only entries 94 and 95, so the output has to go on past the ring's end before it restarts
// the source.
TEST_F(AudioOpenALTest, SourceThatRanDryAtTheRingEndReplaysNothing) {
    audio->unmute();
    auto pcm = MakePcm(1, 16, 8000, 8);
    Pause();
    for (int i = 0; i < 94; ++i)
        ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    ASSERT_TRUE(PlayUntilProcessed(94));
    for (int i = 0; i < 5; ++i) // entries 94, 95, 0, 1, 2
        ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    ASSERT_TRUE(PlayUntilProcessed(5));
    ASSERT_EQ(SourceInt(AL_SOURCE_STATE), AL_STOPPED) << "the source ran dry";

    // Restarting would replay entries 0 to 2; they come back first instead.
    ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    EXPECT_EQ(audio->GetReturnIndex(), 3);
    EXPECT_EQ(audio->GetQueuedCount(), 1) << "only the new buffer plays";
    // The device is still paused, so 0 means that no old buffer was left in the queue, not that
    // the new one has yet to be counted.
    EXPECT_EQ(SourceInt(AL_BUFFERS_PROCESSED), 0);
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(log.Count("OpenAL error"), 0u);
}

TEST_F(AudioOpenALTest, StopStopsTheSourceAndTheNextBufferRestartsIt) {
    audio->Stop(); // nothing set up yet: no OpenAL calls, no errors
    audio->unmute();
    // 4800 frames last 100 ms, long enough for the source to be still playing when its state is
    // read.
    auto pcm = MakePcm(2, 16, 48000, 4800);
    ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    ASSERT_EQ(SourceInt(AL_SOURCE_STATE), AL_PLAYING);
    audio->Stop();
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_STOPPED);
    // Stopping marks every queued buffer as processed, so this call takes the old one back and
    // starts the source with the new one.
    ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    EXPECT_EQ(SourceInt(AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(log.Count("OpenAL error"), 0u);
}

TEST_F(AudioOpenALTest, DestructionReleasesEverythingAndLogs) {
    audio->unmute();
    auto pcm = MakePcm(2, 16, 48000, 480);
    ASSERT_TRUE(audio->StreamAudio(0, pcm.get()));
    // Destroyed here rather than in TearDown so that the log can still be checked; TearDown then
    // finds a null pointer and leaves the device alone.
    audio.reset();
    EXPECT_TRUE(log.Contains("AudioOpenAL Stopped Decoding"));
    EXPECT_TRUE(log.Contains("Destroyed OpenAL"));
    EXPECT_EQ(log.Count("OpenAL error"), 0u);
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the destroyed context is no longer current";
}

} // namespace
