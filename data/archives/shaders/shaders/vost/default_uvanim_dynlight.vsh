uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
uniform vec2 u_v2TranslateUV0;
uniform vec2 u_v2ScaleUV0;
uniform vec4 u_v4Point;
uniform vec3 u_v3Attenuation;
uniform vec3 u_v3Ambient;
uniform vec3 u_v3Diffuse;
uniform vec3 u_v3Specular;
uniform vec3 u_v3ViewPos;
attribute vec3 attribNormal;

// Light 0 in object space: u_v4Point is a point light's position (w 1) or
// the direction towards a directional light (w 0).
vec4 Light(vec3 position, vec3 normal) {
  vec3 toLight = u_v4Point.xyz - position * u_v4Point.w;
  float distance = length(toLight);
  vec3 l = distance > 0.0 ? toLight / distance : vec3(0.0, 0.0, 1.0);
  float falloff = dot(u_v3Attenuation, vec3(1.0, distance, distance * distance));
  float attenuation = (u_v4Point.w > 0.0 && falloff > 0.0) ? 1.0 / falloff : 1.0;
  vec3 n = dot(normal, normal) > 0.0 ? normalize(normal) : vec3(0.0, 0.0, 1.0);
  float diffuse = max(dot(n, l), 0.0);
  vec3 e = u_v3ViewPos - position;
  vec3 h = l + (dot(e, e) > 0.0 ? normalize(e) : n);
  float specular = diffuse > 0.0 && dot(h, h) > 0.0 ? pow(max(dot(n, normalize(h)), 0.0), 16.0) : 0.0;
  return vec4(u_v3Ambient + (u_v3Diffuse * diffuse + u_v3Specular * specular) * attenuation, 1.0);
}
attribute vec2 attribUV0;
varying vec4 v_color;
varying vec2 v_uv0;

void main() {
  v_color = Light(attribPos.xyz, attribNormal);
  v_uv0 = attribUV0 * u_v2ScaleUV0 + u_v2TranslateUV0;
  gl_Position = u_ModelViewProjection * attribPos;
}
