#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture0;
uniform sampler2D u_texSmoke;
uniform vec4 u_colColor;
varying vec2 v_uv0;
varying vec2 v_smokeUV0;
varying vec2 v_smokeUV1;
varying vec4 v_colour;

void main() {
  // The light's spot shapes each slice of the beam and the smoke thins it;
  // a missing texture samples white and leaves the beam whole.
  float spot = texture2D(u_texture0, v_uv0).a;
  float smoke = texture2D(u_texSmoke, v_smokeUV0).a * texture2D(u_texSmoke, v_smokeUV1).a;
  float strength = spot * (0.25 + 0.75 * smoke);
  gl_FragColor = vec4(v_colour.rgb * u_colColor.rgb * strength, v_colour.a * u_colColor.a);
}
