uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
attribute vec2 attribUV0;
varying vec2 v_uv0;

void main() {
  v_uv0 = attribUV0;
  gl_Position = u_ModelViewProjection * attribPos;
}
