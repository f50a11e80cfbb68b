/*
 * Checks text handling in whole characters, first in the utf8 helpers and then in an input field.
 * The field tests feed text and keys to Input, run a frame so the field can take them, then
 * compare its text with what its change and end events reported. Typing needs focus, which a tap
 * gives and which Return, a touch elsewhere or deactivation takes away.
 */
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

using namespace engine;

namespace {

TEST(Utf8, CountsCutsAndDeletesWholeCharacters) {
  // Lengths are in characters: "가나다" is nine bytes long but counts three, and its first two
  // characters are six bytes.
  struct Case {
    const char* text;
    size_t length;
    const char* withoutLast;
    const char* firstTwo;
  } cases[] = {
      {"", 0, "", ""},
      {"abc", 3, "ab", "ab"},
      {"가나다", 3, "가나", "가나"},
      {"a한b", 3, "a한", "a한"},
      {"닉네임1", 4, "닉네임", "닉네"},
      {"ok\xF0\x9F\x98\x80", 3, "ok", "ok"},  // a four-byte emoji
      {"\xED\x95", 1, "", "\xED\x95"},        // a cut-off syllable goes as one
      {"a\x80", 2, "a", "a\x80"},             // a stray continuation byte is its own character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf8::Length(c.text), c.length);
    std::string s = c.text;
    utf8::PopBack(s);
    EXPECT_EQ(s, c.withoutLast);
    EXPECT_EQ(utf8::Prefix(c.text, 2), c.firstTwo);
  }
  EXPECT_EQ(utf8::Printable("이름\n\t\x1b끝"), "이름끝");
}

class InputFieldTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Node* canvas = MakeCanvas("Canvas");
    Node* n = MakeRect(canvas, "Name", {100, 100, 400, 80});
    n->AddComponent<Image>();
    label_ = MakeRect(n, "Text", {0, 0, 400, 80})->AddComponent<Text>();
    hint_ = MakeRect(n, "Placeholder", {0, 0, 400, 80})->AddComponent<Text>();
    hint_->text = "닉네임을 입력하세요";
    field_ = n->AddComponent<InputField>();
    field_->textComponent = label_;
    field_->placeholder = hint_;
    field_->onValueChanged.AddListener(this, [this](const std::string& t) { changes_.push_back(t); });
    field_->onEndEdit.AddListener(this, [this](const std::string& t) { ends_.push_back(t); });
    MakeImage(canvas, "Elsewhere", {100, 600, 400, 80});
  }
  void Type(std::string_view text) {
    Input::AddText(text);
    Frame();
  }
  // The parameter is spelled engine::Key because the method's own name hides the type here.
  // Key::Backspace still works in the tests, as the lookup of a name before :: skips functions.
  void Key(engine::Key k) {
    Input::PressKey(k);
    Frame();
  }
  void TapField() { Tap({300, 140}); }

  InputField* field_ = nullptr;
  Text* label_ = nullptr;
  Text* hint_ = nullptr;
  std::vector<std::string> changes_, ends_;
};

TEST_F(InputFieldTest, TypingKoreanAndBackspaceEditWholeCharacters) {
  Type("무시");  // not focused yet
  EXPECT_EQ(field_->text(), "");
  TapField();
  ASSERT_TRUE(field_->isFocused());
  // Two characters that arrive in one frame are reported as a single change.
  Type("요르");
  Type("라");
  EXPECT_EQ(field_->text(), "요르라");
  EXPECT_EQ(label_->text, "요르라");
  EXPECT_FALSE(hint_->enabled());
  Key(Key::Backspace);
  EXPECT_EQ(field_->text(), "요르");
  Key(Key::Backspace);
  Key(Key::Backspace);
  Key(Key::Backspace);  // nothing left to delete: no change reported
  EXPECT_EQ(field_->text(), "");
  EXPECT_TRUE(hint_->enabled());
  std::vector<std::string> want = {"요르", "요르라", "요르", "요", ""};
  EXPECT_EQ(changes_, want);
  EXPECT_TRUE(ends_.empty());
}

TEST_F(InputFieldTest, ReturnOrATouchElsewhereEndsTheEdit) {
  TapField();
  // The newline inside typed text is dropped and does not end the edit; that takes the Return key.
  Type("Ball\n");
  Key(Key::Return);
  EXPECT_FALSE(field_->isFocused());
  EXPECT_EQ(InputField::focused(), nullptr);
  EXPECT_EQ(ends_, std::vector<std::string>{"Ball"});
  Type("x");
  EXPECT_EQ(field_->text(), "Ball");

  TapField();
  Type("er");
  // The edit ends on the press itself, before the finger lifts, and reports the whole text, not
  // just the part added.
  Press({300, 640});  // on another image
  EXPECT_FALSE(field_->isFocused());
  Release({300, 640});
  EXPECT_EQ(ends_, (std::vector<std::string>{"Ball", "Baller"}));

  // Tapping the focused field again keeps the edit going.
  TapField();
  TapField();
  EXPECT_TRUE(field_->isFocused());
  EXPECT_EQ(ends_.size(), 2u);
}

TEST_F(InputFieldTest, SpaceTypesASpaceWhileFocusedAndIsTheFingerAgainAfter) {
  TapField();
  Input::MovePointer({300, 640});  // over the other image, which a touch would end the edit on
  // Outside an edit the Space key acts as a finger at the pointer. If that got through here, the
  // field would lose its focus before the text arrives.
  Input::PressKey(Key::Space);
  Input::ReleaseKey(Key::Space);
  Type("a b");
  EXPECT_TRUE(field_->isFocused());
  EXPECT_EQ(field_->text(), "a b");
  Key(Key::Return);
  Input::PressKey(Key::Space);
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
  Input::ReleaseKey(Key::Space);
  Frame();
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
  field_->characterLimit = 4;
  TapField();
  // Six syllables are 18 bytes; the first four, 12 bytes, stay. A limit in bytes would leave room
  // for just one.
  Type("가나다라마바");
  EXPECT_EQ(field_->text(), "가나다라");
  Type("a");
  EXPECT_EQ(field_->text(), "가나다라");
  field_->SetText("abcdef");
  EXPECT_EQ(field_->text(), "abcd");
  // The event carries the text after the cut, not what was passed in.
  EXPECT_EQ(changes_.back(), "abcd");
  size_t reported = changes_.size();
  field_->SetText("abcd");  // the same text reports nothing
  EXPECT_EQ(changes_.size(), reported);
}

TEST_F(InputFieldTest, ReadOnlyAndLockedFieldsTakeNoFocus) {
  field_->readOnly = true;
  TapField();
  EXPECT_FALSE(field_->isFocused());
  field_->readOnly = false;
  field_->interactable = false;
  TapField();
  EXPECT_FALSE(field_->isFocused());
  field_->interactable = true;
  TapField();
  EXPECT_TRUE(field_->isFocused());
  // No Frame call comes before the check, so the focus is given up within SetActive.
  field_->node().SetActive(false);  // a field that goes away lets go of the focus
  EXPECT_EQ(InputField::focused(), nullptr);
}

}  // namespace
