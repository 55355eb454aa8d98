#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

// A flip-book loading spinner at about 33 frames per second.
class LoadingUI : public engine::Component {
  ENGINE_COMPONENT(LoadingUI)
 public:
  std::vector<std::string> loadImages;  // sprite resource paths, the frames
  engine::Ref<engine::Image> loadingImage;

  void Awake() override;
  void Update() override;
  void UpdateAni(float time);
  void Show();
  void ResetAni();
  void Hide();
  void Close();
  int frameIndex() const { return m_index; }

 private:
  float _timing = 0;
  int m_index = -1;
  std::vector<std::shared_ptr<const engine::Sprite>> m_frames;
};
