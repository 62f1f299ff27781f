/*
 * Turns a layer's size and displayed colour into four corner positions and colours, and draws them
 * as a rectangle. Changes are written into the arrays at once through setContentSize and
 * updateColor, so a draw has only the transformed corners to work out. Drawing has two halves:
 * draw saves the transform and queues the member command, and onDraw sends the arrays to GL when
 * that command runs. The arrays and the command are members, so the layer must stay alive until
 * then.
 */
#include "kite/2d/LayerColor.h"

#include "kite/base/Director.h"
#include "kite/base/StringUtils.h"
#include "kite/math/Vec4.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Renderer.h"

#include <new>

namespace kite2d {

LayerColor::LayerColor() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED) {
    // The command outlives no draw: it calls back into this layer only while
    // the renderer runs it, within the frame that queued it.
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
}

LayerColor::~LayerColor() = default;

LayerColor* LayerColor::create() {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer == nullptr)
        return nullptr;
    layer->initWithColor(color, width, height);
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer == nullptr)
        return nullptr;
    layer->initWithColor(color);
    layer->autorelease();
    return layer;
}

bool LayerColor::init() {
    const Size size = _director ? _director->getWinSize() : Size::ZERO;
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size size = _director ? _director->getWinSize() : Size::ZERO;
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setContentSize(_director ? _director->getWinSize() : Size::ZERO);
    // Replaces the constructor's premultiplied setting, because updateColor does not multiply the
    // colour by its alpha.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    // Stored directly: the setters would cascade and update before the
    // corners exist.
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;

    // setContentSize writes only the coordinates that follow the size, so the zeros of corners 0,
    // 1 and 2 come from here. The size call below must stay after this loop to fill the rest in
    // again.
    for (Vec2& corner : _squareVertices)
        corner = Vec2::ZERO;

    // Virtual: a subclass's override runs here, before initWithColor returns, so it must find its
    // own fields already set.
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

std::string LayerColor::getDescription() const { return StringUtils::format("<LayerColor | Tag = %d>", _tag); }

void LayerColor::setContentSize(const Size& size) {
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].x = size.width;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }

void LayerColor::changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }

void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::updateColor() {
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors)
        corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _customCommand.init(_globalZOrder, transform, flags);
    _drawTransform = transform;
    _drawFlags = flags;
    if (renderer)
        renderer->addCommand(&_customCommand);

    for (int i = 0; i < 4; ++i) {
        // w = 1 makes the corner a point, so the matrix's translation moves it; the division below
        // brings the result back to three coordinates. The argument `transform` plays no part
        // here, it is only kept for onDraw.
        Vec4 corner(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        _modelViewTransform.transformVector(&corner);
        _noMVPVertices[i] = Vec3(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    if (program == nullptr || !program->use())
        return;
    program->setUniformsForBuiltins(transform);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With buffer 0 bound, GL reads the pointers below as addresses in client memory; with another
    // buffer bound they would be taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // The strip makes triangles 0-1-2 and 1-2-3, which share the diagonal from bottom right to top
    // left.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    addDrawnBatchesAndVertices(1, 4);
}

} // namespace kite2d
