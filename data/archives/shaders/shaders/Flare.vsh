// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
uniform vec2 u_vUV1Offset;
uniform vec3 u_vecViewPosL;
attribute vec4 attribPos;
attribute vec3 attribNormal;
attribute vec2 attribUV0;
attribute vec2 attribUV1;
attribute vec4 attribColor;
varying vec2 v_uv0;
varying vec4 v_color;

void main() {
  vec3 view = u_vecViewPosL - attribPos.xyz;
  // Strongest when the flare faces the viewer.
  float facing = abs(dot(attribNormal, view * inversesqrt(max(dot(view, view), 1.0e-8))));
  v_uv0 = attribUV0 + u_vUV1Offset;
  v_color = vec4(attribColor.rgb, attribColor.a * facing);
  gl_Position = u_ModelViewProjection * attribPos;
}
