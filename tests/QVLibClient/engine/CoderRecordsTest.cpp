// Coder records of the engine: allocation and sharing per stream, release
// when links go, setup packets, and the record's companions (buffered
// packet list, jitter buffer).
#include "EngineTestSupport.h"

#include "coder/CoderStageFrameDecimate.h"
#include "coder/DataBuffer.h"
#include "coder/Decoder.h"
#include "engine/QVCoderInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

using namespace enginetest;

constexpr const char* kVideoMethod = "[I:[320,240,1,3]]";
// The same input part as kVideoMethod plus one more stage, so the two differ as methods while both
// set up a video coder.
constexpr const char* kOtherVideoMethod = "[I:[320,240,1,3]][FD:2]";
constexpr const char* kAudioMethod = "[I:[2,16,48000,1,3]][ACD:480,120]";

// A frame-decimation stage that claims adaptive bandwidth, so its coder is
// never shared.
class AdaptiveDecimate : public CCoderStageFrameDecimate {
public:
    using CCoderStageFrameDecimate::CCoderStageFrameDecimate;
    bool SupportsAdaptiveBandwidth() override { return true; }
};

class AdaptiveDecoder : public CDecoder {
public:
    CCoderStage* CreateStage(eCoderClasses cls, unsigned long classId, const char* params, long flags) override {
        // Only class id 150 gets the adaptive stage; the rest is left to CDecoder. The branch
        // below bypasses CDecoder, so it has to set the flags itself.
        if (classId != 150)
            return CDecoder::CreateStage(cls, classId, params, flags);
        CCoderStage* stage = new AdaptiveDecimate(cls);
        stage->SetFlags(flags);
        return stage;
    }
};

class CoderEngine : public TestEngine {
public:
    CCoder* createCoder() override {
        ++created;
        return adaptive ? new AdaptiveDecoder : new CDecoder;
    }
    // Records still allocated at the end of a test are released here, while the base class and its
    // list still exist. The loop ends because ReleaseCoder removes the record it is given.
    ~CoderEngine() override {
        while (!m_coders.empty())
            ReleaseCoder(&m_coders.front());
    }
    CCoderInfo* Front() { return m_coders.empty() ? nullptr : &m_coders.front(); }
    // Allocates and sets the stream number, as the client engine does.
    CCoderInfo* Allocate(eCoderClasses cls, int stream, const std::string& method, bool* shared = nullptr) {
        // The number is set after the allocation, also on a shared coder, where it is the same
        // number again. A failed setup returns null and is passed through.
        CCoderInfo* record = AllocateCoder(cls, stream, method, shared);
        if (record && record->m_pCoder)
            record->m_pCoder->SetStreamNo(stream);
        return record;
    }
    bool adaptive = false;
    int created = 0;
};

class CoderRecords : public ::testing::Test {
protected:
    // A peer's record; the connection outlives the engine.
    tEngineConnectInfo* AddPeer() {
        connections.push_back(std::make_unique<FakeConnection>());
        tEngineConnectInfo t;
        t.m_pConnection = connections.back().get();
        engine.AddConnection(&t);
        return engine.FindConnectionInfo(connections.back().get());
    }
    CaptureLog log;
    // Declared before engine and so destroyed after it: the engine's records hold plain pointers
    // to these connections.
    std::vector<std::unique_ptr<FakeConnection>> connections;
    CoderEngine engine;
};

TEST_F(CoderRecords, SameStreamAndMethodIsSharedWithoutAdaptiveBandwidth) {
    CCoderInfo* first = engine.Allocate(CODER_CLASS_VIDEO, 0, kVideoMethod);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_methodString, kVideoMethod);
    EXPECT_EQ(log.Count("Setting up coder [I:[320,240,1,3]]", "IMPORTANT"), 1);
    bool shared = false;
    CCoderInfo* second = engine.Allocate(CODER_CLASS_VIDEO, 0, kVideoMethod, &shared);
    EXPECT_EQ(second, first) << "the first record is handed out again";
    EXPECT_TRUE(shared);
    EXPECT_EQ(first->m_pCoder->GetShareState(), 1);
    EXPECT_EQ(engine.GetCoderCount(), 1u);
    EXPECT_EQ(engine.created, 1);
    EXPECT_EQ(log.Count("AllocateCoder: Re-using a coder as shared.", "INFO"), 1);
}

