/*
 * Keeps GL's blending, culling, front face and depth state in step with state blocks while issuing
 * few GL calls. The setters store a value and mark it in a bit mask when it differs from the
 * default; bindNoRestore() sends marked values that differ from the shared mirror. A value set
 * back to its default loses its mark, so it reaches GL only through restore(), which therefore has
 * to run before a block is bound. A RenderState joins the marks of its whole parent chain,
 * restores once, then applies the blocks from the root down.
 */
#include "kite/renderer/RenderState.h"

#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Texture2D.h"

#include <algorithm>
#include <cctype>

namespace kite2d {

// Blocks can be created, filled and copied while this is null, because only the calls that touch
// GL look at it.
RenderState::StateBlock* RenderState::StateBlock::_defaultState = nullptr;

namespace {

// Works on its own copy, so the caller's string stays as it was. The unsigned char parameter
// matters: toupper() does not accept the negative values that bytes above 0x7f have as plain char.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// One row of a word table. The names have to be upper case, since lookup() compares them with text
// it has already converted.
template <typename Enum> struct NamedValue {
    const char* name;
    Enum value;
};

// Matched after conversion to upper case; an unknown word gives `fallback`.
template <typename Enum, size_t N>
Enum lookup(const NamedValue<Enum> (&table)[N], const std::string& value, Enum fallback) {
    // The whole word has to match: "src_alpha" becomes "SRC_ALPHA" and gives BLEND_SRC_ALPHA,
    // while "src" matches no row and gives the fallback.
    const std::string key = upper(value);
    for (const auto& entry : table) {
        if (key == entry.name)
            return entry.value;
    }
    return fallback;
}

using RS = RenderState;

const NamedValue<RS::Blend> kBlendNames[] = {
    {"ZERO", RS::BLEND_ZERO},
    {"ONE", RS::BLEND_ONE},
    {"SRC_COLOR", RS::BLEND_SRC_COLOR},
    {"ONE_MINUS_SRC_COLOR", RS::BLEND_ONE_MINUS_SRC_COLOR},
    {"DST_COLOR", RS::BLEND_DST_COLOR},
    {"ONE_MINUS_DST_COLOR", RS::BLEND_ONE_MINUS_DST_COLOR},
    {"SRC_ALPHA", RS::BLEND_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", RS::BLEND_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", RS::BLEND_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", RS::BLEND_ONE_MINUS_DST_ALPHA},
    {"CONSTANT_ALPHA", RS::BLEND_CONSTANT_ALPHA},
    {"ONE_MINUS_CONSTANT_ALPHA", RS::BLEND_ONE_MINUS_CONSTANT_ALPHA},
    {"SRC_ALPHA_SATURATE", RS::BLEND_SRC_ALPHA_SATURATE},
};

const NamedValue<RS::DepthFunction> kDepthFunctionNames[] = {
    {"NEVER", RS::DEPTH_NEVER},   {"LESS", RS::DEPTH_LESS},       {"EQUAL", RS::DEPTH_EQUAL},
    {"LEQUAL", RS::DEPTH_LEQUAL}, {"GREATER", RS::DEPTH_GREATER}, {"NOTEQUAL", RS::DEPTH_NOTEQUAL},
    {"GEQUAL", RS::DEPTH_GEQUAL}, {"ALWAYS", RS::DEPTH_ALWAYS},
};

const NamedValue<RS::CullFaceSide> kCullFaceSideNames[] = {
    {"BACK", RS::CULL_FACE_SIDE_BACK},
    {"FRONT", RS::CULL_FACE_SIDE_FRONT},
    {"FRONT_AND_BACK", RS::CULL_FACE_SIDE_FRONT_AND_BACK},
};

const NamedValue<RS::FrontFace> kFrontFaceNames[] = {
    {"CCW", RS::FRONT_FACE_CCW},
    {"CW", RS::FRONT_FACE_CW},
};

// The setters pass "differs from the default" as `on`, so going back to a default clears the mark.
// With bits 0x5 and bit 0x4, off leaves 0x1.
void setBit(long* bits, long bit, bool on) {
    if (on)
        *bits |= bit;
    else
        *bits &= ~bit;
}

} // namespace

// StateBlock

RenderState::StateBlock* RenderState::StateBlock::create() {
    // The pool holds the only reference, so a caller that keeps the block has to retain it, as
    // setStateBlock() does.
    auto* block = new StateBlock();
    block->autorelease();
    return block;
}

void RenderState::StateBlock::bind() {
    // States an earlier block changed and this one leaves alone go back to their defaults first.
    // Without this step a block that never mentions culling would be drawn with the culling of the
    // block before it.
    restore(_bits);
    bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore() {
    StateBlock* mirror = _defaultState;
    if (!mirror)
        return;
    // Both tests are needed: the bit says this block cares about the state, the comparison says GL
    // does not have the value yet. A block with blending off (bit 0x1) calls glDisable once; bound
    // again, it finds the mirror already false and calls nothing.
    if ((_bits & RS_BLEND) && _blendEnabled != mirror->_blendEnabled) {
        if (_blendEnabled)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        mirror->_blendEnabled = _blendEnabled;
    }
    // The two factors share one bit and one GL call, so a difference in either sends both.
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != mirror->_blendSrc || _blendDst != mirror->_blendDst)) {
        GL::blendFunc(_blendSrc, _blendDst);
        mirror->_blendSrc = _blendSrc;
        mirror->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != mirror->_cullFaceEnabled) {
        if (_cullFaceEnabled)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        mirror->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != mirror->_cullFaceSide) {
        glCullFace(_cullFaceSide);
        mirror->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != mirror->_frontFace) {
        glFrontFace(_frontFace);
        mirror->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != mirror->_depthTestEnabled) {
        if (_depthTestEnabled)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        mirror->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != mirror->_depthWriteEnabled) {
        glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        mirror->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != mirror->_depthFunction) {
        glDepthFunc(_depthFunction);
        mirror->_depthFunction = _depthFunction;
    }
    // Marks are only added here. They stay until restore() or invalidate() drops them, so the
    // mirror remembers what has to be undone for a later block.
    mirror->_bits |= _bits;
}

void RenderState::StateBlock::restore(long overrideBits) {
    StateBlock* mirror = _defaultState;
    if (!mirror)
        return;
    // True when every state the mirror marks is also claimed by the caller, so nothing has to be
    // undone. With mirror bits 0x5 and override 0x4 the result is 0x5, not 0x4, and the code goes
    // on to undo RS_BLEND (0x1), leaving the mirror with 0x4.
    if ((overrideBits | mirror->_bits) == overrideBits)
        return;
    // Reads the mirror's bits afresh on each call. Every branch below clears just its own bit, so
    // the branches do not affect one another.
    const auto due = [&](long bit) { return (mirror->_bits & bit) && !(overrideBits & bit); };
    // The default here is blending on, the opposite of a fresh GL context, so undoing means
    // glEnable. The depth test (on) and depth writes (off) likewise differ from GL's own initial
    // values.
    if (due(RS_BLEND)) {
        glEnable(GL_BLEND);
        mirror->_blendEnabled = true;
        mirror->_bits &= ~RS_BLEND;
    }
    if (due(RS_BLEND_FUNC)) {
        GL::blendFunc(GL_ONE, GL_ZERO);
        mirror->_blendSrc = BLEND_ONE;
        mirror->_blendDst = BLEND_ZERO;
        mirror->_bits &= ~RS_BLEND_FUNC;
    }
    if (due(RS_CULL_FACE)) {
        glDisable(GL_CULL_FACE);
        mirror->_cullFaceEnabled = false;
        mirror->_bits &= ~RS_CULL_FACE;
    }
    if (due(RS_CULL_FACE_SIDE)) {
        glCullFace(GL_BACK);
        mirror->_cullFaceSide = CULL_FACE_SIDE_BACK;
        mirror->_bits &= ~RS_CULL_FACE_SIDE;
    }
    if (due(RS_FRONT_FACE)) {
        glFrontFace(GL_CCW);
        mirror->_frontFace = FRONT_FACE_CCW;
        mirror->_bits &= ~RS_FRONT_FACE;
    }
    if (due(RS_DEPTH_TEST)) {
        glEnable(GL_DEPTH_TEST);
        mirror->_depthTestEnabled = true;
        mirror->_bits &= ~RS_DEPTH_TEST;
    }
    if (due(RS_DEPTH_WRITE)) {
        glDepthMask(GL_FALSE);
        mirror->_depthWriteEnabled = false;
        mirror->_bits &= ~RS_DEPTH_WRITE;
    }
    if (due(RS_DEPTH_FUNC)) {
        glDepthFunc(GL_LESS);
        mirror->_depthFunction = DEPTH_LESS;
        mirror->_bits &= ~RS_DEPTH_FUNC;
    }
}

void RenderState::StateBlock::invalidate(long stateBits) {
    if (!_defaultState)
        return;
    // The old marks are replaced, not merged, so a state outside stateBits loses its mark without
    // a GL call. Those inside are reset even if the mirror's values already equal the defaults,
    // since restore() looks at the bits alone.
    _defaultState->_bits = stateBits;
    restore(0);
}

void RenderState::StateBlock::enableDepthWrite() {
    StateBlock* mirror = _defaultState;
    // The mark is set along with the value so that the next restore() not claiming depth writes
    // turns them off again.
    if (mirror && !mirror->_depthWriteEnabled) {
        glDepthMask(GL_TRUE);
        mirror->_depthWriteEnabled = true;
        mirror->_bits |= RS_DEPTH_WRITE;
    }
}

void RenderState::StateBlock::setBlend(bool enabled) {
    _blendEnabled = enabled;
    // The mark is inverted because blending is on by default: turning it off is the change to
    // remember.
    setBit(&_bits, RS_BLEND, !enabled);
}

void RenderState::StateBlock::setBlendSrc(Blend blend) {
    _blendSrc = blend;
    // The shared bit depends on both factors, so each of the two setters looks at the pair. Source
    // BLEND_SRC_ALPHA with destination BLEND_ZERO sets 0x2; putting the source back to BLEND_ONE
    // clears it.
    setBit(&_bits, RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setBlendDst(Blend blend) {
    _blendDst = blend;
    setBit(&_bits, RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc) {
    // After the first call the bit may reflect the new source with the old destination; the second
    // call works it out again from the final pair.
    setBlendSrc(static_cast<Blend>(blendFunc.src));
    setBlendDst(static_cast<Blend>(blendFunc.dst));
}

void RenderState::StateBlock::setCullFace(bool enabled) {
    _cullFaceEnabled = enabled;
    setBit(&_bits, RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(CullFaceSide side) {
    _cullFaceSide = side;
    setBit(&_bits, RS_CULL_FACE_SIDE, side != CULL_FACE_SIDE_BACK);
}

void RenderState::StateBlock::setFrontFace(FrontFace winding) {
    _frontFace = winding;
    setBit(&_bits, RS_FRONT_FACE, winding != FRONT_FACE_CCW);
}

void RenderState::StateBlock::setDepthTest(bool enabled) {
    _depthTestEnabled = enabled;
    // Inverted like setBlend(), as the depth test is on by default.
    setBit(&_bits, RS_DEPTH_TEST, !enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled) {
    _depthWriteEnabled = enabled;
    setBit(&_bits, RS_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(DepthFunction func) {
    _depthFunction = func;
    setBit(&_bits, RS_DEPTH_FUNC, func != DEPTH_LESS);
}

void RenderState::StateBlock::setState(const std::string& name, const std::string& value) {
    // Names are compared exactly, case included, unlike the words looked up in the tables. For
    // example "depthFunc" with "lequal" gives DEPTH_LEQUAL and sets bit 0x20.
    if (name == "blend")
        setBlend(value == "true");
    else if (name == "blendSrc")
        setBlendSrc(lookup(kBlendNames, value, BLEND_ONE));
    else if (name == "blendDst")
        setBlendDst(lookup(kBlendNames, value, BLEND_ONE));
    else if (name == "cullFace")
        setCullFace(value == "true");
    else if (name == "cullFaceSide")
        setCullFaceSide(lookup(kCullFaceSideNames, value, CULL_FACE_SIDE_BACK));
    else if (name == "frontFace")
        setFrontFace(lookup(kFrontFaceNames, value, FRONT_FACE_CCW));
    else if (name == "depthTest")
        setDepthTest(value == "true");
    else if (name == "depthWrite")
        setDepthWrite(value == "true");
    else if (name == "depthFunc")
        setDepthFunction(lookup(kDepthFunctionNames, value, DEPTH_LESS));
}

void RenderState::StateBlock::cloneInto(StateBlock* state) const {
    // Fields are copied directly and the mask with them, so the target ends with the same marks
    // whatever it held before. GL and the mirror are not touched; the copy takes effect when it is
    // bound.
    state->_cullFaceEnabled = _cullFaceEnabled;
    state->_depthTestEnabled = _depthTestEnabled;
    state->_depthWriteEnabled = _depthWriteEnabled;
    state->_depthFunction = _depthFunction;
    state->_blendEnabled = _blendEnabled;
    state->_blendSrc = _blendSrc;
    state->_blendDst = _blendDst;
    state->_cullFaceSide = _cullFaceSide;
    state->_frontFace = _frontFace;
    state->_stencilTestEnabled = _stencilTestEnabled;
    state->_stencilWrite = _stencilWrite;
    state->_stencilFunction = _stencilFunction;
    state->_stencilFunctionRef = _stencilFunctionRef;
    state->_stencilFunctionMask = _stencilFunctionMask;
    state->_stencilOpSfail = _stencilOpSfail;
    state->_stencilOpDpfail = _stencilOpDpfail;
    state->_stencilOpDppass = _stencilOpDppass;
    state->_bits = _bits;
}

// RenderState

void RenderState::initialize() {
    // The reference from `new` belongs to the static pointer and is given up in finalize().
    // Calling this twice keeps the first mirror and its marks.
    if (!StateBlock::_defaultState)
        StateBlock::_defaultState = new StateBlock();
}

void RenderState::finalize() {
    if (StateBlock::_defaultState) {
        StateBlock::_defaultState->release();
        // Cleared so that later binds find no mirror and return, and so that initialize() can make
        // a new one.
        StateBlock::_defaultState = nullptr;
    }
}

RenderState::RenderState() : _state(new StateBlock()) {}

RenderState::~RenderState() {
    if (_state)
        _state->release();
    if (_texture)
        _texture->release();
}

void RenderState::setTexture(Texture2D* texture) {
    if (texture == _texture)
        return;
    // Retain comes before release, so a texture kept alive only through the old one is not
    // destroyed in between.
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
}

bool RenderState::init(RenderState* parent) {
    // A plain pointer that getTopmost() and bind() follow, so the parent has to outlive this
    // state.
    _parent = parent;
    return true;
}

void RenderState::setStateBlock(StateBlock* state) {
    if (state == _state)
        return;
    if (state)
        state->retain();
    if (_state)
        _state->release();
    _state = state;
}

RenderState* RenderState::getTopmost(RenderState* below) {
    // Links point only upwards, so each step down the chain is found by climbing again from this
    // state. For a root A, its child B and this state C, null gives A, A gives B, B gives C and C
    // gives null, which ends the loop in bind().
    RenderState* rs = this;
    if (rs == below)
        return nullptr;
    while (rs) {
        if (rs->_parent == below || rs->_parent == nullptr)
            return rs;
        rs = rs->_parent;
    }
    return nullptr;
}

void RenderState::bind(RenderState* /*pass*/) {
    if (_texture)
        GL::bindTexture2D(_texture->getName());
    // Collects the marks of the whole chain before anything is restored. If a parent marks 0x4 and
    // this state 0x2, restore() gets 0x6 and leaves both states for the blocks to set.
    long overrideBits = _state ? _state->_bits : 0;
    for (RenderState* rs = _parent; rs; rs = rs->_parent) {
        if (rs->_state)
            overrideBits |= rs->_state->_bits;
    }
    StateBlock::restore(overrideBits);
    // Root first, so a state lower in the chain overrides its ancestors.
    RenderState* rs = nullptr;
    while ((rs = getTopmost(rs)) != nullptr) {
        // bindNoRestore() rather than bind(): a restore for each block would undo what its
        // ancestors had just set. A state that a lower block leaves unmarked keeps the ancestor's
        // value.
        if (rs->_state)
            rs->_state->bindNoRestore();
    }
}

void RenderState::cloneInto(RenderState* state) const {
    // Without a block here the target keeps its own. A block created for the target is
    // autoreleased, and setStateBlock() takes the reference that keeps it.
    if (_state) {
        if (!state->_state)
            state->setStateBlock(StateBlock::create());
        _state->cloneInto(state->_state);
    }
    state->_name = _name;
    state->setTexture(_texture);
    state->_parent = _parent;
}

} // namespace kite2d
