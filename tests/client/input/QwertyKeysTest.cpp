// vortelune::MapKeyToQWERTY against layouts given as X keycodes, and against
// the window library's own scan codes on a private X server.
#include "client/input/QwertyKeys.h"

#include "support/xserver/PrivateXServer.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <map>

namespace {

// The X keycode at which each letter sits on a keyboard layout.
class LayoutScanCodes : public vortelune::ScanCodeSource {
public:
    explicit LayoutScanCodes(std::map<char, int> places) : m_places(std::move(places)) {}
    int GetKeyScancode(int glfwKey) override {
        ++asked;
        auto it = m_places.find(static_cast<char>(glfwKey));
        return it == m_places.end() ? -1 : it->second;
    }
    int asked = 0;

private:
    std::map<char, int> m_places;
};

class QwertyKeys : public ::testing::Test {
protected:
    void TearDown() override { vortelune::SetScanCodeSource(nullptr); }
};

TEST_F(QwertyKeys, LettersComeBackAsTheLetterAtTheSamePlaceOnQwerty) {
    struct Layout {
        const char* name;
        std::map<char, int> places;
        eQVKeyCode a, q, w, y, z;
    } layouts[] = {
        {"qwerty", {{'A', 38}, {'Q', 24}, {'W', 25}, {'Y', 29}, {'Z', 52}}, QVK_A, QVK_Q, QVK_W, QVK_Y, QVK_Z},
        // AZERTY swaps A with Q and Z with W.
        {"azerty", {{'A', 24}, {'Q', 38}, {'W', 52}, {'Y', 29}, {'Z', 25}}, QVK_Q, QVK_A, QVK_Z, QVK_Y, QVK_W},
        // QWERTZ swaps Y with Z.
        {"qwertz", {{'A', 38}, {'Q', 24}, {'W', 25}, {'Y', 52}, {'Z', 29}}, QVK_A, QVK_Q, QVK_W, QVK_Z, QVK_Y},
        // Keys without a scan code, or at other places, stay as they are.
        {"unknown", {{'A', -1}, {'Q', 0}, {'W', 9999}}, QVK_A, QVK_Q, QVK_W, QVK_Y, QVK_Z},
    };
    for (Layout& l : layouts) {
        LayoutScanCodes source(l.places);
        vortelune::SetScanCodeSource(&source);
        EXPECT_EQ(vortelune::MapKeyToQWERTY(QVK_A), l.a) << l.name;
        EXPECT_EQ(vortelune::MapKeyToQWERTY(QVK_Q), l.q) << l.name;
        EXPECT_EQ(vortelune::MapKeyToQWERTY(QVK_W), l.w) << l.name;
        EXPECT_EQ(vortelune::MapKeyToQWERTY(QVK_Y), l.y) << l.name;
        EXPECT_EQ(vortelune::MapKeyToQWERTY(QVK_Z), l.z) << l.name;
        EXPECT_EQ(source.asked, 5) << l.name;
        for (eQVKeyCode other :
             {QVK_B, QVK_M, QVK_NONE, QVK_SPACE, QVK_PRTSCR, static_cast<eQVKeyCode>(-1), static_cast<eQVKeyCode>(500)})
            EXPECT_EQ(vortelune::MapKeyToQWERTY(other), other) << l.name;
        EXPECT_EQ(source.asked, 5) << l.name << ": only the five letters are looked up";
    }
}

TEST_F(QwertyKeys, WindowLibrarySourceAnswersTheXKeycodesOfTheLetterPlaces) {
    // Before the window library starts there is no scan code: unchanged.
    EXPECT_EQ(vortelune::MapKeyToQWERTY(QVK_Q), QVK_Q);

    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    EXPECT_EQ(glfwGetKeyScancode(GLFW_KEY_A), vortelune::X_KEYCODE_A);
    EXPECT_EQ(glfwGetKeyScancode(GLFW_KEY_Z), vortelune::X_KEYCODE_Z);
    EXPECT_EQ(glfwGetKeyScancode(GLFW_KEY_Q), vortelune::X_KEYCODE_Q);
    EXPECT_EQ(glfwGetKeyScancode(GLFW_KEY_W), vortelune::X_KEYCODE_W);
    EXPECT_EQ(glfwGetKeyScancode(GLFW_KEY_Y), vortelune::X_KEYCODE_Y);
    for (eQVKeyCode letter : {QVK_A, QVK_Q, QVK_W, QVK_Y, QVK_Z, QVK_B})
        EXPECT_EQ(vortelune::MapKeyToQWERTY(letter), letter);
    glfwTerminate();
}

} // namespace
