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
uniform sampler2D u_texShadowMap;

// 1 where the light reaches the point, 0 where the shadow map holds
// something nearer to the light; points outside the map are lit.
float Shadow() {
  vec3 map = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
  if (any(lessThan(map.xy, vec2(0.0))) || any(greaterThan(map.xy, vec2(1.0)))) return 1.0;
  return map.z - 0.005 > texture2D(u_texShadowMap, map.xy).r ? 0.0 : 1.0;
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

void main() {
  vec4 texel = texture2D(u_texture0, v_uv0);
  float shadow = Shadow();
  // A distance field in the alpha: a crisp edge at one half.
  float edge = smoothstep(0.45, 0.55, texel.a);
  gl_FragColor = vec4(u_colColor.rgb * Light(shadow), edge * u_colColor.a);
}
