/*
 * Turns the outcome of argument parsing into an exit code, or into no value when the program
 * should go on.
 */
#include "src/game/tools/CommandLine.h"

#include "engine/core/FiniteOption.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

const CLI::Validator CommandLine::Finite = engine::FiniteOption();

CommandLine::CommandLine(std::string program, std::string usage)
    : app(program), m_program(std::move(program)), m_usage(std::move(usage)) {}

std::optional<int> CommandLine::Parse(int argc, char** argv, const std::function<void()>& check) {
  try {
    // A help request is itself a CLI::Error, so its handler must come first, or --help would end
    // with code 2.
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
