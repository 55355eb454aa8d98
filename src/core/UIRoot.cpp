/*
 * Shows and closes the loading screen and reaches the canvas scaler and splash image, doing
 * nothing or returning null where one is absent.
 */
#include "src/core/UIRoot.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "src/core/LoadingUI.h"

ENGINE_REGISTER_COMPONENT(UIRoot, engine::Component) {
  fields.Add("UICamera", &UIRoot::UICamera);
  fields.Add("Splash", &UIRoot::Splash);
}

void UIRoot::ShowLoadingUI() {
  LoadingUI* ui = FindUI<LoadingUI>();
  // Loads only when no child holds one, so repeated calls show the same screen.
  if (!ui) ui = LoadUI<LoadingUI>("UtilityUI/LoadingUI");
  if (ui) ui->Show();
}

void UIRoot::HideLoadingUI() {
  if (LoadingUI* ui = FindUI<LoadingUI>()) ui->Close();
}

void UIRoot::SetMatchHeight(float match) {
  if (auto* s = GetComponent<engine::CanvasScaler>()) s->matchWidthOrHeight = match;
}

engine::GameObject* UIRoot::SplashObject() const {
  engine::Image* img = Splash.get();
  return img ? &img->gameObject() : nullptr;
}
