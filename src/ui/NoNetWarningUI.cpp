/*
 * Shows, hides or destroys a warning panel, which Start places on its own canvas.
 */
#include "src/ui/NoNetWarningUI.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

ENGINE_REGISTER_COMPONENT(NoNetWarningUI, engine::Component) {}

void NoNetWarningUI::Start() {
  engine::Canvas* c = GetComponent<engine::Canvas>();
  if (!c) c = gameObject().AddComponent<engine::Canvas>();
  // A nested canvas needs this flag for its own sorting order to count.
  c->overrideSorting = true;
  c->sortingOrder = 1000;
}
void NoNetWarningUI::Show() { gameObject().SetActive(true); }
void NoNetWarningUI::Hide() { gameObject().SetActive(false); }
void NoNetWarningUI::Close() { engine::Destroy(&gameObject()); }
