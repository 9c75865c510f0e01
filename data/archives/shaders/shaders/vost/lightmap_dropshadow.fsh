precision mediump float;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
varying vec4 v_color;
varying vec2 v_uv0;
varying vec2 v_uv1;

void main() {
  gl_FragColor = texture2D(u_texture0, v_uv0) * texture2D(u_texture1, v_uv1) * v_color;
}
