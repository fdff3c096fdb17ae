#include "platform/backends/sdl/sdl_backend.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/backends/gl/gl.h"
#include "platform/backends/gl/gl_renderer.h"
#include "platform/core/app_pause.h"
#include "platform/core/frame_clock.h"
#include "platform/core/frame_pacer.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/png.h"
#include "platform/render/render.h"
#include "platform/services/services.h"

namespace {

// Touch ids the game sees: the mouse is finger 0, real fingers take 1..kMaxFingers.
constexpr int kMouseFinger = 0;
constexpr int kMaxFingers = 10;

}  // namespace

struct SdlBackend::Impl {
  SdlBackend* owner = nullptr;  // the backend that owns this, for its platform's rules
  SdlBackendConfig config;
  Uint32 subsystems = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_GameController* controller = nullptr;
  SDL_JoystickID controllerId = -1;
  std::unique_ptr<GlRenderer> renderer;
  int drawableWidth = 1, drawableHeight = 1;
  int windowWidth = 1, windowHeight = 1;
  PixelRect column;  // the main camera's column of the drawable: what the game sees as Screen
  FrameClock clock{0.0, 0.0};
  FramePacer pacer{true, 0.0};
  bool paced = false;                 // frames are capped at the display's refresh rate
  double refreshPeriod = 1.0 / 60.0;  // seconds per refresh of the window's display
  ApplicationPause* pause = nullptr;  // non-owning; the engine's
  bool watching = false;              // WatchLifecycle is installed
  bool mouseDown = false;
  bool placed = false;     // the window has been placed and shown (or needs no placing)
  DesktopRect normalRect;  // its last size and place while neither fullscreen nor maximised
  std::array<SDL_FingerID, kMaxFingers> fingers{};  // SDL finger of each game finger slot
  std::array<bool, kMaxFingers> fingerUsed{};

  ~Impl();
  static double Now();
  static int SDLCALL WatchLifecycle(void* self, SDL_Event* e);
  void ReleaseInput(InputState& input);
  void UpdateSize();
  void UpdateColumn();
  void UpdateRefreshPeriod();
  void FollowNormalRect();
  WindowFrame Frame() const;
  Vector2 WindowToScreen(float x, float y) const;
  int FingerSlot(SDL_FingerID id, bool claim);
  void OpenFirstController();
  void HandleEvent(const SDL_Event& e, InputState& input);
  void HandleKey(const SDL_KeyboardEvent& key, InputState& input);
};

SdlBackend::Impl::~Impl() {
  // Goes first, because the watch holds `this` and destroying the window can still raise window
  // events. SDL finds the watch by the same function and pointer that Create registered.
  if (watching) SDL_DelEventWatch(&Impl::WatchLifecycle, this);
  if (context) {
    // GL deletes objects in whichever context is current, so this one must be current before the
    // renderer goes.
    SDL_GL_MakeCurrent(window, context);
    renderer.reset();  // its GL objects go while the context still exists
    SDL_GL_DeleteContext(context);
  }
  if (controller) SDL_GameControllerClose(controller);
  if (window) SDL_DestroyWindow(window);
  // SDL's video and its GL library stay loaded for the rest of the process: unloading the GL
  // driver leaves its own allocations behind, as leaks no tool can attribute any more. A later
  // backend reuses both.
}

// Seconds on SDL's performance counter. Its zero point is arbitrary, so only the difference
// between two calls has a meaning.
double SdlBackend::Impl::Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

// Called by SDL as each event is queued, so a pause starts inside the browser's own
// visibilitychange or blur event (the page's frames stop right after it) rather than at the
// next frame, which a hidden page never gets.
int SDLCALL SdlBackend::Impl::WatchLifecycle(void* self, SDL_Event* e) {
  auto* impl = static_cast<Impl*>(self);
  if (!impl->pause) return 0;
  using Reason = ApplicationPause::Reason;
  ApplicationPause& pause = *impl->pause;
  if (e->type == SDL_APP_WILLENTERBACKGROUND || e->type == SDL_APP_DIDENTERBACKGROUND) {
    pause.Set(Reason::Background, true);
  } else if (e->type == SDL_APP_DIDENTERFOREGROUND) {
    pause.Set(Reason::Background, false);
  } else if (e->type == SDL_WINDOWEVENT) {
    switch (e->window.event) {
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_SHOWN:
        pause.Set(Reason::Hidden, e->window.event == SDL_WINDOWEVENT_HIDDEN);
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        pause.Set(Reason::Minimised, e->window.event == SDL_WINDOWEVENT_MINIMIZED);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        if (impl->owner && impl->owner->PausesOnFocusLoss()) pause.Set(Reason::FocusLost, true);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        pause.Set(Reason::FocusLost, false);
        break;
      default:
        break;
    }
  }
  return 0;
}

