// Walls. Each straight is a quad and each arc one triangle larger than its band; the vertex
// channels say, per pixel, where across the band and how far along the wall it lies:
//   band  = (|uv2| - uv.x) / uv.y: +1 on the inner edge, 0 on the centre line, -1 on the outer
//           edge, beyond 1 in magnitude off the band (not drawn);
//   along = centre-line distance from the wall's start, mesh units: uv4.x + color.r * uv4.y on
//           straights (color.a = 1), uv4.x + (theta / angle) * uv4.y on arcs (color.a = 0),
//           theta measured about the arc's centre from its start radius.
// _MaxDistance >= 0 draws the wall only up to that distance (the reveal); -1 draws it whole.
// Look: the wall colour, darker towards the outer edge, with a bright line on the inner side
// (the side the ball runs on) and a brighter tip while the wall grows.
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec2 a_Uv2;
layout(location = 4) in vec2 a_Uv3;
layout(location = 5) in vec2 a_Uv4;
uniform mat4 u_ViewProj;
uniform mat4 u_Model;
out vec4 v_Color;
out vec2 v_Uv;
out vec2 v_Uv2;
out vec2 v_Uv3;
out vec2 v_Uv4;
void main() {
  v_Color = a_Color;
  v_Uv = a_Uv;
  v_Uv2 = a_Uv2;
  v_Uv3 = a_Uv3;
  v_Uv4 = a_Uv4;
  gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0);
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform vec4 u_Color;
uniform float _MaxDistance;
in vec4 v_Color;
in vec2 v_Uv;
in vec2 v_Uv2;
in vec2 v_Uv3;
in vec2 v_Uv4;
out vec4 o_Color;

// How much of the pixel lies where the signed value d is negative, over about one pixel.
float Coverage(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0); }

float AlongCentreLine() {
  if (v_Color.a > 0.5) return v_Uv4.x + v_Color.r * v_Uv4.y;
  // Arcs: uv.y < 0 on left turns. uv3.y = 1 / sin(angle), angle at most 90 degrees.
  float theta = v_Uv.y < 0.0 ? atan(v_Uv2.y, v_Uv2.x) : atan(v_Uv2.y, -v_Uv2.x);
  float angle = asin(clamp(1.0 / v_Uv3.y, -1.0, 1.0));
  return v_Uv4.x + theta / max(angle, 1e-6) * v_Uv4.y;
}

void main() {
  // Derivatives first, while every pixel of the quad is still running.
  float band = (length(v_Uv2) - v_Uv.x) / v_Uv.y;
  float along = AlongCentreLine();
  float alpha = Coverage(abs(band) - 1.0);
  float tip = 0.0;
  if (_MaxDistance >= 0.0) {
    alpha *= Coverage(along - _MaxDistance);
    tip = 1.0 - smoothstep(0.0, 18.0, _MaxDistance - along);
  }
  if (alpha <= 0.0) discard;

  // Across the band: dim at the outer edge, full colour in the middle, then a glow that ends
  // in a white line along the inner edge, the side the ball runs on.
  vec3 base = u_Color.rgb;
  vec3 color = base * mix(0.42, 0.95, smoothstep(-1.0, 0.3, band));
  color = mix(color, mix(base, vec3(1.0), 0.45), smoothstep(0.2, 0.6, band));
  color = mix(color, vec3(1.0), 0.85 * smoothstep(0.58, 0.8, band));
  color *= 1.0 - 0.4 * (1.0 - smoothstep(-0.95, -0.7, band));
  color = mix(color, vec3(1.0), 0.6 * tip);
  o_Color = vec4(color, alpha * u_Color.a);
}
#endif
