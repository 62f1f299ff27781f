// GLSL texts of the 2D built-in programs. Vertex colours arrive as
// normalised bytes; texture coordinates as floats. The KT_ uniforms are
// declared by the block GLProgram puts in front of each text.

#include "kite/renderer/ktShaders.h"

namespace kite2d {

namespace {

// Position, texture coordinate and colour in; model-view-projection.
const char kPositionTextureColorVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

// The same for vertices already in model-view space (the renderer's
// batched sprites): projection only.
const char kPositionTextureColorNoMVPVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    gl_Position = KT_PMatrix * a_position;
}
)";

const char kPositionTextureColorFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(KT_Texture0, v_texCoord);
}
)";

// Fragments whose sample is not more opaque than KT_alpha_value are dropped
// (the stencil's alpha threshold).
const char kPositionTextureColorAlphaTestFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform float KT_alpha_value;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 sampled = texture2D(KT_Texture0, v_texCoord);
    if (sampled.a <= KT_alpha_value)
        discard;
    gl_FragColor = sampled * v_fragmentColor;
}
)";

const char kPositionColorVert[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    v_fragmentColor = a_color;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

// Points sized by a_texCoord.x; the colour premultiplied and faded by u_alpha.
const char kPositionColorTextureAsPointsizeVert[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform float u_alpha;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    float alpha = a_color.a * u_alpha;
    v_fragmentColor = vec4(a_color.rgb * alpha, alpha);
    gl_PointSize = a_texCoord.x;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

// The interpolated colour as it is (also the fragment stage of the u_color
// program, whose vertex stage writes u_color into it).
const char kPositionColorFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

const char kPositionTextureVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    v_texCoord = a_texCoord;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

const char kPositionTextureFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(KT_Texture0, v_texCoord);
}
)";

const char kPositionTextureUColorFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_color;

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(KT_Texture0, v_texCoord) * u_color;
}
)";

// Position, colour and texture coordinate; the label programs share it.
const char kPositionTextureA8ColorVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

// An alpha-only texture: colour from the vertex, alpha from both.
const char kPositionTextureA8ColorFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(KT_Texture0, v_texCoord).a);
}
)";

// Position only; colour and point size from uniforms. The cache also binds
// the older attribute name "aVertex" to location 0 for this program.
const char kPositionUColorVert[] = R"(
attribute vec4 a_position;

uniform vec4 u_color;
uniform float u_pointSize;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// The draw node's program: a_texcoord (lower-case c) runs from -1 to 1
// across a shape's edge; outside the unit circle nothing is drawn.
const char kPositionColorLengthTextureVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

uniform float u_alpha;

#ifdef GL_ES
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    float alpha = a_color.a * u_alpha;
    v_color = vec4(a_color.rgb * alpha, alpha);
    v_texcoord = a_texcoord;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

const char kPositionColorLengthTextureFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_color;
varying vec2 v_texcoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// Luminance by the Rec. 709 weights.
const char kPositionTextureGrayScaleFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 c = v_fragmentColor * texture2D(KT_Texture0, v_texCoord);
    float gray = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
)";

// Distance-field glyphs: the sample's alpha is the distance, 0.5 the edge.
const char kLabelDistanceFieldNormalFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform vec4 u_textColor;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float dist = texture2D(KT_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

const char kLabelDistanceFieldGlowFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform vec4 u_effectColor;
uniform vec4 u_textColor;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float dist = texture2D(KT_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float glow = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, glow) * color.a);
}
)";

const char kLabelNormalFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_textColor;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(KT_Texture0, v_texCoord).a);
}
)";

// Outlined glyphs carry the font in alpha and the outline in red.
// u_effectType: 0 the text, 1 the outline around it, otherwise the shadow.
const char kLabelOutlineFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform int u_effectType;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 sampled = texture2D(KT_Texture0, v_texCoord);
    float fontAlpha = sampled.a;
    float outlineAlpha = sampled.r;
    if (u_effectType == 0)
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * fontAlpha);
    else if (u_effectType == 1)
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - fontAlpha));
    else
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha);
}
)";

// A camera's clear quad: positions are already in clip space, at the depth
// the camera clears to.
const char kCameraClearVert[] = R"(
uniform float depth;

attribute vec4 a_position;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_color;
#else
varying vec4 v_color;
#endif

void main()
{
    gl_Position = vec4(a_position.xy, depth, 1.0);
    v_color = vec4(a_color.rgb, 1.0);
}
)";

const char kCameraClearFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_color;

void main()
{
    gl_FragColor = v_color;
}
)";

// ETC1 has no alpha: a second texture (unit 1) carries it in red. The colour
// is premultiplied by that alpha.
const char kETC1ASPositionTextureColorFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float alpha = texture2D(KT_Texture1, v_texCoord).r;
    vec4 texel = vec4(texture2D(KT_Texture0, v_texCoord).rgb * alpha, alpha);
    gl_FragColor = v_fragmentColor * texel;
}
)";

const char kETC1ASPositionTextureGrayFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float alpha = texture2D(KT_Texture1, v_texCoord).r;
    vec4 c = v_fragmentColor * vec4(texture2D(KT_Texture0, v_texCoord).rgb * alpha, alpha);
    float gray = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
)";

} // namespace

const char* const ktPosition_uColor_frag = kPositionColorFrag;
const char* const ktPosition_uColor_vert = kPositionUColorVert;
const char* const ktPositionColor_frag = kPositionColorFrag;
const char* const ktPositionColor_vert = kPositionColorVert;
const char* const ktPositionColorTextureAsPointsize_vert = kPositionColorTextureAsPointsizeVert;
const char* const ktPositionTexture_frag = kPositionTextureFrag;
const char* const ktPositionTexture_vert = kPositionTextureVert;
const char* const ktPositionTextureA8Color_frag = kPositionTextureA8ColorFrag;
const char* const ktPositionTextureA8Color_vert = kPositionTextureA8ColorVert;
const char* const ktPositionTextureColor_frag = kPositionTextureColorFrag;
const char* const ktPositionTextureColor_vert = kPositionTextureColorVert;
const char* const ktPositionTextureColor_noMVP_frag = kPositionTextureColorFrag;
const char* const ktPositionTextureColor_noMVP_vert = kPositionTextureColorNoMVPVert;
const char* const ktPositionTextureColorAlphaTest_frag = kPositionTextureColorAlphaTestFrag;
const char* const ktPositionTexture_uColor_frag = kPositionTextureUColorFrag;
const char* const ktPositionTexture_uColor_vert = kPositionTextureVert;
const char* const ktPositionColorLengthTexture_frag = kPositionColorLengthTextureFrag;
const char* const ktPositionColorLengthTexture_vert = kPositionColorLengthTextureVert;
const char* const ktPositionTexture_GrayScale_frag = kPositionTextureGrayScaleFrag;
const char* const ktLabelDistanceFieldNormal_frag = kLabelDistanceFieldNormalFrag;
const char* const ktLabelDistanceFieldGlow_frag = kLabelDistanceFieldGlowFrag;
const char* const ktLabelNormal_frag = kLabelNormalFrag;
const char* const ktLabelOutline_frag = kLabelOutlineFrag;
const char* const ktLabel_vert = kPositionTextureA8ColorVert;
const char* const ktCameraClearVert = kCameraClearVert;
const char* const ktCameraClearFrag = kCameraClearFrag;
const char* const ktETC1ASPositionTextureColor_frag = kETC1ASPositionTextureColorFrag;
const char* const ktETC1ASPositionTextureGray_frag = kETC1ASPositionTextureGrayFrag;

} // namespace kite2d
