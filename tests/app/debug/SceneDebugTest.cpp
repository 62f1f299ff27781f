// The scene's debug tools on the real scene and window (see
// SceneTestSupport.h): the input-map box against a test-card native client's
// real input parser, the swap-interval box, the profiler's feed from frame and
// input steps recorded on the engine client's own trackers, and the node
// dump in the log.

#include "SceneTestSupport.h"

#include "kite/platform/GLView.h"
#include "kite/ui/EditBox.h"
#include "kite/ui/Text.h"

#include "client/native/NativeVN.h"
#include "client/services/QVLogNetworkDestination.h"
#include "log/QVLog.h"
#include "log/QVLogRedaction.h"

#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;
using scenetest::SceneTest;
using VorteluneConnection::NativeVN;

// Spells line ends as backslash escapes, so that a failed comparison shows which of CR and LF
// differ. "a", CR, LF comes out as five printable characters; everything else passes through
// unchanged.
std::string Visible(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Each test starts with the scene already made but with no client. publishSession gives the scene
// one, and typeInto stands for the developer's typing. The tests set and read the scene's own
// members directly, so they depend on its internals and not only on what is drawn.
class SceneDebugTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // makeScene would run on a fixture that is half set up.
        if (HasFatalFailure())
            return;
        ASSERT_NE(makeScene(), nullptr);
    }

    // A connected test-card client (no frames of its own), published as the
    // scene's session.
    NativeVN* publishSession(const std::wstring& map = L"map { k.A -> k.B; }") {
        // The client is given the fixture's hand-set clock instead of real time. The clock starts
        // at a fixed value, so a run does not depend on the machine's uptime.
        VorteluneConnection::NativeVNSeams seams;
        seams.clock = &clock;
        auto native = std::make_unique<NativeVN>(L"vortelune://noServer&frameRate=0", map, GAME_STYLE_NONE, nullptr,
                                                 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr, seams);
        // These are EXPECT and not ASSERT because a fatal assertion can only be used in a function
        // that returns void, and this one returns the client.
        EXPECT_FALSE(native->HaveError());
        EXPECT_TRUE(native->IsConnected());
        // The write lock keeps readers of nativeSession out while the pointer changes, and it is
        // held until the function returns. release() gives up the unique_ptr's ownership: from
        // here the scene's raw pointer is the one that counts, and whoever removes the client must
        // delete it and clear the pointer.
        WORMCritSectScopeWrite hold(scene->nativeLock);
        scene->nativeSession = native.release();
        return scene->nativeSession;
    }

    // Skips the window's text entry: it sets the text and calls the scene's return handler itself.
    // The handler has therefore finished when this returns, and its direct effects can be checked
    // without running frames.
    void typeInto(kite2d::ui::EditBox* box, const std::string& text) {
        box->setText(text.c_str());
        scene->editBoxReturn(box);
    }

    vltest::ManualTimeProvider clock{500000};
};

