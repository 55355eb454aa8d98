#pragma once
#include "engine/core/Object.h"
#include "src/core/MonoSingleton.h"

class MonoTimer;

// Runs the start-up sequence once: SDK wrappers, splash, the NFT service check, then the
// game main object and the one-second no-network watch.
class Init : public MonoSingleton<Init> {
  ENGINE_COMPONENT(Init)
 public:
  bool test = false;

  // Hands the NFT layer the test flag, the analytics front and the restart after a log-out.
  void Awake() override;
  void Start() override;
  void Update() override;
  void AutoNoNetWarning();
  // Restarts the sequence on the surviving single instances (after an NFT logout).
  void Restart();

 private:
  engine::Routine initGame();
  void OnCheckDone(bool ok);
  engine::Ref<MonoTimer> _noNetWarningTimer;
  engine::Ref<engine::GameObject> m_testLabel;
  engine::Ref<engine::GameObject> m_saveWarning;
};
