#include "engine/platform/web/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/gl/FrameTarget.h"
#include "engine/platform/gl/GlRenderer.h"
#include "engine/platform/gl/LetterBox.h"
#include "engine/platform/web/StbRasteriser.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"

// The page side lives in shell/pre.js (Module.chaserun): it queues the canvas's input events,
// sizes the canvas to its device pixels, keeps the sound queue and syncs the storage.
EM_JS(int, chaserun_web_canvas_size, (int* size), { return Module.chaserun.canvasSize(size); });
EM_JS(int, chaserun_web_take_events, (int* out, int max), { return Module.chaserun.takeEvents(out, max); });
EM_JS(int, chaserun_web_text_length, (), { return lengthBytesUTF8(Module.chaserun.text); });
EM_JS(void, chaserun_web_take_text, (char* out, int size), {
  stringToUTF8(Module.chaserun.text, out, size);
  Module.chaserun.text = "";
});
EM_JS(int, chaserun_web_audio_rate, (), { return Module.chaserun.audioRate(); });
EM_JS(int, chaserun_web_audio_wanted, (), { return Module.chaserun.audioWanted(); });
EM_JS(void, chaserun_web_audio_push, (const float* samples, int frames),
      { Module.chaserun.audioPush(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2), frames); });
EM_JS(void, chaserun_web_frame_done, (int keepAwake), { Module.chaserun.frameDone(keepAwake); });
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
  int canvasWidth = 540, canvasHeight = 960;
  int pixelWidth = 540, pixelHeight = 960;  // of the frame drawn: the picture's or fewer
  int audioRate = 0;
  std::vector<float> mix;
  std::vector<int> events = std::vector<int>(3 * 256);
  std::unique_ptr<FrameTarget> frame;
  std::unique_ptr<GlRenderer> renderer = std::make_unique<GlRenderer>(MakeStbRasteriser());
  DrawList empty;

  ~Impl() {
    if (context) {
      renderer.reset();  // their GL objects go while the context lives
      frame.reset();
      emscripten_webgl_destroy_context(context);
    }
  }

  bool fixedSize = false;  // the size was asked for: it stays
  bool fixedPixels = false;  // a frame of another size could not be made
  int insets[4] = {};      // the canvas's safe-area insets: top, right, bottom, left

  void ReadCanvasSize() {
    int size[6] = {canvasWidth, canvasHeight, 0, 0, 0, 0};
    chaserun_web_canvas_size(size);
    canvasWidth = std::max(1, size[0]);
    canvasHeight = std::max(1, size[1]);
    for (int i = 0; i < 4; ++i) insets[i] = std::max(0, size[2 + i]);
  }

  // The picture for the canvas: as tall as the canvas's shape allows (LetterBox::TallestFit),
  // 720 pixels wide where the canvas has the pixels for it, else 540.
  void PictureFor(int& w, int& h) const {
    const int h540 = LetterBox::TallestFit(canvasWidth, canvasHeight, 540);
    const bool large = LetterBox::Fit(canvasWidth, canvasHeight, 540, h540).width >= 720;
    w = large ? 720 : 540;
    h = LetterBox::TallestFit(canvasWidth, canvasHeight, w);
  }

  // A canvas with fewer device pixels than the picture would show it shrunk anyway: drawing it
  // at the size shown spares the pixels that shrinking would throw away. Phones' canvases have
  // at least the picture's device pixels and get its size.
  void PixelsFor(int w, int h, int& pw, int& ph) const {
    if (fixedPixels) {
      pw = pixelWidth, ph = pixelHeight;
      return;
    }
    LetterBox box = LetterBox::Fit(canvasWidth, canvasHeight, w, h);
    pw = w, ph = h;
    if (box.scale < 1) {
      pw = std::max(1, static_cast<int>(std::lround(box.width)));
      ph = std::max(1, static_cast<int>(std::lround(box.height)));
    }
  }

  // The insets in picture pixels: what of them falls on the picture rather than on a bar.
  void ApplyInsets() const {
    LetterBox box = LetterBox::Fit(canvasWidth, canvasHeight, width, height);
    auto in = [&](int inset, float bar) {
      return static_cast<int>(std::ceil(std::max(0.0f, static_cast<float>(inset) - bar) / box.scale));
    };
    Screen::safeTop = in(insets[0], box.y);
    Screen::safeRight = in(insets[1], box.x);
    Screen::safeBottom = in(insets[2], box.y);
    Screen::safeLeft = in(insets[3], box.x);
  }

  // A canvas of another shape (a turned or resized window) gets a picture of its shape.
  bool Refit(std::string* error) {
    int w = width, h = height;
    if (!fixedSize) PictureFor(w, h);
    int pw = 0, ph = 0;
    PixelsFor(w, h, pw, ph);
    if (w != width || h != height || pw != pixelWidth || ph != pixelHeight) {
      auto next = std::make_unique<FrameTarget>();
      if (!next->Create(pw, ph, error)) {
        fixedSize = fixedPixels = true;  // the picture it has stays
        return false;
      }
      frame = std::move(next);
      pixelWidth = pw;
      pixelHeight = ph;
      if (w != width || h != height) {
        width = w;
        height = h;
        Screen::width = width;
        Screen::height = height;
        Log::Info("web: drawing " + std::to_string(width) + "x" + std::to_string(height));
      }
    }
    ApplyInsets();
    return true;
  }

  bool Open(int w, int h, std::string* error) {
    auto fail = [&](const std::string& why) {
      if (error) *error = why;
      return false;
    };
    ReadCanvasSize();
    fixedSize = w > 0 && h > 0;
    if (!fixedSize) PictureFor(w, h);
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

    PixelsFor(width, height, pixelWidth, pixelHeight);
    frame = std::make_unique<FrameTarget>();
    if (!frame->Create(pixelWidth, pixelHeight, error)) return false;
    if (!renderer->Init(error)) return false;

    audioRate = chaserun_web_audio_rate();
    Screen::width = width;
    Screen::height = height;
    ApplyInsets();
    Application::isHeadless = false;
    Log::Info("web: drawing " + std::to_string(width) + "x" + std::to_string(height) + " into a canvas of " +
              std::to_string(canvasWidth) + "x" + std::to_string(canvasHeight) + " (" + std::to_string(pixelWidth) +
              "x" + std::to_string(pixelHeight) + " pixels)");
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
  m->ReadCanvasSize();
  std::string error;
  if (!m->Refit(&error)) Log::Error("web: " + error);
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
          if (e[1] >= 0 && e[1] < static_cast<int>(Key::Count)) Input::QueueKey(static_cast<Key>(e[1]), e[0] == kKeyDown);
          break;
        default: break;
      }
    }
    if (n < static_cast<int>(m->events.size() / 3)) break;
  }
  if (int bytes = chaserun_web_text_length(); bytes > 0) {
    std::string text(static_cast<size_t>(bytes) + 1, '\0');
    chaserun_web_take_text(text.data(), bytes + 1);
    text.resize(static_cast<size_t>(bytes));
    Input::QueueText(text);
  }
  return true;
}

void WebPlatform::Present() {
  const DrawList* list = &m->empty;
  if (World::HasCurrent())
    if (DrawListSystem* s = World::Current().FindSystem<DrawListSystem>()) list = &s->list;
  m->frame->Bind();
  m->renderer->Render(*list, m->width, m->height, m->pixelWidth, m->pixelHeight);
  // The picture scaled into the canvas with bars on the free sides, as the desktop's window.
  m->frame->Show(m->canvasWidth, m->canvasHeight);

  m->FeedAudio();
  chaserun_web_frame_done(Screen::keepAwake ? 1 : 0);
  chaserun_web_next_frame();
}

bool WebPlatform::Screenshot(const std::string& file) { return m->frame->WritePng(file); }

double WebPlatform::Now() const { return emscripten_get_now() / 1000.0; }

// The browser paces the frames: Present waits for the next animation frame.
void WebPlatform::Sleep(double) {}

}  // namespace engine
