uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;
uniform vec4 u_color;
attribute vec4 attribColor;
varying vec4 v_color;

void main() {
  v_color = attribColor * u_color;
  gl_Position = u_ModelViewProjection * attribPos;
}
