uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
uniform vec3 u_v3ViewPos;
uniform vec3 u_v3ViewUp;
uniform vec3 u_v3ViewLeft;
attribute vec2 attribUV0;
attribute vec3 attribNormal;
varying vec2 v_uv0;
varying vec2 v_uvEnv;

// The environment is looked up along the reflected view ray, in the eye's
// left and up axes.
void main() {
  vec3 n = dot(attribNormal, attribNormal) > 0.0 ? normalize(attribNormal) : vec3(0.0, 0.0, 1.0);
  vec3 view = attribPos.xyz - u_v3ViewPos;
  vec3 r = reflect(dot(view, view) > 0.0 ? normalize(view) : -n, n);
  v_uvEnv = vec2(dot(r, u_v3ViewLeft), dot(r, u_v3ViewUp)) * 0.5 + 0.5;
  v_uv0 = attribUV0;
  gl_Position = u_ModelViewProjection * attribPos;
}
