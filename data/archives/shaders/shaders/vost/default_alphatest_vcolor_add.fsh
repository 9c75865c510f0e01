precision mediump float;
uniform sampler2D u_texture0;
varying vec4 v_color;
varying vec2 v_uv0;

void main() {
  vec4 texel = texture2D(u_texture0, v_uv0);
  vec4 color = vec4(min(texel.rgb + v_color.rgb, 1.0), texel.a * v_color.a);
  if (color.a < 0.5) discard;
  gl_FragColor = color;
}
