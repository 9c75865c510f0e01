// Every program computes the position alike: an x-ray silhouette must meet
// the depth its instance's own draw left exactly.
invariant gl_Position;
uniform mat4 u_ModelViewProjection;
attribute vec4 attribPos;

void main() {
  gl_Position = u_ModelViewProjection * attribPos;
}
