#pragma once
// kite2d::RenderState and its StateBlock: the fixed-function GL state a draw
// needs (blending and its factors, culling and its side, the front face,
// the depth test, depth writes and the depth function) as values plus a
// mask of the states that differ from the engine's defaults.
//
// One block, StateBlock::_defaultState, mirrors what GL holds right now.
// Every piece of code that switches one of these states with a direct GL call
// writes the new value into it as well (the GL state cache does so for
// blending); binding a block then issues only the GL calls whose values
// differ from the mirror, and restore() puts back the defaults of whatever
// the mirror marks as changed. The mirror exists between
// RenderState::initialize() and RenderState::finalize() (the Director's
// start and reset).
//
// RenderState (a state block and a texture, with a parent chain) is the
// base of the 3D material passes; bind() binds its texture on unit 0.
//
// Kite thread only, with the GL context current; no locks.

#include "kite/base/BlendFunc.h"
#include "kite/base/Ref.h"
#include "kite/platform/GL.h"

#include <string>

namespace kite2d {

class Texture2D;

class RenderState : public Ref {
public:
    enum Blend : GLenum {
        BLEND_ZERO = GL_ZERO,
        BLEND_ONE = GL_ONE,
        BLEND_SRC_COLOR = GL_SRC_COLOR,
        BLEND_ONE_MINUS_SRC_COLOR = GL_ONE_MINUS_SRC_COLOR,
        BLEND_DST_COLOR = GL_DST_COLOR,
        BLEND_ONE_MINUS_DST_COLOR = GL_ONE_MINUS_DST_COLOR,
        BLEND_SRC_ALPHA = GL_SRC_ALPHA,
        BLEND_ONE_MINUS_SRC_ALPHA = GL_ONE_MINUS_SRC_ALPHA,
        BLEND_DST_ALPHA = GL_DST_ALPHA,
        BLEND_ONE_MINUS_DST_ALPHA = GL_ONE_MINUS_DST_ALPHA,
        BLEND_CONSTANT_ALPHA = GL_CONSTANT_ALPHA,
        BLEND_ONE_MINUS_CONSTANT_ALPHA = GL_ONE_MINUS_CONSTANT_ALPHA,
        BLEND_SRC_ALPHA_SATURATE = GL_SRC_ALPHA_SATURATE,
    };

    enum DepthFunction : GLenum {
        DEPTH_NEVER = GL_NEVER,
        DEPTH_LESS = GL_LESS,
        DEPTH_EQUAL = GL_EQUAL,
        DEPTH_LEQUAL = GL_LEQUAL,
        DEPTH_GREATER = GL_GREATER,
        DEPTH_NOTEQUAL = GL_NOTEQUAL,
        DEPTH_GEQUAL = GL_GEQUAL,
        DEPTH_ALWAYS = GL_ALWAYS,
    };

    enum CullFaceSide : GLenum {
        CULL_FACE_SIDE_BACK = GL_BACK,
        CULL_FACE_SIDE_FRONT = GL_FRONT,
        CULL_FACE_SIDE_FRONT_AND_BACK = GL_FRONT_AND_BACK,
    };

    enum FrontFace : GLenum {
        FRONT_FACE_CW = GL_CW,
        FRONT_FACE_CCW = GL_CCW,
    };

    class StateBlock : public Ref {
    public:
        // Bits of getBits(), each set while its state differs from the
        // default (the value of a new block).
        enum : long {
            RS_BLEND = 0x1, // blending disabled
            RS_BLEND_FUNC = 0x2, // factors other than (GL_ONE, GL_ZERO)
            RS_CULL_FACE = 0x4, // culling enabled
            RS_DEPTH_TEST = 0x8, // depth test disabled
            RS_DEPTH_WRITE = 0x10, // depth writes enabled
            RS_DEPTH_FUNC = 0x20, // depth function other than GL_LESS
            RS_CULL_FACE_SIDE = 0x40, // cull side other than GL_BACK
            RS_FRONT_FACE = 0x800, // front face other than GL_CCW
            RS_ALL_ONES = 0xFFFFFFFF,
        };

        // The mirror of GL's state; null outside initialize()..finalize().
        static StateBlock* _defaultState;

        // A block with the default values, autoreleased.
        static StateBlock* create();

        StateBlock() = default;
        ~StateBlock() override = default;

