/*
 * Makes the data-carrying event records creatable by type name during static initialisation, and
 * maps event ids to readable names.
 */
#include "src/core/EventMsg.h"

REFERENCE_TYPE(EventMsgArgs_EnterGame);
REFERENCE_TYPE(EventMsgArgs_Money);
REFERENCE_TYPE(EventMsgArgs_Result);
REFERENCE_TYPE(EventMsgArgs_GoldSwith);
REFERENCE_TYPE(EventMsgArgs_Revive);
REFERENCE_TYPE(EventMsgArgs_Buff);
REFERENCE_TYPE(EventMsgArgs_GetGold);
REFERENCE_TYPE(EventMsgArgs_Energy);

const char* EventMsgName(int id) {
  // Indexed by EventMsgID value, so the order must match the enum: 7 gives "GoldSwith".
  static const char* names[] = {"EnterGame", "GameStart", "GameStartRun", "Money", "Result",  "MonsterFlyEnd",
                                "Lottery",   "GoldSwith", "Revive",       "Buff",  "GetGold", "Energy"};
  return id >= 0 && id < 12 ? names[id] : "Unknown";
}
