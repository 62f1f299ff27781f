#pragma once
// The overlays' tests: the engine's window (WindowSceneTest) with the
// build's resource folder (pictures and fonts) as the resource directory,
// a native UI of the read-back picture's size (1280 x 720, border 5, no
// touch, unknown dpi),
// a layer host that adds overlay nodes to the capture scene by z-order, and
// helpers to step the Director by fixed frames.
//
// Test thread only (the kite thread).

#include "WindowSceneTestSupport.h"

#include "app/overlays/OverlayLayerHost.h"

#include <string>
#include <vector>

namespace kite2d {
class Node;
}

namespace overlaytest {

// The build's resource folder.
std::string ResourcesDir();

// Adds and removes overlay nodes on a node of the test (the scene), as the
// main scene does under its native node; counts what it was asked.
class NodeLayerHost : public OverlayLayerHost {
public:
    explicit NodeLayerHost(kite2d::Node* parent = nullptr) : parent(parent) {}
    void AddChildLayer(kite2d::Node* node, SCREEN_LAYERS layer, const std::string& name) override;
    void RemoveChildLayer(kite2d::Node* node, bool cleanup) override;

    kite2d::Node* parent;
    int adds = 0;
    int removes = 0;
};

class OverlayWindowTest : public windowscene::WindowSceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The Director runs frames of exactly `dt` seconds from here on.
    void FixFrameTime(float dt);
    // `count` Director frames.
    void Frames(int count);
    // Points the resources at `dir` (a folder with only some pictures).
    void UseResources(const std::string& dir);

    NodeLayerHost host;
};

} // namespace overlaytest
