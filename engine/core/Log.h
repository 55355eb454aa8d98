#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Lines are written exactly as given (many are UTF-8 Chinese texts).
class Log {
 public:
  // Lines of every frame or every ad load: written only while debug lines are on (the
  // environment's CHASERUN_DEBUG=1, or SetDebug); captures always see them.
  static void Debug(std::string_view line);
  static void SetDebug(bool on);
  static bool debug();
  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);
  static void Write(LogLevel level, std::string_view line);

  // Where lines go besides the capture sinks: stderr (default on) and an optional file.
  static void SetStderr(bool on);
  static bool SetFile(const std::string& path);  // "" closes; "-" means stdout
  // The first write to the file that failed (a full disk, a closed pipe), kept after SetFile("")
  // closes it so that the program can report it; "" when every line got there.
  static const std::string& FileError();
};

// Collects lines while it lives; tests read them.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return m_lines; }
  bool Contains(std::string_view text, LogLevel level) const;
  bool Contains(std::string_view text) const;
  // Some line of `level` holds `part`.
  bool Mentions(std::string_view part, LogLevel level = LogLevel::Error) const;
  int Count(std::string_view text) const;
  void Clear() { m_lines.clear(); }

 private:
  friend class Log;
  std::vector<Line> m_lines;
};

}  // namespace engine
