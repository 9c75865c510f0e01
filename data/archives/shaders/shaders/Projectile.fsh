precision mediump float;
uniform sampler2D u_texture0;
uniform vec4 u_argbColor;
varying vec2 v_uv0;
varying vec4 v_color;

void main() {
  vec4 colour = texture2D(u_texture0, v_uv0) * v_color * u_argbColor;
  // Bright at the head, gone at the tail.
  gl_FragColor = vec4(colour.rgb, colour.a * (1.0 - v_uv0.y));
}
