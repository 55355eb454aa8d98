/*
 * Runs the engine inside a browser page. PumpEvents pulls in the input the page has queued;
 * Present renders the world's draw list into an off-screen frame buffer, copies that letter-boxed
 * onto the canvas, tops up the sound queue and then suspends until the next animation frame.
 * Pointer positions and the shown picture go through the same letter box fit, using the canvas
 * size PumpEvents refreshes. Open has to succeed first, as it makes the context and buffers, and
 * Screenshot needs at least one Present because it reads the off-screen buffer.
 */
#include "engine/platform/web/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/GlApi.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/LetterBox.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

// The page side lives in shell/pre.js (Module.chaserun): it queues the canvas's input events,
// sizes the canvas to its device pixels, keeps the sound queue and syncs the storage.
EM_JS(int, chaserun_web_canvas_size, (int* size), { return Module.chaserun.canvasSize(size); });
// `max` counts events, not ints: `out` must have room for 3 * max ints.
EM_JS(int, chaserun_web_take_events, (int* out, int max), { return Module.chaserun.takeEvents(out, max); });
EM_JS(int, chaserun_web_text_length, (), { return lengthBytesUTF8(Module.chaserun.text); });
// `size` counts the terminating zero, so it is one more than the length reported above. The text
// is cleared once copied, so each piece is delivered once.
EM_JS(void, chaserun_web_take_text, (char* out, int size), {
  stringToUTF8(Module.chaserun.text, out, size);
  Module.chaserun.text = "";
});
EM_JS(int, chaserun_web_audio_rate, (), { return Module.chaserun.audioRate(); });
EM_JS(int, chaserun_web_audio_wanted, (), { return Module.chaserun.audioWanted(); });
// A C++ pointer is a byte address while HEAPF32 is indexed by float, hence the shift by 2. The
// samples are interleaved stereo, two floats per frame. The subarray is a view of the heap, not a
// copy, and FeedAudio refills the same vector next time.
EM_JS(void, chaserun_web_audio_push, (const float* samples, int frames),
      { Module.chaserun.audioPush(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2), frames); });
EM_JS(void, chaserun_web_frame_done, (), { Module.chaserun.frameDone(); });
// Suspends the C++ caller until the browser's next animation frame; frameStart runs before the
// caller goes on.
EM_ASYNC_JS(void, chaserun_web_next_frame, (), {
  await new Promise(function(resolve) { requestAnimationFrame(resolve); });
  Module.chaserun.frameStart();
});

namespace engine {

namespace {

// Event kinds as pre.js writes them: kind, then two numbers.
enum WebEvent { kPointerDown = 1, kPointerMove = 2, kPointerUp = 3, kKeyDown = 4, kKeyUp = 5 };

}  // namespace

const char* WebDataFolder() { return "/data"; }

struct WebPlatform::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  int width = 540, height = 960;
  // The canvas in device pixels, which can change while running; width and height above are the
  // game's picture and stay as Open set them.
  int canvasWidth = 540, canvasHeight = 960;
  GLuint fbo = 0, colorBuffer = 0, depthBuffer = 0;
  bool hasFrame = false;
  int audioRate = 0;
  std::vector<float> mix;
  // Room for 256 events of three ints each per call to the page.
  std::vector<int> events = std::vector<int>(3 * 256);
  std::unique_ptr<GlRenderer> renderer = std::make_unique<GlRenderer>();
  DrawList empty;

  // The renderer goes first, while the context its GL objects belong to still exists; the context
  // goes last. Names still 0 after a failed Open are ignored by the glDelete calls.
  ~Impl() {
    if (context) {
      renderer.reset();
      glDeleteFramebuffers(1, &fbo);
      glDeleteTextures(1, &colorBuffer);
      glDeleteRenderbuffers(1, &depthBuffer);
      emscripten_webgl_destroy_context(context);
    }
  }

  void ReadCanvasSize() {
    // Filled with the last known size, so the old values stay if the page writes nothing. Both
    // sides are then held at 1 or more.
    int size[2] = {canvasWidth, canvasHeight};
    chaserun_web_canvas_size(size);
    canvasWidth = std::max(1, size[0]);
    canvasHeight = std::max(1, size[1]);
  }

