// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
attribute vec2 attribUV0;
attribute vec4 attribColor;
varying vec2 v_uv0;
varying vec4 v_color;
// Where the vertex lands as a fraction of the screen, y down from its top
// as the 2D drawer that draws the map counts it.
varying vec2 v_screen;

void main() {
  v_uv0 = attribUV0;
  v_color = attribColor;
  gl_Position = u_ModelViewProjection * attribPos;
  vec2 ndc = gl_Position.xy / gl_Position.w;
  v_screen = vec2(0.5 + 0.5 * ndc.x, 0.5 - 0.5 * ndc.y);
}
