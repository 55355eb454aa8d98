/*
 * Plays a looping flip-book on an image: Awake loads the sprites, and Update feeds the frame time
 * into one accumulator that picks the sprite. Show and ResetAni rewind it.
 */
#include "src/core/LoadingUI.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

ENGINE_REGISTER_COMPONENT(LoadingUI, engine::Component) {
  fields.Add("loadImages", &LoadingUI::loadImages);
  fields.Add("loadingImage", &LoadingUI::loadingImage);
}

void LoadingUI::Awake() {
  m_frames.clear();
  for (const std::string& path : loadImages) m_frames.push_back(engine::Sprites::Load(path));
}

void LoadingUI::Update() { UpdateAni(engine::Time::deltaTime); }

void LoadingUI::UpdateAni(float time) {
  _timing += time;
  int index = static_cast<int>(std::floor(_timing / 0.03f));
  // With 4 frames, 0.10 s gives index 3, while 0.13 s gives 4 and restarts at 0, dropping the
  // surplus time.
  if (index >= static_cast<int>(m_frames.size())) {
    _timing = 0;
    index = 0;
  }
  // An empty list also arrives here with index 0, so this check protects the element access below.
  if (m_frames.empty() || index == m_index) return;
  m_index = index;
  if (engine::Image* img = loadingImage.get()) img->SetSprite(m_frames[static_cast<size_t>(index)]);
}

void LoadingUI::Show() {
  gameObject().SetActive(true);
  _timing = 0;
  UpdateAni(0);
}
void LoadingUI::ResetAni() {
  _timing = 0;
  UpdateAni(0);
}
void LoadingUI::Hide() { gameObject().SetActive(false); }
void LoadingUI::Close() { engine::Destroy(&gameObject()); }
