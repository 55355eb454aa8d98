/*
 * Sends each log line to up to three places: stderr, one optional file and the live captures. The
 * level functions all go through Write, which reads its targets from one shared LogState. SetFile
 * swaps the file and keeps its first write error for FileError, while captures register themselves
 * in that state for as long as they live.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/PrivateFiles.h"

namespace engine {

namespace {
struct LogState {
  bool toStderr = true;
  FILE* file = nullptr;
  bool fileIsStdout = false;
  std::string filePath;
  std::string fileError;  // the first failed write to the file
  std::vector<LogCapture*> captures;
  int debug = -1;  // not read from the environment yet
};
// Built on first use, so a static initialiser in another source file can already log.
LogState& State() {
  static LogState s;
  return s;
}
std::string WriteError(const std::string& path) {
  return "cannot write " + (path == "-" ? std::string("to standard output") : path) + ": " + std::strerror(errno);
}

}  // namespace

void Log::Debug(std::string_view line) { Write(LogLevel::Debug, line); }
void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::SetDebug(bool on) { State().debug = on ? 1 : 0; }

bool Log::debug() {
  LogState& s = State();
  if (s.debug < 0) {
    const char* v = std::getenv("CHASERUN_DEBUG");
    // Unset, empty and exactly "0" mean off; any other text, even "00", means on. The result is
    // kept, so later changes to the environment have no effect.
    s.debug = v && *v && std::strcmp(v, "0") != 0 ? 1 : 0;
  }
  return s.debug == 1;
}

void Log::Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  if (level == LogLevel::Debug && !debug()) {
    for (LogCapture* c : s.captures) c->m_lines.push_back({level, std::string(line)});
    return;
  }
  if (s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  // After one failed write the file gets no more lines until SetFile names a new target.
  if (s.file && s.fileError.empty()) {
    bool ok = std::fwrite(line.data(), 1, line.size(), s.file) == line.size();
    // The call stands before "&& ok" so that it runs even when the previous step failed.
    ok = std::fputc('\n', s.file) != EOF && ok;
    // Flushing per line makes a full disk show up at the line that hit it, not at some later one.
    ok = std::fflush(s.file) == 0 && ok;
    if (!ok) s.fileError = WriteError(s.filePath);
  }
  for (LogCapture* c : s.captures) c->m_lines.push_back({level, std::string(line)});
}

void Log::SetStderr(bool on) { State().toStderr = on; }

bool Log::SetFile(const std::string& path) {
  LogState& s = State();
  // stdout is only flushed, since the rest of the process still uses it. Closing can fail too, as
  // it writes out what is buffered.
  if (s.file && (s.fileIsStdout ? std::fflush(s.file) : std::fclose(s.file)) != 0 && s.fileError.empty())
    s.fileError = WriteError(s.filePath);
  s.file = nullptr;
  s.fileIsStdout = false;
  s.filePath = path;
  // Returns before the error is cleared, so FileError still answers after closing.
  if (path.empty()) return true;
  s.fileError.clear();
  if (path == "-") {
    s.file = stdout;
    s.fileIsStdout = true;
    return true;
  }
  s.file = OpenPrivateFile(path, "a");
  return s.file != nullptr;
}

const std::string& Log::FileError() { return State().fileError; }

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
  // Write follows these pointers, so a dying capture must leave the list; removal by value lets
  // captures end in any order.
  auto& c = State().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.level == level && l.text == text; });
}
bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.text == text; });
}
bool LogCapture::Mentions(std::string_view part, LogLevel level) const {
  return std::any_of(m_lines.begin(), m_lines.end(),
                     [&](const Line& l) { return l.level == level && l.text.find(part) != std::string::npos; });
}
int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.text == text; }));
}

}  // namespace engine
