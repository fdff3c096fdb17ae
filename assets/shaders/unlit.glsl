// Unlit meshes: vertex colour times the material colour. The fallback for materials whose
// shader is missing.
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Color;
uniform mat4 u_ViewProj;
uniform mat4 u_Model;
out vec4 v_Color;
void main() {
  v_Color = a_Color;
  gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0);
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform vec4 u_Color;
in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = v_Color * u_Color; }
#endif
