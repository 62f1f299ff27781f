/*
 * Draws the node tree once per visible camera and looks after the default camera and the camera
 * order. The constructor retains the Director, adds a default camera and subscribes to projection
 * changes; the destructor undoes this in an order that keeps the Director usable until the end.
 * For each camera, render loads the matrices, visits the tree to queue commands, flushes the
 * renderer and then restores the state. The static visiting camera is set only for the length of
 * such a pass.
 */
#include "kite/2d/Scene.h"

#include "kite/2d/Camera.h"
#include "kite/base/Director.h"
#include "kite/base/EventCustom.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerCustom.h"
#include "kite/base/Log.h"
#include "kite/base/StringUtils.h"
#include "kite/renderer/Renderer.h"

#include <algorithm>
#include <new>

namespace kite2d {

Scene::Scene() {
    _retainedDirector = Director::getInstance();
    if (_retainedDirector)
        _retainedDirector->retain();

    // Stored directly: the setter's side effects are not wanted here.
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));

    _cameraOrderDirty = true;

    _defaultCamera = Camera::create();
    if (_defaultCamera) {
        _defaultCamera->setName("defaultCamera");
        // The Node's addChild: a subclass is not constructed yet.
        Node::addChild(_defaultCamera);
    }

    if (_retainedDirector) {
        if (EventDispatcher* dispatcher = _retainedDirector->getEventDispatcher()) {
            // The callback captures this, so the listener must be gone from the dispatcher before
            // the scene is destroyed.
            _projectionChangedListener = dispatcher->addCustomEventListener(
                Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
            // The scene's own reference keeps the pointer valid for the destructor, whatever the
            // dispatcher does with its own.
            if (_projectionChangedListener)
                _projectionChangedListener->retain();
        }
    }

    Camera::_visitingCamera = nullptr;
}

Scene::~Scene() {
    // The listener goes first, while the retained Director can still supply the dispatcher; the
    // Director's reference is given up last.
    if (_projectionChangedListener) {
        if (_retainedDirector)
            if (EventDispatcher* dispatcher = _retainedDirector->getEventDispatcher())
                dispatcher->removeEventListener(_projectionChangedListener);
        _projectionChangedListener->release();
        _projectionChangedListener = nullptr;
    }
    // The Node destructor releases the children (the cameras among them);
    // a camera another owner keeps alive must not point back here.
    for (Camera* camera : _cameras)
        camera->_scene = nullptr;
    _cameras.clear();
    _defaultCamera = nullptr;
    if (_retainedDirector)
        _retainedDirector->release();
    _retainedDirector = nullptr;
}

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    // Reached with null when allocation failed, which delete accepts, or with a scene whose init
    // failed.
    delete scene;
    return nullptr;
}

Scene* Scene::createWithSize(const Size& size) {
    auto* scene = new (std::nothrow) Scene();
    if (scene == nullptr)
        return nullptr;
    scene->initWithSize(size);
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    if (_director)
        setContentSize(_director->getWinSize());
    return true;
}

bool Scene::initWithSize(const Size& size) {
    setContentSize(size);
    return true;
}

std::string Scene::getDescription() const { return StringUtils::format("<Scene | tag = %d>", _tag); }

void Scene::removeAllChildren() {
    Camera* camera = _defaultCamera;
    // The child list may hold the only reference to the camera, so without this one the removal
    // could free it before it is added back.
    if (camera)
        camera->retain();
    Node::removeAllChildren();
    if (camera) {
        addChild(camera);
        camera->release();
    }
}

void Scene::onProjectionChanged(EventCustom* /*event*/) {
    if (_defaultCamera)
        _defaultCamera->initDefault();
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        // Cameras that joined as A, B, C with orders 1, 0, 1 come out as B, A, C.
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection) {
    // The single eye transform is passed as an array of one, so this form always supplies a
    // transform; the projection may still be null.
    render(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                   unsigned int multiViewCount) {
    if (!isDirectorDrawingFrame()) {
        // An undrawn frame: the nodes draw with their last transforms and
        // the Director's own render after the scene draws what they queued.
        visit(renderer, Mat4(), 0);
        Camera::_visitingCamera = nullptr;
        return;
    }

    // The Director has a fixed number of projection stacks (one per view);
    // a view beyond them has no stack to load.
    unsigned int viewCount = multiViewCount;
    const size_t stacks = _director->getProjectionMatrixStackSize();
    // With three views asked for and two stacks, only views 0 and 1 are set up. The pops below use
    // the same reduced count.
    if (viewCount > stacks) {
        log("Scene::render: %u views, the Director has %zu projection stacks", multiViewCount, stacks);
        viewCount = static_cast<unsigned int>(stacks);
    }

    const Mat4 transform = getNodeToParentTransform();
    // Called for its sorting; the loop then reads _cameras directly, so it sees a list that
    // changes during a visit.
    getCameras();
    // By index: a camera that leaves during the visit shortens the list.
    for (size_t k = 0; k < _cameras.size(); ++k) {
        Camera* camera = _cameras[k];
        if (!camera->isVisible())
            continue;
        Camera::_visitingCamera = camera;

        for (unsigned int i = 0; i < viewCount; ++i) {
            // The inverse cancels the camera's own projection P: for an eye projection E, (E *
            // P^-1) * P gives E.
            if (eyeProjections)
                camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
            if (eyeTransforms)
                camera->setAdditionalTransform(eyeTransforms[i].getInversed());
            // The push saves what the stack held before, and loading then overwrites only the new
            // top, so the pop brings the old matrix back.
            _director->pushProjectionMatrix(i);
            _director->loadProjectionMatrix(Camera::_visitingCamera->getViewProjectionMatrix(), i);
        }

        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        // The queue is flushed inside the loop, while this camera is still applied and its
        // matrices are on the stacks. Leaving it until after the loop would draw every camera's
        // commands with the wrong state.
        if (renderer)
            renderer->render();
        camera->restore();

        for (unsigned int i = 0; i < viewCount; ++i)
            _director->popProjectionMatrix(i);
    }
    Camera::_visitingCamera = nullptr;
}

} // namespace kite2d
