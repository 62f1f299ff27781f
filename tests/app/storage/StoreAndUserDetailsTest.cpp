// The store bridge, save results and the user's details on the real scene:
// the page's messages as its own JSON parser read them (the echo page), the
// website's store and a fake one, results arriving as or after the scene
// goes, the tournament rank and the avatar on their overlays (pictures made
// by Pillow at test time).

#include "FakeStoreManager.h"
#include "StorageTestSupport.h"

#include "client/settings/LocalSettings.h"
#include "kite/2d/Sprite.h"

#include "support/common/RunCommand.h"

#include <cmath>

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;
using storagetest::Command;
using storagetest::Encode;

// The fixture leaves set-up to each test: startWithPage() where the messages the page receives are
// counted, makeScene() alone where only the overlays or the log matter.
class StoreAndUserDetailsTest : public storagetest::EchoSceneTest {
protected:
    // The store override is a plain pointer to a fake that lives in a test's body, and that body
    // has ended by now. It is cleared before the base class takes the scene down, so nothing in
    // that teardown can reach the fake through it.
    void TearDown() override {
        StoreManager::SetStoreManagerForTests(nullptr);
        EchoSceneTest::TearDown();
    }
};

TEST_F(StoreAndUserDetailsTest, TheWebsiteStoreAnswersEveryRequestAsNotAvailable) {
    startWithPage();
    // A failed ASSERT inside startWithPage() returns only from that helper, so the test has to
    // look for itself before it uses the scene.
    if (HasFatalFailure())
        return;
    // The id given here comes back as "requestid": "42". The next payment has none, and its answer
    // must leave the field out rather than send it empty.
    scene->makePurchase(Command("payment?payment=" + Encode("{\"plan\":1}") + "&id=42"));
    scene->makePurchase(Command("payment?payment=x"));
    scene->RequestStoreCatalogue();
    scene->StoreCustomerInfoRequest(Command("getStoreCustomerInfo?token=tok-SECRET-1&user=u7"));
    // The three analytics requests get no answer. The six messages awaited below are two payment
    // results, the catalogue, the customer info and two device infos.
    scene->KochavaEvent(Command("kochava?name=open"));
    scene->KochavaJSONEvent(Command("kochavaJSON?eventName=buy&json=" + Encode("{\"a\":1}")));
    scene->KochavaIdentityLink(Command("identityLink?id=9"));
    // The name set here shows only in the next device info, so one is sent after each change:
    // first "test", then the store's own name.
    scene->SetFakeStore(Command("fakeStore?fakeStore=test"));
    scene->SendDeviceInfo();
    scene->SetFakeStore(Command("fakeStore?fakeStore="));
    scene->SendDeviceInfo();
    // The raw texts pin the exact spelling of the first four answers. The device infos are read as
    // parsed JSON instead, since only their store field matters here.
    const std::vector<std::string> got = messages(6);
    ASSERT_EQ(got.size(), 6u) << log.Dump();
    EXPECT_EQ(got[0], R"({"type": "paymentResult" ,"requestid": "42" ,"result": "process_error"})");
    EXPECT_EQ(got[1], R"({"type": "paymentResult" ,"result": "process_error"})");
    EXPECT_EQ(got[2],
              R"({"type": "storeCatalogue", "error":"WebsiteStoreManager: No catalogue available from native"})");
    EXPECT_EQ(
        got[3],
        R"({"type": "storeCustomerInfo", "id": "", "error": "WebsiteStoreManager: Customer info not available"})");
    const std::vector<nlohmann::json> json = parsed(6);
    ASSERT_EQ(json.size(), 6u);
    EXPECT_EQ(json[4].value("store", ""), "test");
    EXPECT_EQ(json[5].value("store", ""), "vortelune") << "an empty fakeStore gives the store's own name back";
    EXPECT_EQ(log.Count("MakePurchase: Store not implemented on this platform"), 2u) << log.Dump();
    EXPECT_FALSE(log.Contains("tok-SECRET-1")) << "the customer token was logged\n" << log.Dump();
}

