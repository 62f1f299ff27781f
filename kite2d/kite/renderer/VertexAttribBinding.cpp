#include "kite/renderer/VertexAttribBinding.h"

#include "kite/base/Configuration.h"
#include "kite/base/Log.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/MeshIndexData.h"
#include "kite/renderer/IndexBuffer.h"
#include "kite/renderer/VertexBuffer.h"

#include <algorithm>
#include <new>
#include <vector>

namespace kite2d {

const char* const s_attributeNames[11] = {
    "a_position", "a_color",       "a_texCoord",   "a_texCoord1", "a_texCoord2", "a_texCoord3",
    "a_normal",   "a_blendWeight", "a_blendIndex", "a_tangent",   "a_binormal",
};

namespace {

std::vector<VertexAttribBinding*>& liveBindings() {
    static std::vector<VertexAttribBinding*> bindings;
    return bindings;
}

GLint s_maxVertexAttribs = 0;

} // namespace

size_t VertexAttribBinding::liveBindingCount() { return liveBindings().size(); }

VertexAttribBinding* VertexAttribBinding::create(MeshIndexData* meshIndexData, GLProgramState* glProgramState) {
    if (!meshIndexData || !glProgramState)
        return nullptr;
    for (VertexAttribBinding* binding : liveBindings()) {
        if (binding->_meshIndexData == meshIndexData && binding->_glProgramState == glProgramState)
            return binding;
    }
    auto* binding = new (std::nothrow) VertexAttribBinding();
    if (!binding)
        return nullptr;
    if (!binding->init(meshIndexData, glProgramState)) {
        binding->release();
        return nullptr;
    }
    binding->autorelease();
    liveBindings().push_back(binding);
    return binding;
}

VertexAttribBinding::~VertexAttribBinding() {
    auto& bindings = liveBindings();
    bindings.erase(std::remove(bindings.begin(), bindings.end(), this), bindings.end());
    if (_meshIndexData)
        _meshIndexData->release();
    if (_glProgramState)
        _glProgramState->release();
    _attributes.clear();
    if (_handle) {
        glDeleteVertexArrays(1, &_handle);
        _handle = 0;
    }
}

bool VertexAttribBinding::init(MeshIndexData* meshIndexData, GLProgramState* glProgramState) {
    if (s_maxVertexAttribs == 0) {
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &s_maxVertexAttribs);
        if (s_maxVertexAttribs <= 0) {
            s_maxVertexAttribs = 0;
            kite2d::log("VertexAttribBinding: GL reports no vertex attributes");
            return false;
        }
    }

    _meshIndexData = meshIndexData;
    _meshIndexData->retain();
    _glProgramState = glProgramState;
    _glProgramState->retain();
    parseAttributes();

    VertexBuffer* vertexBuffer = _meshIndexData->getVertexBuffer();
    const GLsizei stride = vertexBuffer->getSizePerVertex();
    size_t offset = 0;
    for (const MeshVertexAttrib& attrib : _meshIndexData->getMeshVertexAttribs()) {
        if (attrib.vertexAttrib >= 0 && attrib.vertexAttrib < 11)
            setVertexAttribPointer(s_attributeNames[attrib.vertexAttrib], attrib.size, attrib.type, GL_FALSE, stride,
                                   reinterpret_cast<GLvoid*>(offset));
        offset += static_cast<size_t>(std::max(attrib.attribSizeBytes, 0));
    }

    if (Configuration::getInstance()->supportsShareableVAO()) {
        glGenVertexArrays(1, &_handle);
        GL::bindVAO(_handle);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->getVBO());
        for (GLint i = 0; i < 32 && i < s_maxVertexAttribs; ++i) {
            if (_vertexAttribsFlags & (1u << i))
                glEnableVertexAttribArray(static_cast<GLuint>(i));
        }
        if (IndexBuffer* indexBuffer = _meshIndexData->getIndexBuffer())
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->getVBO());
        for (auto& entry : _attributes)
            entry.second.apply();
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    return true;
}

void VertexAttribBinding::parseAttributes() {
    _attributes.clear();
    _vertexAttribsFlags = 0;
    GLProgram* program = _glProgramState->getGLProgram();
    if (!program)
        return;
    for (auto& entry : program->getVertexAttribs())
        _attributes.emplace(entry.first, VertexAttribValue(const_cast<VertexAttrib*>(&entry.second)));
}

void VertexAttribBinding::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                                 GLsizei stride, GLvoid* pointer) {
    auto it = _attributes.find(name);
    if (it == _attributes.end())
        return;
    it->second.setPointer(size, type, normalized, stride, pointer);
    const GLuint index = it->second.getVertexAttrib()->index;
    if (index < 32)
        _vertexAttribsFlags |= 1u << index;
}

VertexAttribValue* VertexAttribBinding::getVertexAttribValue(const std::string& name) {
    auto it = _attributes.find(name);
    return it == _attributes.end() ? nullptr : &it->second;
}

void VertexAttribBinding::bind() {
    if (_handle) {
        GL::bindVAO(_handle);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _meshIndexData->getVertexBuffer()->getVBO());
    IndexBuffer* indexBuffer = _meshIndexData->getIndexBuffer();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer ? indexBuffer->getVBO() : 0);
    GL::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes)
        entry.second.apply();
}

void VertexAttribBinding::unbind() {
    if (_handle) {
        GL::bindVAO(0);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace kite2d
