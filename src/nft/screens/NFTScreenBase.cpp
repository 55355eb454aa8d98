#include "src/nft/screens/NFTScreenBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFTScreenBase, engine::Component) {}

void NFTScreenBase::Show() {
  gameObject().SetActive(true);
  Refresh();
}

void NFTScreenBase::Hide() { gameObject().SetActive(false); }

void NFTScreenBase::Close() { engine::Destroy(&gameObject()); }

// A template writes its fields before Awake, and an inactive template wakes only when first
// shown; either way the buttons are wired exactly once.
void NFTScreenBase::OnDeserialized() { EnsureWired(); }
void NFTScreenBase::Awake() { EnsureWired(); }

void NFTScreenBase::EnsureWired() {
  if (m_wired) return;
  m_wired = true;
  WireButtons();
}

void NFTScreenBase::Wire(const engine::Ref<engine::Button>& button, std::function<void()> onClick) {
  if (engine::Button* b = button.get()) b->onClick.AddListener(std::move(onClick));
}

void NFTScreenBase::OnChange(Change what, std::function<void(const std::string& id)> hear) {
  Changes::Heard().Add(this, [what, hear = std::move(hear)](Change c, const std::string& id) {
    if (c == what) hear(id);
  });
}

void NFTScreenBase::MoveToTop() { transform().SetAsLastSibling(); }

}  // namespace NFT
