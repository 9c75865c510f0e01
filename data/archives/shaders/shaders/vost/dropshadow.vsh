uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
uniform mat4 u_mtxTex0;
attribute vec4 attribColor;
varying vec4 v_color;
varying vec2 v_uv0;

void main() {
  v_color = attribColor;
  v_uv0 = (u_mtxTex0 * attribPos).xy;
  gl_Position = u_ModelViewProjection * attribPos;
}
