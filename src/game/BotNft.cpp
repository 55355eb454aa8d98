#include "src/game/BotNft.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UISystem.h"
#include "src/nft/api/NFTServer.h"

ENGINE_REGISTER_COMPONENT(BotNft, engine::Component) { fields.Add("readSeconds", &BotNft::readSeconds); }

void BotNft::Update() {
  if (NFT::NFTServer::off()) return;  // --no-nft opens none of these screens
  auto shown = [](const char* path) {
    engine::GameObject* button = engine::UISystem::FindByPath(path);
    return button && button->activeInHierarchy() ? button : nullptr;
  };
  if (shown(kCreatePath) && shown(kRefusedPath)) m_refused = true;
  for (const char* path : {kStopPath, kUpdatePath, kFinishPath, kRefusedPath, m_refused ? kLaterPath : kCreatePath}) {
    engine::GameObject* button = shown(path);
    if (!button || (path == kRefusedPath && !shown(kCreatePath))) continue;  // other tips are not its to close
    double now = engine::Time::timeAsDouble;
    if (m_seen.get() != button) {
      m_seen = button;
      m_seenSince = now;
    }
    // One tap per screen: a locked button waits for its reply, and the next screen is a new object.
    if (m_seenSince >= 0 && now - m_seenSince >= readSeconds) {
      engine::UISystem::Tap(path);
      m_seenSince = -1;
    }
    return;
  }
}
