uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
uniform vec2 u_v2TranslateUV0;
uniform vec2 u_v2ScaleUV0;
attribute vec2 attribUV0;
varying vec2 v_uv0;

void main() {
  v_uv0 = attribUV0 * u_v2ScaleUV0 + u_v2TranslateUV0;
  gl_Position = u_ModelViewProjection * attribPos;
}
