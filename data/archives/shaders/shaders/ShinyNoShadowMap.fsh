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

// No shadow map: the light reaches everything.
float Shadow() {
  return 1.0;
}

vec3 SafeNormalize(vec3 v) {
  return v * inversesqrt(max(dot(v, v), 1.0e-8));
}

// The shadow colour everywhere, the light colour's excess where the surface
// faces the light and is not in shadow; the light map tints both.
vec3 Light(float shadow) {
  float diffuse = max(dot(SafeNormalize(v_normal), SafeNormalize(v_lightDir)), 0.0);
  vec3 light = u_colShadowMap.rgb + u_colLight.rgb * (diffuse * shadow);
  return light * texture2D(u_texLightMap, v_lightMapUV).rgb;
}

// A tight highlight where the light mirrors towards the viewer.
vec3 Specular(float shadow) {
  vec3 halfway = SafeNormalize(SafeNormalize(v_lightDir) + SafeNormalize(v_viewDir));
  float shine = pow(max(dot(SafeNormalize(v_normal), halfway), 0.0), 24.0);
  return u_colLight.rgb * (0.6 * shine * shadow);
}

void main() {
  vec4 texel = texture2D(u_texture0, v_uv0);
  float shadow = Shadow();
  vec3 colour = texel.rgb * u_colColor.rgb * Light(shadow);
  colour += Specular(shadow);
  gl_FragColor = vec4(colour, texel.a * u_colColor.a);
}
