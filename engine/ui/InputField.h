#pragma once
#include <string>

#include "engine/object/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;
class Text;

/// A one-line text entry. A tap focuses it (unless `readOnly` or it does not accept touches); while focused, the
/// text typed each frame (Input::typedText, UTF-8, control characters dropped) is appended up to `characterLimit`
/// characters (0: no limit), Backspace deletes the last character (all its bytes: a Hangul syllable at once), and
/// Return or a touch that begins anywhere else ends the edit. Every change runs `onValueChanged` with the text;
/// ending an edit runs `onEndEdit`. `textComponent` shows the text and `placeholder` shows while it is empty.
/// One field is focused at a time.
class InputField : public Selectable {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  bool readOnly = false;
  int characterLimit = 0;
  ValueEvent<std::string> onValueChanged;
  ValueEvent<std::string> onEndEdit;

  const std::string& text() const { return text_; }
  /// Replaces the text (cut to the limit); `onValueChanged` runs when it changed.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  bool isFocused() const;
  /// Focuses the field (ending the edit of another one).
  void ActivateInputField();
  /// Ends the edit: runs `onEndEdit` with the text when the field was focused.
  void DeactivateInputField();
  /// The focused field, or null. The window code turns the platform's text input on while there is one.
  static InputField* focused();

  void OnPointerClick() override;
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  void Edited();
  void Show();
  std::string text_;
};

}  // namespace engine
