// The bot on the NFT screens that open over the game: the earnings screen after a won level
// (skipped once its skip button shows and the amount has counted up, noting the amount it
// showed) and the welcome gift (claimed).
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "src/core/UIRoot.h"
#include "src/game/Bot.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/NFT_Gift.h"
#include "src/nft/screens/NFT_Result.h"

namespace {

// A tapped button's screen goes at the end of the frame; give it a moment before tapping again.
constexpr double kTapGap = 0.5;

template <class T>
T* Shown() {
  if (!UIRoot::HasInstance()) return nullptr;
  T* t = UIRoot::Instance()->FindUI<T>();
  return t && t->gameObject().activeInHierarchy() ? t : nullptr;
}

}  // namespace

bool Bot::LeaveNftScreens() {
  if (NFT::NFTServer::off()) return false;
  NFT::NFT_Gift* gift = Shown<NFT::NFT_Gift>();
  NFT::NFT_Result* result = Shown<NFT::NFT_Result>();
  if (!gift && !result) return false;
  engine::Button* button = gift ? gift->CLAIMBtn.get() : result->SkipBtn.get();
  if (!button || !button->gameObject().activeInHierarchy()) {
    m_nftSkipSeen = nullptr;
    return true;  // the skip button shows later
  }
  double now = engine::Time::timeAsDouble;
  // A person reads the amount to its end (it counts up) before going on.
  if (result) {
    if (m_nftSkipSeen.get() != &button->gameObject()) {
      m_nftSkipSeen = &button->gameObject();
      m_nftSkipSeenTime = now;
    }
    if (now - m_nftSkipSeenTime < NFT::NFT_Result::kCountSeconds + kTapGap) return true;
  }
  if (m_nftTapped.get() == &button->gameObject() && now - m_nftTapTime < kTapGap) return true;
  if (result && m_pending) m_results.back().earned = result->earned();
  if (TapObject(&button->gameObject())) {
    m_nftTapped = &button->gameObject();
    m_nftTapTime = now;
  }
  return true;
}