TEST_F(StoreAndUserDetailsTest, AFakeStoresCatalogueResultsAndAnalyticsComeThroughWhole) {
    storagetest::FakeStoreManager fake;
    // Prices arrive as display text and must leave as numbers: "1,99 EUR" gives 1.99, "1.234,56"
    // gives 1234.56 with the dot as grouping, and "free" and "." have no digits and give 0. The
    // term value 7 must come out as "invalid".
    fake.catalogue = {
        {L"Monthly", L"m1", L"All games", L"1,99 EUR", L"EUR", SUBSCRIPTION_TERM_MONTHLY},
        {L"Annual", L"a1", L"A year", L"1.234,56", L"EUR", SUBSCRIPTION_TERM_ANNUAL},
        {L"Free", L"f", L"Try", L"free", L"", static_cast<SubscriptionTerm>(7)},
        {L"Dot", L"d", L"Odd price", L".", L"USD", SUBSCRIPTION_TERM_MONTHLY},
    };
    StoreManager::SetStoreManagerForTests(&fake);
    startWithPage();
    if (HasFatalFailure())
        return;
    scene->RequestStoreCatalogue();
    // Codes 3 and 7 must both read as process_error, so a code without a result text of its own
    // still gives the page an answer.
    const int codes[] = {0, 1, 2, 3, 7};
    for (int code : codes) {
        fake.purchaseResult = static_cast<StoreResult>(code);
        // The purchase goes straight to the store manager with the scene's callback, so this
        // checks how a result is turned into a message. The request id ties each answer to its
        // code, as "r7" does for code 7.
        StoreManager::GetStoreManager()->PurchaseSku(L"r" + std::to_wstring(code), L"m1",
                                                     &VorteluneScene::ProcessStoreResult);
    }
    scene->StoreCustomerInfoRequest(Command("getStoreCustomerInfo?token=t%20k&user=u%2B1"));
    scene->SendDeviceInfo();
    scene->KochavaEvent(Command("kochava?name=open%20app"));
    scene->KochavaJSONEvent(Command("kochavaJSON?eventName=buy&json=" + Encode("{\"a\":1}")));
    scene->KochavaIdentityLink(Command("identityLink?id=9"));

    // One catalogue, five purchase results, one customer info and one device info make eight. The
    // analytics calls go to the fake only.
    const std::vector<nlohmann::json> json = parsed(8);
    ASSERT_EQ(json.size(), 8u) << log.Dump();
    const nlohmann::json& catalogue = json[0]["catalogue"];
    ASSERT_TRUE(catalogue.is_array()) << json[0].dump();
    // A price that is no valid JSON number would spoil the whole message, not just its own entry,
    // so all four entries must be there.
    ASSERT_EQ(catalogue.size(), 4u) << "the catalogue was dropped: " << json[0].dump();
    const double prices[] = {1.99, 1234.56, 0, 0};
    const char* terms[] = {"monthly", "annual", "invalid", "monthly"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(catalogue[i]["price"].is_number()) << catalogue[i].dump();
        // The default of -1 makes a missing price fail, where a default of 0 would pass for the
        // last two entries.
        EXPECT_NEAR(catalogue[i].value("price", -1.0), prices[i], 1e-9) << catalogue[i].dump();
        EXPECT_EQ(catalogue[i].value("term", ""), terms[i]);
    }
    EXPECT_EQ(catalogue[2].value("title", ""), "Free");
    const char* results[] = {"subscribed", "already_subscribed", "abandoned", "process_error", "process_error"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(json[1 + i].value("result", ""), results[i]) << json[1 + i].dump();
        EXPECT_EQ(json[1 + i].value("requestid", ""), "r" + std::to_string(codes[i]));
    }
    EXPECT_EQ(json[6].value("id", "?"), "cust-1");
    EXPECT_EQ(json[7].value("store", ""), "fake");
    // The fake must see decoded values: t%20k as "t k" and u%2B1 as "u+1".
    EXPECT_EQ(fake.customerRequests, (std::vector<std::wstring>{L"t k|u+1"}));
    EXPECT_EQ(fake.analytics, (std::vector<std::wstring>{L"event:open app", L"json:buy:{\"a\":1}", L"link:9"}));
    // messages(8) returns as soon as eight are there, so an extra message needs these frames to
    // arrive and be counted.
    RunFramesFor(200);
    EXPECT_EQ(messages(8).size(), 8u) << "analytics sent something to the page";
}

