// level-export: turns the editing scenes into the level file.
#include <iostream>

#include "engine/core/Resources.h"
#include "src/game/tools/CommandLine.h"
#include "src/game/tools/ExportLevelGroupMono.h"

// Loads a folder of editing scenes, moves the result into an exporter that writes the level file,
// and reports the number of groups. A failure to load or to export prints its reason on standard
// error and exits with 1.
int main(int argc, char** argv) {
  CommandLine cl("level-export", "usage: level-export [--editing DIR] [--out FILE]");
  CLI::App& app = cl.app;
  // The default is a sibling of the resources root: for /p/resources it is /p/content/editing.
  std::string editing = (engine::Resources::DefaultRoot().parent_path() / "content" / "editing").string();
  std::string out = ExportLevelGroupMono::DefaultJsonPath().string();
  app.add_option("--editing", editing, "folder of editing scenes (*.json)");
  app.add_option("--out", out, "level file to write");
  if (auto code = cl.Parse(argc, argv)) return *code;
  std::string error;
  auto scene = EditingScene::LoadDir(editing, &error);
  if (!scene) {
    std::cerr << "level-export: " << error << "\n";
    return 1;
  }
  ExportLevelGroupMono exporter(std::move(*scene), out);
  if (!exporter.Export(&error)) {
    std::cerr << "level-export: " << error << "\n";
    return 1;
  }
  std::cout << "level-export: wrote " << exporter.Build().lst.size() << " groups to " << out << "\n";
  return 0;
}
