// The built-in mapping list: every row in SDL's mapping text form, taken by
// SDL itself (which must hand back the same bindings for the row's GUID)
// and the whole list taken by GLFW's gamepad support on a private X server.
#include "client/controller/SDLMappings.h"

#include "client/controller/PlatformController.h"
#include "support/xserver/PrivateXServer.h"

#include <GLFW/glfw3.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Cuts each built-in mapping row into GUID, name, platform and bindings, then checks those parts
// against the expected text form and against what SDL hands back. Three tests start from AllRows
// and Parse; the GLFW test passes the joined text in one call and relies on an error callback.
// Bindings are kept in a set, so two rows compare equal whatever order their fields are written
// in.
struct Row {
    std::string guid, name, platform;
    std::set<std::string> bindings; // "field:value", platform excluded
};

// A trailing comma adds no empty last part, because getline stops at the end of the text; an empty
// part between two commas is kept.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    return parts;
}

Row Parse(const std::string& text) {
    Row row;
    const std::vector<std::string> parts = Split(text);
    // Text with fewer than three parts gives an empty Row, which then fails the GUID pattern
    // instead of reading past the parts.
    if (parts.size() < 3)
        return row;
    row.guid = parts[0];
    row.name = parts[1];
    for (size_t i = 2; i < parts.size(); ++i) {
        // rfind with start 0 matches only at the front, so this is a prefix test; 9 is the length
        // of "platform:".
        if (parts[i].rfind("platform:", 0) == 0)
            row.platform = parts[i].substr(9);
        else if (!parts[i].empty())
            row.bindings.insert(parts[i]);
    }
    return row;
}

std::vector<std::string> AllRows() {
    std::vector<std::string> rows;
    // The list ends at a null pointer. The count is not used here, so the first test can compare
    // the two.
    for (const char* const* row = GetSDLMappings(); *row; ++row)
        rows.push_back(*row);
    return rows;
}

TEST(SDLMappings, EveryRowIsInSDLsMappingForm) {
    const std::regex guid("[0-9a-f]{32}");
    // A sign selects half of an input, "~" after an axis inverts it, and a hat direction is a
    // single bit: 1, 2, 4 or 8.
    const std::regex binding(
        "(a|b|x|y|back|guide|start|leftstick|rightstick|leftshoulder|rightshoulder|dpup|dpdown|dpleft|dpright|"
        "misc1|paddle[1-4]|touchpad|leftx|lefty|rightx|righty|lefttrigger|righttrigger):"
        "[+-]?(a[0-9]+~?|b[0-9]+|h[0-9]+\\.(1|2|4|8))");
    const std::set<std::string> platforms{"Windows", "Mac OS X", "Linux", "Android", "iOS"};
    const std::vector<std::string> rows = AllRows();
    ASSERT_EQ(rows.size(), GetSDLMappingCount());
    std::map<std::string, int> perPlatform;
    std::set<std::string> guids;
    for (const std::string& text : rows) {
        SCOPED_TRACE(text);
        const Row row = Parse(text);
        EXPECT_TRUE(std::regex_match(row.guid, guid)) << row.guid;
        EXPECT_FALSE(row.name.empty());
        EXPECT_LT(row.name.size(), 128u) << "GLFW keeps names below 128 bytes";
        EXPECT_TRUE(platforms.count(row.platform)) << row.platform;
        EXPECT_EQ(row.platform, SDLMappingPlatform(text.c_str()));
        EXPECT_TRUE(guids.insert(row.guid).second) << "one row per GUID";
        EXPECT_FALSE(row.bindings.empty());
        std::set<std::string> fields;
        for (const std::string& b : row.bindings) {
            EXPECT_TRUE(std::regex_match(b, binding)) << b;
            // Two different bindings of one field, such as a:b0 and a:b1, are separate entries in
            // the set; only the name before the colon shows the clash.
            EXPECT_TRUE(fields.insert(b.substr(0, b.find(':'))).second) << "one binding per field: " << b;
        }
        ++perPlatform[row.platform];
    }
    // Indexing the map creates a zero for a platform without rows, so that platform fails here.
    for (const std::string& p : platforms)
        EXPECT_GT(perPlatform[p], 0) << p;
    // The joined text must hold each row plus one separator character.
    EXPECT_EQ(GetSDLMappingsText().size(), [&] {
        size_t n = 0;
        for (const std::string& r : rows)
            n += r.size() + 1;
        return n;
    }());
}

TEST(SDLMappings, TheRemotesRowsNameTVRemotes) {
    std::set<std::string> remotes;
    for (const std::string& text : AllRows()) {
        const Row row = Parse(text);
        if (GetControllerType(row.name) == INPUT_FORM_TV_REMOTE)
            remotes.insert(row.name);
    }
    EXPECT_EQ(remotes, (std::set<std::string>{"Amazon Fire TV Remote", "SHIELD Remote"}));
}

TEST(SDLMappings, SDLTakesEveryRowWithItsBindings) {
    SDL_SetMainReady();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const std::vector<std::string> rows = AllRows();
    // SDL returns 1 for a new mapping and 0 for an updated one; only a negative result is a
    // refusal.
    for (const std::string& text : rows)
        EXPECT_GE(SDL_GameControllerAddMapping(text.c_str()), 0) << text << ": " << SDL_GetError();
    // What SDL holds now, by GUID (its lookup by GUID hides the XInput
    // rows behind its own XInput handling, so read the whole table).
    std::map<std::string, Row> held;
    for (int i = 0; i < SDL_GameControllerNumMappings(); ++i) {
        char* mapping = SDL_GameControllerMappingForIndex(i);
        if (!mapping)
            continue;
        const Row row = Parse(mapping);
        held[row.guid] = row;
        // SDL allocates the returned string and the caller frees it; Parse has copied the parts by
        // then.
        SDL_free(mapping);
    }
    for (const std::string& text : rows) {
        SCOPED_TRACE(text);
        const Row row = Parse(text);
        const auto found = held.find(row.guid);
        ASSERT_NE(found, held.end()) << "SDL holds no mapping for " << row.guid;
        EXPECT_EQ(found->second.name, row.name);
        EXPECT_EQ(found->second.bindings, row.bindings);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// At namespace scope because GLFW takes a plain function pointer, so the lambda cannot capture a
// local list.
std::vector<std::string> g_glfwErrors;

TEST(SDLMappings, GLFWTakesTheWholeList) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    glfwSetErrorCallback(
        [](int code, const char* text) { g_glfwErrors.push_back(std::to_string(code) + " " + (text ? text : "")); });
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    EXPECT_EQ(glfwUpdateGamepadMappings(GetSDLMappingsText().c_str()), GLFW_TRUE);
    std::string errors;
    for (const std::string& e : g_glfwErrors)
        errors += e + "\n";
    // Checked besides the return value, so that a refused row is shown with GLFW's own message.
    EXPECT_TRUE(g_glfwErrors.empty()) << errors;
    // The callback does see what GLFW refuses.
    glfwUpdateGamepadMappings("0300,Short GUID,a:b0,platform:Linux,");
    EXPECT_FALSE(g_glfwErrors.empty()) << "GLFW reported nothing for a bad row";
    glfwTerminate();
    // GLFW keeps the callback after glfwTerminate, so it is removed explicitly.
    glfwSetErrorCallback(nullptr);
}

} // namespace
