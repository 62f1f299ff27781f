#pragma once
// Node makers shared by the profiler overlay's files: labels in the
// overlay's font, sprites and buttons from its pictures, each logged and
// answered null when its file is missing. Kite thread.

#include "kite/math/Vec2.h"

#include <string>

namespace kite2d {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
}
} // namespace kite2d

namespace vortelune::profiler {

constexpr const char* kProfilerFont = "fonts/RobotoMono-Regular.ttf";
constexpr float kRowHeight = 32;

// A white label, anchor (0, 0), at `at`, named `name` when not empty.
kite2d::Label* MakeLabel(const std::string& text, float size, const kite2d::Vec2& at, const std::string& name = "");
kite2d::Sprite* MakeSprite(const std::string& image);
// A one-image button; zoom: the zoom-while-pressed action.
kite2d::ui::Button* MakeButton(const std::string& image, bool zoom);

// Adds child to parent at z (either may be null); true when added.
bool Attach(kite2d::Node* parent, kite2d::Node* child, int z);
// Takes a kept node off its parent without stopping its actions.
void Detach(kite2d::Node* node);
// Detaches and releases a retained node; clears the pointer.
template <typename T> void DropNode(T*& node);
void DropRetained(kite2d::Node* node);
template <typename T> void DropNode(T*& node) {
    DropRetained(node);
    node = nullptr;
}

} // namespace vortelune::profiler
