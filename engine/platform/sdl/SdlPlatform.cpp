#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/LetterBox.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

#if __has_include("engine/audio/AudioSystem.h")
#include "engine/audio/AudioSystem.h"
#define CHASERUN_HAS_MIXER 1
#endif

namespace engine {

namespace {

constexpr int kSampleRate = 48000;

void AudioCallback(void*, Uint8* stream, int len) {
  std::memset(stream, 0, static_cast<size_t>(len));
#ifdef CHASERUN_HAS_MIXER
  AudioSystem::MixInto(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)), kSampleRate);
#endif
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
  GLuint fbo = 0, colorBuffer = 0, depthBuffer = 0;
  bool hasFrame = false;
  bool hidden = false;
  bool topRowFirst = false;  // the off-screen picture's first row is its top
  bool quit = false;
  std::unique_ptr<GlRenderer> renderer = std::make_unique<GlRenderer>();
  DrawList empty;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  ~Impl() {
    if (audio) SDL_CloseAudioDevice(audio);
    if (context) {
      SDL_GL_MakeCurrent(window, context);
      renderer.reset();  // its GL objects go while the context lives
      glDeleteFramebuffers(1, &fbo);
      glDeleteTextures(1, &colorBuffer);
      glDeleteRenderbuffers(1, &depthBuffer);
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
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("no display: ") + SDL_GetError());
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

    // The frame is drawn off screen, stored as windows usually store their pixels: blue first
    // (the driver picks its layout from the pixel format given) and, where the driver can turn
    // the picture, top row first. The copy to the window is then a plain memory copy rather
    // than a drawn, converting and flipping one.
    topRowFirst = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (topRowFirst) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colorBuffer);
    glGenRenderbuffers(1, &depthBuffer);
    glBindTexture(GL_TEXTURE_2D, colorBuffer);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorBuffer, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("cannot make the frame buffer");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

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

  glBindFramebuffer(GL_FRAMEBUFFER, m->fbo);
  m->renderer->Render(*list, m->width, m->height);
  m->hasFrame = true;
  if (m->hidden) {
    // Nobody sees a hidden window; screenshots read the off-screen picture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFlush();
    return;
  }

  int dw = m->width, dh = m->height;
  SDL_GL_GetDrawableSize(m->window, &dw, &dh);
  LetterBox box = LetterBox::Fit(dw, dh, m->width, m->height);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->fbo);
  glViewport(0, 0, dw, dh);
  int x0 = static_cast<int>(std::lround(box.x)), x1 = static_cast<int>(std::lround(box.x + box.width));
  int y1 = dh - static_cast<int>(std::lround(box.y)), y0 = dh - static_cast<int>(std::lround(box.y + box.height));
  if (x0 > 0 || y0 > 0 || x1 < dw || y1 < dh) {  // bars
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (m->topRowFirst) std::swap(y0, y1);
  glBlitFramebuffer(0, 0, m->width, m->height, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT,
                    (x1 - x0) == m->width && std::abs(y1 - y0) == m->height ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(m->window);
}

bool SdlPlatform::Screenshot(const std::string& file) {
  if (!m->hasFrame) {
    Log::Error("no picture to write to " + file + ": nothing was drawn yet");
    return false;
  }
  SDL_GL_MakeCurrent(m->window, m->context);
  Texture shot(m->width, m->height);
  std::vector<uint8_t> rows(static_cast<size_t>(m->width) * m->height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, m->width, m->height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Pictures run from the top; GL rows from the bottom unless the frame was drawn turned.
  size_t stride = static_cast<size_t>(m->width) * 4;
  auto& px = shot.pixels();
  for (int y = 0; y < m->height; ++y) {
    int from = m->topRowFirst ? y : m->height - 1 - y;
    std::memcpy(&px[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(from) * stride], stride);
  }
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return shot.WritePng(file);
}

double SdlPlatform::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - m->start).count();
}

void SdlPlatform::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

SdlPlatform::FrameStats SdlPlatform::lastFrame() const {
  const GlRenderer::Stats& s = m->renderer->stats();
  return {s.drawCalls, s.meshDraws, s.uiElements, s.triangles};
}

bool SdlPlatform::hasAudio() const { return m->audio != 0; }

}  // namespace engine
