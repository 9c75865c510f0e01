uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
uniform vec4 u_color;
uniform mat4 u_mtxTex1;
attribute vec4 attribColor;
attribute vec2 attribUV0;
varying vec4 v_color;
varying vec2 v_uv0;
varying vec2 v_uv1;

void main() {
  v_color = attribColor * u_color;
  v_uv0 = attribUV0;
  v_uv1 = (u_mtxTex1 * attribPos).xy;
  gl_Position = u_ModelViewProjection * attribPos;
}
