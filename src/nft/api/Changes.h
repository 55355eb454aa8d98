#pragma once
#include <string>

#include "src/core/Event.h"

namespace NFT {

// What a reply of the service changed. Every screen that shows it listens (for its own life) and
// refreshes itself, so that no screen reaches another by its type to refresh it. Money: a
// withdrawal, an exchange, a purchase, a check-in or a payout moved a balance.
enum class Change { Avatar, Email, HippoInUse, LoggedOut, Money };

struct Changes {
  // `id` is the hippo's for HippoInUse, empty otherwise.
  static Event<Change, const std::string&>& Heard() {
    static Event<Change, const std::string&> event;
    return event;
  }
  static void Tell(Change what, const std::string& id = {}) { Heard()(what, id); }
};

}  // namespace NFT
