#pragma once
// kite2d::LayerColor: a layer that fills its rectangle with one colour, the
// node's displayed colour and opacity (each change reaches the corners
// through updateColor). It draws for itself in one custom command: four
// vertices as a triangle strip from client-side arrays, the corners put
// through the model-view transform on the CPU in draw, so the program
// ("ShaderPositionColor_noMVP") needs only the projection.
//
// Corner order (node space): 0 = (0, 0), 1 = (width, 0), 2 = (0, height),
// 3 = (width, height).
//
// Kite thread only, with the GL context current when the renderer runs the
// command.

#include "kite/2d/BlendProtocol.h"
#include "kite/2d/Layer.h"
#include "kite/base/Color.h"
#include "kite/math/Vec3.h"
#include "kite/renderer/CustomCommand.h"

namespace kite2d {

class LayerColor : public Layer, public BlendProtocol {
public:
    // Window-sized transparent black; autoreleased, or null when allocation
    // or init fails.
    static LayerColor* create();
    // Autoreleased; null only when allocation fails.
    static LayerColor* create(const Color4B& color, float width, float height);
    // Window-sized.
    static LayerColor* create(const Color4B& color);

    LayerColor();
    ~LayerColor() override;

    // "<LayerColor | Tag = %d>".
    std::string getDescription() const override;
    // The corners follow the size.
    void setContentSize(const Size& size) override;
    // Queues the custom command and computes the corners in eye space.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // initWithColor(transparent black, window size); true.
    bool init() override;
    // Every corner colour := the displayed colour and opacity (0..1).
    void updateColor() override;

    // Window-sized; true.
    bool initWithColor(const Color4B& color);
    // Blend function ALPHA_NON_PREMULTIPLIED, colour and opacity from
    // `color`, content size (width, height), the no-MVP position-colour
    // program; true.
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    // For tests and subclasses: the corners (node space) and their colours.
    const Vec2* getSquareVertices() const { return _squareVertices; }
    const Color4F* getSquareColors() const { return _squareColors; }
    // The corners of the last draw, in eye space.
    const Vec3* getNoMVPVertices() const { return _noMVPVertices; }

protected:
    // Runs when the renderer executes the command.
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];

private:
    // What the last draw handed over, for the command's run.
    Mat4 _drawTransform;
    uint32_t _drawFlags = 0;
};

} // namespace kite2d
