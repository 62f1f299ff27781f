// GLSL texts of the 3D built-in programs: meshes (plain, skinned, lit, with
// normal maps), particles, the sky box and terrain. Texture coordinates of
// meshes and particles are flipped vertically (model files put v = 0 at the
// top). The lit texts are compiled with the light counts defined in front
// of them; a count of 0 leaves that kind of light out entirely (GLSL has no
// arrays of size 0).

#include "kite/renderer/ktShaders.h"

#include <array>
#include <cstddef>

namespace kite2d {

namespace {

// One zero-terminated text from several, at compile time.
template <size_t... N> constexpr std::array<char, (N + ...) - sizeof...(N) + 1> joinTexts(const char (&... parts)[N]) {
    // The size counts one terminator for the whole text: each N includes its literal's own zero,
    // so those are subtracted and one is added back. For "ab" and "c" that is 3 + 2 - 2 + 1 = 4,
    // room for a, b, c and the zero. The braces matter, as constexpr functions before C++20 reject
    // an uninitialised local.
    std::array<char, (N + ...) - sizeof...(N) + 1> out{};
    // Shared write position. The comma fold below runs append from left to right, so the pieces
    // land in argument order and each call carries on where the last one stopped.
    size_t at = 0;
    // Copies a piece without its last character, the literal's terminator. A zero left in the
    // middle would end the GLSL text early for anything reading it as a C string. Writing i + 1 <
    // size also copes with an empty literal, where size is 1 and nothing is copied.
    const auto append = [&](const char* part, size_t size) {
        for (size_t i = 0; i + 1 < size; ++i)
            out[at++] = part[i];
    };
    (append(parts, N), ...);
    // By now at equals the array size minus one, so this fills the last slot exactly.
    out[at] = '\0';
    return out;
}

// Skinning: u_matrixPalette holds 60 joints as the three rows of a 3 x 4
// matrix each. Joint 0 always counts; joint n + 1 only when joint n did and
// its weight is above 0.
constexpr char kSkinning[] = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

uniform vec4 u_matrixPalette[180];

void addJoint(float index, float weight, inout vec4 row0, inout vec4 row1, inout vec4 row2)
{
    int first = int(index) * 3;
    row0 += u_matrixPalette[first] * weight;
    row1 += u_matrixPalette[first + 1] * weight;
    row2 += u_matrixPalette[first + 2] * weight;
}

void skinRows(out vec4 row0, out vec4 row1, out vec4 row2)
{
    row0 = vec4(0.0);
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    addJoint(a_blendIndex.x, a_blendWeight.x, row0, row1, row2);
    if (a_blendWeight.y > 0.0) {
        addJoint(a_blendIndex.y, a_blendWeight.y, row0, row1, row2);
        if (a_blendWeight.z > 0.0) {
            addJoint(a_blendIndex.z, a_blendWeight.z, row0, row1, row2);
            if (a_blendWeight.w > 0.0)
                addJoint(a_blendIndex.w, a_blendWeight.w, row0, row1, row2);
        }
    }
}

vec4 skinPosition(vec4 row0, vec4 row1, vec4 row2)
{
    vec4 position = vec4(a_position, 1.0);
    return vec4(dot(position, row0), dot(position, row1), dot(position, row2), 1.0);
}

vec3 skinDirection(vec3 direction, vec4 row0, vec4 row1, vec4 row2)
{
    return vec3(dot(direction, row0.xyz), dot(direction, row1.xyz), dot(direction, row2.xyz));
}
)";

// Vertex side of the lights: vertex-to-light vectors for point and spot
// lights, in eye space, or in the tangent frame with normal mapping (which
// also moves the light directions into that frame).
constexpr char kLightVaryings[] = R"(
#if MAX_POINT_LIGHT_NUM
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#ifdef USE_NORMAL_MAPPING
#if MAX_DIRECTIONAL_LIGHT_NUM
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#else
varying vec3 v_normal;
#endif
varying vec2 TextureCoordOut;
)";

// The light directions are declared here only with normal mapping, because only then does the
// vertex side rotate them. Without it kLightFragment declares the same uniforms instead, so a
// program has them in one stage only. Both stages must therefore agree on USE_NORMAL_MAPPING.
constexpr char kLightVertex[] = R"(
#if MAX_POINT_LIGHT_NUM
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
#endif
#ifdef USE_NORMAL_MAPPING
#if MAX_DIRECTIONAL_LIGHT_NUM
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
)";
// toFrame takes three dot products, which is a rotation into the tangent frame as long as the
// three axes are perpendicular unit vectors; a vector equal to the normal becomes (0, 0, 1). The
// light positions must be in eye space, since eyePosition is subtracted from them. The
// vertex-to-light vectors are left unnormalised on purpose: the fragment side needs their length
// for attenuation. Without USE_NORMAL_MAPPING the tangent and binormal arguments are not read, and
// v_normal is written instead.
constexpr char kLightVertexFunctions[] = R"(
vec3 toFrame(vec3 v, vec3 tangent, vec3 binormal, vec3 normal)
{
    return vec3(dot(tangent, v), dot(binormal, v), dot(normal, v));
}