TEST_F(CoderRecords, NoSharingAcrossStreamMethodClassOrWithAdaptiveBandwidth) {
    // The first coder has class video, stream 0 and kOtherVideoMethod. The first two cases change
    // just the stream or the method, and the audio case needs a method of its own as well. The
    // last asks for exactly the same again, so only the adaptive stage can prevent sharing.
    struct Case {
        const char* name;
        eCoderClasses cls;
        int stream;
        const char* method;
        bool adaptive;
    } cases[] = {
        {"other stream", CODER_CLASS_VIDEO, 1, kOtherVideoMethod, false},
        {"other method", CODER_CLASS_VIDEO, 0, kVideoMethod, false},
        {"other class", CODER_CLASS_AUDIO, 0, kAudioMethod, false},
        {"adaptive bandwidth", CODER_CLASS_VIDEO, 0, kOtherVideoMethod, true},
    };
    for (const Case& c : cases) {
        // A new engine per case keeps the expected count at 2 and lets adaptive be set before the
        // first coder is created.
        CoderEngine e;
        e.adaptive = c.adaptive;
        CCoderInfo* first = e.Allocate(CODER_CLASS_VIDEO, 0, kOtherVideoMethod);
        ASSERT_NE(first, nullptr) << c.name;
        bool shared = false;
        CCoderInfo* second = e.Allocate(c.cls, c.stream, c.method, &shared);
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_NE(second, first) << c.name;
        EXPECT_FALSE(shared) << c.name;
        EXPECT_EQ(e.GetCoderCount(), 2u) << c.name;
        EXPECT_EQ(e.Front(), second) << c.name << ": the newest record is at the front";
    }
}

// One stray character after a complete stage spoils the whole method string, and no half-built
// record may stay in the list.
TEST_F(CoderRecords, FailedSetupAddsNothing) {
    EXPECT_EQ(engine.Allocate(CODER_CLASS_VIDEO, 0, "[I:[320,240,1,3]][FD:2]x"), nullptr);
    EXPECT_EQ(engine.GetCoderCount(), 0u);
    EXPECT_EQ(log.Count("AllocateCoder: Setup failed (Bad method string? '[I:[320,240,1,3]][FD:2]x') There will be "
                        "no audio.",
                        "ERROR"),
              1);
}

TEST_F(CoderRecords, ASetupIsHeldToItsMemoryLimit) {
    // 320 x 240 decoded to XRGB with two reference frames: three 307200-byte frames.
    const std::string method = "[I:[320,240,1,3]][DRD:41(2:-1)]";
    constexpr uint64_t kFrame = 320 * 240 * 4;
    bool overBudget = true;
    // The limit is 4 frames, 1228800 bytes. Three are needed, which leaves less than one frame for
    // everything else the setup allocates. overBudget starts as true to show that a success clears
    // it.
    CCoderInfo* fits = engine.AllocateCoder(CODER_CLASS_VIDEO, 0, method, nullptr, 4 * kFrame, &overBudget);
    ASSERT_NE(fits, nullptr);
    EXPECT_FALSE(overBudget);
    EXPECT_GE(fits->m_uSetupBytes, 3 * kFrame);
    EXPECT_LT(fits->m_uSetupBytes, 4 * kFrame);
    EXPECT_EQ(engine.GetCoderSetupBytes(), fits->m_uSetupBytes);

    const uint64_t before = engine.GetCoderSetupBytes();
    // Two frames are too few for the same method. A bad method string returns null as well, so
    // overBudget is what tells the two apart. The total must not keep the bytes of the refused
    // setup, or it would grow with each attempt.
    EXPECT_EQ(engine.AllocateCoder(CODER_CLASS_VIDEO, 1, method, nullptr, 2 * kFrame, &overBudget), nullptr);
    EXPECT_TRUE(overBudget);
    EXPECT_EQ(engine.GetCoderCount(), 1u) << "a refused setup adds no record";
    EXPECT_EQ(engine.GetCoderSetupBytes(), before);
    EXPECT_EQ(log.Count("AllocateCoder: Setup refused, its buffers need more than 614400 bytes ('" + method + "')",
                        "ERROR"),
              1);
    EXPECT_EQ(log.Count("Bad method string"), 0) << "the method string is fine, only too big";
}

