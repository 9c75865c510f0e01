// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
uniform mat4 u_mtxShadowMap;
uniform mat4 u_mtxLightMap;
uniform vec3 u_vecLightNormal;
attribute vec4 attribPos;
attribute vec3 attribNormal;
attribute vec2 attribUV0;
attribute vec2 attribUV1;
attribute vec4 attribColor;
varying vec2 v_uv0;
varying vec2 v_uv1;
varying vec2 v_lightMapUV;
varying vec4 v_color;
varying vec4 v_shadow;
varying float v_diffuse;

void main() {
  v_uv0 = attribUV0;
  v_uv1 = attribUV1;
  v_color = attribColor;
  vec3 light = u_vecLightNormal * inversesqrt(max(dot(u_vecLightNormal, u_vecLightNormal), 1.0e-8));
  v_diffuse = max(dot(attribNormal, light), 0.0);
  v_shadow = u_mtxShadowMap * attribPos;
  v_lightMapUV = (u_mtxLightMap * attribPos).xy;
  gl_Position = u_ModelViewProjection * attribPos;
}
