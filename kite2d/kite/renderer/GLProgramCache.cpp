/*
 * Builds the engine's built-in GL programs and keeps them, with programs added by callers, in a
 * map from key to reference-counted program. A static table gives the key, shader texts and
 * lighting kind for each type; the first getInstance call compiles them all, so a GL context must
 * be current by then. Reloads rebuild the program objects in place, so pointers handed out earlier
 * stay usable: all built-ins after a context loss, only the lit ones when a configuration file is
 * loaded. A program that failed to build stays in the map for a later reload, but lookups answer
 * null for it.
 */
#include "kite/renderer/GLProgramCache.h"

#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerCustom.h"
#include "kite/base/Log.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/ktShaders.h"

#include <cstdio>

namespace kite2d {

// Null until the first getInstance and again after destroyInstance, so a later getInstance builds
// a fresh cache.
GLProgramCache* GLProgramCache::s_instance = nullptr;

namespace {

// Which macros go in front of a row's shader texts: none, the light counts, or the light counts
// plus USE_NORMAL_MAPPING.
enum class Lighting { NONE, LIGHTS, NORMAL_MAP };

// One built-in program. The pointers are borrowed from constants and never freed here; several
// rows share a text, and the bumped-normal rows differ from the plain normal ones only in key and
// lighting.
struct BuiltinRow {
    const char* key;
    const char* vertex;
    const char* fragment;
    Lighting lighting;
};

using P = GLProgram;
using C = GLProgramCache;

// One row per built-in program, indexed by its type. Built on first use:
// the keys and texts are other files' constants.
const BuiltinRow* builtinRow(int type) {
    // A row is tied to its type by position alone, so rows must stand in the order of the TYPE_
    // constants. With fewer rows than TYPE_COUNT the rest would be zero-filled, and their null
    // keys would reach the map's std::string keys.
    static const BuiltinRow rows[C::TYPE_COUNT] = {
        {P::SHADER_NAME_POSITION_TEXTURE_COLOR, ktPositionTextureColor_vert, ktPositionTextureColor_frag,
         Lighting::NONE},
        {P::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, ktPositionTextureColor_noMVP_vert,
         ktPositionTextureColor_noMVP_frag, Lighting::NONE},
        {P::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, ktPositionTextureColor_vert, ktPositionTextureColorAlphaTest_frag,
         Lighting::NONE},
        {P::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, ktPositionTextureColor_noMVP_vert,
         ktPositionTextureColorAlphaTest_frag, Lighting::NONE},
        {P::SHADER_NAME_POSITION_COLOR, ktPositionColor_vert, ktPositionColor_frag, Lighting::NONE},
        {P::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, ktPositionColorTextureAsPointsize_vert, ktPositionColor_frag,
         Lighting::NONE},
        {P::SHADER_NAME_POSITION_COLOR_NO_MVP, ktPositionTextureColor_noMVP_vert, ktPositionColor_frag, Lighting::NONE},
        {P::SHADER_NAME_POSITION_TEXTURE, ktPositionTexture_vert, ktPositionTexture_frag, Lighting::NONE},
        {P::SHADER_NAME_POSITION_TEXTURE_U_COLOR, ktPositionTexture_uColor_vert, ktPositionTexture_uColor_frag,
         Lighting::NONE},
        {P::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, ktPositionTextureA8Color_vert, ktPositionTextureA8Color_frag,
         Lighting::NONE},
        {P::SHADER_NAME_POSITION_U_COLOR, ktPosition_uColor_vert, ktPosition_uColor_frag, Lighting::NONE},
        {P::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, ktPositionColorLengthTexture_vert,
         ktPositionColorLengthTexture_frag, Lighting::NONE},
        {P::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, ktLabel_vert, ktLabelDistanceFieldNormal_frag, Lighting::NONE},
        {P::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, ktLabel_vert, ktLabelDistanceFieldGlow_frag, Lighting::NONE},
        {P::SHADER_NAME_POSITION_GRAYSCALE, ktPositionTextureColor_noMVP_vert, ktPositionTexture_GrayScale_frag,
         Lighting::NONE},
        {P::SHADER_NAME_LABEL_NORMAL, ktLabel_vert, ktLabelNormal_frag, Lighting::NONE},
        {P::SHADER_NAME_LABEL_OUTLINE, ktLabel_vert, ktLabelOutline_frag, Lighting::NONE},
        {P::SHADER_3D_POSITION, kt3D_PositionTex_vert, kt3D_Color_frag, Lighting::NONE},
        {P::SHADER_3D_POSITION_TEXTURE, kt3D_PositionTex_vert, kt3D_ColorTex_frag, Lighting::NONE},
        {P::SHADER_3D_SKINPOSITION_TEXTURE, kt3D_SkinPositionTex_vert, kt3D_ColorTex_frag, Lighting::NONE},
        {P::SHADER_3D_POSITION_NORMAL, kt3D_PositionNormalTex_vert, kt3D_ColorNormal_frag, Lighting::LIGHTS},
        {P::SHADER_3D_POSITION_NORMAL_TEXTURE, kt3D_PositionNormalTex_vert, kt3D_ColorNormalTex_frag, Lighting::LIGHTS},
        {P::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, kt3D_SkinPositionNormalTex_vert, kt3D_ColorNormalTex_frag,
         Lighting::LIGHTS},
        {P::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE, kt3D_PositionNormalTex_vert, kt3D_ColorNormalTex_frag,
         Lighting::NORMAL_MAP},
        {P::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE, kt3D_SkinPositionNormalTex_vert, kt3D_ColorNormalTex_frag,
         Lighting::NORMAL_MAP},
        {P::SHADER_3D_PARTICLE_TEXTURE, kt3D_Particle_vert, kt3D_Particle_tex_frag, Lighting::NONE},
        {P::SHADER_3D_PARTICLE_COLOR, kt3D_Particle_vert, kt3D_Particle_color_frag, Lighting::NONE},
        {P::SHADER_3D_SKYBOX, kt3D_Skybox_vert, kt3D_Skybox_frag, Lighting::NONE},
        {P::SHADER_3D_TERRAIN, kt3D_Terrain_vert, kt3D_Terrain_frag, Lighting::NONE},
        {P::SHADER_CAMERA_CLEAR, ktCameraClearVert, ktCameraClearFrag, Lighting::NONE},
        {P::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR, ktPositionTextureColor_vert, ktETC1ASPositionTextureColor_frag,
         Lighting::NONE},
        {P::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP, ktPositionTextureColor_noMVP_vert,
         ktETC1ASPositionTextureColor_frag, Lighting::NONE},
        {P::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY, ktPositionTextureColor_vert, ktETC1ASPositionTextureGray_frag,
         Lighting::NONE},
        {P::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP, ktPositionTextureColor_noMVP_vert,
         ktETC1ASPositionTextureGray_frag, Lighting::NONE},
    };
    // Types outside 0..TYPE_COUNT-1, such as -1 or TYPE_COUNT itself, give null. The pointer
    // otherwise stays valid, since the table is static.
    return type >= 0 && type < C::TYPE_COUNT ? &rows[type] : nullptr;
}

// The particle-colour program is built before the particle-texture one
// (their keys are then in the map in that order of insertion).
const int kLoadOrder[C::TYPE_COUNT] = {
    C::TYPE_POSITION_TEXTURE_COLOR,
    C::TYPE_POSITION_TEXTURE_COLOR_NO_MVP,
    C::TYPE_POSITION_TEXTURE_ALPHA_TEST,
    C::TYPE_POSITION_TEXTURE_ALPHA_TEST_NO_MV,
    C::TYPE_POSITION_COLOR,
    C::TYPE_POSITION_COLOR_TEXASPOINTSIZE,
    C::TYPE_POSITION_COLOR_NO_MVP,
    C::TYPE_POSITION_TEXTURE,
    C::TYPE_POSITION_TEXTURE_U_COLOR,
    C::TYPE_POSITION_TEXTURE_A8_COLOR,
    C::TYPE_POSITION_U_COLOR,
    C::TYPE_POSITION_LENGTH_TEXTURE_COLOR,
    C::TYPE_LABEL_DISTANCEFIELD_NORMAL,
    C::TYPE_LABEL_DISTANCEFIELD_GLOW,
    C::TYPE_POSITION_GRAYSCALE,
    C::TYPE_LABEL_NORMAL,
    C::TYPE_LABEL_OUTLINE,
    C::TYPE_3D_POSITION,
    C::TYPE_3D_POSITION_TEXTURE,
    C::TYPE_3D_SKINPOSITION_TEXTURE,
    C::TYPE_3D_POSITION_NORMAL,
    C::TYPE_3D_POSITION_NORMAL_TEXTURE,
    C::TYPE_3D_SKINPOSITION_NORMAL_TEXTURE,
    C::TYPE_3D_POSITION_BUMPEDNORMAL_TEXTURE,
    C::TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE,
    C::TYPE_3D_PARTICLE_COLOR,
    C::TYPE_3D_PARTICLE_TEXTURE,
    C::TYPE_3D_SKYBOX,
    C::TYPE_3D_TERRAIN,
    C::TYPE_CAMERA_CLEAR,
    C::TYPE_ETC1AS_POSITION_TEXTURE_COLOR,
    C::TYPE_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP,
    C::TYPE_ETC1AS_POSITION_TEXTURE_GRAY,
    C::TYPE_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP,
};

// Must name the same types as the table rows whose lighting is not NONE. A lit type left out here
// would keep its old light counts after a configuration file is loaded.
const int kLitTypes[] = {
    C::TYPE_3D_POSITION_NORMAL,
    C::TYPE_3D_POSITION_NORMAL_TEXTURE,
    C::TYPE_3D_SKINPOSITION_NORMAL_TEXTURE,
    C::TYPE_3D_POSITION_BUMPEDNORMAL_TEXTURE,
    C::TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE,
};

} // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!s_instance) {
        // The pointer is set before init runs, so a getInstance call made while the programs are
        // being built returns this object instead of starting a second cache.
        s_instance = new GLProgramCache();
        s_instance->init();
    }
    return s_instance;
}

