// The names other code uses to reach GLProgram's built-in uniforms and
// attributes and the program cache's built-in programs. These texts are the
// engine's interface (shaders and material files name them): never change
// one.

#include "kite/renderer/GLProgram.h"

namespace kite2d {

// Each text is a key in GLProgramCache's map, which hashes and compares the characters, so two
// constants with equal text would share one entry. The leading # is part of the key.
// GLProgramState::getOrCreateWithGLProgramName puts this key in place of
// SHADER_NAME_POSITION_TEXTURE_COLOR when the texture has a separate alpha texture.
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR = "#ShaderETC1ASPositionTextureColor";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP = "#ShaderETC1ASPositionTextureColor_noMVP";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY = "#ShaderETC1ASPositionTextureGray";
// The same swap turns SHADER_NAME_POSITION_GRAYSCALE into this key, not into the one above.
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP = "#ShaderETC1ASPositionTextureGray_noMVP";
// The constants are pointers to literals, so they are set before any static object's constructor
// runs and can be used from one.
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
// The text says TextureColorAlphaTest where the constant says TEXTURE_ALPHA_TEST: a key cannot be
// worked out from the constant's name, so use the constant.
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV = "ShaderPositionTextureColorAlphaTest_NoMV";
const char* GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
// Another text that differs from its constant, with UI in place of POSITION. GLProgramState
// compares a std::string with it by characters, so a name read from a file matches as well.
const char* GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
const char* GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
// The 3D keys start with Shader3D, which keeps Shader3DPositionTexture apart from
// ShaderPositionTexture above.
const char* GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
const char* GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE = "Shader3DPositionBumpedNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE = "Shader3DSkinPositionBumpedNormalTexture";
const char* GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";

// GL finds a uniform by its exact name, upper and lower case included. BUILTIN_UNIFORM_BLOCK does
// not declare this one, so a shader that reads it has to declare it itself.
const char* GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "KT_AmbientColor";
const char* GLProgram::UNIFORM_NAME_P_MATRIX = "KT_PMatrix";
// The block declares this as an array of four matrices. The text carries no index:
// glGetUniformLocation takes a bare array name as element 0.
const char* GLProgram::UNIFORM_NAME_MULTIVIEW_P_MATRIX = "KT_MultiViewPMatrix";
const char* GLProgram::UNIFORM_NAME_MV_MATRIX = "KT_MVMatrix";
const char* GLProgram::UNIFORM_NAME_MVP_MATRIX = "KT_MVPMatrix";
const char* GLProgram::UNIFORM_NAME_MULTIVIEW_MVP_MATRIX = "KT_MultiViewMVPMatrix";
// A mat3 in the block, where the other matrices are mat4. UniformValue::apply has no case for
// mat3, so a program state can fill it only through a callback.
const char* GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "KT_NormalMatrix";
// The block declares the time, sine, cosine and random uniforms as vec4, so a shader picks a
// component instead of reading a float.
const char* GLProgram::UNIFORM_NAME_TIME = "KT_Time";
const char* GLProgram::UNIFORM_NAME_SIN_TIME = "KT_SinTime";
const char* GLProgram::UNIFORM_NAME_COS_TIME = "KT_CosTime";
const char* GLProgram::UNIFORM_NAME_RANDOM01 = "KT_Random01";
// The block declares the four samplers as sampler2D. GLProgramState numbers the units of its own
// textures from 4 to stay clear of them.
const char* GLProgram::UNIFORM_NAME_SAMPLER0 = "KT_Texture0";
const char* GLProgram::UNIFORM_NAME_SAMPLER1 = "KT_Texture1";
const char* GLProgram::UNIFORM_NAME_SAMPLER2 = "KT_Texture2";
const char* GLProgram::UNIFORM_NAME_SAMPLER3 = "KT_Texture3";
// Lower case after the prefix, unlike its neighbours, and also absent from the block: the shader
// declares it.
const char* GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "KT_alpha_value";

// The block holds no attributes, so a shader declares those it uses. GLProgramState files its
// attribute values under the names the program reports, and a setter called with any other name
// does nothing.
const char* GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
// The first set has no digit and the second has 1; there is no a_texCoord0 here.
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";
const char* GLProgram::ATTRIBUTE_NAME_TANGENT = "a_tangent";
const char* GLProgram::ATTRIBUTE_NAME_BINORMAL = "a_binormal";

// No precision statement and no #version line: the block follows the
// caller's headers and precedes the shader's own text.
const char* const GLProgram::BUILTIN_UNIFORM_BLOCK = "uniform mat4 KT_PMatrix;\n"
                                                     "uniform mat4 KT_MultiViewPMatrix[4];\n"
                                                     "uniform mat4 KT_MVMatrix;\n"
                                                     "uniform mat4 KT_MVPMatrix;\n"
                                                     "uniform mat4 KT_MultiViewMVPMatrix[4];\n"
                                                     "uniform mat3 KT_NormalMatrix;\n"
                                                     "uniform vec4 KT_Time;\n"
                                                     "uniform vec4 KT_SinTime;\n"
                                                     "uniform vec4 KT_CosTime;\n"
                                                     "uniform vec4 KT_Random01;\n"
                                                     "uniform sampler2D KT_Texture0;\n"
                                                     "uniform sampler2D KT_Texture1;\n"
                                                     "uniform sampler2D KT_Texture2;\n"
                                                     "uniform sampler2D KT_Texture3;\n"
                                                     "//KT INCLUDES END\n\n";

} // namespace kite2d
