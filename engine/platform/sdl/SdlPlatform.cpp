#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/gl/FrameTarget.h"
#include "engine/platform/gl/GlApi.h"
#include "engine/platform/gl/GlRenderer.h"
#include "engine/platform/gl/LetterBox.h"
#include "engine/platform/sdl/TtfRasteriser.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

constexpr int kSampleRate = 48000;

void AudioCallback(void*, Uint8* stream, int len) {
  std::memset(stream, 0, static_cast<size_t>(len));
  AudioSystem::MixInto(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)), kSampleRate);
}

bool MapKey(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_ESCAPE: out = Key::Escape; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Return; return true;
    case SDLK_BACKSPACE: out = Key::Backspace; return true;
    default: return false;
  }
}

}  // namespace

struct SdlPlatform::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_AudioDeviceID audio = 0;
  bool ttf = false;
  int width = 540, height = 960;
  bool hidden = false;
  bool quit = false;
  bool refitted = false;  // the picture follows the window's shape
  std::unique_ptr<FrameTarget> frame;
  std::unique_ptr<GlRenderer> renderer = std::make_unique<GlRenderer>(MakeTtfRasteriser());
  DrawList empty;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  ~Impl() {
    if (audio) SDL_CloseAudioDevice(audio);
    if (context) {
      SDL_GL_MakeCurrent(window, context);
      renderer.reset();  // their GL objects go while the context lives
      frame.reset();
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    if (ttf) TTF_Quit();
    SDL_Quit();
  }

  bool Open(int w, int h, bool hidden, std::string* error) {
    width = std::max(1, w);
    height = std::max(1, h);
    this->hidden = hidden;
    auto fail = [&](const std::string& why) {
      if (error) *error = why;
      return false;
    };
    // A software GL driver allocates megabytes for each frame's binned triangles and frees them
    // again; handed back to the system each time, every page would be faulted in anew each
    // frame (a quarter of the frame). Keep freed memory for reuse instead.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // With no session bus (a bare X server such as Xvfb) SDL's D-Bus client would launch one,
    // which outlives the game: an address that cannot answer keeps it from doing so.
    const bool noBus = !std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (noBus) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/chaserun-no-session-bus", 1);
    const int init = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (noBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (init != 0) return fail(std::string("no display: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window = SDL_CreateWindow("chaserun", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window, 90, 160);
    context = SDL_GL_CreateContext(window);
    if (!context) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    if (epoxy_gl_version() < 33)
      return fail("OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version()));
    // Hidden windows are never shown, so nothing would pace the swaps; the frame cap does.
    SDL_GL_SetSwapInterval(hidden ? 0 : 1);

    frame = std::make_unique<FrameTarget>();
    if (!frame->Create(width, height, error)) return false;

    if (TTF_Init() != 0) return fail(std::string("no font renderer: ") + TTF_GetError());
    ttf = true;
    if (!renderer->Init(error)) return false;

    OpenAudio();
    SDL_StartTextInput();
    Screen::width = width;
    Screen::height = height;
    Application::isHeadless = false;
    return true;
  }

  void OpenAudio() {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning("no sound device: playing silent");
      return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!audio) {
      Log::Warning("no sound device: playing silent");
      return;
    }
    SDL_PauseAudioDevice(audio, 0);
  }

  // Without a sound card the ALSA library writes a screenful of its own errors to the error
  // stream while SDL looks for a device; the one line above says all the player needs. The
  // library is loaded here first so that SDL's own load shares it and its quiet handler.
  static void QuietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&AlsaSilent);
  }
  static void AlsaSilent(const char*, int, const char*, int, const char*, ...) {}

  // A 9:16 picture in a window made taller takes the window's shape, up to 9:21 (as a phone's
  // page does); the window as opened keeps 9:16.
  void Refit(int windowWidth, int windowHeight) {
    if (!refitted && (hidden || height * 9 != width * 16)) return;
    const int want = LetterBox::TallestFit(windowWidth, windowHeight, width);
    if (want == height) return;
    SDL_GL_MakeCurrent(window, context);
    auto next = std::make_unique<FrameTarget>();
    std::string error;
    if (!next->Create(width, want, &error)) return;
    frame = std::move(next);
    height = want;
    refitted = true;
    Screen::height = height;
  }

  LetterBox WindowBox() const {
    int w = width, h = height;
    SDL_GetWindowSize(window, &w, &h);
    return LetterBox::Fit(w, h, width, height);
  }

  void QueuePointer(PointerPhase phase, int x, int y) {
    Vector2 p = WindowBox().WindowToGame(static_cast<float>(x), static_cast<float>(y));
    Input::QueuePointer(phase, p.x, p.y);
  }
};

SdlPlatform::SdlPlatform() : m(std::make_unique<Impl>()) {}
SdlPlatform::~SdlPlatform() = default;

std::unique_ptr<Platform> CreateSdlPlatform(int width, int height, bool hidden, std::string* error) {
  std::unique_ptr<SdlPlatform> p(new SdlPlatform());
  if (!p->m->Open(width, height, hidden, error)) return nullptr;
  return p;
}

bool SdlPlatform::PumpEvents() {
  // A world with a camera but no renderer yet still wants its sky drawn.
  if (World::HasCurrent()) World::Current().GetSystem<RenderSystem>();
  bool moved = false;
  int mx = 0, my = 0;
  auto flushMove = [&] {
    if (moved) m->QueuePointer(PointerPhase::Move, mx, my);
    moved = false;
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: m->quit = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) m->quit = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m->Refit(e.window.data1, e.window.data2);
        break;
      case SDL_MOUSEMOTION:
        // Many moves in one frame: only where the pointer ended up matters.
        moved = true;
        mx = e.motion.x;
        my = e.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        flushMove();
        m->QueuePointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, e.button.x, e.button.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        Key k;
        if (e.key.repeat == 0 && MapKey(e.key.keysym.sym, k)) Input::QueueKey(k, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT: Input::QueueText(e.text.text); break;
      default: break;
    }
  }
  flushMove();
  return !m->quit;
}

void SdlPlatform::Present() {
  SDL_GL_MakeCurrent(m->window, m->context);
  const DrawList* list = &m->empty;
  if (World::HasCurrent())
    if (DrawListSystem* s = World::Current().FindSystem<DrawListSystem>()) list = &s->list;

  m->frame->Bind();
  m->renderer->Render(*list, m->width, m->height);
  if (m->hidden) {
    // Nobody sees a hidden window; screenshots read the off-screen picture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFlush();
    return;
  }
  int dw = m->width, dh = m->height;
  SDL_GL_GetDrawableSize(m->window, &dw, &dh);
  m->frame->Show(dw, dh);
  SDL_GL_SwapWindow(m->window);
}

bool SdlPlatform::Screenshot(const std::string& file) {
  SDL_GL_MakeCurrent(m->window, m->context);
  return m->frame->WritePng(file);
}

double SdlPlatform::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - m->start).count();
}

void SdlPlatform::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

SdlPlatform::FrameStats SdlPlatform::lastFrame() const { return m->renderer->stats(); }

bool SdlPlatform::hasAudio() const { return m->audio != 0; }

}  // namespace engine