// A link is kept on both sides: the coder's record lists connections as sources and destinations,
// and the connection's record lists the coder by class or as output. The test fills both sides by
// hand. CheckCoderRefCount releases a record when either of its own lists is empty, and the
// release takes the coder off the connections' lists.
TEST_F(CoderRecords, ARecordIsReleasedWhenItLacksInputOrOutputLinks) {
    tEngineConnectInfo* sourceRecord = AddPeer();
    tEngineConnectInfo* destinationRecord = AddPeer();
    CQVConnection* source = sourceRecord->m_pConnection;
    CQVConnection* destination = destinationRecord->m_pConnection;

    // Source and destination: it stays.
    CCoderInfo* both = engine.Allocate(CODER_CLASS_VIDEO, 0, kVideoMethod);
    both->m_sources.push_back(source);
    sourceRecord->m_videoCoders.push_back(both->m_pCoder);
    both->m_destinations.push_back(destination);
    destinationRecord->m_outputCoders.push_back(both->m_pCoder);
    engine.CheckCoderRefCount(both);
    EXPECT_EQ(engine.GetCoderCount(), 1u);

    // Sources only: released, and taken off the source's video list.
    CCoderInfo* audio = engine.Allocate(CODER_CLASS_AUDIO, 0, kAudioMethod);
    // Saved now, because audio must not be read after the release. Below, the pointer serves only
    // as a search key.
    CCoder* audioCoder = audio->m_pCoder;
    audio->m_sources.push_back(source);
    sourceRecord->m_audioCoders.push_back(audioCoder);
    engine.CheckCoderRefCount(audio);
    EXPECT_EQ(engine.GetCoderCount(), 1u);
    EXPECT_TRUE(sourceRecord->m_audioCoders.empty());
    EXPECT_EQ(engine.FindCoderInfo(audioCoder), engine.CoderListEnd());

    // Unlinking the destination as output leaves the other record with a
    // source only: it goes too, from the source's list and the destination's.
    CCoder* bothCoder = both->m_pCoder;
    // Unlinking checks the record by itself, so no separate CheckCoderRefCount follows, and both
    // must not be used after this line.
    EXPECT_TRUE(engine.UnlinkCoderFromConnection(both, destinationRecord, true));
    EXPECT_EQ(engine.GetCoderCount(), 0u);
    EXPECT_TRUE(sourceRecord->m_videoCoders.empty());
    EXPECT_TRUE(destinationRecord->m_outputCoders.empty());
    EXPECT_EQ(engine.FindCoderInfo(bothCoder), engine.CoderListEnd());
}

TEST_F(CoderRecords, UnlinkingAsInputOfAnUnknownClassChangesNoListButStillChecks) {
    tEngineConnectInfo* record = AddPeer();
    CQVConnection* source = record->m_pConnection;
    CCoderInfo* info = engine.Allocate(CODER_CLASS_VIDEO, 0, kVideoMethod);
    // The class decides which of the connection's input lists is searched. Without one the unlink
    // returns false, yet it still takes the source off the coder's own record.
    info->m_pCoder->SetCoderClass(CODER_CLASS_NONE);
    info->m_sources.push_back(source);
    record->m_videoCoders.push_back(info->m_pCoder);
    EXPECT_FALSE(engine.UnlinkCoderFromConnection(info, record, false));
    EXPECT_EQ(record->m_videoCoders.size(), 1u) << "a coder of no class is not looked for in the class lists";
    EXPECT_EQ(engine.GetCoderCount(), 0u) << "its source went, so the record was released";
    // The list still holds the pointer of the released coder, so it is emptied before anything can
    // follow it.
    record->m_videoCoders.clear();
}

