/*
 * Checks how a resource name becomes a file: which root and ending win, which names are refused,
 * when the cache is used and what is logged when nothing is found. The fixture builds two
 * temporary content roots and installs them in the static Resources state, overlay before base.
 * Tests then load through that state and compare the text, the returned pointers or the captured
 * log lines. The roots are shared by the whole process, so the fixture puts the default one back
 * afterwards.
 */
#include "engine/core/Resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/InputScript.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::ResourceKind;
using engine::Resources;

// A kind of our own, loaded through Resources::Load.
struct CoreNote {
  // With the Text kind, CoreNote can be loaded from the .txt files that the fixture writes.
  static constexpr ResourceKind kKind = ResourceKind::Text;
  // Static, so it keeps its value between tests; a test that counts loads sets it to 0 first.
  static inline int loads = 0;
  std::string text;
  static std::shared_ptr<CoreNote> LoadFile(const std::filesystem::path& file, std::string_view) {
    ++loads;
    auto n = std::make_shared<CoreNote>();
    // The load is counted before the read, so a file that was found but could not be read would
    // still count.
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
    // Lies in the base root beside the Text folder, where "Text/../secret" would lead if dots were
    // followed.
    base.Write("secret.txt", "outside");
    Resources::SetRoots({overlay.path(), base.path()});
  }
  // The body of a destructor runs before the members are destroyed, so the roots stop pointing at
  // the temporary folders while those still exist.
  ~ResourcesTest() override { Resources::SetRoots({Resources::DefaultRoot()}); }
};

TEST_F(ResourcesTest, OverlayRootsComeFirstAndEndingsAreTriedInOrder) {
  EXPECT_EQ(Resources::LoadText("Text/hello")->text, "overlay hello");
  EXPECT_EQ(Resources::LoadText("Text/only")->text, "{\"base\":true}");
  // Both files are in the same root, so only the order of the endings decides: .txt is tried
  // before .json.
  EXPECT_EQ(Resources::LoadText("Text/both")->text, "txt first");
  EXPECT_EQ(Resources::LoadText("Text/missing"), nullptr);
  EXPECT_FALSE(Resources::Exists("Text/hello", ResourceKind::Template));
  // A caller's own list of endings replaces the one that belongs to the kind.
  EXPECT_TRUE(Resources::Resolve("Text/both", {".json"}).has_value());
}

TEST_F(ResourcesTest, PathsCannotLeaveTheContentRoots) {
  const char* bad[] = {"",         "/etc/passwd",  "Text/../secret", "../secret",
                       "./secret", "Text/./hello", "Text\\hello",    "Text/../../etc/passwd"};
  std::vector<std::string> paths(std::begin(bad), std::end(bad));
  paths.push_back((base.path() / "secret").string());  // absolute, to a file that exists
  for (const std::string& p : paths) {
    EXPECT_FALSE(Resources::Resolve(p, ResourceKind::Text).has_value()) << p;
    EXPECT_EQ(Resources::LoadText(p), nullptr) << p;
  }
  // Shows that the names above are refused for their form, not because the file is absent.
  EXPECT_TRUE(Resources::LoadText("secret")) << "the same file by its proper path";
}

TEST_F(ResourcesTest, AnyKindLoadsOnceThroughTheCache) {
  CoreNote::loads = 0;
  auto a = Resources::Load<CoreNote>("Text/hello");
  auto b = Resources::Load<CoreNote>("Text/hello");
  ASSERT_TRUE(a);
  // Compares the pointers, so both calls must have returned the same object and not two equal
  // copies.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->text, "overlay hello");
  EXPECT_EQ(CoreNote::loads, 1);
  EXPECT_EQ(Resources::Load<CoreNote>("Text/nothing"), nullptr);
  Resources::ClearCache();
  Resources::Load<CoreNote>("Text/hello");
  // One load before ClearCache and one after it make 2, so the missing name in between never
  // reached LoadFile.
  EXPECT_EQ(CoreNote::loads, 2);
}

TEST_F(ResourcesTest, EveryMissingResourceIsNamedOnceWithWhoAskedForIt) {
  struct Row {
    const char* kind;
    std::function<bool()> load;  // true when something came back
    // Counts the log lines for both calls of load together, not for each call.
    int lines = 1;               // for two requests: cached loads say it once
  } rows[] = {
      {"text", [] { return Resources::LoadText("Gone/text") != nullptr; }},
      {"template", [] { return Resources::LoadTemplate("Gone/template") != nullptr; }},
      {"scene", [] { return Resources::LoadScene("Gone/scene") != nullptr; }},
      {"sound", [] { return Resources::Load<engine::AudioClip>("Gone/sound") != nullptr; }},
      {"animator controller",
       [] { return Resources::Load<engine::AnimatorController>("Gone/animator controller") != nullptr; }},
      {"picture", [] { return Resources::Load<engine::Texture>("Gone/picture") != nullptr; }},
      {"sprite", [] { return engine::Sprites::Load("Gone/sprite") != nullptr; }},
      {"scene",
       [] {
         // World::LoadScene reports the missing scene on each call, hence the 2 lines expected for
         // this row.
         engine::World world;
         return world.LoadScene("Gone/deferred scene");
       },
       2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    // A new capture for each row keeps the line counts apart.
    engine::LogCapture log;
    EXPECT_FALSE(r.load());
    EXPECT_FALSE(r.load());
    // Must be an ASSERT, since front() below needs at least one line.
    ASSERT_EQ(log.lines().size(), static_cast<size_t>(r.lines));
    const std::string& line = log.lines().front().text;
    EXPECT_EQ(log.lines().front().level, engine::LogLevel::Error);
    EXPECT_NE(line.find(std::string(r.kind) + " not found: Gone/"), std::string::npos) << line;
    EXPECT_NE(line.find("(asked by tests/engine/core/ResourcesTest.cpp:"), std::string::npos) << line;
  }
}

TEST_F(ResourcesTest, FilesPastTheSizeCapAreRefusedWithAReason) {
  base.Write("Text/big.txt", std::string(Resources::kMaxFileBytes + 1, 'x'));
  // Exactly at the cap is still accepted; one byte more, as in big.txt, is not.
  base.Write("Text/at_cap.txt", std::string(Resources::kMaxFileBytes, 'x'));
  engine::LogCapture log;
  EXPECT_EQ(Resources::LoadText("Text/big"), nullptr);
  EXPECT_TRUE(log.Mentions("big.txt is larger than the 16 MiB a file may be"));
  ASSERT_NE(Resources::LoadText("Text/at_cap"), nullptr);
  EXPECT_EQ(Resources::LoadText("Text/at_cap")->text.size(), Resources::kMaxFileBytes);

  // Devices and pipes have no size on disk: the cap holds while reading.
  std::string out, error;
  // This device never reaches an end, so the reader has to stop by counting the bytes it has read.
  EXPECT_FALSE(Resources::ReadFile("/dev/zero", out, &error));
  EXPECT_EQ(error, "/dev/zero is larger than the 16 MiB a file may be");
  EXPECT_TRUE(out.empty());
  engine::InputScript script;
  // The script loader is under the same cap and puts its own prefix before the reason.
  EXPECT_FALSE(script.LoadFile("/dev/zero", &error));
  EXPECT_EQ(error, "the script: /dev/zero is larger than the 16 MiB a file may be");
}

}  // namespace
