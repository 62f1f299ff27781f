// An independent check of the batching: the same two-quad scene run under
// apitrace (its GL wrapper library records every call the process makes),
// and the trace's dump must hold exactly one glDrawElements of 12 indices.

#include "RenderQueueTestSupport.h"

#include "kite/renderer/Renderer.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>

namespace kitetest {
namespace {

class RendererApitraceTest : public RenderQueueTest {};

// Also the scene the traced child runs.
TEST_F(RendererApitraceTest, TwoQuadsScene) {
    TestQuad left(16, 16, 32, 32, kite2d::Color4B(255, 0, 0, 255));
    TestQuad right(80, 16, 32, 32, kite2d::Color4B(255, 0, 0, 255));
    vltest::GLCallLog log;
    left.add(renderer, 0, colorState());
    right.add(renderer, 0, colorState());
    renderer->render();
    EXPECT_EQ(log.Count("glDrawElements"), 1u) << log.Dump();
    EXPECT_EQ(vltest::ReadPixel(96, 32), (vltest::Rgba{255, 0, 0, 255}));
}

std::string SelfPath() {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

TEST(RendererApitrace, TraceOfTwoQuadsHoldsOneDrawElements) {
    const std::string self = SelfPath();
    ASSERT_FALSE(self.empty());
    vltest::TempDir dir("vl-apitrace");
    const std::string trace = dir.File("two-quads.trace");
    std::string output;
    // apitrace preloads its wrapper library, which a sanitizer build must be
    // told to accept (and whose allocations are not ours to check).
    const std::string traceCommand = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 " +
                                     std::string(VL_APITRACE) + " trace --api gl -o '" + trace + "' '" + self +
                                     "' --gtest_filter=RendererApitraceTest.TwoQuadsScene 2>&1";
    ASSERT_TRUE(vltest::RunCommand(traceCommand, &output)) << traceCommand << "\n" << output;
    ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

    std::string dump;
    const std::string dumpCommand = std::string(VL_APITRACE) + " dump --color=never '" + trace + "'";
    ASSERT_TRUE(vltest::RunCommand(dumpCommand, &dump)) << dumpCommand;
    std::istringstream lines(dump);
    std::string line;
    std::vector<std::string> draws;
    while (std::getline(lines, line)) {
        if (line.find("glDrawElements(") != std::string::npos || line.find("glDrawArrays(") != std::string::npos)
            draws.push_back(line);
    }
    ASSERT_EQ(draws.size(), 1u) << "draw calls in the trace:\n" << Lines(draws);
    EXPECT_NE(draws[0].find("count = 12"), std::string::npos) << draws[0];
    EXPECT_NE(draws[0].find("GL_UNSIGNED_SHORT"), std::string::npos) << draws[0];
}

} // namespace
} // namespace kitetest
