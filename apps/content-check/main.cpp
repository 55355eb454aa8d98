// content-check: reads every resource the game loads and lists each problem with its file.
#include <filesystem>
#include <iostream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "src/game/tools/CommandLine.h"
#include "src/game/tools/ContentCheck.h"

int main(int argc, char** argv) {
  CommandLine cl("content-check", "usage: content-check [--layout] [ROOT]");
  std::string root = engine::Resources::DefaultRoot().string();
  bool layoutOnly = false;
  cl.app.add_option("ROOT", root, "content root (default: the project's resources)");
  cl.app.add_flag("--layout", layoutOnly,
                  "only the layout of the UI templates: texts that do not fit, siblings that overlap");
  if (auto code = cl.Parse(argc, argv)) return *code;
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return cl.Fail(root + " is not a folder");
  // Loading errors are reported as problems below; the engine's own lines would repeat them.
  engine::Log::SetStderr(false);
  ContentCheck check(std::filesystem::absolute(root));
  const auto& problems = layoutOnly ? check.RunLayout() : check.Run();
  for (const ContentProblem& p : problems) std::cout << p.Line() << "\n";
  const auto& layout = check.layoutFindings();
  for (const ContentProblem& p : layout) std::cout << p.Line() << "\n";
  size_t failing = problems.size() + layout.size();
  if (failing == 0) {
    std::cout << "content-check: no problems in " << root << "\n";
    return 0;
  }
  std::cout << "content-check: " << failing << " problem(s) in " << root << "\n";
  return 1;
}
