// content-check: reads every resource the game loads and lists each problem with its file.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "src/game/tools/ContentCheck.h"

static const char* kUsage = "usage: content-check [ROOT]";

int main(int argc, char** argv) {
  CLI::App app{"content-check"};
  std::string root = engine::Resources::DefaultRoot().string();
  app.add_option("ROOT", root, "content root (default: the project's resources)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "content-check: " << e.what() << "\n" << kUsage << "\n";
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    std::cerr << "content-check: " << root << " is not a folder\n" << kUsage << "\n";
    return 2;
  }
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