// eyePosition and the eye-space frame of the vertex.
void passLights(vec4 eyePosition, vec3 eyeTangent, vec3 eyeBinormal, vec3 eyeNormal)
{
#ifdef USE_NORMAL_MAPPING
#if MAX_DIRECTIONAL_LIGHT_NUM
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)
        v_dirLightDirection[i] = toFrame(u_DirLightSourceDirection[i], eyeTangent, eyeBinormal, eyeNormal);
#endif
#if MAX_POINT_LIGHT_NUM
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] =
            toFrame(u_PointLightSourcePosition[i] - eyePosition.xyz, eyeTangent, eyeBinormal, eyeNormal);
#endif
#if MAX_SPOT_LIGHT_NUM
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        v_vertexToSpotLightDirection[i] =
            toFrame(u_SpotLightSourcePosition[i] - eyePosition.xyz, eyeTangent, eyeBinormal, eyeNormal);
        v_spotLightDirection[i] = toFrame(u_SpotLightSourceDirection[i], eyeTangent, eyeBinormal, eyeNormal);
    }
#endif
#else
#if MAX_POINT_LIGHT_NUM
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - eyePosition.xyz;
#endif
#if MAX_SPOT_LIGHT_NUM
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - eyePosition.xyz;
#endif
    v_normal = eyeNormal;
#endif
}
)";

// Fragment side: ambient, then per light colour x max(N.L, 0) x attenuation.
constexpr char kLightFragment[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform vec4 u_color;
uniform vec3 u_AmbientLightSourceColor;
#if MAX_DIRECTIONAL_LIGHT_NUM
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
#ifndef USE_NORMAL_MAPPING
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if MAX_POINT_LIGHT_NUM
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
#ifndef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
#endif
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#endif
)";
// Attenuation is 1 - (distance / range) squared, clamped: at distance 5 with range 10 the scaled
// length is 0.5 and the factor 0.75; from distance 10 on it is 0. Spot lights multiply this by a
// smoothstep from the outer to the inner cosine, so the outer cosine must be the smaller one: with
// 0.8 and 0.9, an angle cosine of 0.85 gives 0.5. Light directions point away from the light,
// hence the negation. Normal map texels are unpacked from 0..1 to -1..1, so (0.5, 0.5, 1) means
// straight up. Light is added to rgb only, leaving alpha at 1.
constexpr char kLightFragmentFunctions[] = R"(
vec3 lightContribution(vec3 normal, vec3 toLight, vec3 color, float attenuation)
{
    return color * max(dot(normal, toLight), 0.0) * attenuation;
}

vec4 lighting()
{
#ifdef USE_NORMAL_MAPPING
    vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);
#else
    vec3 normal = normalize(v_normal);
#endif
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);
#if MAX_DIRECTIONAL_LIGHT_NUM
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 direction = normalize(v_dirLightDirection[i] * 2.0);
#else
        vec3 direction = normalize(u_DirLightSourceDirection[i] * 2.0);
#endif
        combined.rgb += lightContribution(normal, -direction, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if MAX_POINT_LIGHT_NUM
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        combined.rgb += lightContribution(normal, normalize(v_vertexToPointLightDirection[i]),
                                          u_PointLightSourceColor[i], attenuation);
    }
#endif
#if MAX_SPOT_LIGHT_NUM
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);
#ifdef USE_NORMAL_MAPPING
        vec3 spotDirection = normalize(v_spotLightDirection[i] * 2.0);
#else
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
#endif
        float angleCos = dot(spotDirection, -toLight);
        attenuation *= smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i], angleCos);
        attenuation = clamp(attenuation, 0.0, 1.0);
        combined.rgb += lightContribution(normal, toLight, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return combined;
}
)";

// The KT_ matrices are used but not declared in this text, so their declarations have to be in
// front of it when it is compiled. The flip turns a v of 0.25 into 0.75.
const char kPositionTexVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Has to follow kSkinning, which declares a_position (as vec3, unlike the unskinned texts) and
// defines skinRows. The palette index is the joint index times 3, so joint 2 reads entries 6 to 8
// and the highest valid joint, 59, reads 177 to 179. The weights are not rescaled and w is set to
// 1, so they should sum to 1: with identity joints and a sum of 0.5 the vertex would land halfway
// to the origin.
constexpr char kSkinPositionTexMain[] = R"(
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    vec4 row0, row1, row2;
    skinRows(row0, row1, row2);
    gl_Position = KT_MVPMatrix * skinPosition(row0, row1, row2);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Goes through eye space in two steps, model-view and then projection, because passLights needs
