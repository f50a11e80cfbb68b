/*
 * Exercises the Platform locator, the vibrator that writes to the log, and the choice of the
 * preferences directory. Reset installs fakes and returns pointers to them, so a test acts through
 * Platform's static accessors and then inspects the same objects through the returned struct. The
 * installed services are shared by the whole process, which is why each locator test begins with a
 * Reset.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/log/Log.h"
#include "engine/platform/FakeWebRequests.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

TEST(PlatformLocator, ResetInstallsTheFakesItReturns) {
  PlatformFakes fakes = Platform::Reset();
  Platform::Prefs().SetInt("bgm", 0);
  Platform::Web().Get("http://h/ping", nullptr);
  Platform::Credentials().Set("idtoken", "t");
  Platform::Urls().Open("https://example.com");
  Platform::Vibration().Vibrate(40);
  // The default of 1 differs from the stored 0, so a missing key could not pass for the stored
  // value.
  EXPECT_EQ(fakes.prefs->GetInt("bgm", 1), 0);
  ASSERT_EQ(fakes.web->Requests().size(), 1u);
  EXPECT_EQ(fakes.credentials->Get("idtoken"), "t");
  EXPECT_EQ(fakes.urls->opened, (std::vector<std::string>{"https://example.com"}));
  EXPECT_EQ(fakes.vibration->calls, (std::vector<int>{40}));
  EXPECT_EQ(&Platform::Device(), fakes.device);

  // A second Reset starts clean.
  PlatformFakes again = Platform::Reset();
  EXPECT_FALSE(Platform::Prefs().HasKey("bgm"));
  EXPECT_TRUE(again.web->Requests().empty());
}

TEST(PlatformLocator, BorrowedAndOwnedServicesAreUsedAsInstalled) {
  Platform::Reset();
  // Lent by raw pointer, this local must be uninstalled before it goes out of scope. The Reset at
  // the end of the test does that; without it Platform would be left holding a dangling pointer.
  RecordingVibrator mine;
  Platform::SetVibration(&mine);
  Platform::Vibration().Vibrate(15);
  EXPECT_EQ(mine.calls, (std::vector<int>{15}));

  auto owned = std::make_unique<MemoryPreferenceStore>();
  // Taken before the move, because `owned` is null once the store has been handed over.
  PreferenceStore* raw = owned.get();
  Platform::SetPrefs(std::move(owned));
  EXPECT_EQ(&Platform::Prefs(), raw);
  Platform::Reset();  // the borrowed vibrator is let go, never deleted
  EXPECT_NE(&Platform::Vibration(), &mine);
}

TEST(DesktopVibration, WritesTheLengthToTheLog) {
  CaptureSink log;
  LogVibrator().Vibrate(250);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Vibrate :: 250ms"}));
}

TEST(PrefsDirectory, XdgDataHomeWhenAbsoluteElseHome) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;
  };
  // A relative XDG_DATA_HOME is ignored just like an empty one: "relative/dir" with HOME=/home/u
  // gives /home/u/.local/share/yorla.
  const std::vector<Case> cases{
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/yorla"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/yorla"},
      {{{"XDG_DATA_HOME", "relative/dir"}, {"HOME", "/home/u"}}, "/home/u/.local/share/yorla"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/yorla"},
  };
  for (const Case& c : cases) {
    auto env = [&](const std::string& n) -> std::optional<std::string> {
      auto it = c.env.find(n);
      return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(DefaultPrefsDir(env).string(), c.expected) << ::testing::PrintToString(c.env);
  }
  auto noHome = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  // With neither variable set, the test does not fix which home is used, so it compares just the
  // tail of the path.
  EXPECT_TRUE(DefaultPrefsDir(noHome).string().ends_with("/.local/share/yorla"));
}

}  // namespace
}  // namespace engine
