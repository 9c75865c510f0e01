precision mediump float;
uniform sampler2D u_texture0;
// The texture's width over the window's radius, and the window's centre,
// both in texture coordinates.
uniform float u_invRadius;
uniform vec2 u_origin;
varying vec2 v_uv0;
varying vec4 v_color;

void main() {
  vec4 colour = texture2D(u_texture0, v_uv0) * v_color;
  float reach = length(v_uv0 - u_origin) * u_invRadius;
  gl_FragColor = vec4(colour.rgb, colour.a * (1.0 - smoothstep(0.9, 1.0, reach)));
}
