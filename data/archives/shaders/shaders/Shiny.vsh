// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
uniform mat4 u_mtxShadowMap;
uniform mat4 u_mtxLightMap;
uniform vec3 u_vecLightNormal;
uniform vec3 u_vecViewPosL;
attribute vec4 attribPos;
attribute vec3 attribNormal;
attribute vec2 attribUV0;
attribute vec4 attribColor;
varying vec2 v_uv0;
varying vec2 v_lightMapUV;
varying vec3 v_normal;
varying vec3 v_lightDir;
varying vec3 v_viewDir;
varying vec4 v_shadow;

void main() {
  vec4 position = attribPos;
  v_normal = attribNormal;
  v_uv0 = attribUV0;
  v_lightDir = u_vecLightNormal;
  v_viewDir = u_vecViewPosL - position.xyz;
  v_shadow = u_mtxShadowMap * position;
  v_lightMapUV = (u_mtxLightMap * position).xy;
  gl_Position = u_ModelViewProjection * position;
}
