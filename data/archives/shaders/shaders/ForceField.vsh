// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
uniform vec2 u_vUV1Offset;
uniform vec2 u_vUV2Offset;
attribute vec4 attribPos;
attribute vec3 attribNormal;
attribute vec2 attribUV0;
attribute vec2 attribUV1;
attribute vec4 attribColor;
varying vec2 v_uv0;
varying vec2 v_uv1;
varying vec4 v_color;

void main() {
  v_uv0 = attribUV0 + u_vUV1Offset;
  v_uv1 = attribUV1 + u_vUV2Offset;
  v_color = attribColor;
  gl_Position = u_ModelViewProjection * attribPos;
}
