/*
 * Holds the text being edited, its focus state and what is shown on screen. New text, whether
 * typed, set by code or loaded, passes through AppendFiltered, so the content type and the limit
 * apply the same way everywhere. Update edits m_text while focused and hands the old value to
 * Changed, which refreshes the visuals and notifies only if the text really differs. Losing
 * interactability, being disabled or pressing Return all end in DeactivateInputField.
 */
#include "engine/ui/InputField.h"

#include <cctype>
#include <cstring>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/ui/UISystem.h"

namespace engine {

ENGINE_UI_REGISTER_COMPONENT(InputField, Selectable) {
  fields.Add("text", &InputField::m_text)
      .Add("textComponent", &InputField::textComponent)
      .Add("placeholder", &InputField::placeholder)
      .Add("characterLimit", &InputField::characterLimit)
      .Add("contentType", &InputField::contentType)
      .Add("readOnly", &InputField::readOnly);
}

namespace {
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}
size_t CharLength(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }
}  // namespace

void InputField::AppendFiltered(std::string& out, std::string_view typed) const {
  size_t count = CodePoints(out);
  for (size_t i = 0; i < typed.size();) {
    unsigned char c = static_cast<unsigned char>(typed[i]);
    // A sequence cut off at the end of the input is clamped to the bytes that remain.
    size_t len = std::min(CharLength(c), typed.size() - i);
    std::string_view ch = typed.substr(i, len);
    i += len;
    if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
    if (len == 1 && (c < 32 || c == 127)) continue;  // control keys arrive as keys, not text
    bool ok = true;
    switch (contentType) {
      // A minus is taken only as the first character: "-12" stays whole, "1-2" becomes "12".
      case ContentType::IntegerNumber: ok = std::isdigit(c) || (c == '-' && out.empty()); break;
      case ContentType::DecimalNumber:
        ok = std::isdigit(c) || (c == '-' && out.empty()) || (c == '.' && out.find('.') == std::string::npos);
        break;
      case ContentType::EmailAddress:
        // strchr would also match a zero byte; the control test above has already dropped it.
        ok = len == 1 && (std::isalnum(c) || std::strchr("!#$%&'*+-/=?^_`{|}~.@", c) != nullptr);
        break;
      case ContentType::Standard:
      case ContentType::Password: break;
    }
    if (!ok) continue;
    out.append(ch);
    ++count;
  }
}

void InputField::SetTextWithoutNotify(std::string_view t) {
  m_text.clear();
  AppendFiltered(m_text, t);
  RefreshVisual();
}

void InputField::SetText(std::string_view t) {
  std::string before = m_text;
  SetTextWithoutNotify(t);
  Changed(before);
}

void InputField::Changed(std::string_view before) {
  if (m_text == before) return;
  RefreshVisual();
  onValueChanged.Invoke(m_text);
}

void InputField::ActivateInputField() {
  if (m_focused || !IsInteractable() || readOnly) return;
  m_focused = true;
  World::Current().GetSystem<UISystem>().SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (!m_focused) return;
  // Cleared before the calls below, so a nested call returns at once and onEndEdit fires once.
  m_focused = false;
  if (World::HasCurrent())
    if (UISystem* ui = World::Current().FindSystem<UISystem>()) ui->SetFocus(nullptr, this);
  onEndEdit.Invoke(m_text);
}

void InputField::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) ActivateInputField();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::Update() {
  if (!m_focused) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  const std::string& typed = Input::inputString();
  bool back = Input::GetKeyDown(Key::Backspace);
  if (!typed.empty() || (back && !m_text.empty())) {
    std::string before = m_text;
    // Backspace goes before the typed text: "ab" with Backspace and "c" in one frame gives "ac".
    if (back && !m_text.empty()) {
      // Steps back over UTF-8 continuation bytes to the lead byte, so a whole character goes.
      size_t i = m_text.size() - 1;
      while (i > 0 && (static_cast<unsigned char>(m_text[i]) & 0xC0) == 0x80) --i;
      m_text.erase(i);
    }
    AppendFiltered(m_text, typed);
    Changed(before);
  }
  // Comes last, so onEndEdit includes characters typed in the same frame.
  if (Input::GetKeyDown(Key::Return)) DeactivateInputField();
}

void InputField::RefreshVisual() {
  if (Text* t = textComponent.get()) {
    if (contentType == ContentType::Password) {
      m_shown.assign(CodePoints(m_text), '*');
      t->SetText(m_shown);
    } else {
      t->SetText(m_text);
    }
  }
  if (Graphic* p = placeholder.get(); p && p->enabled() != m_text.empty()) p->SetEnabled(m_text.empty());
}

void InputField::OnDeserialized() {
  // A copy is needed because SetTextWithoutNotify clears m_text before it reads its argument.
  std::string raw = m_text;
  SetTextWithoutNotify(raw);
}

}  // namespace engine
