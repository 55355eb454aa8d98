#pragma once
#include "engine/core/Component.h"

// The bot's part in the NFT layer: it goes through the start-up screens as a person would,
// creating a wallet and finishing it, and closes the service's notices. Taps only what is
// on screen, one tap at a time.
class BotNft : public engine::Component {
  ENGINE_COMPONENT(BotNft)
 public:
  // The buttons it taps, in the order a new player meets them.
  static constexpr const char* kCreatePath = "NFT_WalletCreate/RegisterBtn";
  static constexpr const char* kFinishPath = "NFT_WalletRegister/CompleteBtn";
  static constexpr const char* kStopPath = "NFT_ForceStop/DetailsBtn";
  static constexpr const char* kUpdatePath = "NFT_ForceUpdate/UpdateBtn";
  // A refused registration: its message is closed, then the game goes on without a wallet.
  static constexpr const char* kRefusedPath = "NFT_QuestionMarkTips/CloseBtn";
  static constexpr const char* kLaterPath = "NFT_WalletCreate/LaterBtn";
  // A person reads a screen before tapping.
  float readSeconds = 0.5f;

  void Update() override;

 private:
  bool m_refused = false;  // the registration was refused: the way on is the game without a wallet
  double m_seenSince = -1;
  engine::Ref<engine::GameObject> m_seen;
};
