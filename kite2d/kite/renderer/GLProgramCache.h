#pragma once
// kite2d::GLProgramCache: the process-wide registry of GL programs by key.
// The first getInstance() builds the 34 built-in programs (sprites, labels,
// draw nodes, the UI's grey scale, ETC1 with a separate alpha texture, the
// 3D meshes, particles, sky box, terrain, camera clear) under the keys named
// by GLProgram::SHADER_NAME_... and SHADER_3D_..., from the texts in
// ktShaders.h; program states add further programs by key. The cache holds
// one reference on every program it stores.
//
// A built-in program that fails to compile or link is logged and stays in
// the map unlinked (so a later reload may mend it), but getGLProgram hands
// out only linked programs: callers get null instead of a program that
// would draw with GL program 0.
//
// After a GL context loss reloadDefaultGLPrograms() rebuilds the built-in
// programs in place (same objects, new GL names), so every holder keeps a
// valid pointer; programs added with addGLProgram are not rebuilt. When a
// configuration file changes the light counts (CONFIG_FILE_LOADED, heard on
// the Director's event dispatcher), the five lit programs are rebuilt. The
// cache's listener goes with the cache.
//
// A process-wide singleton, not a member of the Director; the Director's
// reset destroys it (destroyInstance). Kite thread only, with the GL context
// current for getInstance, the reloads and destroyInstance.

#include "kite/base/Ref.h"

#include <string>
#include <unordered_map>

namespace kite2d {

class EventDispatcher;
class EventListenerCustom;
class GLProgram;

class GLProgramCache : public Ref {
public:
    // The built-in programs by the number loadDefaultGLProgram switches on.
    enum BuiltinProgram {
        TYPE_POSITION_TEXTURE_COLOR = 0,
        TYPE_POSITION_TEXTURE_COLOR_NO_MVP,
        TYPE_POSITION_TEXTURE_ALPHA_TEST,
        TYPE_POSITION_TEXTURE_ALPHA_TEST_NO_MV,
        TYPE_POSITION_COLOR,
        TYPE_POSITION_COLOR_TEXASPOINTSIZE,
        TYPE_POSITION_COLOR_NO_MVP,
        TYPE_POSITION_TEXTURE,
        TYPE_POSITION_TEXTURE_U_COLOR,
        TYPE_POSITION_TEXTURE_A8_COLOR,
        TYPE_POSITION_U_COLOR,
        TYPE_POSITION_LENGTH_TEXTURE_COLOR,
        TYPE_LABEL_DISTANCEFIELD_NORMAL,
        TYPE_LABEL_DISTANCEFIELD_GLOW,
        TYPE_POSITION_GRAYSCALE,
        TYPE_LABEL_NORMAL,
        TYPE_LABEL_OUTLINE,
        TYPE_3D_POSITION,
        TYPE_3D_POSITION_TEXTURE,
        TYPE_3D_SKINPOSITION_TEXTURE,
        TYPE_3D_POSITION_NORMAL,
        TYPE_3D_POSITION_NORMAL_TEXTURE,
        TYPE_3D_SKINPOSITION_NORMAL_TEXTURE,
        TYPE_3D_POSITION_BUMPEDNORMAL_TEXTURE,
        TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE,
        TYPE_3D_PARTICLE_TEXTURE,
        TYPE_3D_PARTICLE_COLOR,
        TYPE_3D_SKYBOX,
        TYPE_3D_TERRAIN,
        TYPE_CAMERA_CLEAR,
        TYPE_ETC1AS_POSITION_TEXTURE_COLOR,
        TYPE_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP,
        TYPE_ETC1AS_POSITION_TEXTURE_GRAY,
        TYPE_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP,
        TYPE_COUNT,
    };

    // The cache, made with every built-in program on the first call (the GL
    // context must be current then).
    static GLProgramCache* getInstance();
    // Releases the cache and its programs; the next getInstance builds anew.
    static void destroyInstance();
    static GLProgramCache* sharedShaderCache() { return getInstance(); }
    static void purgeSharedShaderCache() { destroyInstance(); }

    GLProgramCache();
    // Releases every stored program and removes the listener.
    ~GLProgramCache() override;

    // loadDefaultGLPrograms, then the listener for CONFIG_FILE_LOADED on the
    // Director's event dispatcher (fixed priority -1). True.
    bool init();

    // Builds every built-in program and stores it under its key; an existing
    // entry of a key is kept.
    void loadDefaultGLPrograms();
    // Initialises, links and looks up the uniforms of `program` as the
    // built-in program `type`; an unknown type does nothing. False (logged)
    // when it does not build.
    bool loadDefaultGLProgram(GLProgram* program, int type);
    // After a context loss: reset() and load again each built-in program in
    // place.
    void reloadDefaultGLPrograms();
    // The five lit programs only, rebuilt with the current light counts on
    // the live context (their old GL programs are deleted, not forgotten).
    void reloadDefaultGLProgramsRelativeToLights();

    // The linked program stored under `key`, or null (no entry, a null entry
    // or a program that did not build).
    GLProgram* getGLProgram(const std::string& key) const;
    // Stores `program` (retained; may be null) under `key`, releasing the
    // program stored there before. Nothing when it is already stored there.
    void addGLProgram(GLProgram* program, const std::string& key);

    // The light-count defines the lit programs are built with, from the
    // Configuration: "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define
    // MAX_POINT_LIGHT_NUM 1 \n\n#define MAX_SPOT_LIGHT_NUM 1 \n".
    std::string getShaderMacrosForLight() const;

    // The key of a built-in program, or null for an unknown type.
    static const char* keyOf(int type);

private:
    void reload(int type, bool contextLost);

    std::unordered_map<std::string, GLProgram*> _programs;
    // The Director's dispatcher the listener is filed with; both retained.
    EventDispatcher* _dispatcher = nullptr;
    EventListenerCustom* _configListener = nullptr;

    static GLProgramCache* s_instance;
};

} // namespace kite2d
