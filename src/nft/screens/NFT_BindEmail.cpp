/*
 * Runs the two steps of binding an e-mail: asking for a code, then sending address and code
 * together. A successful code reply starts a countdown that Update turns into either the remaining
 * seconds or the send button. A successful bind stores the address in the login record, tells the
 * other screens and closes this one.
 */
#include "src/nft/screens/NFT_BindEmail.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/api/NFTLog.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/User.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_BindEmail, NFTScreenBase) {
  fields.Add("EmailInput", &NFT_BindEmail::EmailInput);
  fields.Add("CodeInput", &NFT_BindEmail::CodeInput);
  fields.Add("SendCodeBtn", &NFT_BindEmail::SendCodeBtn);
  fields.Add("BindBtn", &NFT_BindEmail::BindBtn);
  fields.Add("CloseBtn", &NFT_BindEmail::CloseBtn);
  fields.Add("TimingText", &NFT_BindEmail::TimingText);
  fields.Add("TitelText", &NFT_BindEmail::TitelText);
}

namespace {
std::string InputOf(const engine::Ref<engine::InputField>& f) {
  engine::InputField* field = f.get();
  return field ? field->text() : std::string();
}
bool LooksLikeEmail(const std::string& s) { return !s.empty() && s.find('@') != std::string::npos; }
}  // namespace

void NFT_BindEmail::WireButtons() {
  Wire(SendCodeBtn, [this] { OnSendCodeBtn(); });
  Wire(BindBtn, [this] { OnBindBtn(); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_BindEmail::Refresh() { NFTLog::Instance().LogEnterBindEmail(); }

void NFT_BindEmail::Update() {
  if (_left > 0) {
    // Counts down in frame time. The label drops the fraction, so 59.9 shows as 59, and during the
    // last second it reads 0 while the button is still hidden.
    _left -= engine::Time::deltaTime;
    parts::SetShown(TimingText, true);
    parts::SetText(TimingText, std::to_string(static_cast<int>(_left > 0 ? _left : 0)));
    parts::SetShown(SendCodeBtn, false);
  } else {
    parts::SetShown(TimingText, false);
    parts::SetShown(SendCodeBtn, true);
  }
}

void NFT_BindEmail::OnSendCodeBtn() {
  const std::string email = InputOf(EmailInput);
  // The check only asks for an "@" somewhere in the text; whether the address exists is left to
  // the service.
  if (!LooksLikeEmail(email) || _left > 0) return;
  engine::Ref<NFT_BindEmail> self(this);
  API::User::Instance().User_SendVerifyCode(email, "BindEmail", [self](std::optional<API::User::SendVerifyCodeResult> r) {
    NFT_BindEmail* me = self.get();
    if (!me || !r || !r->success || !r->data) return;
    // The wait comes from the reply, so a refused or failed request leaves the button in place for
    // another try.
    if (r->data->status == "true") me->_left = static_cast<float>(r->data->cooldown);
  });
}

void NFT_BindEmail::OnBindBtn() {
  const std::string email = InputOf(EmailInput);
  const std::string code = InputOf(CodeInput);
  if (_binding || !LooksLikeEmail(email) || code.empty()) return;
  _binding = true;
  engine::Ref<NFT_BindEmail> self(this);
  API::User::Instance().User_BindEmail(
      email, code,
      [self, email](std::optional<API::User::BindEmailResult> r) {
        NFT_BindEmail* me = self.get();
        if (!me) return;
        // Locked until a refusal or no reply: a bound screen closes locked.
        if (!r || !r->success) {
          me->_binding = false;
          if (r) NFT_QuestionMarkTips::ShowTips("", kRefused, true);
          return;
        }
        // The login record is updated before the change is told, so a screen that refreshes on it
        // can read the new address.
        if (auto login = NFTServer::Instance()->LoginData()) {
          login->email = email;
          NFTServer::Instance()->SetLoginData(std::move(login));
        }
        Changes::Tell(Change::Email);
        me->Close();
      },
      this);
}

void NFT_BindEmail::Close() {
  NFTScreenBase::Close();
  // Runs on every close, with or without a bound address, so the callback can't take it as proof
  // of success. The base destroys the object only at the end of the frame, which keeps this member
  // readable here.
  if (Complete) Complete();
}

}  // namespace NFT
