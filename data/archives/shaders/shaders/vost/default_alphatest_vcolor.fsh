precision mediump float;
uniform sampler2D u_texture0;
varying vec4 v_color;
varying vec2 v_uv0;

void main() {
  vec4 color = texture2D(u_texture0, v_uv0) * v_color;
  if (color.a < 0.5) discard;
  gl_FragColor = color;
}
