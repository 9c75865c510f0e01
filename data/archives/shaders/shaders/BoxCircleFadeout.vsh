uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
attribute vec2 attribUV0;
attribute vec4 attribColor;
varying vec2 v_uv0;
varying vec4 v_color;

void main() {
  v_uv0 = attribUV0;
  v_color = attribColor;
  gl_Position = u_ModelViewProjection * attribPos;
}