TEST_F(CoderRecords, VideoSetupPacketCarriesTheReverseInstructionAndOutputSize) {
    tEngineConnectInfo* record = AddPeer();
    FakeConnection* peer = connections.back().get();
    CCoderInfo* info = engine.Allocate(CODER_CLASS_VIDEO, 3, kVideoMethod);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->m_pCoder->GetOutput(), nullptr) << "the allocated coder has no output buffer";
    ASSERT_TRUE(engine.SendCoderSetupPacket(info, record));
    std::vector<SentUnit> sent = peer->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queue, QV_QUEUE_CONTROL);
    tQVNetHeaderFields h;
    ASSERT_TRUE(QVParseNetHeader(sent[0].bytes.data(), sent[0].bytes.size(), h));
    EXPECT_EQ(h.type, QV_PACKET_VIDEO_SETUP);
    // The payload is 19 fixed bytes and then the instruction text. Parsing below starts behind the
    // 6-byte net header.
    EXPECT_EQ(h.dataSize, 19u + info->m_reverseInstruction.size());
    tQVPacketScreenHeader setup;
    std::string method;
    ASSERT_TRUE(QVParseVideoSetup(sent[0].bytes.data() + 6, sent[0].bytes.size() - 6, setup, method));
    EXPECT_EQ(setup.stream, 3);
    CVideoBuffer* out = static_cast<CVideoBuffer*>(info->m_pCoder->GetOutput());
    EXPECT_EQ(setup.width, out->GetInfo().fullWidth);
    EXPECT_EQ(setup.height, out->GetInfo().fullHeight);
    EXPECT_EQ(setup.aspect, 0.0f);
    EXPECT_EQ(method, info->m_reverseInstruction);
}

TEST_F(CoderRecords, ReleaseDumpsStatisticsWhenTheSettingsNameAFile) {
    // mkdtemp replaces the six X in place, so it needs a writable array and not a string literal.
    char dir[] = "/tmp/vl_coder_stats_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string ini = std::string(dir) + "/engine.ini";
    const std::string dump = std::string(dir) + "/video.txt";
    {
        std::ofstream f(ini);
        f << "[CoderStats]\nDumpFileVideo=\"" << dump << "\"\n";
    }
    CoderEngine e;
    ASSERT_TRUE(e.Setup(ini.c_str()));
    e.StopThread();
    ASSERT_EQ(e.GetSettings().CoderStatsDump(true).file, dump);
    CCoderInfo* info = e.Allocate(CODER_CLASS_VIDEO, 0, kVideoMethod);
    ASSERT_NE(info, nullptr);
    std::list<std::string> expected;
    // Taken before the release, because the coder can no longer be asked afterwards. The file must
    // hold the same lines, each ended by a newline.
    info->m_pCoder->GetStatisticsText(&expected);
    e.CheckCoderRefCount(info); // no links at all: released
    EXPECT_EQ(e.GetCoderCount(), 0u);
    std::ifstream in(dump);
    ASSERT_TRUE(in.good()) << "no statistics file at " << dump;
    std::stringstream text;
    text << in.rdbuf();
    std::string want;
    for (const std::string& line : expected)
        want += line + "\n";
    EXPECT_EQ(text.str(), want);
    std::remove(dump.c_str());
    std::remove(ini.c_str());
    // rmdir removes only an empty directory, so both files have to go first.
    rmdir(dir);
}

// A 4 x 4 picture of 64 equal bytes, so its first byte tells which picture it is. The pixels
// vector dies on return while the tests read that byte later, so the buffer has to hold a copy of
// its own.
CVideoBuffer* Picture(uint8_t value) {
    std::vector<uint8_t> pixels(4 * 4 * 4, value);
    CVideoBuffer* b = new CVideoBuffer;
    b->CreateFromRawData(1, 4, 4, pixels.data());
    return b;
}

TEST(CoderRecordCompanions, DuplicatePacketsReplacesTheListInOrder) {
    CVideoBufferPtrList three, two;
    for (uint8_t v : {1, 2, 3})
        three.push_back(Picture(v));
    for (uint8_t v : {8, 9})
        two.push_back(Picture(v));
    // The list starts with 8 and 9. They are replaced, not added to, so it ends with 3 pictures
    // and not 5.
    two.DuplicatePackets(three);
    ASSERT_EQ(two.size(), 3u);
    std::vector<uint8_t> seen;
    auto s = three.begin();
    for (CVideoBuffer* b : two) {
        seen.push_back(b->GetData()[0]);
        EXPECT_NE(b, *s++) << "duplicates, not the same buffers";
    }
    EXPECT_EQ(seen, (std::vector<uint8_t>{1, 2, 3}));
    two.pop_front();
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(two.front()->GetData()[0], 2);
}

