// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
attribute vec3 attribNormal;
attribute vec2 attribUV0;
attribute vec4 attribColor;
varying vec2 v_uv0;
varying vec3 v_direction;
varying vec4 v_color;

void main() {
  v_uv0 = attribUV0;
  // The shield is a shell around its centre: a point's direction from the
  // centre is its normal.
  v_direction = attribNormal;
  v_color = attribColor;
  gl_Position = u_ModelViewProjection * attribPos;
}
