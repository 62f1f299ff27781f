// A node's shader program state on Mesa: the state made for a program is
// bound to the node and held by it, the same program keeps the state (and so
// its uniform values), and a replaced or dropped state is given back.

#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLProgramStateCache.h"

#include "NodeTestSupport.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

using namespace kite2d;
using namespace nodetest;

namespace {

// Runs on a real GL context and checks which GLProgramState a node holds after it is given a
// program or a state, by comparing pointers and reference counts. SetUp gets the context before it
// starts the Director fixture, then builds one small program. TearDown goes the other way: first
// the state cache, then the program, and last the autorelease pool that the base class clears.
class NodeProgramTest : public DirectorTest {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureGLContext(&why)) << why;
        DirectorTest::SetUp();
        const char vertex[] = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
        const char fragment[] = "uniform float u_level;\nvoid main() { gl_FragColor = vec4(u_level); }\n";
        program = retained(GLProgram::createWithByteArrays(vertex, fragment));
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override {
        // The cache is shared by the whole process, so it goes here to keep a state made for this
        // test's program from reaching the next test.
        GLProgramStateCache::destroyInstance();
        if (program)
            program->release();
        DirectorTest::TearDown();
    }
    GLProgram* program = nullptr;
};

TEST_F(NodeProgramTest, TheProgramsStateIsBoundToTheNodeAndKeptForTheSameProgram) {
    RecordingNode* node = newNode("n");
    EXPECT_EQ(node->getGLProgram(), nullptr);
    node->setGLProgram(program);
    GLProgramState* state = node->getGLProgramState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getGLProgram(), program);
    EXPECT_EQ(node->getGLProgram(), program);
    EXPECT_EQ(state->getNodeBinding(), node);
    // Later checks are relative to this count, so they hold however many other owners the state
    // has.
    const unsigned int held = state->getReferenceCount();

    node->setGLProgram(program);
    EXPECT_EQ(node->getGLProgramState(), state) << "the same program keeps its state";
    EXPECT_EQ(state->getReferenceCount(), held);

    // The test keeps its own reference, so the count can still be read after the node has gone.
    GLProgramState* own = retained(GLProgramState::create(program));
    node->setGLProgramState(own);
    EXPECT_EQ(node->getGLProgramState(), own);
    EXPECT_EQ(own->getNodeBinding(), node);
    EXPECT_EQ(state->getReferenceCount(), held - 1) << "the old state is given back";
    const unsigned int ownHeld = own->getReferenceCount();
    node->setGLProgramState(own);
    EXPECT_EQ(own->getReferenceCount(), ownHeld);

    node->release();
    EXPECT_EQ(own->getReferenceCount(), ownHeld - 1) << "the node's reference goes with it";
    own->release();

    RecordingNode* cleared = newNode("c");
    cleared->setGLProgram(program);
    // Dropping the state drops the program with it: the node reaches its program through the
    // state.
    cleared->setGLProgramState(nullptr);
    EXPECT_EQ(cleared->getGLProgram(), nullptr);
    cleared->release();
}

} // namespace
