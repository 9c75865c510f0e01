precision mediump float;
uniform sampler2D u_texture0;
uniform vec4 u_color;
varying vec2 v_uv0;

void main() {
  vec4 color = texture2D(u_texture0, v_uv0) * u_color;
  if (color.a < 0.5) discard;
  gl_FragColor = color;
}
