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
uniform vec4 u_mtx34Skin[90];
attribute vec4 attribIndex;
attribute vec4 attribWeight;

// Three palette rows per bone; one bone per vertex, its first.
vec3 Skin(vec4 v) {
  int row = int(attribIndex.x) * 3;
  return vec3(dot(u_mtx34Skin[row], v), dot(u_mtx34Skin[row + 1], v), dot(u_mtx34Skin[row + 2], v));
}

void main() {
  vec4 position = vec4(Skin(vec4(attribPos.xyz, 1.0)), 1.0);
  v_normal = Skin(vec4(attribNormal, 0.0));
  v_uv0 = attribUV0;
  v_lightDir = u_vecLightNormal;
  v_viewDir = u_vecViewPosL - position.xyz;
  v_shadow = u_mtxShadowMap * position;
  v_lightMapUV = (u_mtxLightMap * position).xy;
  gl_Position = u_ModelViewProjection * position;
}
