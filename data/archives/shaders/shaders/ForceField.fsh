precision mediump float;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
varying vec2 v_uv0;
varying vec2 v_uv1;
varying vec4 v_color;

// Two layers scrolling against each other.
void main() {
  vec4 layers = texture2D(u_texture0, v_uv0) + texture2D(u_texture1, v_uv1);
  gl_FragColor = min(layers, 1.0) * v_color;
}
