/*
 * Puts the process-wide engine and NFT state into a known condition for a screen test and takes it
 * back to defaults afterwards. SetUp writes the config that names the loopback service, points
 * resources, settings and credentials at folders, then logs in, so a test can open a screen at
 * once. The stepping helpers drive the world while replies arrive, and the JSON helpers build what
 * the service answers. ShotsInXvfb works apart from the fixture: it runs this same program again
 * and loads the pictures that run wrote.
 */
#include "tests/nft/screens/ScreensFixture.h"

#include <unistd.h>

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/net/CredentialStore.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/render/Texture.h"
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
// The cache and NFTConfig are dropped with each change of roots, so nothing read under the earlier
// roots is served under the new ones.
void UseRoots(std::vector<std::filesystem::path> roots) {
  engine::Resources::SetRoots(std::move(roots));
  engine::Resources::ClearCache();
  NFT::NFTConfig::Reset();
}
}  // namespace

void NftScreens::SetUp() {
  // Written before UseRoots, whose config reset makes the next read find this service's address.
  nft_test::WriteConfig(content, service.BaseUrl(), "");
  UseRoots({content.path(), engine::Resources::DefaultRoot()});
  engine::StoredSettings::Open(data.path());
  engine::CredentialStore::SetBackend(engine::CredentialStore::Backend::File);
  engine::CredentialStore::SetDataFolder(data.path());
  // The opener captures this fixture, so TearDown has to replace it before the fixture is
  // destroyed.
  engine::Device::SetUrlOpener([this](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  NFT::NFT_HipposImage::ResetSysResUrl();
  NFT::API::User::EmailLoginData login;
  login.token = FakeService::kToken;
  NFT::NFTServer::Instance()->SetLoginData(login);
  UIRoot::Instance();
  // The base URL is joined to "pictures" with no separator, so it has to end in a slash.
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

// Adding 0.5 rounds to the nearest frame: 1 / 60.f gives one frame even if the product lands just
// under 1, and 0.2 gives 12.
void NftScreens::Seconds(float s) { world.StepFrames(static_cast<int>(s * 60 + 0.5f), 1 / 60.f); }

// Gives up silently after 600 rounds, so a reply that is held back leaves its request in flight.
// The two frames at the end let screens act on the last reply; a request they start then is not
// waited for.
void NftScreens::Settle() {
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

// The properties are a JSON text inside a JSON string, hence the escaped quotes: {3, 7} becomes
// \"efficiency\":[3,7]. The avatar and image go in unescaped, so they must hold no quote or
// backslash.
std::string Hippo::Json() const {
  std::string eff;
  for (size_t i = 0; i < efficiency.size(); ++i) eff += (i ? "," : "") + std::to_string(efficiency[i]);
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
float FillOf(const engine::Image* i) { return i ? i->fillAmount : -1; }

bool ShotsInXvfb(const char* env, const std::filesystem::path& dir, const std::string& suite,
                 const std::vector<std::string>& names, std::vector<std::shared_ptr<engine::Texture>>& shots,
                 std::string& error) {
  std::filesystem::create_directories(dir);
  // Old pictures go first, or a run that drew nothing would pass on them.
  for (const std::string& n : names) std::filesystem::remove(dir / (n + ".png"));
  char self[4096] = {};
  // readlink adds no terminating zero; the zeroed buffer and the byte held back supply it.
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
    error = "cannot find this program";
    return false;
  }
  // The software GL driver keeps memory for the life of the process; in sanitizer builds that
  // is not the game's leak.
  const std::string log = (dir / "run.log").string();
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(env) + "='" + dir.string() + "' xvfb-run -a '" + self +
                    "' --gtest_filter=" + suite + ".* >'" + log + "' 2>&1";
  // A skipped inner test also exits with 0; the missing picture is then caught by the loading
  // below.
  if (std::system(cmd.c_str()) != 0) {
    error = "the pictures were not drawn: see " + log;
    return false;
  }
  shots.clear();
  for (const std::string& n : names) {
    auto t = engine::Texture::LoadFile(dir / (n + ".png"), n);
    if (!t || t->width() != 540 || t->height() != 960) {
      error = "no 540 x 960 picture " + n + ".png in " + dir.string();
      return false;
    }
    shots.push_back(std::move(t));
  }
  return true;
}

}  // namespace nft_screens_test
