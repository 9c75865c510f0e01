precision mediump float;
uniform sampler2D u_texture0;
// The window's centre and half size as fractions of the screen: the
// picture fades out towards the window's edges, however it is turned.
uniform vec2 u_dims;
uniform vec2 u_origin;
varying vec2 v_uv0;
varying vec4 v_color;
varying vec2 v_screen;

void main() {
  vec4 colour = texture2D(u_texture0, v_uv0) * v_color;
  vec2 reach = abs(v_screen - u_origin) / max(u_dims, vec2(1.0e-4));
  gl_FragColor = vec4(colour.rgb, colour.a * (1.0 - smoothstep(0.85, 1.0, max(reach.x, reach.y))));
}