TEST(CoderRecordCompanions, CopiedRecordsDuplicatePacketsAndStartAnEmptyJitterBuffer) {
    CCoderInfo a;
    EXPECT_EQ(a.m_uBufferedFrame, 0xFFFF);
    EXPECT_EQ(a.m_timestampDeltas.GetEmptyMinimum(), 4294967295u);
    a.m_outputPackets.push_back(Picture(5));
    // Frame 10 is read, which makes it the last frame, and frame 11 is left in the queue. The copy
    // takes over the 10 but not the queued entry, whose buffer would otherwise have two owners.
    a.m_jitterBuffer.AddFrame(10, Picture(1), 0, 0, 0);
    unsigned f;
    CDataBuffer* buf;
    unsigned x, y;
    unsigned long z;
    ASSERT_TRUE(a.m_jitterBuffer.GetFrame(f, buf, x, y, z));
    // GetFrame hands the buffer over, so the caller has to delete it.
    delete buf;
    a.m_jitterBuffer.AddFrame(11, Picture(1), 0, 0, 0);
    CCoderInfo b(a);
    EXPECT_EQ(b.m_outputPackets.size(), 1u);
    EXPECT_NE(b.m_outputPackets.front(), a.m_outputPackets.front());
    EXPECT_EQ(b.m_jitterBuffer.GetFrameCount(), 0u) << "entries are never copied";
    EXPECT_EQ(b.m_jitterBuffer.GetLastFrame(), 10u);
    CCoderInfo c;
    c = a;
    EXPECT_EQ(c.m_outputPackets.size(), 1u);
    EXPECT_EQ(c.m_jitterBuffer.GetFrameCount(), 0u);
}

TEST(CoderRecordCompanions, JitterBufferFrameStepAndEmptyReads) {
    CAvJitterDataBuffer jitter;
    unsigned frame = 77, a = 1, b = 2;
    unsigned long c = 3;
    CDataBuffer* buffer = nullptr;
    // A read from an empty buffer returns false and leaves the caller's variables alone, so the
    // start values have to survive both calls.
    EXPECT_FALSE(jitter.GetFrame(frame, buffer, a, b, c));
    EXPECT_FALSE(jitter.PeekFrame(frame, buffer, a, b));
    EXPECT_EQ(frame, 77u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(a, 1u);

    jitter.AddFrame(10, Picture(1), 4, 5, 6);
    jitter.AddFrame(13, Picture(2), 7, 8, 9);
    // Peeking does not remove the entry: the count stays 2 and the buffer still belongs to the
    // jitter buffer, so it is not deleted here.
    ASSERT_TRUE(jitter.PeekFrame(frame, buffer, a, b));
    EXPECT_EQ(frame, 10u);
    EXPECT_EQ(jitter.GetFrameCount(), 2u);
    ASSERT_TRUE(jitter.GetFrame(frame, buffer, a, b, c));
    delete buffer;
    ASSERT_TRUE(jitter.GetFrame(frame, buffer, a, b, c));
    delete buffer;
    EXPECT_EQ(frame, 13u);
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(c, 9u);
    // The step is the distance between the last two frames read: 13 - 10 = 3.
    EXPECT_EQ(jitter.GetFrameStep(), 3u);
    // A step backwards counts by its magnitude.
    jitter.AddFrame(4, Picture(3), 0, 0, 0);
    ASSERT_TRUE(jitter.GetFrame(frame, buffer, a, b, c));
    delete buffer;
    // From 13 to 4 the difference is -9, which is kept as 9.
    EXPECT_EQ(jitter.GetFrameStep(), 9u);
    // Entries left behind are freed by the buffer.
    jitter.AddFrame(5, Picture(4), 0, 0, 0);
}

} // namespace
