#pragma once
// Pictures of what the engine draws: a node rendered off screen into an
// image, and the screen capture this system does not make. Kite thread,
// with the GL context current.

#include <functional>
#include <string>

namespace kite2d {

class Image;
class Node;

namespace utils {

// The node (with its children) drawn off screen at its content size times
// `scale` (each truncated), its content's lower-left corner at the image's
// origin: a new image with reference count 1 owned by the caller, its first
// row the top of the picture. The node's position is the same afterwards,
// and the next frame's delta time is zero. Null (with a log line) for a null
// node, an empty size, or when no render texture can be made.
Image* captureNode(Node* startNode, float scale = 1.0f);

// No screen capture is made here: `afterCaptured` is called at once with
// false and `filename`, so a caller waiting for it is never left hanging.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);

} // namespace utils
} // namespace kite2d
