#include "engine/core/Resources.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::ResourceKind;
using engine::Resources;

// A kind of our own, loaded through Resources::Load.
struct CoreNote {
  static constexpr ResourceKind kKind = ResourceKind::Text;
  static inline int loads = 0;
  std::string text;
  static std::shared_ptr<CoreNote> LoadFile(const std::filesystem::path& file, std::string_view) {
    ++loads;
    auto n = std::make_shared<CoreNote>();
    if (!Resources::ReadFile(file, n->text)) return nullptr;
    return n;
  }
};

struct ResourcesTest : ::testing::Test {
  testing_support::TempDir overlay, base;
  ResourcesTest() {
    base.Write("Text/hello.txt", "base hello");
    base.Write("Text/only.json", "{\"base\":true}");
    base.Write("Text/both.txt", "txt first");
    base.Write("Text/both.json", "json second");
    overlay.Write("Text/hello.txt", "overlay hello");
    base.Write("secret.txt", "outside");
    Resources::SetRoots({overlay.path(), base.path()});
  }
  ~ResourcesTest() override { Resources::SetRoots({Resources::DefaultRoot()}); }
};

TEST_F(ResourcesTest, OverlayRootsComeFirstAndEndingsAreTriedInOrder) {
  EXPECT_EQ(Resources::LoadText("Text/hello")->text, "overlay hello");
  EXPECT_EQ(Resources::LoadText("Text/only")->text, "{\"base\":true}");
  EXPECT_EQ(Resources::LoadText("Text/both")->text, "txt first");
  EXPECT_EQ(Resources::LoadText("Text/missing"), nullptr);
  EXPECT_FALSE(Resources::Exists("Text/hello", ResourceKind::Template));
  EXPECT_TRUE(Resources::Resolve("Text/both", {".json"}).has_value());
}

TEST_F(ResourcesTest, PathsCannotLeaveTheContentRoots) {
  const char* bad[] = {"", "/etc/passwd", "Text/../secret", "../secret", "./secret", "Text/./hello", "Text\\hello",
                       "Text/../../etc/passwd"};
  std::vector<std::string> paths(std::begin(bad), std::end(bad));
  paths.push_back((base.path() / "secret").string());  // absolute, to a file that exists
  for (const std::string& p : paths) {
    EXPECT_FALSE(Resources::Resolve(p, ResourceKind::Text).has_value()) << p;
    EXPECT_EQ(Resources::LoadText(p), nullptr) << p;
  }
  EXPECT_TRUE(Resources::LoadText("secret")) << "the same file by its proper path";
}

TEST_F(ResourcesTest, AnyKindLoadsOnceThroughTheCache) {
  CoreNote::loads = 0;
  auto a = Resources::Load<CoreNote>("Text/hello");
  auto b = Resources::Load<CoreNote>("Text/hello");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->text, "overlay hello");
  EXPECT_EQ(CoreNote::loads, 1);
  EXPECT_EQ(Resources::Load<CoreNote>("Text/nothing"), nullptr);
  Resources::ClearCache();
  Resources::Load<CoreNote>("Text/hello");
  EXPECT_EQ(CoreNote::loads, 2);
}

}  // namespace
