// Procedural sprites on a unit quad, shaped by signed distances (antialiased over a pixel):
// u_Shape 0 circle, 1 ring, 2 disc-soft (a glow), 3 star, 4 square (slightly rounded),
// 5 spark (a glowing core with four rays), 6 gradient (opaque at the bottom edge, clear at
// the top). u_Color is the sprite's colour times the renderer's and the material's.
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
uniform mat4 u_ViewProj;
uniform mat4 u_Model;
out vec2 v_Uv;
void main() {
  v_Uv = a_Uv;
  gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0);
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform vec4 u_Color;
uniform int u_Shape;
in vec2 v_Uv;
out vec4 o_Color;

float Coverage(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0); }

// Five-pointed star of outer radius r; rf sets how deep the points are cut.
float Star(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994, -0.587785252);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}

void main() {
  vec2 p = v_Uv * 2.0 - 1.0;
  float r = length(p);
  float alpha;
  if (u_Shape == 1) {
    alpha = Coverage(abs(r - 0.8) - 0.2);
  } else if (u_Shape == 2) {
    float f = 1.0 - smoothstep(0.0, 1.0, r);
    alpha = f * f;
  } else if (u_Shape == 3) {
    alpha = Coverage(Star(p, 0.95, 0.45));
  } else if (u_Shape == 4) {
    alpha = Coverage(length(max(abs(p) - 0.85, 0.0)) - 0.15);
  } else if (u_Shape == 5) {
    float core = pow(max(0.0, 1.0 - r * 1.6), 2.0);
    vec2 a = abs(p);
    float rays = exp(-a.y * 22.0) * (1.0 - a.x) + exp(-a.x * 22.0) * (1.0 - a.y);
    alpha = clamp(core + rays, 0.0, 1.0);
  } else if (u_Shape == 6) {
    alpha = 1.0 - v_Uv.y;
  } else {
    alpha = Coverage(r - 1.0);
  }
  if (alpha <= 0.0) discard;
  o_Color = vec4(u_Color.rgb, u_Color.a * alpha);
}
#endif
