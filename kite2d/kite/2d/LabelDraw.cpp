// Label: the visit, the draw of atlas labels, the program choice and the
// quad colours.
#include "kite/2d/FontAtlas.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteBatchNode.h"
#include "kite/base/Director.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureAtlas.h"

namespace kite2d {

// Draws a label and picks the program it is drawn with. A visit first brings stale content up to
// date, then refreshes the node and shadow transforms, and then draws the children with negative z
// order, the label itself and the remaining children. The label is either a finished text sprite
// or letter quads held in one batch node per atlas page. Quads go out as quad commands for
// unshadowed bitmap-font and char-map labels, otherwise through a custom command. The program
// choice also stores the uniform locations that the custom draw and the shadow pass write to.
Texture2D* Label::firstPageTexture() const {
    if (!_fontAtlas || _fontAtlas->getTextures().empty())
        return nullptr;
    return _fontAtlas->getTextures().begin()->second;
}

void Label::updateShaderProgram() {
    const char* program = nullptr;
    bool withTexture = false;
    enum class Uniforms { NONE, TEXT, EFFECT_TEXT, ALL } uniforms = Uniforms::NONE;
    switch (_currLabelEffect) {
    case LabelEffect::NORMAL:
        uniforms = Uniforms::TEXT;
        if (_useDistanceField) {
            program = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
        } else if (_useA8Shader) {
            program = GLProgram::SHADER_NAME_LABEL_NORMAL;
        } else if (_shadowEnabled) {
            // A shadow means two passes over the same quads with different matrices, each set
            // through setUniformsForBuiltins, so this case needs a program that applies the matrix
            // itself.
            program = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
            withTexture = true;
        } else {
            program = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
            withTexture = true;
        }
        break;
    case LabelEffect::OUTLINE:
        program = GLProgram::SHADER_NAME_LABEL_OUTLINE;
        uniforms = Uniforms::ALL;
        break;
    case LabelEffect::GLOW:
        if (_useDistanceField) {
            program = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
            uniforms = Uniforms::EFFECT_TEXT;
        } else {
            // Without a distance field no program is chosen: the node keeps its present state and
            // only the text colour location is looked up again.
            uniforms = Uniforms::TEXT;
        }
        break;
    default: return;
    }

    if (program) {
        GLProgramState* state = withTexture ? GLProgramState::getOrCreateWithGLProgramName(program, firstPageTexture())
                                            : GLProgramState::getOrCreateWithGLProgramName(program);
        // A program that did not build leaves the node's state as it was.
        if (state)
            setGLProgramState(state);
    }

    GLProgram* current = getGLProgram();
    // Reset before the early return, so locations of a former program are never used with another
    // one. A location that is not looked up below stays -1, OpenGL's value for no such uniform.
    _uniformTextColor = _uniformEffectColor = _uniformEffectType = -1;
    if (!current)
        return;
    _uniformTextColor = current->getUniformLocation("u_textColor");
    if (uniforms == Uniforms::EFFECT_TEXT || uniforms == Uniforms::ALL)
        _uniformEffectColor = current->getUniformLocation("u_effectColor");
    if (uniforms == Uniforms::ALL)
        _uniformEffectType = current->getUniformLocation("u_effectType");
}

// Writes the displayed colour into all four corners of each quad on each page. It reaches only
// quads that exist at the time, so it has to run again after the quads are rebuilt, as alignText
// does.
void Label::updateColor() {
    if (_batchNodes.empty())
        return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Premultiplied textures need a colour already scaled by its alpha: red 200 at alpha 128 gives
    // 200 * 128 / 255 = 100.4, stored as 100.
    if (_isOpacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * color.a / 255.0f);
        color.g = static_cast<uint8_t>(color.g * color.a / 255.0f);
        color.b = static_cast<uint8_t>(color.b * color.a / 255.0f);
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i) {
            quads[i].bl.colors = color;
            quads[i].br.colors = color;
            quads[i].tl.colors = color;
            quads[i].tr.colors = color;
            atlas->updateQuad(&quads[i], i);
        }
    }
}

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An empty label with children still goes on, because the children have to be visited.
    if (!_visible || (_utf8Text.empty() && _children.empty()))
        return;
    // The rebuild comes before the transforms, so that a content size it changes is already in
    // place when they are worked out.
    if (_systemFontDirty || _contentDirty) {
        // Shrinking only lowers the font size, so each rebuild starts from the original size;
        // otherwise a text that became shorter would stay small.
        if (_overflow == Overflow::SHRINK && _originalFontSize > 0)
            restoreFontSize();
        updateContent();
    }

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    if (!_utf8Text.empty() && _shadowEnabled && ((flags & FLAGS_DIRTY_MASK) || _shadowDirty)) {
        // The shadow's matrix is found by moving the label by the offset, taking its transform and
        // moving it back. Since _position is written directly, the transform must be marked dirty
        // by hand both times: first so the moved position is used, then so the moved matrix is not
        // kept for the label itself.
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        markTransformDirty();
        _shadowTransform = transform(parentTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        markTransformDirty();
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // Children and the text sprite are visited in their own right, so only a label with neither
    // can stop here when the camera does not see it.
    if (_children.empty() && !_textSprite && !visibleByCamera)
        return;

    Director* director = _director;
    if (director) {
        director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    }
    if (_children.empty()) {
        drawSelf(visibleByCamera, renderer, flags);
    } else {
        sortAllChildren();
        // Both loops share the index, which relies on the children being sorted. With z orders -1,
        // 0 and 3, the first child is visited, then the label is drawn, then the other two follow.
        size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children[i];
            if (child && child->getLocalZOrder() < 0)
                child->visit(renderer, _modelViewTransform, flags);
            else
                break;
        }
        drawSelf(visibleByCamera, renderer, flags);
        for (; i < _children.size(); ++i)
            if (Node* child = _children[i])
                child->visit(renderer, _modelViewTransform, flags);
    }
    if (director)
        director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Label::drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags) {
    if (_textSprite) {
        // The shadow goes first so that the text covers it.
        if (_shadowNode)
            _shadowNode->visit(renderer, _modelViewTransform, flags);
        _textSprite->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera && !_utf8Text.empty()) {
        draw(renderer, _modelViewTransform, flags);
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_batchNodes.empty() || _layout.lengthOfString < 1 || !renderer)
        return;
    if (!_shadowEnabled && (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)) {
        // Letter sprites handed out by getLetter write their changes into the quads here, before
        // the quads are passed on.
        for (auto& entry : _letters)
            entry.second->updateTransform();
        // A quad command per page (each page has its own texture), so every
        // page of a multi-page font is drawn and the renderer can batch them.
        while (_quadCommands.size() < _batchNodes.size())
            _quadCommands.push_back(std::make_unique<QuadCommand>());
        for (size_t page = 0; page < _batchNodes.size(); ++page) {
            TextureAtlas* atlas = _batchNodes[page]->getTextureAtlas();
            if (atlas->getTotalQuads() == 0)
                continue;
            _quadCommands[page]->init(_globalZOrder, atlas->getTexture(), getGLProgramState(), _blendFunc,
                                      atlas->getQuads(), atlas->getTotalQuads(), transform, flags);
            // The renderer gets a bare pointer, so the command is kept in _quadCommands and
            // outlives this call.
            renderer->addCommand(_quadCommands[page].get());
        }
        return;
    }
    _customCommand.init(_globalZOrder, transform, flags);
    _drawTransform = transform;
    renderer->addCommand(&_customCommand);
}

