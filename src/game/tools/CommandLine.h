#pragma once
// The command line of the game's programs, one way for all: --help prints the options, a bad
// argument prints the error and the usage line and ends with exit code 2.
#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>

class CommandLine {
 public:
  CommandLine(std::string program, std::string usage);

  CLI::App app;

  // For number options, before the range check: refuses nan and inf (engine::FiniteOption).
  static const CLI::Validator Finite;

  // Parses argv, then runs `check` (rules between options; it throws CLI::ValidationError).
  // Returns the exit code when the program ends here: 0 after --help, 2 after a bad argument.
  std::optional<int> Parse(int argc, char** argv, const std::function<void()>& check = {});
  // A bad argument found after parsing: the message and the usage line on standard error.
  // Returns 2.
  int Fail(const std::string& message) const;

 private:
  std::string m_program;
  std::string m_usage;
};