// Clears the backend's own records together with the game's. A finger still on the glass loses its
// slot, so its later motion and lift are ignored until it touches down again.
void SdlBackend::Impl::ReleaseInput(InputState& input) {
  input.ReleaseAll();
  mouseDown = false;
  fingerUsed.fill(false);
}

void SdlBackend::Impl::UpdateSize() {
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  drawableWidth = std::max(1, drawableWidth);
  drawableHeight = std::max(1, drawableHeight);
  UpdateColumn();
}

// The game sees the column of the drawable that its camera's design takes, the rest of the
// window being the backdrop's (a portrait game in a landscape window).
void SdlBackend::Impl::UpdateColumn() {
  const Camera* camera = Camera::main();
  column = camera ? camera->ViewColumn(drawableWidth, drawableHeight)
                  : PixelRect{0, 0, drawableWidth, drawableHeight};
  Screen::SetSize(column.width, column.height);
}

void SdlBackend::Impl::UpdateRefreshPeriod() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  const bool known =
      display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
  refreshPeriod = 1.0 / (known ? mode.refresh_rate : 60);
}

// Remembers the window's own size and place; a fullscreen or maximised window keeps the last.
void SdlBackend::Impl::FollowNormalRect() {
  const Uint32 flags = SDL_GetWindowFlags(window);
  if (flags &
      (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
    return;
  SDL_GetWindowPosition(window, &normalRect.x, &normalRect.y);
  SDL_GetWindowSize(window, &normalRect.width, &normalRect.height);
}

WindowFrame SdlBackend::Impl::Frame() const {
  WindowFrame f;
  if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) f = {};
  return f;
}

// Window coordinates (points, origin top left) to the game's screen pixels: the column's, with
// the origin at its bottom left (outside the column they run past its edges).
Vector2 SdlBackend::Impl::WindowToScreen(float x, float y) const {
  const float sx = static_cast<float>(drawableWidth) / static_cast<float>(std::max(1, windowWidth));
  const float sy =
      static_cast<float>(drawableHeight) / static_cast<float>(std::max(1, windowHeight));
  return {x * sx - static_cast<float>(column.x),
          static_cast<float>(drawableHeight) - y * sy - static_cast<float>(column.y)};
}

// Maps SDL's finger id to a slot from 0 to 9 that stays the same until the finger lifts. A known
// id keeps its slot even with `claim`; a new one takes the lowest free slot, so slots are reused.
// Without `claim` an unknown finger gives -1.
int SdlBackend::Impl::FingerSlot(SDL_FingerID id, bool claim) {
  for (int i = 0; i < kMaxFingers; ++i)
    if (fingerUsed[i] && fingers[i] == id) return i;
  if (!claim) return -1;
  for (int i = 0; i < kMaxFingers; ++i) {
    if (!fingerUsed[i]) {
      fingerUsed[i] = true;
      fingers[i] = id;
      return i;
    }
  }
  return -1;  // more fingers than slots: the extra ones are ignored
}

void SdlBackend::Impl::OpenFirstController() {
  // One controller is used at a time, so a second one plugged in changes nothing while the first
  // is open.
  if (controller || !(subsystems & SDL_INIT_GAMECONTROLLER)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    controller = SDL_GameControllerOpen(i);
    // A controller that fails to open does not end the search; the next index is tried.
    if (controller) {
      controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      return;
    }
  }
}

namespace {

KeyCode KeyOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // the phone's back key
      return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
    case SDLK_LGUI:  // the Mac's command key
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
    case SDLK_RGUI:
      return KeyCode::RightControl;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_r:
      return KeyCode::R;
    case SDLK_y:
      return KeyCode::Y;
    case SDLK_z:
      return KeyCode::Z;
    default:
      return KeyCode::None;
  }
}

// The game controller's buttons as the game's keys: A presses, B is the back key, the D-pad
// moves like the arrow keys, the shoulders browse.
KeyCode ButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return KeyCode::JoystickButton0;
    case SDL_CONTROLLER_BUTTON_B:
      return KeyCode::Escape;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return KeyCode::UpArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return KeyCode::DownArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return KeyCode::LeftArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return KeyCode::RightArrow;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return KeyCode::JoystickButton4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return KeyCode::JoystickButton5;
    default:
      return KeyCode::None;
  }
}

}  // namespace