// the eye-space position. The frame vectors are normalised after KT_NormalMatrix, which may change
// their length; toFrame relies on unit axes. The zero vectors in the other branch only fill
// parameters that passLights ignores there.
constexpr char kPositionNormalTexMain[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif

void main()
{
    vec4 eyePosition = KT_MVMatrix * a_position;
    vec3 eyeNormal = normalize(KT_NormalMatrix * a_normal);
#ifdef USE_NORMAL_MAPPING
    passLights(eyePosition, normalize(KT_NormalMatrix * a_tangent), normalize(KT_NormalMatrix * a_binormal),
               eyeNormal);
#else
    passLights(eyePosition, vec3(0.0), vec3(0.0), eyeNormal);
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = KT_PMatrix * eyePosition;
}
)";

// Normals, tangents and binormals are blended with the same rows as the position but use only
// their xyz, so a joint's translation does not bend them. Blending and joint scaling can change
// their length, so normalising comes last. a_position is not declared here because kSkinning
// already does it; a second declaration would clash.
constexpr char kSkinPositionNormalTexMain[] = R"(
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif

void main()
{
    vec4 row0, row1, row2;
    skinRows(row0, row1, row2);
    vec4 eyePosition = KT_MVMatrix * skinPosition(row0, row1, row2);
    vec3 eyeNormal = normalize(KT_NormalMatrix * skinDirection(a_normal, row0, row1, row2));
#ifdef USE_NORMAL_MAPPING
    vec3 eyeTangent = normalize(KT_NormalMatrix * skinDirection(a_tangent, row0, row1, row2));
    vec3 eyeBinormal = normalize(KT_NormalMatrix * skinDirection(a_binormal, row0, row1, row2));
    passLights(eyePosition, eyeTangent, eyeBinormal, eyeNormal);
#else
    passLights(eyePosition, vec3(0.0), vec3(0.0), eyeNormal);
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = KT_PMatrix * eyePosition;
}
)";

// GLSL ES gives fragment shaders no default precision for float, so the guarded precision line is
// required there; without GL_ES it is skipped. This text reads no varying, so it can be linked
// with a mesh vertex text that writes TextureCoordOut.
const char kColorFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// The tint multiplies all four channels: opaque white leaves the texture unchanged, and an alpha
// of 0.5 halves the texture's alpha. KT_Texture0, like the KT_ matrices, must be declared in front
// of the text.
const char kColorTexFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform vec4 u_color;

varying vec2 TextureCoordOut;

void main()
{
    gl_FragColor = texture2D(KT_Texture0, TextureCoordOut) * u_color;
}
)";

// Only the entry point; u_color, the varyings and lighting() come from the pieces joined before
// it. As lighting() returns alpha 1, the output alpha is that of u_color and light does not alter
// transparency.
constexpr char kColorNormalMain[] = R"(
void main()
{
    gl_FragColor = u_color * lighting();
}
)";

// Differs from kColorNormalMain by the texture factor, so alpha is the texture's times that of
// u_color. The normal map and the colour texture share TextureCoordOut.
constexpr char kColorNormalTexMain[] = R"(
void main()
{
    gl_FragColor = texture2D(KT_Texture0, TextureCoordOut) * u_color * lighting();
}
)";

// Particles arrive in model-view space: projection only.
const char kParticleVert[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = KT_PMatrix * a_position;
}
)";

// Per-particle colour and the uniform tint multiply, alpha included: a particle alpha of 0.5 under
// a tint alpha of 0.5 leaves a quarter of the texture's alpha.
const char kParticleTexFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform vec4 u_color;

varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    gl_FragColor = texture2D(KT_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

// For particles without a texture. kParticleVert still writes TextureCoordOut, which is allowed to
// go unread here.
const char kParticleColorFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform vec4 u_color;

varying vec4 ColorOut;

void main()
{
    gl_FragColor = ColorOut * u_color;
}
)";

// The sky box is drawn at the far plane; u_cameraRot turns the cube's corner
// into the direction to look up in the cube map.
const char kSkyboxVert[] = R"(
attribute vec3 a_position;

uniform mat4 u_cameraRot;

varying vec3 v_reflect;