void GLProgramCache::destroyInstance() {
    if (s_instance) {
        GLProgramCache* cache = s_instance;
        // Cleared before the release, so code that runs during destruction cannot get the dying
        // cache through s_instance.
        s_instance = nullptr;
        cache->release();
    }
}

// The map key of a built-in type, or null when the type is out of range.
const char* GLProgramCache::keyOf(int type) {
    const BuiltinRow* row = builtinRow(type);
    return row ? row->key : nullptr;
}

GLProgramCache::GLProgramCache() { _programs.max_load_factor(1.0f); }

GLProgramCache::~GLProgramCache() {
    // The dispatcher outlives the cache (it is retained here, and nodes may
    // keep it past the Director): a light-count change after this must not
    // reach a deleted cache.
    if (_dispatcher) {
        // _dispatcher is set only after _configListener has been created and retained, so the
        // listener is not null here. It must be removed before the cache drops its own references
        // to both.
        _dispatcher->removeEventListener(_configListener);
        _dispatcher->release();
        _dispatcher = nullptr;
    }
    if (_configListener) {
        _configListener->release();
        _configListener = nullptr;
    }
    for (auto& entry : _programs) {
        // An entry may hold null, because addGLProgram accepts a null program.
        if (entry.second)
            entry.second->release();
    }
    _programs.clear();
}

