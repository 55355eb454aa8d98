#pragma once
// The NFT screens in a world of their own under a UI root, logged in to the client's scripted
// loopback service; links the screens open are recorded instead of launched.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "src/nft/screens/NFTScreenBase.h"
#include "tests/common/TestWorld.h"
#include "tests/nft/NftFixture.h"

namespace engine {
class Texture;
class Button;
class Image;
class Text;
}  // namespace engine

namespace nft_screens_test {

using nft_test::FakeService;
using Response = FakeService::Response;

struct NftScreens : ::testing::Test {
  testing_support::TempDir content, data;
  FakeService service;
  engine::World world;
  engine::LogCapture log;
  std::vector<std::string> opened;  // links sent to the system browser

  void SetUp() override;
  void TearDown() override;

  template <class T>
  T* Open() {
    return NFT::NFTScreenBase::Open<T>();
  }
  template <class T>
  static T* Find() {
    return NFT::NFTScreenBase::Find<T>();
  }
  // Steps frames, waiting on the sockets between them, until `done` holds.
  bool StepUntil(const std::function<bool()>& done, float seconds = 5);
  // Steps game time without waiting on sockets (replies that are in still arrive).
  void Seconds(float s);
  // Steps a few frames with the sockets' time to answer, until nothing is in flight.
  void Settle();
  int LogCount(const std::string& line) const;
};

// One hippo record as the service sends it.
struct Hippo {
  int64_t id = 1;
  int64_t type = 0;
  int64_t level = 1;
  std::vector<int64_t> efficiency = {3, 7};
  int64_t health = 10;
  int64_t stamina = 100;
  int64_t healthStart = -1;
  int64_t createTime = -1;
  std::string avatar = "";
  std::string image = "hippo.png";
  std::string Json() const;
};
std::string HippoList(const std::vector<Hippo>& hippos);

bool Shown(const engine::Button* b);
bool Shown(const engine::GameObject* g);
std::string TextOf(const engine::Text* t);
float FillOf(const engine::Image* i);

// Pictures drawn by an inner test: runs this program again under xvfb-run with the variable
// `env` naming `dir` and only the tests of `suite`, then loads "<dir>/<name>.png" for each name
// (540 x 960). False, with the reason in `error`, when the run or a picture failed.
bool ShotsInXvfb(const char* env, const std::filesystem::path& dir, const std::string& suite,
                 const std::vector<std::string>& names, std::vector<std::shared_ptr<engine::Texture>>& shots,
                 std::string& error);

}  // namespace nft_screens_test
