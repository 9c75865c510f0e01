precision mediump float;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
varying vec2 v_uv0;
varying vec2 v_uvEnv;

// The surface times its environment, masked by the third texture.
void main() {
  gl_FragColor = texture2D(u_texture0, v_uv0) * texture2D(u_texture1, v_uvEnv) * texture2D(u_texture2, v_uv0);
}
