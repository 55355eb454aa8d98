#pragma once
#include <string>

namespace engine {

// The off-screen picture each frame is drawn into at the game's resolution (colour and depth),
// shown letter-boxed in the window or canvas and read back for screenshots. Its GL objects
// belong to the context current at Create, so it goes before the context does.
class FrameTarget {
 public:
  FrameTarget() = default;
  ~FrameTarget();
  FrameTarget(const FrameTarget&) = delete;
  FrameTarget& operator=(const FrameTarget&) = delete;

  bool Create(int width, int height, std::string* error);
  // The next draws go into the picture.
  void Bind();
  // The picture scaled into the default frame buffer of `width` x `height` pixels, centred,
  // with black bars on the free sides.
  void Show(int width, int height) const;
  // The last picture drawn as an opaque PNG file; false, with an error logged, before the first.
  bool WritePng(const std::string& file) const;

 private:
  unsigned fbo = 0, color = 0, depth = 0;  // GL names
  int width = 0, height = 0;
  bool topRowFirst = false;  // the picture's first row is its top
  bool drawn = false;
};

}  // namespace engine
