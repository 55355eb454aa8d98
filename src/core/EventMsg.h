/*
 * Numbers the game's events and gives those that carry data a record class. Each record reports
 * its event through ID(), so code that holds only the base class can tell which type to cast to.
 * Fill() overwrites every field the record declares and returns the record itself, so filling it
 * and passing it on can be one expression. Some events, such as GameStart, have an id and no
 * record here.
 */
#pragma once
#include "engine/core/Math.h"
#include "src/core/EventCore.h"

// Values run from 0 to 11 without gaps because EventMsgName uses them as array indexes; a new
// event also needs a name there and a higher bound.
enum class EventMsgID {
  EnterGame = 0,
  GameStart = 1,
  GameStartRun = 2,
  Money = 3,
  Result = 4,
  MonsterFlyEnd = 5,
  Lottery = 6,
  GoldSwith = 7,
  Revive = 8,
  Buff = 9,
  GetGold = 10,
  Energy = 11,
};

const char* EventMsgName(int id);

// Base of the game's event records. Clear() does nothing: a reused record keeps its last
// values until filled again.
class EventMsgArgs : public BaseEventArgs {
 public:
  void Clear() override {}
};

class EventMsgArgs_EnterGame : public EventMsgArgs {
 public:
  bool NextLevel = false;
  int ID() const override { return static_cast<int>(EventMsgID::EnterGame); }
  // Returns the concrete type, not the base, so the fields can still be reached on the result.
  EventMsgArgs_EnterGame* Fill(bool isNextLevel) {
    NextLevel = isNextLevel;
    return this;
  }
};

class EventMsgArgs_Money : public EventMsgArgs {
 public:
  int Value = 0;
  int ID() const override { return static_cast<int>(EventMsgID::Money); }
  EventMsgArgs_Money* Fill(int value) {
    Value = value;
    return this;
  }
};

class EventMsgArgs_Result : public EventMsgArgs {
 public:
  bool Win = false;
  int Value = 0;
  int Nipple = 0;
  int ID() const override { return static_cast<int>(EventMsgID::Result); }
  EventMsgArgs_Result* Fill(bool win, int value, int nipple) {
    Win = win;
    Value = value;
    Nipple = nipple;
    return this;
  }
};

class EventMsgArgs_GoldSwith : public EventMsgArgs {
 public:
  int Value = 0;
  int ID() const override { return static_cast<int>(EventMsgID::GoldSwith); }
  EventMsgArgs_GoldSwith* Fill(int value) {
    Value = value;
    return this;
  }
};

class EventMsgArgs_Revive : public EventMsgArgs {
 public:
  int Value = 0;
  int ID() const override { return static_cast<int>(EventMsgID::Revive); }
  EventMsgArgs_Revive* Fill(int value) {
    Value = value;
    return this;
  }
};

class EventMsgArgs_Buff : public EventMsgArgs {
 public:
  bool Add = false;
  int ID() const override { return static_cast<int>(EventMsgID::Buff); }
  EventMsgArgs_Buff* Fill(bool add) {
    Add = add;
    return this;
  }
};

class EventMsgArgs_GetGold : public EventMsgArgs {
 public:
  engine::Vector3 Pos;
  int ID() const override { return static_cast<int>(EventMsgID::GetGold); }
  EventMsgArgs_GetGold* Fill(engine::Vector3 pos) {
    Pos = pos;
    return this;
  }
};

class EventMsgArgs_Energy : public EventMsgArgs {
 public:
  bool IsAdd = false;
  int Value = 0;
  int Max = 0;
  int ID() const override { return static_cast<int>(EventMsgID::Energy); }
  // Stores the numbers as given: isAdd does not change the sign of value, and value is not limited
  // to max.
  EventMsgArgs_Energy* Fill(bool isAdd, int value, int max) {
    IsAdd = isAdd;
    Value = value;
    Max = max;
    return this;
  }
};
