// level-export: turns the editing scenes into the level file.
#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/core/Resources.h"
#include "src/game/tools/ExportLevelGroupMono.h"

static const char* kUsage = "usage: level-export [--editing DIR] [--out FILE]";

int main(int argc, char** argv) {
  CLI::App app{"level-export"};
  std::string editing = (engine::Resources::DefaultRoot().parent_path() / "content" / "editing").string();
  std::string out = ExportLevelGroupMono::DefaultJsonPath().string();
  app.add_option("--editing", editing, "folder of editing scenes (*.json)");
  app.add_option("--out", out, "level file to write");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "level-export: " << e.what() << "\n" << kUsage << "\n";
    return 2;
  }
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
