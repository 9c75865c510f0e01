precision mediump float;
uniform sampler2D u_texture0;
varying vec4 v_color;
varying vec2 v_uv0;

// The vertex colour is added to the texture's colour; alphas multiply.
void main() {
  vec4 texel = texture2D(u_texture0, v_uv0);
  gl_FragColor = vec4(min(texel.rgb + v_color.rgb, 1.0), texel.a * v_color.a);
}
