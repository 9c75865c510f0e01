precision highp float;
uniform sampler2D u_texture0;
uniform int u_radius;
uniform vec2 u_vecInvTextureDims;
uniform float u_aWeights[100];
varying vec2 v_uv0;

// One separable pass: u_radius taps on each side of the texel along
// u_vecInvTextureDims, weighted symmetrically.
void main() {
  vec4 sum = texture2D(u_texture0, v_uv0) * u_aWeights[0];
  for (int i = 1; i < 100; ++i) {
    if (i >= u_radius) break;
    vec2 step = u_vecInvTextureDims * float(i);
    sum += (texture2D(u_texture0, v_uv0 + step) + texture2D(u_texture0, v_uv0 - step)) * u_aWeights[i];
  }
  gl_FragColor = sum;
}
