#pragma once
// The real game booted headless through the program's own boot, its data in a scratch folder
// under the temporary folder (removed at the end), the log kept off standard error.
// Header-only: bench_common links the engine without the game.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "src/game/GameBoot.h"

struct BenchGame {
  std::filesystem::path data;
  std::unique_ptr<GameBoot> boot;
  engine::World* world = nullptr;

  // The runner alone: benchmarks measure the game, not the NFT start-up.
  static GameConfig RunnerOnly() {
    GameConfig c;
    c.nft = false;
    return c;
  }
  explicit BenchGame(const std::string& folder, GameConfig config = RunnerOnly()) {
    engine::Log::SetStderr(false);
    data = std::filesystem::temp_directory_path() / folder;
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    config.dataDir = data;
    boot = std::make_unique<GameBoot>(config);
    world = &boot->world();
  }
  ~BenchGame() {
    boot.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
};
