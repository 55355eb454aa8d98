#include "src/game/tools/CommandLine.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

const CLI::Validator CommandLine::Finite(
    [](std::string& text) -> std::string {
      char* end = nullptr;
      double v = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return "expects a finite number, got " + text;
      return "";
    },
    "FINITE");

CommandLine::CommandLine(std::string program, std::string usage)
    : app(program), m_program(std::move(program)), m_usage(std::move(usage)) {}

std::optional<int> CommandLine::Parse(int argc, char** argv, const std::function<void()>& check) {
  try {
    app.parse(argc, argv);
    if (check) check();
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::Error& e) {
    return Fail(e.what());
  }
  return std::nullopt;
}

int CommandLine::Fail(const std::string& message) const {
  std::cerr << m_program << ": " << message << "\n" << m_usage << "\n";
  return 2;
}
