// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
uniform vec2 u_v2TranslateUV0;
uniform vec2 u_v2ScaleUV0;
uniform vec4 u_color;
attribute vec4 attribPos;
attribute vec4 attribColor;
attribute vec2 attribUV0;
uniform vec4 u_mtx34Skin[90];
attribute vec4 attribIndex;
attribute vec4 attribWeight;
varying vec2 v_uv0;

// Three palette rows per bone, up to four bones per vertex.
vec3 Skin(vec4 v) {
  vec3 result = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    int row = int(attribIndex[i]) * 3;
    result += attribWeight[i] * vec3(dot(u_mtx34Skin[row], v), dot(u_mtx34Skin[row + 1], v), dot(u_mtx34Skin[row + 2], v));
  }
  return result;
}

void main() {
  v_uv0 = attribUV0 * u_v2ScaleUV0 + u_v2TranslateUV0;
  gl_Position = u_ModelViewProjection * vec4(Skin(vec4(attribPos.xyz, 1.0)), 1.0);
}