void SdlBackend::Impl::HandleKey(const SDL_KeyboardEvent& key, InputState& input) {
  if (key.keysym.sym == SDLK_F11) {
    if (key.type == SDL_KEYDOWN && !key.repeat) {
      const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    return;
  }
  const KeyCode code = KeyOf(key.keysym.sym);
  // A held key repeats only as a move of the focus; everything else takes one press per press.
  const bool moves = code == KeyCode::UpArrow || code == KeyCode::DownArrow ||
                     code == KeyCode::LeftArrow || code == KeyCode::RightArrow ||
                     code == KeyCode::Tab;
  if (code == KeyCode::None || (key.repeat && !(moves && key.type == SDL_KEYDOWN))) return;
  if (key.type == SDL_KEYDOWN) {
    if (key.repeat) input.KeyUp(code);  // a repeat is one more press
    input.KeyDown(code);
  } else {
    input.KeyUp(code);
  }
}

// The one place SDL events become the game's input; a long switch by nature.
void SdlBackend::Impl::HandleEvent(const SDL_Event& e, InputState& input) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(e.key, input);
      break;

    // The left mouse button is one touch; SDL's copies of real touches are skipped.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown = true;
      input.KeyDown(KeyCode::Mouse0);
      input.TouchDown(kMouseFinger, WindowToScreen(static_cast<float>(e.button.x),
                                                   static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      input.PointerMoved();
      if (!mouseDown) break;
      if (e.motion.xrel == 0 && e.motion.yrel == 0) break;  // a held mouse stays stationary
      input.TouchMove(kMouseFinger, WindowToScreen(static_cast<float>(e.motion.x),
                                                   static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (!mouseDown) break;
      mouseDown = false;
      input.KeyUp(KeyCode::Mouse0);
      input.TouchUp(kMouseFinger,
                    WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;

    // Touch positions come normalised to the window, origin top left.
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's copy of the mouse
      const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (slot < 0) break;
      const Vector2 p{
          e.tfinger.x * static_cast<float>(drawableWidth) - static_cast<float>(column.x),
          (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight) - static_cast<float>(column.y)};
      const int id = slot + 1;
      if (e.type == SDL_FINGERDOWN) {
        input.TouchDown(id, p);
      } else if (e.type == SDL_FINGERMOTION) {
        if (e.tfinger.dx != 0.0f || e.tfinger.dy != 0.0f) input.TouchMove(id, p);
      } else {
        input.TouchUp(id, p);
        fingerUsed[static_cast<size_t>(slot)] = false;
      }
      break;
    }

    case SDL_CONTROLLERDEVICEADDED:
      OpenFirstController();
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller && e.cdevice.which == controllerId) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
        for (Uint8 b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
          if (const KeyCode code = ButtonOf(b); code != KeyCode::None) input.KeyUp(code);
        OpenFirstController();
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const KeyCode code = ButtonOf(e.cbutton.button);
      if (!controller || e.cbutton.which != controllerId || code == KeyCode::None) break;
      if (e.type == SDL_CONTROLLERBUTTONDOWN)
        input.KeyDown(code);
      else
        input.KeyUp(code);
      break;
    }

    // Losing focus lets go of everything, so no key or touch stays held while away.
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseInput(input);
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        UpdateSize();
      } else if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        UpdateRefreshPeriod();
      }
      if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        FollowNormalRect();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      ReleaseInput(input);
      break;
    default:
      break;
  }
}

// ---- SdlBackend -----------------------------------------------------------------------------

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendConfig& config, std::string& error) {
  ImplPtr impl = Open(config, error);
  if (!impl) return nullptr;
  return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::ImplPtr SdlBackend::Open(const SdlBackendConfig& config, std::string& error) {
  ImplPtr impl(new Impl());
  impl->config = config;
  if (config.offscreen)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  // Mouse and touch are kept apart here; the game merges them itself.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL: cannot start video: ") + SDL_GetError();
    return nullptr;
  }
  impl->subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  // Loaded once and kept: SDL unloads the GL library with its last window otherwise.
  static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  if (!glLoaded) {
    error = std::string("GL: cannot load the OpenGL ES library: ") + SDL_GetError();
    return nullptr;
  }
  if (!config.scriptedHold && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    impl->subsystems |= SDL_INIT_GAMECONTROLLER;
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);  // the picture is blitted into it

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const bool placing = config.placeWindow && !config.offscreen;
  if (placing) flags |= SDL_WINDOW_HIDDEN;
  impl->window =
      SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(1, config.width), std::max(1, config.height), flags);
  if (!impl->window) {
    error = std::string("SDL: cannot open the window: ") + SDL_GetError();
    return nullptr;
  }
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    error = std::string("GL: cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  // A repeatable run (--dt) and the offscreen driver draw as fast as they can; a player's window
  // shows one frame per refresh: by vsync when the driver keeps to it, else by sleeping. The
  // browser paces its own frames.
  const bool realTime = config.fixedDt <= 0.0 && !config.offscreen;
  const bool vsync = config.vsync && realTime && SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync) SDL_GL_SetSwapInterval(0);
