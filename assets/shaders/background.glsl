// The play field's backdrop: a vertical gradient from deep navy to plum, in screen space, that
// warms as the ball climbs. _LowerBound is minus the ball's height through the level: 0 at the
// bottom of the level, -1 at the top. _Hue turns its colours round the colour wheel (in turns:
// each chapter of levels has its own). The material colour tints it.
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
uniform mat4 u_ViewProj;
uniform mat4 u_Model;
void main() { gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0); }
#endif

#ifdef FRAGMENT
precision highp float;
uniform vec4 u_Color;
uniform vec2 u_ScreenSize;
uniform float _LowerBound;
uniform float _Hue;
out vec4 o_Color;

const vec3 kLow = vec3(0.030, 0.035, 0.120);
const vec3 kMid = vec3(0.095, 0.055, 0.235);
const vec3 kHigh = vec3(0.250, 0.075, 0.300);

void main() {
  vec2 screen = gl_FragCoord.xy / u_ScreenSize;
  float climbed = clamp(-_LowerBound, 0.0, 1.0);
  float t = clamp(climbed * 0.65 + screen.y * 0.35, 0.0, 1.0);
  vec3 color = t < 0.5 ? mix(kLow, kMid, t * 2.0) : mix(kMid, kHigh, t * 2.0 - 1.0);
  // A rotation about the grey axis keeps brightness and turns the hue.
  float angle = _Hue * 6.2831853;
  vec3 grey = vec3(0.57735027);
  color = color * cos(angle) + cross(grey, color) * sin(angle) +
          grey * dot(grey, color) * (1.0 - cos(angle));
  color = max(color, vec3(0.0));
  vec2 fromCentre = (screen - 0.5) * vec2(1.3, 0.9);
  color *= 1.0 - 0.45 * dot(fromCentre, fromCentre);
  // Half a step of noise hides the banding of 8-bit colour.
  float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
  color += (noise - 0.5) / 255.0;
  o_Color = vec4(color * u_Color.rgb, u_Color.a);
}
#endif