// Fills the map first, then subscribes to configuration loads. Without a dispatcher or listener
// the cache still works, but the lit programs are not rebuilt when a configuration file is loaded.
// The result is true even if some programs failed to build.
bool GLProgramCache::init() {
    loadDefaultGLPrograms();
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (dispatcher) {
        // The callback captures a bare this and holds no reference to the cache, which is why the
        // destructor has to unsubscribe it.
        _configListener = EventListenerCustom::create(
            Configuration::CONFIG_FILE_LOADED, [this](EventCustom*) { reloadDefaultGLProgramsRelativeToLights(); });
        if (_configListener) {
            _configListener->retain();
            dispatcher->addEventListenerWithFixedPriority(_configListener, -1);
            _dispatcher = dispatcher;
            _dispatcher->retain();
        }
    }
    return true;
}

void GLProgramCache::loadDefaultGLPrograms() {
    for (int type : kLoadOrder) {
        auto* program = new GLProgram();
        // The result is ignored on purpose of the map: a failed program is stored too, so that
        // reload finds an object to rebuild, and getGLProgram hides it until it links.
        loadDefaultGLProgram(program, type);
        // The creation reference becomes the map's; an existing entry stays.
        if (!_programs.emplace(builtinRow(type)->key, program).second)
            program->release();
    }
}