  bool Open(int w, int h, std::string* error) {
    auto fail = [&](const std::string& why) {
      if (error) *error = why;
      return false;
    };
    ReadCanvasSize();
    // One missing side is enough to have both chosen here.
    if (w <= 0 || h <= 0) {
      // The picture as large as the letter box shows it, in one of the two sizes the screens
      // are laid out for.
      LetterBox box = LetterBox::Fit(canvasWidth, canvasHeight, 540, 960);
      // A 1080x2400 canvas fits 540x960 at scale 2, a box 1920 high, so the game draws at
      // 720x1280. A 600x1000 canvas gives a box 1000 high and keeps 540x960.
      bool large = box.height >= 1280;
      w = large ? 720 : 540;
      h = large ? 1280 : 960;
    }
    width = w;
    height = h;

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = false;  // the frame is drawn off screen with a depth buffer of its own
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.premultipliedAlpha = false;
    attrs.preserveDrawingBuffer = true;  // the page can read the shown frame back
    context = emscripten_webgl_create_context("#canvas", &attrs);
    if (context <= 0) return fail("no WebGL 2 in this browser");
    emscripten_webgl_make_context_current(context);

    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colorBuffer);
    glGenRenderbuffers(1, &depthBuffer);
    glBindTexture(GL_TEXTURE_2D, colorBuffer);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps. With a single level, the linear filter and the
    // level limit are what make the texture complete.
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
    if (!renderer->Init(error)) return false;

    // Asked once; a rate of 0 or less keeps FeedAudio from doing anything.
    audioRate = chaserun_web_audio_rate();
    // The game's size, not the canvas's: cameras and pointer positions work in the picture's
    // pixels.
    Screen::width = width;
    Screen::height = height;
    Application::isHeadless = false;
    Log::Info("web: drawing " + std::to_string(width) + "x" + std::to_string(height) + " into a canvas of " +
              std::to_string(canvasWidth) + "x" + std::to_string(canvasHeight));
    return true;
  }

  void QueuePointer(PointerPhase phase, int x, int y) {
    Vector2 p = LetterBox::Fit(canvasWidth, canvasHeight, width, height)
                    .WindowToGame(static_cast<float>(x), static_cast<float>(y));
    Input::QueuePointer(phase, p.x, p.y);
  }

  // The mixer's next stretch of sound, as much as the page's queue wants.
  void FeedAudio() {
    if (audioRate <= 0) return;
    int frames = chaserun_web_audio_wanted();
    if (frames <= 0) return;
    // Two floats per frame, zeroed so that whatever the mixer leaves untouched is silence.
    mix.assign(static_cast<size_t>(frames) * 2, 0.0f);
    AudioSystem::MixInto(mix.data(), frames, audioRate);
    chaserun_web_audio_push(mix.data(), frames);
  }
};

WebPlatform::WebPlatform() : m(std::make_unique<Impl>()) {}
WebPlatform::~WebPlatform() = default;

std::unique_ptr<Platform> CreateWebPlatform(int width, int height, std::string* error) {
  // The constructor is private and open to this friend only, so make_unique cannot call it. If
  // Open fails, dropping `p` releases whatever was already made.
  std::unique_ptr<WebPlatform> p(new WebPlatform());
  if (!p->m->Open(width, height, error)) return nullptr;
  return p;
}

