#pragma once
#include <string>

class EventMsgArgs;

// Writes one JSON line per bus event fired (chaserun --events F|-).
class EventLog {
 public:
  static bool Open(const std::string& file);  // "-" for standard output
  static void Close();
  static void Fired(int id, const EventMsgArgs* args);
};