void main()
{
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// A cube map lookup depends only on the direction of v_reflect and not on its length, so the
// interpolated vector needs no normalising.
const char kSkyboxFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform samplerCube u_Env;
uniform vec4 u_color;

varying vec3 v_reflect;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// Unlike the mesh texts, this one passes v through unflipped. The normal is also passed on without
// any matrix, so u_lightDir in kTerrainFrag must be given in the terrain's own model space to
// match it.
const char kTerrainVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
varying mediump vec3 v_normal;
#else
varying vec2 v_texCoord;
varying vec3 v_normal;
#endif

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// Without an alpha map one texture; with one, four detail textures mixed by
// its red, green, blue and (1 - alpha).
const char kTerrainFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform vec3 u_lightDir;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    vec4 lightColor = vec4(1.0);
    if (u_has_light_map > 0)
        lightColor = texture2D(u_lightMap, v_texCoord);
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
    } else {
        vec4 weights = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * weights.r +
                     texture2D(u_texture1, v_texCoord * u_detailSize[1]) * weights.g +
                     texture2D(u_texture2, v_texCoord * u_detailSize[2]) * weights.b +
                     texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - weights.a);
        gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0);
    }
}
)";

// The texts made of shared pieces, joined at compile time.
constexpr auto kSkinPositionTexVert = joinTexts(kSkinning, kSkinPositionTexMain);
// GLSL needs names declared before use, which fixes the order: uniforms and varyings, then
// passLights, which reads and writes them, then main, which calls it.
constexpr auto kPositionNormalTexVert =
    joinTexts(kLightVertex, kLightVaryings, kLightVertexFunctions, kPositionNormalTexMain);
// kSkinning may stand first because it uses nothing from the light pieces; it only has to come
// before the main that calls skinRows and skinDirection.
constexpr auto kSkinPositionNormalTexVert =
    joinTexts(kSkinning, kLightVertex, kLightVaryings, kLightVertexFunctions, kSkinPositionNormalTexMain);
// kLightFragment has to lead, as it holds the precision statement and the float varyings that
// follow have no precision under GLSL ES without it. The same kLightVaryings piece goes into the
// vertex texts, which keeps names, types and array sizes alike in both stages.
constexpr auto kColorNormalFrag = joinTexts(kLightFragment, kLightVaryings, kLightFragmentFunctions, kColorNormalMain);
// Same pieces as kColorNormalFrag with another main, so a change to the lighting reaches both.
constexpr auto kColorNormalTexFrag =
    joinTexts(kLightFragment, kLightVaryings, kLightFragmentFunctions, kColorNormalTexMain);

} // namespace

// Writes TextureCoordOut, the varying that kt3D_ColorTex_frag reads; the two texts must keep that
// name and type in step.
const char* const kt3D_PositionTex_vert = kPositionTexVert;
// The joined arrays have static storage, so the pointers taken by data() stay valid for the whole
// run, and joinTexts has put the closing zero that a plain C string needs.
const char* const kt3D_SkinPositionTex_vert = kSkinPositionTexVert.data();
// The light counts size the varying arrays, so this text and the fragment text it is linked with
// must be compiled with the same counts and the same USE_NORMAL_MAPPING setting.
const char* const kt3D_PositionNormalTex_vert = kPositionNormalTexVert.data();
const char* const kt3D_SkinPositionNormalTex_vert = kSkinPositionNormalTexVert.data();
const char* const kt3D_Color_frag = kColorFrag;
const char* const kt3D_ColorTex_frag = kColorTexFrag;
const char* const kt3D_ColorNormal_frag = kColorNormalFrag.data();
const char* const kt3D_ColorNormalTex_frag = kColorNormalTexFrag.data();
// Serves both particle fragment texts. With projection as its only transform, moving or turning
// the emitter has to be worked into the vertices before they are submitted.
const char* const kt3D_Particle_vert = kParticleVert;
const char* const kt3D_Particle_tex_frag = kParticleTexFrag;
const char* const kt3D_Particle_color_frag = kParticleColorFrag;
// Writes x and y straight to clip space, so corners at -1 and 1 cover the whole view. Depth comes
// out as 1.0, equal to a buffer cleared to 1.0, so the depth test must let equal values pass for
// the sky to show.
const char* const kt3D_Skybox_vert = kSkyboxVert;
const char* const kt3D_Skybox_frag = kSkyboxFrag;
const char* const kt3D_Terrain_vert = kTerrainVert;
// An alpha map texel of (0.2, 0.3, 0.5, 1.0) mixes the first three textures and gives the fourth a
// weight of 0, so opaque means no fourth layer. u_detailSize sets how often each layer repeats and
// is used only with an alpha map. That branch writes alpha 1; the single-texture branch multiplies
// alpha by the light as well.
const char* const kt3D_Terrain_frag = kTerrainFrag;

} // namespace kite2d