        // restore(bits of this block), then bindNoRestore().
        void bind();
        // For each state this block marks, in the order blend, blend
        // function, cull face, cull face side, front face, depth test, depth
        // write, depth function: the GL call when the value differs from the
        // mirror's, which takes the value. The mirror's bits then gain this
        // block's bits. Needs the mirror.
        void bindNoRestore();
        // Puts every state the mirror marks as changed, and `overrideBits`
        // does not claim, back to its default in GL and in the mirror.
        // Nothing without the mirror.
        static void restore(long overrideBits);
        // The mirror's bits := stateBits, then restore(0): forces those
        // states back to their defaults in GL.
        static void invalidate(long stateBits);
        // glDepthMask(GL_TRUE) when the mirror says depth writes are off.
        static void enableDepthWrite();

        void setBlend(bool enabled);
        void setBlendSrc(Blend blend);
        void setBlendDst(Blend blend);
        void setBlendFunc(const BlendFunc& blendFunc);
        void setCullFace(bool enabled);
        void setCullFaceSide(CullFaceSide side);
        void setFrontFace(FrontFace winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(DepthFunction func);

        // The setters by name and text, as material files write them:
        // "blend", "cullFace", "depthTest", "depthWrite" take exactly "true"
        // to enable (anything else disables); "blendSrc", "blendDst",
        // "cullFaceSide", "frontFace" and "depthFunc" take the GL names
        // without their GL_ prefix in any case ("src_alpha", "LEQUAL"), an
        // unknown word giving the default. Unknown names change nothing.
        void setState(const std::string& name, const std::string& value);

        bool getBlend() const { return _blendEnabled; }
        Blend getBlendSrc() const { return _blendSrc; }
        Blend getBlendDst() const { return _blendDst; }
        bool getCullFace() const { return _cullFaceEnabled; }
        CullFaceSide getCullFaceSide() const { return _cullFaceSide; }
        FrontFace getFrontFace() const { return _frontFace; }
        bool getDepthTest() const { return _depthTestEnabled; }
        bool getDepthWrite() const { return _depthWriteEnabled; }
        DepthFunction getDepthFunction() const { return _depthFunction; }
        long getBits() const { return _bits; }

        // Copies every field, the bits included, into `state`.
        void cloneInto(StateBlock* state) const;

        // Always true and always 0x12345678: blocks are not told apart.
        bool isDirty() const { return true; }
        uint32_t getHash() const { return 0x12345678; }

    private:
        friend class RenderState;

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        DepthFunction _depthFunction = DEPTH_LESS;
        bool _blendEnabled = true;
        Blend _blendSrc = BLEND_ONE;
        Blend _blendDst = BLEND_ZERO;
        CullFaceSide _cullFaceSide = CULL_FACE_SIDE_BACK;
        FrontFace _frontFace = FRONT_FACE_CCW;
        // Copied by cloneInto, read by nothing else.
        bool _stencilTestEnabled = false;
        unsigned int _stencilWrite = 0xFFFFFFFF;
        GLenum _stencilFunction = GL_ALWAYS;
        int _stencilFunctionRef = 0;
        unsigned int _stencilFunctionMask = 0xFFFFFFFF;
        GLenum _stencilOpSfail = GL_KEEP;
        GLenum _stencilOpDpfail = GL_KEEP;
        GLenum _stencilOpDppass = GL_KEEP;
        long _bits = 0;
    };

    // Makes the mirror (StateBlock::_defaultState) unless it exists.
    static void initialize();
    // Releases the mirror.
    static void finalize();

    // A state with a new default block and no parent (the derived pass
    // calls init).
    RenderState();
    ~RenderState() override;

    // The parent is not retained; true.
    bool init(RenderState* parent);

    const std::string& getName() const { return _name; }
    // Retains the new texture and releases the old one.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    StateBlock* getStateBlock() const { return _state; }
    // Retains the new block and releases the old one.
    void setStateBlock(StateBlock* state);

    // The render state highest in the parent chain below `below`: with null,
    // the root; otherwise the state whose parent is `below`; null when this
    // state is `below` itself.
    RenderState* getTopmost(RenderState* below);

    // Binds the texture (when there is one) on unit 0, restores whatever
    // neither this state nor its ancestors set, then binds the blocks from
    // the root of the chain down to this one. `pass` is the
    // pass being drawn (the derived class); unused here.
    void bind(RenderState* pass);

    // This state's block into the target's block, and the name, texture and parent.
    void cloneInto(RenderState* state) const;

protected:
    uint32_t _hash = 0;
    bool _hashDirty = true;
    StateBlock* _state = nullptr;
    RenderState* _parent = nullptr;
    std::string _name;
    Texture2D* _texture = nullptr;
};

} // namespace kite2d