#ifndef __EMSCRIPTEN__
  impl->paced = realTime;
#endif
  impl->pacer = FramePacer(vsync, Impl::Now());
  impl->UpdateRefreshPeriod();
  impl->renderer = std::make_unique<GlRenderer>();
  impl->UpdateSize();
  impl->OpenFirstController();
  impl->clock = FrameClock(config.fixedDt, Impl::Now());
  SDL_AddEventWatch(&Impl::WatchLifecycle, impl.get());
  impl->watching = true;
  impl->placed = !placing;
  impl->FollowNormalRect();
  return impl;
}

void SdlBackend::ImplDeleter::operator()(Impl* impl) const {
  delete impl;
}

SdlBackend::SdlBackend(ImplPtr impl) : mImpl(std::move(impl)) {
  mImpl->owner = this;
}
SdlBackend::~SdlBackend() = default;

void SdlBackend::AttachApplicationPause(ApplicationPause& pause) {
  Backend::AttachApplicationPause(pause);
  // Kept a second time because the static watch callback receives the Impl, not the backend.
  mImpl->pause = &pause;
}

bool SdlBackend::PollEvents(InputState& input, int frame) {
  if (!mImpl->placed) PlaceWindow(std::nullopt);
  bool keepGoing = true;
  SDL_Event e;
  const bool scripted = static_cast<bool>(mImpl->config.scriptedHold);
  mImpl->UpdateColumn();  // the camera may have come or gone with a scene
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT)
      keepGoing = false;
    else if (!scripted)
      mImpl->HandleEvent(e, input);
  }
  // Each back press from outside the window (a page's back gesture) is a press of the back
  // key, down and up within the frame.
  for (int n = TakeBackPresses(); n > 0; --n) {
    input.KeyDown(KeyCode::Escape);
    input.KeyUp(KeyCode::Escape);
  }
  if (scripted) {
    if (mImpl->config.scriptedHold(frame))
      input.KeyDown(KeyCode::Space);
    else
      input.KeyUp(KeyCode::Space);
  }
  if (mPause) {
    mPause->Set(ApplicationPause::Reason::Page, PlatformAsksForPause());
    if (mPause->paused()) {
      // Nothing stays held while away. A desktop program waits for the next event instead of
      // spinning; the browser cannot block and stops calling while its page is hidden.
      if (!scripted) mImpl->ReleaseInput(input);
#ifndef __EMSCRIPTEN__
      SDL_WaitEventTimeout(nullptr, 100);
#endif
    }
  }
  return keepGoing;
}

Backend::Timing SdlBackend::timing() const {
  return mImpl->clock.real() ? Timing::Real : Timing::Fixed;
}

double SdlBackend::FrameTime() {
  if (mPause && mPause->TakeResumed()) {
    mImpl->clock.Resume();
    mImpl->pacer.Restart(Impl::Now());
  }
  return mImpl->clock.Next(Impl::Now());
}

void SdlBackend::Render(const DrawContext& context) {
  mImpl->renderer->Render(context, mImpl->drawableWidth, mImpl->drawableHeight, mImpl->column);
}

void SdlBackend::Present() {
  mImpl->renderer->BlitToWindow(mImpl->drawableWidth, mImpl->drawableHeight);
  SDL_GL_SwapWindow(mImpl->window);
  if (!mImpl->paced) return;
  const double sleep = mImpl->pacer.AfterPresent(Impl::Now(), mImpl->refreshPeriod);
  if (sleep > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
}

bool SdlBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
  return mImpl->renderer->ReadPixels(rgba, width, height);
}

bool SdlBackend::Screenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  std::string error;
  if (!ReadPixels(rgba, width, height))
    error = "no frame has been drawn yet";
  else if (WritePng(path, width, height, rgba, error))
    return true;
  if (Log* log = Log::Running()) log->Error("GL: no screenshot written to " + path + ": " + error);
  return false;
}

bool SdlBackend::RenderPicture(const DrawContext& context, int width, int height,
                               const std::string& path) {
  mImpl->renderer->Render(context, width, height);
  return Screenshot(path);
}

