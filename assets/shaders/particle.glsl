// Particles: one batch of quads per emitter. Each vertex carries its particle's colour (a_Color),
// its corner's uv (0 to 1) and the sprite's shape index (a_Uv2.x), drawn with the soft shapes
// of sprite.glsl: 0 circle, 1 ring, 2 disc-soft (a glow), 3 star, 4 square, 5 spark. u_Color is
// the material's colour.
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec2 a_Uv2;
uniform mat4 u_ViewProj;
uniform mat4 u_Model;
out vec4 v_Color;
out vec2 v_Uv;
flat out int v_Shape;
void main() {
  v_Color = a_Color;
  v_Uv = a_Uv;
  v_Shape = int(a_Uv2.x + 0.5);
  gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0);
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform vec4 u_Color;
in vec4 v_Color;
in vec2 v_Uv;
flat in int v_Shape;
out vec4 o_Color;

float Coverage(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0); }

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
  if (v_Shape == 1) {
    alpha = Coverage(abs(r - 0.8) - 0.2);
  } else if (v_Shape == 2) {
    float f = 1.0 - smoothstep(0.0, 1.0, r);
    alpha = f * f;
  } else if (v_Shape == 3) {
    alpha = Coverage(Star(p, 0.95, 0.45));
  } else if (v_Shape == 4) {
    alpha = Coverage(length(max(abs(p) - 0.85, 0.0)) - 0.15);
  } else if (v_Shape == 5) {
    float core = pow(max(0.0, 1.0 - r * 1.6), 2.0);
    vec2 a = abs(p);
    float rays = exp(-a.y * 22.0) * (1.0 - a.x) + exp(-a.x * 22.0) * (1.0 - a.y);
    alpha = clamp(core + rays, 0.0, 1.0);
  } else {
    alpha = Coverage(r - 1.0);
  }
  if (alpha <= 0.0) discard;
  vec4 c = v_Color * u_Color;
  o_Color = vec4(c.rgb, c.a * alpha);
}
#endif
