// Content that would crash or stall the game (nesting thousands of levels deep, sound recipes
// that cost minutes to render) is refused by the game's readers and listed by content-check,
// each by its file and the JSON pointer of the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "src/core/TableData.h"
#include "src/game/LevelConfig.h"
#include "src/game/tools/ContentCheck.h"
#include "src/game/tools/EditingScene.h"
#include "tests/common/TestWorld.h"
#include "tests/common/DeepJson.h"

namespace {

using testing_support::Nested;
using testing_support::Repeat;

// Each "/lst/0" step is two levels, an array and the object inside it, so the 32 repeats in the
// expected pointers make up the 64 levels allowed.
const std::string kDeepAt = ": nested deeper than 64 levels";

TEST(HostileContent, TheGamesOwnReadersRefuseDeepFilesByFileAndPointer) {
  const std::string deep = Nested(20000, "lst");
  std::string error;
  EXPECT_FALSE(LevelGroupConfigList::Parse(deep, "LevelConfig/LevelGroup.txt", &error));
  EXPECT_EQ(error, "LevelConfig/LevelGroup.txt: " + Repeat("/lst/0", 32) + kDeepAt);
  EXPECT_FALSE(EditingScene::ParseContainer(deep, "editing/deep.json", &error));
  EXPECT_EQ(error, "editing/deep.json: " + Repeat("/lst/0", 32) + kDeepAt);
  // The table reader takes no error string and reports through the log, so the capture has to
  // exist before the call.
  engine::LogCapture log;
  TableDataReader<ParamTable> table("ParamTable");
  EXPECT_FALSE(table.DeserializeObject(Nested(20000, "tables")));
  EXPECT_TRUE(log.Mentions("table ParamTable: " + Repeat("/tables/0", 32) + kDeepAt));
}

// `root` must stay declared before `check`, which is built from its path. Run is left to the test,
// because the files have to be written first.
struct HostileTree {
  testing_support::TempDir root;
  ContentCheck check{root.path()};
  bool Has(const std::string& file, const std::string& what) {
    return std::any_of(check.problems().begin(), check.problems().end(),
                       [&](const ContentProblem& p) { return p.file == file && p.what.find(what) != std::string::npos; });
  }
  std::string All() const {
    std::string s;
    for (const ContentProblem& p : check.problems()) s += p.Line() + "\n";
    return s;
  }
};

// Every fault must be listed in a single run, so neither a deep file nor a costly recipe may stop
// the check before it reaches the rest.
TEST(HostileContent, ContentCheckListsDeepFilesAndCostlyRecipesBeforeTheGameLoadsThem) {
  HostileTree t;
  t.root.Write("UI/MainUI.prefab.json", Nested(20000, "children"));
  // A depth of 100 gives the same pointer as 20000 would, since the fault is placed where the
  // limit is passed and not at the bottom.
  t.root.Write("Cfg/LevelTable.json", Nested(100, "tables"));
  t.root.Write("LevelConfig/LevelGroup.txt", Nested(100, "lst"));
  // A tone held 30 s, repeated 1000 times a millisecond apart: short text, minutes of CPU.
  t.root.Write("Sound/get1.sfx.json", R"({"wave":"sine","frequency":440,"duration":30,"repeat":1000,"every":0.001})");
  // The rate is twice the upper bound of 48000, while the tone itself is short and cheap, so only
  // the rate can be at fault.
  t.root.Write("Sound/get2.sfx.json", R"({"sampleRate":96000,"wave":"sine","frequency":440,"duration":0.1})");
  std::string layers;
  // Seventeen layers is one more than allowed. The comma goes before every layer but the first,
  // which keeps the array valid JSON.
  for (int i = 0; i < 17; ++i) layers += std::string(i ? "," : "") + R"({"wave":"sine","frequency":440,"duration":0.1})";
  t.root.Write("Sound/coin.sfx.json", R"({"layers":[)" + layers + "]}");
  t.root.Write("Sound/hit.sfx.json", R"({"wave":"sine","frequency":440,"duration":0.1})");  // within the caps
  t.check.Run();
  struct Row {
    const char* file;
    std::string what;
  } rows[] = {
      {"UI/MainUI.prefab.json", Repeat("/children/0", 32) + kDeepAt},
      {"Cfg/LevelTable.json", Repeat("/tables/0", 32) + kDeepAt},
      {"LevelConfig/LevelGroup.txt", Repeat("/lst/0", 32) + kDeepAt},
      {"Sound/get1.sfx.json", "/: its notes add up to 30080 s of rendering, over the 120 s a recipe may take"},
      {"Sound/get2.sfx.json", "/sampleRate: must lie in [8000, 48000]"},
      {"Sound/coin.sfx.json", "/layers: 17 layers, over the 16 a recipe may have"},
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(t.Has(r.file, r.what)) << r.file << ": " << r.what << "\n" << t.All();
  }
  // The control case: a recipe within the limits must not appear under any folder or message.
  for (const ContentProblem& p : t.check.problems())
    EXPECT_EQ(p.file.find("hit.sfx.json"), std::string::npos) << p.Line();
}

}  // namespace
