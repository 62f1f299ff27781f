#pragma once
// kite2d::Node: the base of everything in the scene graph (scenes, layers,
// sprites, labels, cameras, drawn shapes, widgets).
//
// A node owns an ordered list of children (one reference each) and knows its
// parent (not referenced). Once per frame and camera the scene visits its
// tree: visit walks it depth first in z order, keeps each node's model-view
// transform up to date and calls draw, which drawing subclasses override to
// queue render commands with the renderer they are handed. The base draws
// nothing.
//
// Transforms are rebuilt lazily: property setters compare, store and mark
// the transform dirty; getNodeToParentTransform rebuilds it (translation,
// rotation, scale, skew, anchor offset, then an optional additional
// transform). The model-view transform and the matrix stack are touched only
// on frames the Director draws; on other frames the visit still walks the
// tree and calls draw with the transforms of the last drawn frame and flags 0.
//
// A node takes the Director's scheduler, action manager and event dispatcher
// at construction and holds one reference on each; what it schedules, runs or
// listens to while it is not running starts paused, onEnter resumes it and
// onExit pauses it again.
//
// Measures are in points, angles in degrees. Kite thread only; nothing here
// locks. Failures answer null, 0 or false; refused calls write one log line.

#include "kite/base/Color.h"
#include "kite/base/Ref.h"
#include "kite/base/Timer.h"
#include "kite/math/AffineTransform.h"
#include "kite/math/Mat4.h"
#include "kite/math/Quaternion.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"
#include "kite/math/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kite2d {

