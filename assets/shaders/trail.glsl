// Trails: a ribbon whose vertex colour fades from the trail's start to its end colour with a
// point's age (uv.x, 0 new to 1 old), soft across its width (uv.y from -1 to 1).
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in vec2 a_Uv;
uniform mat4 u_ViewProj;
uniform mat4 u_Model;
out vec4 v_Color;
out vec2 v_Uv;
void main() {
  v_Color = a_Color;
  v_Uv = a_Uv;
  gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0);
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform vec4 u_Color;
in vec4 v_Color;
in vec2 v_Uv;
out vec4 o_Color;
void main() {
  float across = 1.0 - v_Uv.y * v_Uv.y;
  vec4 c = v_Color * u_Color;
  o_Color = vec4(c.rgb, c.a * across);
}
#endif