GlRenderer& SdlBackend::renderer() {
  return *mImpl->renderer;
}
void SdlBackend::MakeCurrent() {
  SDL_GL_MakeCurrent(mImpl->window, mImpl->context);
}
int SdlBackend::drawableWidth() const {
  return mImpl->drawableWidth;
}
int SdlBackend::drawableHeight() const {
  return mImpl->drawableHeight;
}

// ---- Window placement -----------------------------------------------------------------------

void SdlBackend::PlaceWindow(const std::optional<WindowPlacement>& saved) {
  Impl& impl = *mImpl;
  if (impl.placed) return;
  impl.placed = true;
#ifndef __EMSCRIPTEN__
  SDL_Window* window = impl.window;
  std::vector<DesktopRect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
      displays.push_back({r.x, r.y, r.w, r.h});
  }
  // The frame is known once the window manager has framed the window; until then a guess of
  // none, corrected below once it is shown.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  const DesktopRect usable = static_cast<size_t>(display) < displays.size()
                                 ? displays[static_cast<size_t>(display)]
                                 : DesktopRect{0, 0, impl.config.width, impl.config.height};
  WindowPlacement place{LargestPortraitWindow(usable, impl.Frame()), false};
  bool restored = false;
  if (saved) {
    if (const auto kept = RestoredPlacement(*saved, displays, impl.Frame())) {
      place = *kept;
      restored = true;
    }
  }
  SDL_SetWindowSize(window, place.rect.width, place.rect.height);
  SDL_SetWindowPosition(window, place.rect.x, place.rect.y);
  SDL_ShowWindow(window);
  // Framed now: a window opened at the display's size is made to fit with its frame.
  const WindowFrame frame = impl.Frame();
  if (!restored && (frame.top > 0 || frame.bottom > 0)) {
    const DesktopRect fit = LargestPortraitWindow(usable, frame);
    SDL_SetWindowSize(window, fit.width, fit.height);
    SDL_SetWindowPosition(window, fit.x, fit.y);
  }
  impl.FollowNormalRect();
  if (place.fullscreen || impl.config.fullscreen)
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  impl.UpdateSize();
  impl.UpdateRefreshPeriod();
#else
  (void)saved;
#endif
}

std::optional<WindowPlacement> SdlBackend::CurrentPlacement() const {
  if (!mImpl->config.placeWindow || mImpl->config.offscreen || !mImpl->placed) return std::nullopt;
  const bool full = SDL_GetWindowFlags(mImpl->window) & SDL_WINDOW_FULLSCREEN;
  return WindowPlacement{mImpl->normalRect, full};
}

// ---- Host ----------------------------------------------------------------------------------

namespace {

// The desktop's host: moving to the background minimises the window, web addresses open in
// the system's browser. (The browser's page has a host of its own: backends/web.)
class SdlHost : public HostSystem {
 public:
  SdlHost(SDL_Window* window, std::function<SDL_GameController*()> controller, Log& log)
      : mWindow(window), mController(std::move(controller)), mLog(log) {}

  /// The gamepad's rumble: the strong motor softer than the weak one, for a short knock. The
  /// desktop's reduced motion is the game's own setting (the store's "ReducedMotion").
  void Vibrate(int milliseconds) override {
    if (SDL_GameController* pad = mController ? mController() : nullptr)
      SDL_GameControllerRumble(pad, 0x5000, 0xb000, static_cast<Uint32>(milliseconds));
  }

  void MoveTaskToBack() override {
    if (mWindow) SDL_MinimizeWindow(mWindow);
  }

  void OpenUrl(const std::string& url) override {
    if (!IsWebAddress(url)) {
      mLog.Error(RefusedAddressMessage(url));
      return;
    }
    if (SDL_OpenURL(url.c_str()) != 0)
      mLog.Error("HOST: could not open " + url + ": " + SDL_GetError());
  }

  std::chrono::system_clock::time_point UtcNow() const override {
    return std::chrono::system_clock::now();
  }

  bool CopyText(const std::string& text) override {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    mLog.Error(std::string("HOST: could not copy to the clipboard: ") + SDL_GetError());
    return false;
  }
  std::optional<std::string> PasteText() override {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
  }

 private:
  SDL_Window* mWindow;  // non-owning: the backend's window; the game calls the host only in frames
  std::function<SDL_GameController*()> mController;  // the open gamepad, or nullptr
  Log& mLog;
};

}  // namespace

std::unique_ptr<HostSystem> SdlBackend::CreateHost(Log& log) {
  Impl* impl = mImpl.get();
  return std::make_unique<SdlHost>(
      mImpl->window, [impl]() -> SDL_GameController* { return impl->controller; }, log);
}
