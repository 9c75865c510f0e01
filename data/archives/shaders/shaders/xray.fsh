precision mediump float;
uniform vec4 u_colHilight;

// The silhouette: the highlight colour, blended by its alpha.
void main() {
  gl_FragColor = u_colHilight;
}