TEST_F(StoreAndUserDetailsTest, SaveResultsReachThePageOnceWithTheirTextUnchanged) {
    startWithPage();
    if (HasFatalFailure())
        return;
    // With no native session the scene answers this request itself, which makes it the first of
    // the four results.
    scene->saveGame(Command("saveState?slot=3&region=use"));
    EXPECT_TRUE(log.Contains("Trying to save game when we don't have a native session. This is a fail.")) << log.Dump();
    // After C++ unescaping this holds quotes, single backslashes and a real newline, each of which
    // has to be escaped in JSON to reach the page unchanged.
    const std::wstring awkward = L"Disk \"full\" at C:\\saves\nretry";
    // The engine's answers come on its thread.
    std::thread engine([&] {
        VorteluneScene::SaveStatusCallback(true, L"");
        VorteluneScene::EngineSaveStatusCallback(false, awkward.c_str());
        // A null reason must become an empty message.
        VorteluneScene::EngineSaveStatusCallback(false, nullptr);
    });
    // Joining first fixes the order of the results. They reach the page in the frames that
    // parsed() then runs on this thread.
    engine.join();
    const std::vector<nlohmann::json> json = parsed(4);
    ASSERT_EQ(json.size(), 4u) << log.Dump();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"false", "No Native Session"}, {"true", ""}, {"false", toString(awkward)}, {"false", ""}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(json[i].value("type", ""), "saveStateResult");
        EXPECT_EQ(json[i].value("success", ""), expected[i].first) << json[i].dump();
        // The default "?" tells a missing message from an empty one, which two of the cases
        // expect.
        EXPECT_EQ(json[i].value("message", "?"), expected[i].second) << json[i].dump();
    }
    EXPECT_EQ(messages(4)[0], R"({"type":"saveStateResult","success" : "false","message" : "No Native Session"})");
    EXPECT_TRUE(log.Contains("Save State Result: Success : false Message : 'No Native Session'")) << log.Dump();
    RunFramesFor(200);
    EXPECT_EQ(messages(4).size(), 4u) << "a result was sent twice";
}

TEST_F(StoreAndUserDetailsTest, LateAnswersAndUserDetailsAfterTheSceneWentDoNothing) {
    ASSERT_NE(makeScene(), nullptr);
    // Queued while the scene lives, run after it went.
    scene->SaveStateResult(true, L"late");
    scene->UpdateTournamentPosition(Command("updateTournamentPosition?position=5"));
    scene->UpdateUserDetails(Command("updateUserDetails?avatar="));
    // No frame has run since the three calls above, so their queued work is still waiting when the
    // scene ends.
    VorteluneScene::DestroyVorteluneScene();
    scene = nullptr;
    // Only lines written after the scene's end may count below.
    log.Clear();
    VorteluneScene::SaveStatusCallback(false, L"after");
    RunFramesFor(200);
    EXPECT_FALSE(log.Contains("Save State Result")) << log.Dump();
    EXPECT_FALSE(log.Contains("Message to webview")) << log.Dump();
}

TEST_F(StoreAndUserDetailsTest, TournamentPositionSetsTheShownRank) {
    ASSERT_NE(makeScene(), nullptr);
    struct Case {
        std::string position;
        unsigned rank; // what the HUD shows afterwards
        const char* logged; // nullptr: nothing
    };
    // The cases share one scene, so a rank carries over: the empty case keeps the 7 before it.
    // Leading digits count ("12abc" gives 12), and text without them gives 0. 4294967296 is one
    // more than 32 unsigned bits hold, so it stays at 4294967295 and is logged.
    const std::vector<Case> cases = {
        {"12abc", 12, nullptr},
        {"abc", 0, nullptr},
        {"7", 7, nullptr},
        {"", 7, "UpdateTournamentPosition: Message didn't specify a position"},
        {"4294967295", 4294967295u, nullptr},
        {"4294967296", 4294967295u, "beyond the rank's range"},
        {"99999999999999999999999", 4294967295u, "beyond the rank's range"},
        // The line quotes the digits, not the page's text after them.
        {"99999999999x%20s3cret", 4294967295u, "position '99999999999' is beyond the rank's range"},
        {"-3", 0, nullptr},
    };
    for (const Case& c : cases) {
        // Several cases expect the same log text, so a line left by an earlier one must not
        // satisfy a later one.
        log.Clear();
        // An empty position stands for a command without the parameter, not for one with an empty
        // value.
        const std::string command =
            c.position.empty() ? "updateTournamentPosition" : "updateTournamentPosition?position=" + c.position;
        scene->UpdateTournamentPosition(Command(command));
        RunFramesFor(30);
        EXPECT_EQ(scene->tournamentHUD.GetRank(), c.rank) << "position '" << c.position << "'";
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << c.position << "\n" << log.Dump();
    }
}

