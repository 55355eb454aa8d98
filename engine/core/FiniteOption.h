#pragma once
// For number options: CLI11's range checks let "nan" through (every comparison with it is
// false), and "inf" would run a limit forever. Put it before the range check. Header-only, so
// that programs which link none of the engine (the NFT service) refuse them the same way.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

inline CLI::Validator FiniteOption() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return "expects a finite number, got " + text;
        return "";
      },
      "FINITE");
}

}  // namespace engine
