// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
attribute vec3 attribNormal;
attribute vec2 attribUV0;
attribute vec4 attribColor;
varying vec2 v_uv0;
varying vec2 v_smokeUV0;
varying vec2 v_smokeUV1;
varying vec4 v_colour;

void main() {
  // The beam's colour is packed alpha, red, green, blue: its bytes arrive
  // as blue, green, red, alpha.
  v_colour = attribColor.bgra;
  v_uv0 = attribUV0;
  // The normal carries the smoke's drifting offsets: two layers of smoke
  // slide across each slice of the beam at their own pace.
  v_smokeUV0 = attribUV0 * 0.6 + attribNormal.xy * 0.1;
  v_smokeUV1 = attribUV0 * 0.8 - attribNormal.zy * 0.07;
  gl_Position = u_ModelViewProjection * attribPos;
}
