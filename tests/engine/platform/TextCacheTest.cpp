#include "engine/platform/gl/TextCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/gl/TextRasteriser.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "tests/engine/platform/XvfbDisplay.h"

namespace {

using namespace engine;

// Draws a 2x1 white picture for any text and notes what it was asked.
struct CountingRasteriser : TextRasteriser {
  std::vector<std::string>* asked;
  explicit CountingRasteriser(std::vector<std::string>* a) : asked(a) {}
  bool Render(const std::string& text, int, bool, int, int, Picture& out) override {
    asked->push_back(text);
    out.width = 2;
    out.height = 1;
    out.rgba.assign(8, 255);
    return true;
  }
};

TEST(TextCache, KeepsEachTextOnceHandsTheRasteriserWellFormedTextAndFreesWhatIsNotDrawn) {
  auto& x = testing_support::XvfbDisplay::Shared();
  if (!x.ok()) GTEST_SKIP() << "no virtual display: " << x.error();
  std::string error;
  auto platform = CreateSdlPlatform(64, 64, true, &error);  // the GL context
  ASSERT_NE(platform, nullptr) << error;
  std::vector<std::string> asked;
  TextCache cache(std::make_unique<CountingRasteriser>(&asked));

  EXPECT_EQ(cache.Get("", 20, false, 0, TextAnchor::MiddleCenter), nullptr);
  const TextCache::Line* a = cache.Get("a\xFFz", 20, false, 0, TextAnchor::MiddleCenter);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->texture, 0u);
  EXPECT_EQ(a->width, 2);
  EXPECT_EQ(cache.Get("a\xFFz", 20, false, 0, TextAnchor::MiddleCenter), a);
  // Another size, face, wrap or alignment is another picture.
  cache.Get("a\xFFz", 21, false, 0, TextAnchor::MiddleCenter);
  cache.Get("a\xFFz", 20, true, 0, TextAnchor::MiddleCenter);
  cache.Get("a\xFFz", 20, false, 50, TextAnchor::MiddleCenter);
  cache.Get("a\xFFz", 20, false, 0, TextAnchor::MiddleLeft);
  EXPECT_EQ(asked, std::vector<std::string>(5, "a\xEF\xBF\xBDz"));
  EXPECT_EQ(cache.size(), 5u);

  // Drawn every frame, the first stays; the others go after some seconds unseen.
  for (int frame = 0; frame < 400; ++frame) {
    cache.Get("a\xFFz", 20, false, 0, TextAnchor::MiddleCenter);
    cache.EndFrame();
  }
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(asked.size(), 5u);
}

}  // namespace
