precision mediump float;
uniform sampler2D u_texture0;
uniform vec4 u_colorShield;
uniform vec4 u_colorImpact;
// Direction of each hit and, in w, how far its ring has spread (0 to 1).
uniform vec4 u_hitDirections[8];
uniform int u_numHits;
uniform float u_visibility;
varying vec2 v_uv0;
varying vec3 v_direction;
varying vec4 v_color;

void main() {
  vec3 direction = v_direction * inversesqrt(max(dot(v_direction, v_direction), 1.0e-8));
  float rings = 0.0;
  for (int i = 0; i < 8; ++i) {
    if (i >= u_numHits) break;
    vec4 hit = u_hitDirections[i];
    vec3 towards = hit.xyz * inversesqrt(max(dot(hit.xyz, hit.xyz), 1.0e-8));
    // A ring around the point of impact that widens as it fades.
    float distance = 1.0 - dot(direction, towards);
    rings += (1.0 - hit.w) * exp(-abs(distance - hit.w) * 24.0);
  }
  vec4 shell = u_colorShield * texture2D(u_texture0, v_uv0) * v_color * u_visibility;
  gl_FragColor = shell + u_colorImpact * min(rings, 1.0);
}