class Action;
class ActionManager;
class Camera;
class Component;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class NodeComponentContainer;
class Renderer;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
public:
    // The tag of a node nobody tagged.
    static constexpr int INVALID_TAG = -1;

    // Visit flags, passed from parent to children through visit and draw.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1u << 0;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 1u << 1;
    // Render commands initialised with it are 3D; no node here sets it,
    // visits hand it on unchanged.
    static constexpr uint32_t FLAGS_RENDER_IN_3D = 1u << 3;
    static constexpr uint32_t FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;

    // A named node, autoreleased; null when allocation or init fails.
    static Node* create(const char* name);
    // How many nodes are between onEnter and onExit (process-wide).
    static int getAttachedNodeCount();

    // Clears the children's parent (they are not cleaned up), drops the
    // components, the node's actions, timers and listeners, and releases the
    // services, the user object, the program state and the children.
    ~Node() override;

    // "<Node | Tag = %d" (no closing bracket).
    virtual std::string getDescription() const;

    // ---- z order

    // A change re-files the node with its parent (a new order of arrival, so
    // it goes behind siblings of the same z order) and tells the dispatcher.
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Writes the z order into the sort key only; nothing is re-sorted.
    virtual void _setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    // Read by drawing subclasses for their render commands; a change tells
    // the dispatcher.
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // ---- scale

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    // All three scales.
    virtual void setScale(float scale);
    // Scale X.
    virtual float getScale() const { return _scaleX; }
    // X and Y; Z stays.
    virtual void setScale(float scaleX, float scaleY);

    // ---- position

    // The position in the parent's space (points); turns the normalized
    // position off.
    virtual void setPosition(const Vec2& position);
    // A fraction of the parent's content size; the position follows it at
    // each visit while the parent's size changes.
    virtual void setPositionNormalized(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position) { setPositionNormalized(position); }
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getPositionNormalized() const { return _normalizedPosition; }
    virtual const Vec2& getNormalizedPosition() const { return getPositionNormalized(); }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }

    // ---- skew, anchor, size, visibility

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }
    // Normalised (0..1 of the content size).
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }
    // An invisible node is not visited: neither it nor its subtree draws.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // ---- rotation (degrees, clockwise about Z)

    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
    // Always applied (no equality test); the Euler angles follow.
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    // The Z rotation seen on the X axis and on the Y axis; different values
    // skew the node.
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }
    // When set the position places the bottom-left corner, not the anchor.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // ---- children

    // The child is retained, takes this node as parent and a new order of
    // arrival, and enters at once when this node runs. Refused with a log
    // line: a null child, a child of this node already, a node with another
    // parent, and this node or one of its ancestors.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    // Sets the tag; the child keeps its name.
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Sets the name (empty: the child's own); the child keeps its tag.
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // The first child in list order with that tag or name, or null.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls the callback on the children whose names match the pattern until
    // it returns true. Each "/"-separated segment is an ECMAScript regular
    // expression matched against a whole name, one level per segment; a
    // leading "//" searches the whole subtree (pre-order), a trailing "/.."
    // starts from any child. A pattern that does not compile is logged and
    // ends the search.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    // The children in drawing order once sortAllChildren has run.
    virtual std::vector<Node*>& getChildren() { return _children; }
    virtual const std::vector<Node*>& getChildren() const { return _children; }
    virtual ptrdiff_t getChildrenCount() const { return static_cast<ptrdiff_t>(_children.size()); }
    // Not retained; marks the transform dirty.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // A running child exits first; with cleanup its actions and timers go.
    // Nothing when the node is not a child.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Gives the child a new order of arrival and the z order.
    virtual void reorderChild(Node* child, int localZOrder);
    // When the children are marked for reordering: sorts them by z order,
    // then order of arrival, and tells the dispatcher.
    virtual void sortAllChildren();

    // ---- identity and user data

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag);
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    // Not owned.
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* userData);
    // Retained.
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(Ref* userObject);
    // The program state for the program (the current one is kept when it
    // already runs that program); retained.
    virtual void setGLProgram(GLProgram* program);
    virtual void setGLProgramState(GLProgramState* glProgramState);
    // True between onEnter and onExit.
    virtual bool isRunning() const { return _running; }

    // ---- life cycle, visit and draw

    // Components, then children enter; the node's timers, actions and
    // listeners resume and it runs.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    // The node's timers, actions and listeners pause and it stops running;
    // then the children exit.
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the actions and timers of the node and its subtree (listeners
    // stay).
    virtual void cleanup();
    // Queues the node's render commands; the base draws nothing.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // With the Director's renderer and the model-view transform.
    virtual void draw();
    // Visits the subtree: children with negative z order, this node's draw
    // (when the visiting camera sees it), then the other children.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // With the Director's renderer and model-view matrix.
    virtual void visit();
    // The root when it is a scene; null for a node without a parent.
    virtual Scene* getScene() const;
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // ---- services

    // Replacing a service drops the node's registrations with the old one
    // (they are not moved); the node holds a reference on the new one.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    // Starts the action on this node (paused while the node is not running).
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }
    // Timers, actions and listeners of this node (not its subtree).
    virtual void resume();
    virtual void pause();
    // The per-frame update; the base runs the components' updates.
    virtual void update(float delta);
    // Passes on to the children (batched sprites write their quads).
    virtual void updateTransform();

    // ---- transforms

    // Node to parent: T × R × S × K × A, then the additional transform.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Node to the space of `ancestor` (null: the world, the root's own
    // transform included).
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    // Stays in force until a property setter marks the transform dirty.
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // ---- components (the container comes with the components subsystem)

    // Schedules the node's update (whether or not the add succeeds); false
    // when a component of that name is there already or no container can be
    // made.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    // ---- colour and opacity

    virtual uint8_t getOpacity() const { return _realOpacity; }
    // The opacity times the cascading parent's displayed opacity / 255.
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    // Empty / false in the base.
    virtual void setOpacityModifyRGB(bool /*value*/) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // ---- cameras, init, cascading

    // The cameras that see this node: those whose flag shares a bit with it.
    // With applyChildren the whole subtree gets the mask.
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    virtual bool init() { return true; }
    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Drawing subclasses push the displayed colour and opacity into their
    // vertices; empty in the base.
    virtual void updateColor() {}

    // ---- not virtual

    unsigned short getCameraMask() const { return _cameraMask; }
    // True when no camera is being visited or the visiting camera sees it.
    bool isVisitableByVisitingCamera() const;

    // Appends and retains the child without parent, tag, order of arrival or
    // life cycle (for nodes that keep children of their own kind).
    void insertChild(Node* child, int localZOrder);
    // A new order of arrival with the current z order.
    void updateOrderOfArrival();
    // Signed: z order in the high 32 bits, order of arrival in the low 32.
    int64_t getSortKey() const { return _localZOrderAndArrival; }

    // A matrix applied after the node's own transform (null removes it).
    void setAdditionalTransform(const Mat4* additionalTransform);
    void setAdditionalTransform(const Mat4& additionalTransform) { setAdditionalTransform(&additionalTransform); }
    void setAdditionalTransform(const AffineTransform& additionalTransform);
    // The model-view transform of the last drawn frame's visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // Point conversions between this node's space and the world (the root's
    // parent space); the AR forms measure from the anchor point.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The world point in view coordinates (origin top left).
    Vec2 convertToWindowSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // Scheduling, on this node's scheduler with this node as target (paused
    // while the node is not running). Intervals and delays in seconds; a
    // timer fires repeat + 1 times, KT_REPEAT_FOREVER forever.
    void schedule(ScheduleSelector selector);
    void schedule(ScheduleSelector selector, float interval);
    void schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(ScheduleSelector selector, float delay);
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    // update(float) every frame at that priority (0 for scheduleUpdate).
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    // The handler is ignored.
    void scheduleUpdateWithPriorityScript(int handler, int priority);
    void unscheduleUpdate();
    void unschedule(ScheduleSelector selector);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(ScheduleSelector selector) const;
    bool isScheduled(const std::string& key) const;
    void pauseSchedulerAndActions() { pause(); }
    void resumeSchedulerAndActions() { resume(); }

    // Actions, on this node's action manager.
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    // Nothing for flags 0.
    void stopActionsByFlags(unsigned int flags);
    Action* getActionByTag(int tag);
    ptrdiff_t getNumberOfRunningActions() const;
    ptrdiff_t getNumberOfRunningActionsByTag(int tag) const;

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    // The program of the program state; null without one.
    GLProgram* getGLProgram() const;

    // Null without a container or a component of that name.
    Component* getComponent(const std::string& name);

    // Called first thing in the life-cycle operation of the same name.
    void setOnEnterCallback(std::function<void()> callback) { _onEnterCallback = std::move(callback); }
    void setOnExitCallback(std::function<void()> callback) { _onExitCallback = std::move(callback); }
    void setOnEnterTransitionDidFinishCallback(std::function<void()> callback) {
        _onEnterTransitionDidFinishCallback = std::move(callback);
    }
    void setOnExitTransitionDidStartCallback(std::function<void()> callback) {
        _onExitTransitionDidStartCallback = std::move(callback);
    }

    // Bumped with every child added or re-ordered (32 bits, wrapping).
    static uint32_t s_globalOrderOfArrival;

