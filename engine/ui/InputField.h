#pragma once
#include <string>
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine {

enum class ContentType { Standard = 0, IntegerNumber = 2, DecimalNumber = 3, EmailAddress = 6, Password = 7 };

// A one-line text entry. A click focuses it; while focused it takes the frame's typed text
// (Input::inputString), Backspace deletes the last character and Return ends the edit.
// A press elsewhere also ends the edit. `textComponent` shows the text (stars for a
// password), `placeholder` shows while the text is empty.
class InputField : public Selectable, public IPointerClickHandler {
  ENGINE_COMPONENT(InputField)
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;  // code points; 0 = no limit
  ContentType contentType = ContentType::Standard;
  bool readOnly = false;
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  const std::string& text() const { return m_text; }
  // Filtered by the content type and the limit, like typed text; notifies on a change.
  void SetText(std::string_view t);
  void SetTextWithoutNotify(std::string_view t);
  bool isFocused() const { return m_focused; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(const PointerEventData&) override;
  void Start() override { RefreshVisual(); }
  void Update() override;
  void OnDisable() override;
  void RefreshVisual() override;
  void OnDeserialized() override;

 private:
  static void DescribeFields(FieldTable<InputField>& fields);
  // Appends what may be typed of `typed` to `out`.
  void AppendFiltered(std::string& out, std::string_view typed) const;
  void Changed(std::string_view before);
  std::string m_text;  // serialised as "text"
  std::string m_shown;
  bool m_focused = false;
};

}  // namespace engine
