#include "src/game/BotNft.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UISystem.h"
#include "src/nft/api/NFTServer.h"

ENGINE_REGISTER_COMPONENT(BotNft, engine::Component) { fields.Add("readSeconds", &BotNft::readSeconds); }

void BotNft::Update() {
  if (NFT::NFTServer::off()) return;  // --no-nft opens none of these screens
  for (const char* path : {kStopPath, kUpdatePath, kFinishPath, kCreatePath}) {
    engine::GameObject* button = engine::UISystem::FindByPath(path);
    if (!button || !button->activeInHierarchy()) continue;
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
