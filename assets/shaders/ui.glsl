// The UI: quads in screen pixels, filled per quad (v_Fill.x) with a solid colour (0), a
// procedural sprite shape (1, v_Fill.y the shape index, as in sprite.glsl), a picture (2), a
// glyph of the font's signed-distance atlas (3) or a rounded rectangle (4: v_Uv the offset
// from its centre, v_Fill.y the corner radius, v_Rounded its half size and outline width). Distances and shapes are antialiased over
// one screen pixel whatever the scale, so text stays crisp at every size.
#ifdef VERTEX
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec2 a_Uv2;
layout(location = 4) in vec2 a_Uv3;
layout(location = 5) in vec2 a_Uv4;
uniform mat4 u_ViewProj;
out vec2 v_Uv;
out vec4 v_Color;
flat out vec2 v_Fill;
flat out vec3 v_Rounded;
void main() {
  v_Uv = a_Uv;
  v_Color = a_Color;
  v_Fill = a_Uv2;
  v_Rounded = vec3(a_Uv3, a_Uv4.x);
  gl_Position = u_ViewProj * vec4(a_Position, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D u_Texture;
in vec2 v_Uv;
in vec4 v_Color;
flat in vec2 v_Fill;
flat in vec3 v_Rounded;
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

// The shapes of sprite.glsl, over uv 0..1.
float Shape(int shape, vec2 uv) {
  vec2 p = uv * 2.0 - 1.0;
  float r = length(p);
  if (shape == 1) return Coverage(abs(r - 0.8) - 0.2);
  if (shape == 2) {
    float f = 1.0 - smoothstep(0.0, 1.0, r);
    return f * f;
  }
  if (shape == 3) return Coverage(Star(p, 0.95, 0.45));
  if (shape == 4) return Coverage(length(max(abs(p) - 0.85, 0.0)) - 0.15);
  if (shape == 5) {
    float core = pow(max(0.0, 1.0 - r * 1.6), 2.0);
    vec2 a = abs(p);
    float rays = exp(-a.y * 22.0) * (1.0 - a.x) + exp(-a.x * 22.0) * (1.0 - a.y);
    return clamp(core + rays, 0.0, 1.0);
  }
  if (shape == 6) return 1.0 - uv.y;
  return Coverage(r - 1.0);
}

void main() {
  int fill = int(v_Fill.x + 0.5);
  vec3 rgb = v_Color.rgb;
  float alpha = 1.0;
  if (fill == 1) {
    alpha = Shape(int(v_Fill.y + 0.5), v_Uv);
  } else if (fill == 2) {
    vec4 t = texture(u_Texture, v_Uv);
    rgb *= t.rgb;
    alpha = t.a;
  } else if (fill == 3) {
    // 128/255 is the glyph's edge; the field rises by 1/6 of its range per atlas pixel inward.
    float d = texture(u_Texture, v_Uv).r - 128.0 / 255.0;
    alpha = clamp(0.5 + d / max(fwidth(d), 1e-5), 0.0, 1.0);
  } else if (fill == 4) {
    float r = v_Fill.y;
    vec2 q = abs(v_Uv) - (v_Rounded.xy - r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float w = v_Rounded.z;
    if (w > 0.0) d = abs(d + 0.5 * w) - 0.5 * w;  // a band inside the edge
    alpha = Coverage(d);
  }
  alpha *= v_Color.a;
  if (alpha <= 0.0) discard;
  o_Color = vec4(rgb, alpha);
}
#endif