protected:
    // The Director's services (when there is a Director).
    Node();

    // The common add path (room reserved, refusals already made).
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // Exits, cleans up and releases child number `index`.
    void detachChild(Node* child, ptrdiff_t index, bool doCleanup);
    // Derives the position from a normalized one, then, when a dirty bit
    // reaches the node, recomputes the model-view transform. Answers the
    // flags for the children.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // parentTransform × getNodeToParentTransform().
    Mat4 transform(const Mat4& parentTransform);
    bool doEnumerate(std::string pattern, const std::function<bool(Node*)>& callback) const;
    static bool doEnumerateRecursive(const Node* node, const std::string& pattern,
                                     const std::function<bool(Node*)>& callback);
    void markTransformDirty() { _transformDirty = _inverseDirty = _transformUpdated = true; }
    // Quaternion from the Euler angles / Euler angles from the quaternion.
    void updateRotationQuat();
    void updateRotation3D();
    // Whether the Director (when there is one) draws this frame.
    bool isDirectorDrawingFrame() const;
    // The counted references on the action manager and the program state
    // (where their classes are known).
    void retainActionManager();
    void releaseActionManager();
    // pauseTarget / resumeTarget on the action manager.
    void pauseActions();
    void resumeActions();
    void releaseGLProgramState();

    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    Quaternion _rotationQuat;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _contentSizeDirty = true;
    Mat4 _modelViewTransform;
    // Rebuilt by const getters, hence mutable.
    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    mutable Mat4 _inverse;
    mutable bool _inverseDirty = true;
    // [0] the additional transform, [1] the node's own transform without it.
    mutable Mat4* _additionalTransform = nullptr;
    mutable bool _additionalTransformDirty = false;
    bool _transformUpdated = true;
    int64_t _localZOrderAndArrival = 0;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    std::vector<Node*> _children;
    Node* _parent = nullptr;
    Director* _director = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    size_t _hashOfName = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    GLProgramState* _glProgramState = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _running = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;
    NodeComponentContainer* _componentContainer = nullptr;
    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    unsigned short _cameraMask = 1;
    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

    static int __attachedNodeCount;

private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// Whether the screen point, cast through the camera as a ray and carried by
// worldToLocal into a node's space, meets the rectangle (z = 0 there). The
// meeting point goes to hitPoint (when not null) even outside the
// rectangle. False for a null camera, an empty rectangle or a ray parallel
// to it.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* hitPoint);

} // namespace kite2d