// Compiles, links and looks up uniforms on the given object, which may be new or already in the
// map. Returns false for an unknown type, a null program or a failed build; ownership does not
// change.
bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
    const BuiltinRow* row = builtinRow(type);
    if (!row || !program)
        return false;
    bool built;
    if (row->lighting != Lighting::NONE) {
        std::string defines = getShaderMacrosForLight();
        if (row->lighting == Lighting::NORMAL_MAP)
            defines += "\n#define USE_NORMAL_MAPPING 1 \n";
        // The macros must come before the shader text that tests them. For a NORMAL_MAP row both
        // stages begin with the three light-count defines, then USE_NORMAL_MAPPING, then the row's
        // own text.
        const std::string vertex = defines + row->vertex;
        const std::string fragment = defines + row->fragment;
        built = program->initWithByteArrays(vertex.c_str(), fragment.c_str()) && program->link();
    } else if (type == TYPE_POSITION_U_COLOR) {
        // Older callers name the position "aVertex".
        built = program->initWithByteArrays(row->vertex, row->fragment);
        if (built) {
            // A binding takes effect only at the next link, and it needs the GL program that init
            // creates, so this call has to sit between the two.
            program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
            built = program->link();
        }
    } else {
        built = program->initWithByteArrays(row->vertex, row->fragment) && program->link();
    }
    // Has to follow the link, because uniform locations are assigned there.
    program->updateUniforms();
    if (!built)
        kite2d::log("GLProgramCache: the built-in program \"%s\" did not build; it is not handed out", row->key);
    return built;
}

// Rebuilds the program stored under a built-in key, in place; a missing or null entry is skipped.
// The type must be in range, since the row is used unchecked. The lookup goes by key, so a program
// that addGLProgram put under a built-in key is rebuilt from the built-in texts as well.
void GLProgramCache::reload(int type, bool contextLost) {
    const BuiltinRow* row = builtinRow(type);
    auto it = _programs.find(row->key);
    if (it == _programs.end() || !it->second)
        return;
    // After a context loss the old names mean nothing and are forgotten. On
    // a live context (new light counts) the new init deletes them instead,
    // so each rebuild does not leave a GL program behind.
    if (contextLost)
        it->second->reset();
    loadDefaultGLProgram(it->second, type);
}

// For use once a new context is current after a loss: passing true makes each program forget its
// GL names without deleting them. Programs under other keys are not touched and remain their
// owners' task.
void GLProgramCache::reloadDefaultGLPrograms() {
    for (int type = 0; type < TYPE_COUNT; ++type)
        reload(type, true);
}

// The light counts are compiled into the shaders as macros, so a new count needs a recompile, not
// a uniform update. The context is still alive here, hence false.
void GLProgramCache::reloadDefaultGLProgramsRelativeToLights() {
    for (int type : kLitTypes)
        reload(type, false);
}

// Returns a borrowed pointer without retaining it. An unknown key, a null entry and a program that
// is not linked all give null.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto it = _programs.find(key);
    if (it == _programs.end() || !it->second || !it->second->isLinked())
        return nullptr;
    return it->second;
}

// Stores the program under the key with a reference of the cache's own, replacing and releasing
// the previous one. A null program leaves a null entry, which getGLProgram reports as absent.
void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        // Adding the same program again changes nothing; a second retain would never be balanced,
        // as the destructor releases once per entry.
        if (it->second == program)
            return;
        GLProgram* old = it->second;
        // The old entry must go first, because emplace does not overwrite an existing key.
        _programs.erase(it);
        if (old)
            old->release();
    }
    if (program)
        program->retain();
    _programs.emplace(key, program);
}

// Builds the light-count defines from the current Configuration, with 1 of each kind if there is
// none. Counts 2, 1 and 0 give MAX_DIRECTIONAL_LIGHT_NUM 2, MAX_POINT_LIGHT_NUM 1 and
// MAX_SPOT_LIGHT_NUM 0.
std::string GLProgramCache::getShaderMacrosForLight() const {
    const Configuration* configuration = Configuration::getInstance();
    const int directional = configuration ? configuration->getMaxSupportDirLightInShader() : 1;
    const int point = configuration ? configuration->getMaxSupportPointLightInShader() : 1;
    const int spot = configuration ? configuration->getMaxSupportSpotLightInShader() : 1;
    char text[256];
    // The fixed text takes 98 characters and a 32-bit int prints in at most 11, so the longest
    // result is 131 and fits the buffer. A further define has to keep within 256, or snprintf cuts
    // the text short.
    std::snprintf(text, sizeof text,
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n"
                  "\n#define MAX_POINT_LIGHT_NUM %d \n"
                  "\n#define MAX_SPOT_LIGHT_NUM %d \n",
                  directional, point, spot);
    return text;
}

} // namespace kite2d
