/*
 * Writes fired events as one JSON object per line to a file or standard output. Open picks the
 * target, Fired appends to it and Close ends it, all through shared globals, so one log is open at
 * a time. With none open, Fired does nothing.
 */
#include "src/core/EventLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "engine/core/Time.h"
#include "src/core/EventMsg.h"

namespace {
FILE* g_out = nullptr;
bool g_stdout = false;
std::string g_file;
std::string g_error;

void Failed() {
  // Keeps the first failure only; errno is read here, so call this right after the failing
  // operation.
  if (g_error.empty())
    g_error = "cannot write the event log " + (g_stdout ? std::string("to standard output") : g_file) + ": " +
              std::strerror(errno);
}
}  // namespace

bool EventLog::Open(const std::string& file) {
  // Closing comes first because a failure there names the old g_file.
  Close();
  g_error.clear();
  g_file = file;
  if (file == "-") {
    g_out = stdout;
    g_stdout = true;
    return true;
  }
  g_out = engine::OpenPrivateFile(file, "w");
  if (!g_out) engine::Log::Error("cannot write the event log " + file);
  return g_out != nullptr;
}

void EventLog::Close() {
  // Standard output is only flushed, since the rest of the process still uses it.
  if (g_out && (g_stdout ? std::fflush(g_out) : std::fclose(g_out)) != 0) Failed();
  g_out = nullptr;
  g_stdout = false;
}

void EventLog::Fired(int id, const EventMsgArgs* args) {
  if (!g_out) return;
  nlohmann::ordered_json j;
  j["t"] = engine::Time::time;
  j["frame"] = engine::Time::frameCount;
  j["event"] = EventMsgName(id);
  // A null record fails every cast, leaving just time, frame and event name.
  if (auto* a = dynamic_cast<const EventMsgArgs_EnterGame*>(args)) j["NextLevel"] = a->NextLevel;
  if (auto* a = dynamic_cast<const EventMsgArgs_Money*>(args)) j["Value"] = a->Value;
  if (auto* a = dynamic_cast<const EventMsgArgs_Result*>(args)) {
    j["Win"] = a->Win;
    j["Value"] = a->Value;
    j["Nipple"] = a->Nipple;
  }
  if (auto* a = dynamic_cast<const EventMsgArgs_GoldSwith*>(args)) j["Value"] = a->Value;
  if (auto* a = dynamic_cast<const EventMsgArgs_Revive*>(args)) j["Value"] = a->Value;
  if (auto* a = dynamic_cast<const EventMsgArgs_Buff*>(args)) j["Add"] = a->Add;
  if (auto* a = dynamic_cast<const EventMsgArgs_GetGold*>(args)) j["Pos"] = {a->Pos.x, a->Pos.y, a->Pos.z};
  if (auto* a = dynamic_cast<const EventMsgArgs_Energy*>(args)) {
    j["IsAdd"] = a->IsAdd;
    j["Value"] = a->Value;
    j["Max"] = a->Max;
  }
  std::string line = j.dump();
  line += '\n';
  // Flushing each line hands it to the system at once, so a later crash does not lose it.
  if (std::fwrite(line.data(), 1, line.size(), g_out) != line.size() || std::fflush(g_out) != 0) {
    Failed();
    // Nothing more is written after a lost line: the file would have a gap.
    if (!g_stdout) std::fclose(g_out);
    // Clearing the pointer stops later events and keeps Close from closing the file twice.
    g_out = nullptr;
  }
}

const std::string& EventLog::Error() { return g_error; }
