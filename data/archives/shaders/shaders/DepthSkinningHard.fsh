precision mediump float;

// Only depth matters; the colour writes are off.
void main() {
  gl_FragColor = vec4(1.0);
}
