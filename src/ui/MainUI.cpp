#include "src/ui/MainUI.h"

#include "engine/core/Log.h"
#include "src/ui/LotteryUI.h"
#include "src/ui/ResultUI.h"

ENGINE_REGISTER_COMPONENT(MainUI, engine::Component) {
  fields.Add("succeedUI", &MainUI::succeedUI);
  fields.Add("failUI", &MainUI::failUI);
  fields.Add("lotteryUI", &MainUI::lotteryUI);
}

// The HUD lands with the game screens; until then these say so once.
static void NotYet(const char* what) {
  static bool said = false;
  if (!said) engine::Log::Error(std::string("MainUI: ") + what + " is not available yet");
  said = true;
}

void MainUI::Init(int) { NotYet("Init"); }
void MainUI::SetDiamond(int) { NotYet("SetDiamond"); }
void MainUI::SetEnergy(bool, int, int) { NotYet("SetEnergy"); }
void MainUI::ShowProgress() { NotYet("ShowProgress"); }
void MainUI::HideProgress() { NotYet("HideProgress"); }
void MainUI::SetBuff(bool) { NotYet("SetBuff"); }
