uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;

void main() {
  gl_Position = u_ModelViewProjection * attribPos;
}
