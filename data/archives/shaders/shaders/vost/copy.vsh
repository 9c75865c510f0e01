// The full-screen quad: its only attribute takes location 0.
attribute vec2 attribPos;
varying vec2 v_uv0;

void main() {
  v_uv0 = attribPos * 0.5 + 0.5;
  gl_Position = vec4(attribPos, 0.0, 1.0);
}
