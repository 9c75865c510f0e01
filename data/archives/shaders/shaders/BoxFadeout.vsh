// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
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
