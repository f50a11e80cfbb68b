#include "engine/ui/InputField.h"

#include "engine/context/Context.h"
#include "engine/input/Input.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

YORLA_TYPE(InputField, Selectable, text_, readOnly, characterLimit, textComponent, placeholder, onValueChanged,
           onEndEdit)
    .Method("SetText", &InputField::SetText);

namespace {
/// The focused field of a context (its engine's).
struct Focus {
  Ref<InputField> field;
};
Ref<InputField>& Focused() { return Context::Here<Focus>().field; }
/// The field that takes the keyboard, or none; while one does, Space types instead of touching.
void TakeKeyboard(InputField* field) {
  Focused().Reset(field);
  Input::SetTyping(field != nullptr);
}
}  // namespace

InputField* InputField::focused() {
  // Asking makes nothing: a frame that only looks allocates nothing.
  const Focus* f = Context::Current().Find<Focus>();
  return f ? f->field.get() : nullptr;
}
bool InputField::isFocused() const { return focused() == this; }

void InputField::SetText(std::string text) {
  std::string before = text_;
  SetTextWithoutNotify(std::move(text));
  if (text_ != before) onValueChanged.Invoke(std::string(text_));  // a copy: listeners may set the text
}

void InputField::SetTextWithoutNotify(std::string text) {
  // The limit counts characters, not bytes, so the cut cannot split a multi-byte character.
  if (characterLimit > 0 && utf8::Length(text) > static_cast<size_t>(characterLimit))
    text = std::string(utf8::Prefix(text, static_cast<size_t>(characterLimit)));
  text_ = std::move(text);
  Show();
}

void InputField::ActivateInputField() {
  if (isFocused()) return;
  if (InputField* other = focused()) other->DeactivateInputField();
  TakeKeyboard(this);
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  TakeKeyboard(nullptr);
  onEndEdit.Invoke(std::string(text_));
}

void InputField::OnPointerClick() {
  if (IsInteractable() && !readOnly) ActivateInputField();
}

void InputField::Update() {
  if (!isFocused()) return;
  if (readOnly || !IsInteractable()) {
    DeactivateInputField();
    return;
  }
  bool changed = false;
  if (std::string typed = utf8::Printable(Input::typedText()); !typed.empty()) {
    size_t room = SIZE_MAX;
    if (characterLimit > 0) {
      size_t have = utf8::Length(text_);
      // The limit can be lowered below the current length at run time; without this test the
      // unsigned subtraction would wrap to a huge room.
      room = have >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - have;
    }
    std::string_view add = utf8::Prefix(typed, room);
    if (!add.empty()) {
      text_ += add;
      changed = true;
    }
  }
  if (Input::GetKeyDown(Key::Backspace) && !text_.empty()) {
    utf8::PopBack(text_);
    changed = true;
  }
  // Typing and Backspace in the same frame are reported as one change, and before Return is
  // handled, so onEndEdit follows the last onValueChanged.
  if (changed) Edited();
  if (Input::GetKeyDown(Key::Return)) DeactivateInputField();
}

void InputField::Edited() {
  Show();
  onValueChanged.Invoke(std::string(text_));
}

void InputField::Show() {
  if (textComponent) textComponent->text = text_;
  if (placeholder) placeholder->SetEnabled(text_.empty());
}

void InputField::Awake() {
  Selectable::Awake();
  // Applies the limit to the loaded text and shows it without notifying.
  SetTextWithoutNotify(text_);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Every edit has already been reported; a field that goes away just lets go of the focus.
  if (isFocused()) TakeKeyboard(nullptr);
}

}  // namespace engine