void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/) {
    GLProgram* program = getGLProgram();
    if (!program || !program->use())
        return;
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // The shadow is painted under the text. For bold it takes the text colour, so the shifted copy
    // thickens the glyphs.
    if (_shadowEnabled)
        onDrawShadow(program, _boldEnabled ? _textColorF : _shadowColor4F);

    // The shadow pass leaves its own matrix in the program and its own state in the letters, so
    // both are set again for the text.
    program->setUniformsForBuiltins(transform);
    for (auto& entry : _letters)
        entry.second->updateTransform();

    if (_currentLabelType == LabelType::TTF) {
        switch (_currLabelEffect) {
        case LabelEffect::OUTLINE:
            // An outline takes two draws of the same quads: type 1 in the effect colour here, then
            // type 0 in the text colour by the shared loop after the switch, so the fill lies over
            // the outline.
            program->setUniformLocationWith1i(_uniformEffectType, 1);
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                              _effectColorF.a);
            for (SpriteBatchNode* batch : _batchNodes)
                batch->getTextureAtlas()->drawQuads();
            program->setUniformLocationWith1i(_uniformEffectType, 0);
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                              _textColorF.a);
            break;
        case LabelEffect::GLOW:
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                              _effectColorF.a);
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                              _textColorF.a);
            break;
        case LabelEffect::NORMAL:
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                              _textColorF.a);
            break;
        default: break;
        }
    }
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->drawQuads();
}

} // namespace kite2d
