// Space as the finger: it must begin, hold and end a touch exactly as a finger does.
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace engine {
namespace {

// Input's state is static and would carry over between tests, so it is reset on both sides of each
// one.
class SpaceFinger : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  struct Seen {
    int count;
    bool began, ended;
    bool operator==(const Seen&) const = default;
  };
  // BeginFrame turns what arrived since the last call into one frame's state, so events must be
  // sent before calling this.
  static Seen Frame() {
    Input::BeginFrame();
    return {Input::touchCount(), Input::touchBegan(), Input::touchEnded()};
  }
};

TEST_F(SpaceFinger, HeldItIsAHeldTouchAtThePointer) {
  Input::MovePointer({100, 200});
  Input::PressKey(Key::Space);
  EXPECT_EQ(Frame(), (Seen{1, true, false}));
  EXPECT_EQ(Input::touchPosition(), (Vec2{100, 200}));
  EXPECT_EQ(Frame(), (Seen{1, false, false})) << "held across frames";
  Input::ReleaseKey(Key::Space);
  EXPECT_EQ(Frame(), (Seen{0, false, true}));
  EXPECT_EQ(Frame(), (Seen{0, false, false}));
}

// Both events arrive before one frame, so the touch is spread over two: begun in the first, ended
// in the second. Otherwise a quick tap would go unseen.
TEST_F(SpaceFinger, APressAndReleaseBetweenFramesIsATap) {
  Input::PressKey(Key::Space);
  Input::ReleaseKey(Key::Space);
  EXPECT_EQ(Frame(), (Seen{1, true, false}));
  EXPECT_EQ(Frame(), (Seen{0, false, true}));
}

// Began and ended mark the change between no fingers and some. Going from 1 to 2 and back to 1
// raises neither; only reaching 0 ends the touch.
TEST_F(SpaceFinger, WithTheMouseDownItIsASecondFingerAndTheLastUpEndsTheTouch) {
  Input::SetTouch(true, {10, 10});
  EXPECT_EQ(Frame(), (Seen{1, true, false}));
  Input::PressKey(Key::Space);
  EXPECT_EQ(Frame(), (Seen{2, false, false}));
  Input::SetTouch(false, {10, 10});
  EXPECT_EQ(Frame(), (Seen{1, false, false}));
  Input::ReleaseKey(Key::Space);
  EXPECT_EQ(Frame(), (Seen{0, false, true}));
}

TEST_F(SpaceFinger, WhileATextFieldTypesItIsOnlyAKey) {
  Input::SetTyping(true);
  Input::PressKey(Key::Space);
  EXPECT_EQ(Frame(), (Seen{0, false, false}));
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  Input::SetTyping(false);
  EXPECT_EQ(Frame(), (Seen{1, true, false})) << "still held once the field lets go";
}

}  // namespace
}  // namespace engine
