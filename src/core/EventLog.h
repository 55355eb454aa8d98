#pragma once
#include <string>

class EventMsgArgs;

// Writes one JSON line per bus event fired (chaserun --events F|-).
class EventLog {
 public:
  static bool Open(const std::string& file);  // "-" for standard output
  static void Close();
  // The first failed write ("" when every line got there); kept after Close for the exit code.
  static const std::string& Error();
  static void Fired(int id, const EventMsgArgs* args);
};
