#pragma once
// The GLSL texts of the built-in programs (GLProgramCache), compiled into the
// engine. None declares the KT_ built-in uniforms: GLProgram puts their
// block in front of every shader. There is no #version line (GLSL 1.10 on a
// 2.1 compatibility context); precision qualifiers sit inside #ifdef GL_ES.
//
// Some names share one text: ktPositionColor_frag is ktPosition_uColor_frag,
// ktPositionTextureColor_noMVP_frag is ktPositionTextureColor_frag,
// ktPositionTexture_uColor_vert is ktPositionTexture_vert and ktLabel_vert is
// ktPositionTextureA8Color_vert.
//
// The lit 3D texts need MAX_DIRECTIONAL_LIGHT_NUM, MAX_POINT_LIGHT_NUM and
// MAX_SPOT_LIGHT_NUM defined in front of them (and USE_NORMAL_MAPPING for the
// bumped ones); GLProgramCache::getShaderMacrosForLight gives that text.

namespace kite2d {

// 2D: sprites, labels, draw nodes, primitives and the UI.
extern const char* const ktPosition_uColor_frag;
extern const char* const ktPosition_uColor_vert;
extern const char* const ktPositionColor_frag;
extern const char* const ktPositionColor_vert;
extern const char* const ktPositionColorTextureAsPointsize_vert;
extern const char* const ktPositionTexture_frag;
extern const char* const ktPositionTexture_vert;
extern const char* const ktPositionTextureA8Color_frag;
extern const char* const ktPositionTextureA8Color_vert;
extern const char* const ktPositionTextureColor_frag;
extern const char* const ktPositionTextureColor_vert;
extern const char* const ktPositionTextureColor_noMVP_frag;
extern const char* const ktPositionTextureColor_noMVP_vert;
extern const char* const ktPositionTextureColorAlphaTest_frag;
extern const char* const ktPositionTexture_uColor_frag;
extern const char* const ktPositionTexture_uColor_vert;
extern const char* const ktPositionColorLengthTexture_frag;
extern const char* const ktPositionColorLengthTexture_vert;
extern const char* const ktPositionTexture_GrayScale_frag;
extern const char* const ktLabelDistanceFieldNormal_frag;
extern const char* const ktLabelDistanceFieldGlow_frag;
extern const char* const ktLabelNormal_frag;
extern const char* const ktLabelOutline_frag;
extern const char* const ktLabel_vert;
extern const char* const ktCameraClearVert;
extern const char* const ktCameraClearFrag;
extern const char* const ktETC1ASPositionTextureColor_frag;
extern const char* const ktETC1ASPositionTextureGray_frag;

// 3D: meshes, skinning, lights, particles, sky box and terrain.
extern const char* const kt3D_PositionTex_vert;
extern const char* const kt3D_SkinPositionTex_vert;
extern const char* const kt3D_PositionNormalTex_vert;
extern const char* const kt3D_SkinPositionNormalTex_vert;
extern const char* const kt3D_Color_frag;
extern const char* const kt3D_ColorTex_frag;
extern const char* const kt3D_ColorNormal_frag;
extern const char* const kt3D_ColorNormalTex_frag;
extern const char* const kt3D_Particle_vert;
extern const char* const kt3D_Particle_tex_frag;
extern const char* const kt3D_Particle_color_frag;
extern const char* const kt3D_Skybox_vert;
extern const char* const kt3D_Skybox_frag;
extern const char* const kt3D_Terrain_vert;
extern const char* const kt3D_Terrain_frag;

} // namespace kite2d