bool WebPlatform::PumpEvents() {
  if (World::HasCurrent()) World::Current().GetSystem<RenderSystem>();
  // Read before the events, so that pointer positions are mapped with the canvas as it is now.
  m->ReadCanvasSize();
  // A full batch may mean more are waiting: 300 queued events arrive as 256 and then 44, and the
  // short batch ends the loop.
  for (;;) {
    int n = chaserun_web_take_events(m->events.data(), static_cast<int>(m->events.size() / 3));
    for (int i = 0; i < n; ++i) {
      const int* e = &m->events[static_cast<size_t>(i) * 3];
      switch (e[0]) {
        case kPointerDown: m->QueuePointer(PointerPhase::Down, e[1], e[2]); break;
        case kPointerMove: m->QueuePointer(PointerPhase::Move, e[1], e[2]); break;
        case kPointerUp: m->QueuePointer(PointerPhase::Up, e[1], e[2]); break;
        case kKeyDown:
        case kKeyUp:
          // The code comes from the page as a plain int, so it is checked against the enum's range
          // before the cast.
          if (e[1] >= 0 && e[1] < static_cast<int>(Key::Count)) Input::QueueKey(static_cast<Key>(e[1]), e[0] == kKeyDown);
          break;
        default: break;
      }
    }
    if (n < static_cast<int>(m->events.size() / 3)) break;
  }
  if (int bytes = chaserun_web_text_length(); bytes > 0) {
    // One byte more for the terminating zero, which the resize below cuts off again.
    std::string text(static_cast<size_t>(bytes) + 1, '\0');
    chaserun_web_take_text(text.data(), bytes + 1);
    text.resize(static_cast<size_t>(bytes));
    Input::QueueText(text);
  }
  return true;
}

void WebPlatform::Present() {
  // Without a world or a draw list the empty list is rendered, so the frame still reaches the page
  // and the wait below still happens.
  const DrawList* list = &m->empty;
  if (World::HasCurrent())
    if (DrawListSystem* s = World::Current().FindSystem<DrawListSystem>()) list = &s->list;
  glBindFramebuffer(GL_FRAMEBUFFER, m->fbo);
  m->renderer->Render(*list, m->width, m->height);
  m->hasFrame = true;

  // The picture scaled into the canvas with bars on the free sides, as the desktop's window.
  int cw = m->canvasWidth, ch = m->canvasHeight;
  LetterBox box = LetterBox::Fit(cw, ch, m->width, m->height);
  // The two edges are rounded, not the size, so the picture meets its bars without a gap.
  int x0 = static_cast<int>(std::lround(box.x)), x1 = static_cast<int>(std::lround(box.x + box.width));
  // The box counts from the top and GL from the bottom: on a canvas 2400 high, a box at y 240 and
  // 1920 high gives y1 = 2160 and y0 = 240.
  int y1 = ch - static_cast<int>(std::lround(box.y)), y0 = ch - static_cast<int>(std::lround(box.y + box.height));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->fbo);
  glViewport(0, 0, cw, ch);
  // The whole canvas is cleared to black because the blit covers the box alone; what remains are
  // the bars.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // At equal size the copy is pixel for pixel; otherwise linear filtering smooths the scaling.
  bool same = (x1 - x0) == m->width && (y1 - y0) == m->height;
  glBlitFramebuffer(0, 0, m->width, m->height, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  m->FeedAudio();
  // The page is told before the wait, since nothing after the next call runs until the following
  // animation frame.
  chaserun_web_frame_done();
  chaserun_web_next_frame();
}

// Writes the game's picture at its own size, without bars or canvas scaling. Fails before the
// first Present.
bool WebPlatform::Screenshot(const std::string& file) {
  if (!m->hasFrame) {
    Log::Error("no picture to write to " + file + ": nothing was drawn yet");
    return false;
  }
  Texture shot(m->width, m->height);
  std::vector<uint8_t> rows(static_cast<size_t>(m->width) * m->height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, m->width, m->height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  size_t stride = static_cast<size_t>(m->width) * 4;
  auto& px = shot.pixels();
  // glReadPixels returns the bottom row first and the image wants the top one: at height 960, row
  // 0 comes from row 959.
  for (int y = 0; y < m->height; ++y)
    std::memcpy(&px[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(m->height - 1 - y) * stride], stride);
  // Blending leaves arbitrary alpha in the buffer, so the picture is made opaque.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return shot.WritePng(file);
}

double WebPlatform::Now() const { return emscripten_get_now() / 1000.0; }

// The browser paces the frames: Present waits for the next animation frame.
void WebPlatform::Sleep(double) {}

}  // namespace engine
