#pragma once
#include <vector>

namespace engine {
class Transform;
}
struct SkinTable;

// The skins of the shop: which the player owns and wears (the saved data), unlocking one with
// diamonds, and painting the monster's bodies in the one worn. Rows come from Cfg/SkinTable.
class Skins {
 public:
  static constexpr int kFirst = 1;  // owned from the start

  enum class Result { Worn, Unlocked, NotEnoughDiamonds, NotOwned, Unknown };

  static std::vector<const SkinTable*> All();
  static const SkinTable* Find(int id);
  static bool Owned(int id);
  // The skin worn: the saved one when the table knows it, else the first.
  static int Worn();
  // Diamonds still missing to unlock `id` (0 when enough, or when it is owned).
  static int Missing(int id);

  // Wears an owned skin and saves.
  static Result Wear(int id);
  // Spends the skin's price (nothing when `free`, after a rewarded video), unlocks it, wears it
  // and saves. A skin already owned is only worn; too few diamonds spend nothing.
  static Result Unlock(int id, bool free = false);

  // Sets the colours of skin `id` on the bodies under `model` (the monster's animated model).
  static void Paint(engine::Transform& model, int id);
};
