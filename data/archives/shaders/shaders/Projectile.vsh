// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
uniform vec3 u_vecPrevPosL;
uniform vec3 u_vecSideNormalL;
uniform float u_fScale;
attribute vec4 attribPos;
attribute vec3 attribNormal;
attribute vec2 attribUV0;
attribute vec4 attribColor;
varying vec2 v_uv0;
varying vec4 v_color;

void main() {
  // The tracer runs from the projectile (v 0) back to where it was (v 1),
  // as wide as its scale across the side vector (u 0 to 1).
  vec3 along = mix(attribPos.xyz, u_vecPrevPosL, attribUV0.y);
  vec3 position = along + u_vecSideNormalL * ((attribUV0.x - 0.5) * u_fScale);
  v_uv0 = attribUV0;
  v_color = attribColor;
  gl_Position = u_ModelViewProjection * vec4(position, 1.0);
}