TEST_F(StoreAndUserDetailsTest, UserDetailsShowAPictureClearOnEmptyAndIgnoreOthers) {
    std::string png;
    // The picture is printed as base64 with no newline at the end, so the output can be used as it
    // is. Its width of 48 is what the checks below recognise it by.
    if (!vltest::RunCommand("/usr/bin/python3 -c \"import io,base64;from PIL import Image;b=io.BytesIO();"
                            "Image.new('RGBA',(48,48),(200,40,40,255)).save(b,'PNG');"
                            "print(base64.b64encode(b.getvalue()).decode(),end='')\"",
                            &png) ||
        png.empty())
        GTEST_SKIP() << "Pillow could not make the picture";
    ASSERT_NE(makeScene(), nullptr);
    auto shown = [&] { return scene->avatarDisplay.GetAvatar() != nullptr; };
    // Base64 may contain +, / and =, which have meanings of their own in a query, so the text is
    // percent-encoded.
    scene->UpdateUserDetails(Command("updateUserDetails?avatar=" + Encode(png)));
    ASSERT_TRUE(RunFramesUntil(shown, 3000)) << log.Dump();
    ASSERT_NE(scene->avatarDisplay.GetImage(), nullptr);
    EXPECT_EQ(scene->avatarDisplay.GetImage()->getWidth(), 48);

    // Base64 of text that is no picture shows nothing of it.
    scene->UpdateUserDetails(Command("updateUserDetails?avatar=" + Encode("aGVsbG8gd29ybGQ=")));
    RunFramesFor(100);
    if (kite2d::Image* image = scene->avatarDisplay.GetImage())
        EXPECT_EQ(image->getWidth(), 48) << "a non-picture was shown";
    // The picture is set again so that the clearing below starts from a shown avatar, whatever the
    // non-picture did to it.
    scene->UpdateUserDetails(Command("updateUserDetails?avatar=" + Encode(png)));
    ASSERT_TRUE(RunFramesUntil(shown, 3000)) << log.Dump();

    scene->UpdateUserDetails(Command("updateUserDetails?avatar="));
    EXPECT_TRUE(RunFramesUntil([&] { return !shown(); }, 3000)) << "the empty avatar did not clear it";
}

} // namespace

namespace {

// The same operations reached through the page's command table.
TEST_F(StoreAndUserDetailsTest, ThePagesCommandsReachTheirHandlers) {
    startWithPage();
    if (HasFatalFailure())
        return;
    VorteluneScene::RunPageCommand("vortelune://setStoredValue?name=viaTable&value=a%20b");
    VorteluneScene::RunPageCommand("vortelune://platformLogin");
    VorteluneScene::RunPageCommand("vortelune://getPushServiceID");
    VorteluneScene::RunPageCommand("vortelune://storeCatalogue");
    VorteluneScene::RunPageCommand("vortelune://fakeStore?fakeStore=t%20s");
    VorteluneScene::RunPageCommand("vortelune://deviceInfo");
    VorteluneScene::RunPageCommand("vortelune://updateTournamentPosition?position=31");
    VorteluneScene::RunPageCommand("vortelune://saveState");
    // Five of the eight commands answer the page. The other three are checked by their effects:
    // the stored value, the store name in the device info, and the rank.
    const std::vector<nlohmann::json> json = parsed(5);
    ASSERT_EQ(json.size(), 5u) << log.Dump();
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("viaTable"), "a b");
    EXPECT_EQ(json[0].value("type", ""), "platformLogin");
    EXPECT_EQ(
        messages(5)[1],
        R"({"type": "pushServiceDetails", "service": "none", "status": "unsupported", "id": "", "error": "unsupported"})");
    EXPECT_EQ(json[2].value("type", ""), "storeCatalogue");
    EXPECT_EQ(json[3].value("store", ""), "t s");
    EXPECT_EQ(json[4].value("type", ""), "saveStateResult");
    EXPECT_EQ(json[4].value("message", ""), "No Native Session");
    // No extra wait is needed for the queued rank: the saveState answer, asked for after it, has
    // already come through.
    EXPECT_EQ(scene->tournamentHUD.GetRank(), 31u);
    EXPECT_FALSE(log.Contains("Unrecognised vortelune command")) << log.Dump();
}

} // namespace
