#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
struct LogState {
  bool toStderr = true;
  FILE* file = nullptr;
  bool fileIsStdout = false;
  std::vector<LogCapture*> captures;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  if (s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    std::fflush(s.file);
  }
  for (LogCapture* c : s.captures) c->m_lines.push_back({level, std::string(line)});
}

void Log::SetStderr(bool on) { State().toStderr = on; }

bool Log::SetFile(const std::string& path) {
  LogState& s = State();
  if (s.file && !s.fileIsStdout) std::fclose(s.file);
  s.file = nullptr;
  s.fileIsStdout = false;
  if (path.empty()) return true;
  if (path == "-") {
    s.file = stdout;
    s.fileIsStdout = true;
    return true;
  }
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
  auto& c = State().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.level == level && l.text == text; });
}
bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.text == text; });
}
int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.text == text; }));
}

}  // namespace engine