TEST_F(SceneDebugTest, BoxesAreMadeOnceAndStackedFromTheTopLeft) {
    // Set before the boxes are made, because the swap box takes its first text from this value;
    // the "1" expected below comes from here.
    scene->swapInterval = 1;
    scene->CreateDebugEditBoxes(L"map { k.A -> k.B; }", 14);
    kite2d::ui::EditBox* map = scene->inputMapEditBox;
    kite2d::ui::Text* text = scene->inputMapResultText;
    kite2d::ui::EditBox* swap = scene->swapIntervalEditBox;
    ASSERT_NE(map, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(swap, nullptr);
    ASSERT_NE(scene->nativeNode, nullptr);
    EXPECT_EQ(scene->nativeNode->getChildByName("InputStringEditBox"), map);
    EXPECT_EQ(scene->nativeNode->getChildByName("InputStringValidationText"), text);
    EXPECT_EQ(scene->nativeNode->getChildByName("SwapIntervalEditBox"), swap);
    for (kite2d::Node* node : std::vector<kite2d::Node*>{map, text, swap})
        EXPECT_EQ(node->getLocalZOrder(), SCREEN_LAYER_DEBUG) << node->getName();
    EXPECT_STREQ(map->getText(), "map { k.A -> k.B; }");
    EXPECT_EQ(map->getInputMode(), kite2d::ui::EditBox::InputMode::ANY);
    EXPECT_STREQ(swap->getText(), "1");
    EXPECT_EQ(swap->getInputMode(), kite2d::ui::EditBox::InputMode::NUMERIC);
    EXPECT_EQ(text->getString(), "Loaded Control String");

    // The text differs on purpose: the existing boxes must be kept even when the second call asks
    // for another map.
    scene->CreateDebugEditBoxes(L"other", 14);
    EXPECT_EQ(scene->inputMapEditBox, map) << "a second call made new boxes";

    // The places follow from the window height of 720. The map box is centred 50 below the top, at
    // 670. The text starts 20 from the left with its top edge at 620, and the swap box is centred
    // 25 below the text's bottom edge. With a text 20 high, the text is centred at 610 and the
    // swap box at 575.
    const kite2d::Size ui(1280, 720);
    scene->recalculateDebugItemPosition(ui);
    EXPECT_FLOAT_EQ(map->getPositionX(), 500);
    EXPECT_FLOAT_EQ(map->getPositionY(), 670);
    // The text's size depends on its font and wording, so the expected places are worked out from
    // the measured size and not written as fixed numbers.
    const kite2d::Size t = text->getContentSize();
    EXPECT_FLOAT_EQ(text->getPositionX(), t.width / 2 + 20);
    EXPECT_FLOAT_EQ(text->getPositionY(), 620 - t.height / 2);
    EXPECT_FLOAT_EQ(swap->getPositionX(), 520);
    EXPECT_FLOAT_EQ(swap->getPositionY(), text->getPositionY() - t.height / 2 - 25);

    scene->RemoveDebugEditBoxes();
    EXPECT_EQ(scene->inputMapEditBox, nullptr);
    EXPECT_EQ(scene->inputMapResultText, nullptr);
    EXPECT_EQ(scene->swapIntervalEditBox, nullptr);
    // Looking the boxes up by name shows that they left the node tree, and not merely that the
    // scene forgot its pointers.
    EXPECT_EQ(scene->nativeNode->getChildByName("InputStringEditBox"), nullptr);
    EXPECT_EQ(scene->nativeNode->getChildByName("SwapIntervalEditBox"), nullptr);
    scene->recalculateDebugItemPosition(ui); // nothing to place
    // A second removal finds all three pointers null and must do nothing.
    scene->RemoveDebugEditBoxes();
}

TEST_F(SceneDebugTest, InputMapBoxParsesTheNormalisedTextAndShowsTheResult) {
    publishSession();
    scene->CreateDebugEditBoxes(L"map { k.A -> k.B; }", 14);
    // Places the boxes first, since the result text's expected place is measured from the map box
    // in every case.
    scene->recalculateDebugItemPosition(kite2d::Size(1280, 720));
    kite2d::ui::EditBox* box = scene->inputMapEditBox;
    kite2d::ui::Text* result = scene->inputMapResultText;
    ASSERT_NE(box, nullptr);
    ASSERT_NE(result, nullptr);

    // The rule is that a CR with no LF straight after it gets one, and nothing else changes. In CR
    // CR LF the first CR gains an LF and the second already has its own, giving CR LF CR LF. A CR
    // at the very end counts as lone too, so three trailing CRs become three pairs, while a lone
    // LF stays as it is.
    const struct {
        std::string typed;
        std::string normalised; // the box's text afterwards: what the parser got
    } cases[] = {
        {"map { k.A -> k.B; }", "map { k.A -> k.B; }"},
        {"map {\r k.A -> k.B;\r}", "map {\r\n k.A -> k.B;\r\n}"},
        {"map {\r\n k.A -> k.B;\r\n}", "map {\r\n k.A -> k.B;\r\n}"},
        {"map {\n k.A -> k.B;\n}", "map {\n k.A -> k.B;\n}"},
        {"map {\r\r\n k.A -> k.B; }", "map {\r\n\r\n k.A -> k.B; }"},
        {"map {\r\n\n k.A -> k.B; }", "map {\r\n\n k.A -> k.B; }"},
        {"a\r\r\r", "a\r\n\r\n\r\n"},
        {"", ""},
        // The session's input target parses with recovery: a faulty
        // directive is dropped and the rest of the map applies.
        {"map { k.Rx -> k.B; }", "map { k.Rx -> k.B; }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + Visible(c.typed) + "\"");
        // Cleared for each case so that an earlier case's lines cannot satisfy the checks. The
        // logged text is the one typed, before its line ends are normalised.
        log.Clear();
        // A marker that the handler must overwrite; otherwise the "Parsed OK" of the case before
        // would still be standing there.
        result->setString("before");
        typeInto(box, c.typed);
        EXPECT_EQ(Visible(box->getText()), Visible(c.normalised));
        EXPECT_EQ(Visible(VorteluneScene::NormaliseLineEnds(c.typed)), Visible(c.normalised));
        // The logger writes the line ends as escapes.
        EXPECT_TRUE(log.Contains("Edit Box: Updating input string to '" +
                                 QVLogEscapeControls(c.typed, std::string::npos) + "'"))
            << log.Dump();
        // The result text alone would not prove that a parse took place, so the parser's own log
        // line is required as well, even for the empty text.
        EXPECT_TRUE(log.Contains("Input parser: Version")) << "the parser was not run:\n" << log.Dump();
        EXPECT_EQ(result->getString(), "Parsed OK");
        // Measured after the handler ran, because the new wording changes the width and the text
        // is placed again to keep its left edge at 20.
        const kite2d::Size t = result->getContentSize();
        EXPECT_FLOAT_EQ(result->getPositionX(), t.width / 2 + 20);
        EXPECT_FLOAT_EQ(result->getPositionY(), box->getPositionY() - 50 - t.height);
    }
}

TEST_F(SceneDebugTest, InputMapBoxShowsTheErrorTheClientAnswers) {
    // A client whose set-up failed is not connected: its answer is an error.
    auto failed = std::make_unique<NativeVN>(L"vortelune://noServer&frameRate=0&nativeCreationError=N05", L"",
                                             GAME_STYLE_NONE, nullptr, 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr);
    ASSERT_FALSE(failed->IsConnected());
    {
        // The block lets go of the write lock before the boxes are made and the handler runs, so
        // the scene code called next does not meet a lock still held here.
        WORMCritSectScopeWrite hold(scene->nativeLock);
        scene->nativeSession = failed.release();
    }
    scene->CreateDebugEditBoxes(L"", 14);
    scene->recalculateDebugItemPosition(kite2d::Size(1280, 720));
    typeInto(scene->inputMapEditBox, "map {\r k.A -> k.B; }");
    EXPECT_EQ(scene->inputMapResultText->getString(), "ERROR: Not connected to server");
    // The line ends are normalised in the box even though the client refused the map.
    EXPECT_EQ(Visible(scene->inputMapEditBox->getText()), Visible("map {\r\n k.A -> k.B; }"));
}

TEST_F(SceneDebugTest, InputMapBoxWithoutAClientKeepsTheTextAndTheResult) {
    scene->CreateDebugEditBoxes(L"", 24);
    ASSERT_NE(scene->inputMapEditBox, nullptr);
    // No session was published, so there is nobody to parse the map. The box's text is still
    // normalised, but the result keeps the wording it was created with.
    typeInto(scene->inputMapEditBox, "map {\r k.Rx -> k.B; }");
    EXPECT_EQ(Visible(scene->inputMapEditBox->getText()), Visible("map {\r\n k.Rx -> k.B; }"));
    EXPECT_EQ(scene->inputMapResultText->getString(), "Loaded Control String");
}

TEST_F(SceneDebugTest, SwapIntervalBoxSetsTheRedrawModeOfTheIntervalInForce) {
    scene->CreateDebugEditBoxes(L"", 14);
    ASSERT_NE(scene->swapIntervalEditBox, nullptr);
    // The window's swap follows any interval but 0 (redraw on the swap); 0
    // leaves the free swap (redraw when a picture arrives). 256 would be 0
    // if it were wrapped to a byte.
    constexpr VorteluneScene::RedrawMode tiedSwap = VorteluneScene::REDRAW_MODE_TIED_SWAP;
    constexpr VorteluneScene::RedrawMode freeSwap = VorteluneScene::REDRAW_MODE_FREE_SWAP;
    // Leading digits count and the rest is dropped, so "2x" is 2, while "abc" and the empty text
    // are 0. Values above 255 are held at 255, including 99999999999, which does not fit in 32
    // bits.
    const struct {
        const char* typed;
        int interval;
        VorteluneScene::RedrawMode redrawMode;
    } cases[] = {{"1", 1, tiedSwap}, {"0", 0, freeSwap},     {"abc", 0, freeSwap},   {"2x", 2, tiedSwap},
                 {"", 0, freeSwap},  {"255", 255, tiedSwap}, {"256", 255, tiedSwap}, {"99999999999", 255, tiedSwap}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        // No case expects -1, so the wait below cannot pass on a leftover value. It matters where
        // neighbouring cases share a result, as "0" and "abc" do, or the last three, which all
        // give 255. The redraw mode is reset for the same reason.
        scene->swapInterval = -1;
        scene->redrawMode = VorteluneScene::REDRAW_MODE_UNSET;
        log.Clear();
        typeInto(scene->swapIntervalEditBox, c.typed);
        EXPECT_TRUE(log.Contains("Edit Box: Updating vsync to '" + std::to_string(c.interval) + "'")) << log.Dump();
        // The log line is expected as soon as the handler returns, but the interval itself is
        // waited for, with frames running meanwhile.
        ASSERT_TRUE(RunFramesUntil([&] { return scene->swapInterval == c.interval; }, 2000))
            << "swap interval " << scene->swapInterval << ", expected " << c.interval;
        EXPECT_EQ(scene->redrawMode, c.redrawMode);
        // The box is rewritten with the interval in force, not left as typed: "2x" becomes "2" and
        // "256" becomes "255".
        EXPECT_EQ(scene->swapIntervalEditBox->getText(), std::to_string(c.interval));
        ASSERT_NE(director->getOpenGLView(), nullptr);
        // The view only distinguishes on from off here: an interval of 255 must give it the same
        // value as 1.
        EXPECT_EQ(director->getOpenGLView()->getSwapInterval(), c.interval != 0);
    }
    // Return in a box that is not one of the scene's changes nothing.
    auto* other = kite2d::ui::EditBox::create(kite2d::Size(100, 20), "");
    ASSERT_NE(other, nullptr);
    log.Clear();
    // "7" would be a valid interval, so only the check of which box sent the return can keep it
    // from being applied.
    typeInto(other, "7");
    EXPECT_FALSE(log.Contains("Edit Box:")) << log.Dump();
}

// Counts how often the dump asks for its description.
class CountingNode : public kite2d::Node {
public:
    // The node is autoreleased, so the caller does not own it and must give it a parent before the
    // pool is next drained. The test does so before it runs any frame.
    static CountingNode* make(const std::string& name) {
        auto* node = new CountingNode;
        node->init();
        node->setName(name);
        node->autorelease();
        return node;
    }
    std::string getDescription() const override {
        ++asked;
        return "counting";
    }
    // Mutable because getDescription is const. It lets a test prove that a node was not visited,
    // which an absent log line alone would not show.
    mutable int asked = 0;
};

TEST_F(SceneDebugTest, NodeDumpListsTheTreeByTabDepthOnlyWhenTheLevelIsLogged) {
    CountingNode* layer = CountingNode::make("ProbeLayer");
    CountingNode* leaf = CountingNode::make("ProbeLeaf");
    layer->addChild(leaf);
    scene->AddChildLayer(layer, SCREEN_LAYER_HUD, "");
    // Each property gets its own value, so a swapped or missing field shows up in the expected
    // line. Position and size are padded to four characters there (30 is written with two spaces
    // before it), while the scale is not padded.
    leaf->setPosition(12.5f, 30);
    leaf->setContentSize(kite2d::Size(100, 50));
    leaf->setScale(1.5f, 0.25f);
    leaf->setOpacity(128);
    leaf->setVisible(false);

    log.Clear();
    scene->LogNodeHierarchy(IMPORTANT);
    const std::vector<std::string> messages = log.Messages();
    // Gives the index of the first message that starts with the prefix, or -1. The prefix includes
    // the tabs, so a node listed at the wrong depth counts as not found.
    auto find = [&](const std::string& prefix) {
        for (size_t i = 0; i < messages.size(); ++i)
            if (messages[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    const int title = find("Kite Node Hierarchy");
    const int root = find("VorteluneScene - ");
    const int native = find("\tNativeNode - ");
    const int probe = find("\t\tProbeLayer - counting - ");
    const int child = find("\t\t\tProbeLeaf - ");
    ASSERT_GE(title, 0) << log.Dump();
    EXPECT_GT(root, title) << log.Dump();
    EXPECT_GT(native, root) << log.Dump();
    EXPECT_GT(probe, native) << log.Dump();
    // The child must come straight after its parent. A missing child is -1, which cannot equal
    // probe + 1, so this fatal check also stops the test before messages[child] is read.
    ASSERT_EQ(child, probe + 1) << log.Dump();
    EXPECT_EQ(messages[child],
              "\t\t\tProbeLeaf - counting - (12.5,  30)  100 x   50 scale 1.5 x 0.25 opacity 128 (Hidden)");
    EXPECT_NE(messages[probe].find("(Visible)"), std::string::npos) << messages[probe];
    EXPECT_EQ(log.Count("Kite Node Hierarchy"), 1u);
    EXPECT_EQ(leaf->asked, 1);

    // Below the logger's threshold: nothing written, no node visited.
    QVLogRemoveDestination(&log);
    // A level is worth logging as long as one destination takes it, so the scene's own destination
    // has to go as well as the test's capture.
    QVLogRemoveDestination(scene->eventHubLog);
    {
        vltest::LogCapture quiet(VERY_IMPORTANT);
        ASSERT_FALSE(QVLogIsWorthLogging(IMPORTANT)) << "another destination takes IMPORTANT lines";
        scene->LogNodeHierarchy(IMPORTANT);
        EXPECT_TRUE(quiet.Messages().empty()) << quiet.Dump();
    }
    // Both destinations are put back once the quiet capture has gone out of scope, so the rest of
    // the test and its teardown log as before.
    QVLogAddDestination(scene->eventHubLog);
    QVLogAddDestination(&log);
    EXPECT_EQ(leaf->asked, 1) << "the dump walked the tree below the threshold";
    EXPECT_EQ(layer->asked, 1);
}

// Frame steps 1-10 and input steps 1-4 recorded on the engine client's own
// trackers; the profiler's row holds their durations.
TEST_F(SceneDebugTest, LagGraphFeedHandsTheStepDurationsToTheProfiler) {
    NativeVN* native = publishSession();
    CQVEngineClient* engine = native->GetEngineClient();
    ASSERT_NE(engine, nullptr);

    scene->SetupLagGraphStuff();
    EXPECT_FALSE(scene->profiler.IsSetUp()) << "set up without showLagGraph";
    scene->showLagGraph = true;
    // A real size is put in first, so that the -1 found afterwards can only have come from the
    // set-up.
    scene->visibleSizeCache = kite2d::Size(1280, 720);
    scene->SetupLagGraphStuff();
    ASSERT_TRUE(scene->profiler.IsSetUp());
    EXPECT_EQ(scene->visibleSizeCache.width, -1) << "the overlays are not placed again";

    // Step times of frame 7 (ms after its first packet): 0, 1, 3, 6, 10, 15,
    // 21, 28, 36, 45, 55; one step recorded out of order (step 8 before step
    // 7) shows as 0, not a wrapped duration.
    const uint32_t t0 = 900000;
    // Eleven times give ten durations, each the gap to the step before: 1 - 0 = 1, 3 - 1 = 2, and
    // so on. Step 8 at 27 comes before step 7 at 28, so its gap of -1 shows as 0, and step 9 is
    // then measured from 27: 45 - 27 = 18.
    const uint32_t frameAt[11] = {0, 1, 3, 6, 10, 15, 21, 28, 27, 45, 55};
    for (int step = 0; step < 11; ++step)
        engine->RecordFrameEventTime(7, static_cast<VIDEO_DECODE_EVENT_STEP>(step), t0 + frameAt[step]);
    // The gaps are 2, 3, 4, 11 and 20. The first four are looked for in the profiler's row; the
    // last is not compared.
    const uint32_t inputAt[6] = {0, 2, 5, 9, 20, 40};
    for (int step = 0; step < 6; ++step)
        engine->GetInputTimingTracker().recordEventTime(3, static_cast<INPUT_EVENT_STEP>(step), t0 + inputAt[step]);

    const uint32_t before = scene->profiler.StepCounter();
    {
        // The call is made with the read lock held, so the client cannot be taken away during it.
        // The block ends before any frame runs, and thus before the queued step does.
        WORMCritSectScopeRead hold(scene->nativeLock);
        scene->UpdateLagBarTexture();
    }
    EXPECT_EQ(scene->profiler.StepCounter(), before) << "the step ran at once, not queued";
    ASSERT_TRUE(RunFramesUntil([&] { return scene->profiler.StepCounter() > before; }, 3000));

    const uint32_t expectedInput[4] = {2, 3, 4, 11};
    const uint32_t expectedFrame[10] = {1, 2, 3, 4, 5, 6, 7, 0, 18, 10};
    const auto& history = scene->profiler.History();
    bool found = false;
    // The matching row is not assumed to be the latest, since the wait above may let more than one
    // step through; the whole history is searched instead.
    for (uint32_t row = 0; row < history.rowCount && !found; ++row) {
        const uint32_t* r = history.Row(row);
        // In a matching row, columns 1 to 4 hold the input durations and 7 to 16 the frame
        // durations, while 0, 5 and 6 must be zero.
        bool match = r[0] == 0 && r[5] == 0 && r[6] == 0;
        for (int i = 0; i < 4; ++i)
            match = match && r[1 + i] == expectedInput[i];
        for (int i = 0; i < 10; ++i)
            match = match && r[7 + i] == expectedFrame[i];
        found = match;
    }
    EXPECT_TRUE(found) << "no history row holds input 2,3,4,11 and frame 1,2,3,4,5,6,7,0,18,10";
}

TEST_F(SceneDebugTest, AQueuedStepAfterTheSessionWentReadsNoClient) {
    publishSession();
    scene->showLagGraph = true;
    scene->SetupLagGraphStuff();
    ASSERT_TRUE(scene->profiler.IsSetUp());
    const uint32_t before = scene->profiler.StepCounter();
    {
        // Queues the step while the client still exists. No frame runs before the client is
        // deleted below, so the step can only run afterwards.
        WORMCritSectScopeRead hold(scene->nativeLock);
        scene->UpdateLagBarTexture();
    }
    {
        // The write lock waits for readers to finish. Shutting down, deleting and clearing the
        // pointer under one hold means that a later reader finds null and never a deleted client.
        WORMCritSectScopeWrite hold(scene->nativeLock);
        scene->nativeSession->Shutdown();
        delete scene->nativeSession;
        scene->nativeSession = nullptr;
    }
    // The counter must still go up: the queued step runs without the client and has to look at the
    // session as it is then, not at a pointer kept from when it was queued.
    ASSERT_TRUE(RunFramesUntil([&] { return scene->profiler.StepCounter() > before; }, 3000));
    // Without a client the step changes nothing.
    WORMCritSectScopeRead hold(scene->nativeLock);
    // Nothing is checked after this call; the test passes if it returns without using the null
    // session.
    scene->UpdateLagBarTexture();
}

} // namespace
