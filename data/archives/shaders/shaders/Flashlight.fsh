#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture0;
uniform sampler2D u_texLightMap;
uniform sampler2D u_texSpotLight;
uniform vec4 u_colLight;
uniform vec4 u_colShadowMap;
uniform vec4 u_colColor;
varying vec2 v_uv0;
varying vec2 v_lightMapUV;
varying vec3 v_normal;
varying vec3 v_lightDir;
varying vec3 v_viewDir;
varying vec4 v_shadow;

vec3 SafeNormalize(vec3 v) {
  return v * inversesqrt(max(dot(v, v), 1.0e-8));
}

void main() {
  // The beam's texture, shaped by the spot light's, fading where the cone
  // is seen edge-on.
  vec4 texel = texture2D(u_texture0, v_uv0) * texture2D(u_texSpotLight, v_uv0);
  float facing = abs(dot(SafeNormalize(v_normal), SafeNormalize(v_viewDir)));
  gl_FragColor = vec4(texel.rgb * u_colColor.rgb, texel.a * u_colColor.a * facing);
}
