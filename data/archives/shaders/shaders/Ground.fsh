#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texLightMap;
uniform sampler2D u_texShadowMap;
uniform vec4 u_colLight;
uniform vec4 u_colShadowMap;
varying vec2 v_uv0;
varying vec2 v_uv1;
varying vec2 v_lightMapUV;
varying vec4 v_color;
varying vec4 v_shadow;
varying float v_diffuse;

// 1 where the light reaches the point, 0 where the shadow map holds
// something nearer to the light; points outside the map are lit.
float Shadow() {
  vec3 map = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
  if (any(lessThan(map.xy, vec2(0.0))) || any(greaterThan(map.xy, vec2(1.0)))) return 1.0;
  return map.z - 0.005 > texture2D(u_texShadowMap, map.xy).r ? 0.0 : 1.0;
}

void main() {
  // The vertex colour's alpha blends the two ground textures.
  vec4 ground = mix(texture2D(u_texture0, v_uv0), texture2D(u_texture1, v_uv1), v_color.a);
  vec3 light = u_colShadowMap.rgb + u_colLight.rgb * (v_diffuse * Shadow());
  light *= texture2D(u_texLightMap, v_lightMapUV).rgb;
  gl_FragColor = vec4(ground.rgb * v_color.rgb * light, 1.0);
}
