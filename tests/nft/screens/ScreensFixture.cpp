/*
 * Sets up and clears the process-wide state that the NFT screens read: resource roots,
 * configuration, stored settings, credentials, the link opener and the login. SetUp points all of
 * it at temporary folders and a scripted service, and TearDown returns the shared settings to
 * their defaults so that the next test starts fresh. The stepping helpers drive the world in
 * frames of 1/60 s while replies come in, and the free functions build hippo records and read
 * widgets that may be null.
 */
#include "tests/nft/screens/ScreensFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/net/CredentialStore.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/core/UIRoot.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/NFT_HipposImage.h"
#include "tests/engine/net/LoopbackServer.h"

namespace nft_screens_test {

namespace {
// The cache and the configuration are dropped after the roots change, as both could still hold
// content from the old ones.
void UseRoots(std::vector<std::filesystem::path> roots) {
  engine::Resources::SetRoots(std::move(roots));
  engine::Resources::ClearCache();
  NFT::NFTConfig::Reset();
}
}  // namespace

void NftScreens::SetUp() {
  nft_test::WriteConfig(content, service.BaseUrl(), "");
  UseRoots({content.path(), engine::Resources::DefaultRoot()});
  engine::StoredSettings::Open(data.path());
  engine::CredentialStore::SetBackend(engine::CredentialStore::Backend::File);
  engine::CredentialStore::SetDataFolder(data.path());
  // The opener keeps a pointer to this fixture, so TearDown must replace it before the fixture is
  // gone. Returning true reports the link as opened.
  engine::Device::SetUrlOpener([this](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  NFT::NFT_HipposImage::ResetSysResUrl();
  NFT::API::User::EmailLoginData login;
  login.token = FakeService::kToken;
  NFT::NFTServer::Instance()->SetLoginData(login);
  UIRoot::Instance();
  service.Reply("sys:resourcesUrls", FakeService::Ok(R"({"images":{"hippo":")" + service.BaseUrl() + R"(pictures"}})"));
}

void NftScreens::TearDown() {
  engine::Device::SetUrlOpener({});
  engine::StoredSettings::Close();
  UseRoots({engine::Resources::DefaultRoot()});
  engine::CredentialStore::SetBackend(engine::CredentialStore::Backend::Auto);
}

bool NftScreens::StepUntil(const std::function<bool()>& done, float seconds) {
  return net_test::StepUntil(world, done, static_cast<int>(seconds * 60));
}

// Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
// one.
void NftScreens::Seconds(float s) { world.StepFrames(static_cast<int>(s * 60 + 0.5f), 1 / 60.f); }

void NftScreens::Settle() {
  // Gives up after 600 rounds of waiting, so a reply that is held back cannot block the test for
  // good.
  for (int i = 0; i < 600 && engine::HttpClient::inFlight() > 0; ++i) {
    engine::HttpClient::WaitForActivity(10);
    world.Step(1 / 60.f);
  }
  world.StepFrames(2, 1 / 60.f);
}

int NftScreens::LogCount(const std::string& line) const {
  int n = 0;
  for (const auto& l : log.lines())
    if (l.text == line) ++n;
  return n;
}

std::string Hippo::Json() const {
  std::string eff;
  for (size_t i = 0; i < efficiency.size(); ++i) eff += (i ? "," : "") + std::to_string(efficiency[i]);
  // The properties are JSON inside a JSON string, so their quotes are sent escaped:
  // {\"efficiency\":[3,7],\"health\":10 and so on for the defaults.
  std::string props = R"({\"efficiency\":[)" + eff + R"(],\"health\":)" + std::to_string(health) + R"(,\"stamina\":)" +
                      std::to_string(stamina) + R"(,\"healthStart\":)" + std::to_string(healthStart) + "}";
  return R"({"id":)" + std::to_string(id) + R"(,"name":"Hippo )" + std::to_string(id) + R"(","level":)" +
         std::to_string(level) + R"(,"type":)" + std::to_string(type) + R"(,"image":")" + image + R"(","createTime":)" +
         std::to_string(createTime) + R"(,"avatar":")" + avatar + R"(","properties":")" + props + R"("})";
}

std::string HippoList(const std::vector<Hippo>& hippos) {
  std::string s = "[";
  for (size_t i = 0; i < hippos.size(); ++i) s += (i ? "," : "") + hippos[i].Json();
  return s + "]";
}

bool Shown(const engine::Button* b) { return b && b->gameObject().activeInHierarchy(); }
bool Shown(const engine::GameObject* g) { return g && g->activeInHierarchy(); }
std::string TextOf(const engine::Text* t) { return t ? t->text : "<none>"; }
// -1 lies outside the 0 to 1 of a fill amount and so marks a missing image.
float FillOf(const engine::Image* i) { return i ? i->fillAmount : -1; }

}  // namespace nft_screens_test
