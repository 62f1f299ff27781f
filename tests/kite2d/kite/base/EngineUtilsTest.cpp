// Node search and cascade boxes on real nodes under a headless Director, the
// MD5 of files against md5sum's, and the screen capture's answer.
#include "kite/base/FileMD5.h"
#include "kite/base/NodeCapture.h"
#include "kite/base/NodeSearch.h"

#include "kite2d/kite/2d/NodeTestSupport.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace kite2d;
using namespace nodetest;

namespace {

std::string show(const Rect& r) {
    return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
           ", " + std::to_string(r.size.height) + ")";
}

class EngineUtilsTest : public DirectorTest {
protected:
    // root
    //   a (tag 1)            b (tag 2)
    //     a1 "x" (tag 3)       b1 "x" (tag 4), b2 "deep" (tag -1)
    //       a11 "deep" (tag 5)
    void SetUp() override {
        DirectorTest::SetUp();
        root = newNode("root");
        a = add(root, "a", 1);
        b = add(root, "b", 2);
        a1 = add(a, "x", 3);
        a11 = add(a1, "deep", 5);
        b1 = add(b, "x", 4);
        b2 = add(b, "deep", Node::INVALID_TAG);
    }
    void TearDown() override {
        root->release();
        DirectorTest::TearDown();
    }
    RecordingNode* add(Node* parent, const std::string& name, int tag) {
        RecordingNode* node = newNode(name);
        node->setTag(tag);
        parent->addChild(node);
        node->release();
        return node;
    }

    RecordingNode* root = nullptr;
    RecordingNode *a = nullptr, *b = nullptr, *a1 = nullptr, *a11 = nullptr, *b1 = nullptr, *b2 = nullptr;
};

TEST_F(EngineUtilsTest, FindChildLooksAtEachLevelBeforeDescending) {
    EXPECT_EQ(utils::findChild(root, "b"), b);
    EXPECT_EQ(utils::findChild(root, "x"), a1) << "a's child before b's";
    // "deep" is b's direct child and a's grandchild: no direct child of the
    // root has the name, so a's subtree is searched first, and found there.
    EXPECT_EQ(utils::findChild(root, "deep"), a11);
    EXPECT_EQ(utils::findChild(b, "deep"), b2);
    EXPECT_EQ(utils::findChild(root, "nobody"), nullptr);
    EXPECT_EQ(utils::findChild(root, ""), nullptr);
    EXPECT_EQ(utils::findChild(static_cast<Node*>(nullptr), "a"), nullptr);

    EXPECT_EQ(utils::findChild(root, 4), b1);
    EXPECT_EQ(utils::findChild(root, 5), a11);
    EXPECT_EQ(utils::findChild(root, Node::INVALID_TAG), nullptr) << "even though b2 carries it";
    EXPECT_EQ(utils::findChild(static_cast<Node*>(nullptr), 1), nullptr);
}

TEST_F(EngineUtilsTest, FindChildrenReportsWhatEnumerateChildrenReports) {
    const std::vector<Node*> xs = utils::findChildren(*root, "//x");
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_EQ(xs[0], a1);
    EXPECT_EQ(xs[1], b1);
    const std::vector<Node*> direct = utils::findChildren(*root, "[ab]");
    ASSERT_EQ(direct.size(), 2u);
    EXPECT_EQ(direct[0], a);
    EXPECT_TRUE(utils::findChildren(*root, "x").empty()) << "x is no direct child";
    EXPECT_TRUE(utils::findChildren(*root, "(").empty()) << "a pattern that does not compile";
}

TEST_F(EngineUtilsTest, CascadeBoundingBoxUnitesVisibleContent) {
    // Nothing has a size yet.
    EXPECT_TRUE(utils::getCascadeBoundingBox(root).equals(Rect::ZERO));

    root->setPosition(Vec2(100, 50));
    a->setPosition(Vec2(10, 10));
    a->setContentSize(Size(20, 30));
    b->setPosition(Vec2(-5, 0));
    b->setScale(2);
    b1->setPosition(Vec2(1, 2));
    b1->setContentSize(Size(4, 4));
    // a: (110, 60) 20 x 30. b1 under b (scale 2 about b's origin, anchor 0):
    // world (95 + 2, 50 + 4) 8 x 8.
    Rect box = utils::getCascadeBoundingBox(root);
    EXPECT_TRUE(box.equals(Rect(97, 54, 33, 36))) << show(box);

    // b has no content, but its visible child still counts; hiding b drops
    // its subtree.
    b->setVisible(false);
    box = utils::getCascadeBoundingBox(root);
    EXPECT_TRUE(box.equals(Rect(110, 60, 20, 30))) << show(box);

    // A width of 0 is not taken even with a height.
    a->setContentSize(Size(0, 30));
    EXPECT_TRUE(utils::getCascadeBoundingBox(root).equals(Rect::ZERO));
    EXPECT_TRUE(utils::getCascadeBoundingBox(nullptr).equals(Rect::ZERO));
}

TEST(FileMD5, DigestsMatchMd5sumAndAMissingFileHasNone) {
    vltest::TempDir dir("md5");
    std::string big;
    for (int i = 0; i < 100000; ++i)
        big += static_cast<char>(i * 7 + (i >> 8));
    const std::pair<std::string, std::string> files[] = {
        {"empty", ""}, {"abc", "abc"}, {"binary", std::string("\0\xff\x10 x", 5)}, {"big", big}};
    for (const auto& f : files) {
        const std::string path = dir.WriteFile(f.first, f.second);
        std::string expected;
        ASSERT_TRUE(vltest::RunCommand("md5sum '" + path + "' | cut -c1-32", &expected));
        expected.resize(32);
        EXPECT_EQ(utils::getFileMD5Hash(path), expected) << f.first;
    }
    EXPECT_EQ(utils::getFileMD5Hash(dir.File("empty")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(utils::getFileMD5Hash(dir.File("missing")), "");
    EXPECT_EQ(utils::getFileMD5Hash(dir.Path()), "") << "a directory";
}

TEST(ScreenCapture, TheCallbackHearsOfTheFailure) {
    int calls = 0;
    bool success = true;
    std::string path;
    utils::captureScreen(
        [&](bool ok, const std::string& file) {
            ++calls;
            success = ok;
            path = file;
        },
        "shot.png");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_EQ(path, "shot.png");
    utils::captureScreen(nullptr, "shot.png"); // no callback: nothing
}

} // namespace
