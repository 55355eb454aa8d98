// content-check: reads every resource the game loads and lists each problem with its file.
#include <filesystem>
#include <iostream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "src/game/tools/CommandLine.h"
#include "src/game/tools/ContentCheck.h"

int main(int argc, char** argv) {
  CommandLine cl("content-check", "usage: content-check [ROOT]");
  std::string root = engine::Resources::DefaultRoot().string();
  cl.app.add_option("ROOT", root, "content root (default: the project's resources)");
  if (auto code = cl.Parse(argc, argv)) return *code;
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return cl.Fail(root + " is not a folder");
  // Loading errors are reported as problems below; the engine's own lines would repeat them.
  engine::Log::SetStderr(false);
  ContentCheck check(std::filesystem::absolute(root));
  const auto& problems = check.Run();
  for (const ContentProblem& p : problems) std::cout << p.Line() << "\n";
  if (problems.empty()) {
    std::cout << "content-check: no problems in " << root << "\n";
    return 0;
  }
  std::cout << "content-check: " << problems.size() << " problem(s) in " << root << "\n";
  return 1;
}
