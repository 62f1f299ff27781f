#pragma once
// kite2d::NodeGrid: a node whose drawing, and that of an optional target
// node, is captured by a grid effect and drawn back through it (the grid
// actions and some scene transitions animate the effect).
//
// The visit wraps everything it queues into one render group and brackets
// it with two custom commands, one that starts the capture and one that
// ends it and draws the grid; the capture happens when the renderer runs
// the group. Without a grid, or with an inactive one, the node draws like a
// plain node, inside its group.
//
// The visit does not read the Director's draw-this-frame value: it
// recomputes its transform when its parent passes FLAGS_TRANSFORM_DIRTY or
// its own transform changed, and hands on only that bit.
//
// Holds one reference on the target and on the grid. Kite thread only.

#include "kite/2d/Node.h"
#include "kite/renderer/CustomCommand.h"
#include "kite/renderer/GroupCommand.h"

namespace kite2d {

class NodeGridEffect;

class NodeGrid : public Node {
public:
    // Autoreleased; null when allocation or init fails.
    static NodeGrid* create();
    // With the grid rectangle.
    static NodeGrid* create(const Rect& rect);

    ~NodeGrid() override;

    // Visited inside the capture before the node's own children, though it
    // is not one of them (null: none).
    void setTarget(Node* target);
    Node* getTarget() const { return _gridTarget; }

    // Null: none.
    void setGrid(NodeGridEffect* grid);
    NodeGridEffect* getGrid() const { return _nodeGrid; }

    // The area (points) the grid effect is to cover; the grid actions read
    // it to size a new grid.
    const Rect& getGridRect() const { return _gridRect; }
    void setGridRect(const Rect& gridRect) { _gridRect = gridRect; }

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // The two commands' work (run by the renderer): the active grid's
    // beforeDraw, and its afterDraw with this node.
    void onGridBeginDraw();
    void onGridEndDraw();

protected:
    NodeGrid();

    Node* _gridTarget = nullptr;
    NodeGridEffect* _nodeGrid = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _gridBeginCommand;
    CustomCommand _gridEndCommand;
    Rect _gridRect = Rect::ZERO;

private:
    NodeGrid(const NodeGrid&) = delete;
    NodeGrid& operator=(const NodeGrid&) = delete;
};

} // namespace kite2d
