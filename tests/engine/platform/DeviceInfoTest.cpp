/*
 * Checks how DeviceInfo settles the language and the dpi it reports. The environment is replaced
 * by a lookup over a map, so the locale of the machine running the tests cannot change a result.
 * Each test builds a DeviceInfo on such a lookup; overrides and the screen's value are then set on
 * the same object to show which source outranks which.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/platform/DeviceInfo.h"

namespace engine {
namespace {

EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
  // The map is captured by value, so the lookup stays valid after FakeEnv returns. A name that is
  // not in the map gives nullopt, which keeps an unset variable distinct from one set to "".
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DeviceLanguage, ReadFromTheEnvironmentInLocalePrecedence) {
  using L = SystemLanguage;
  struct Case {
    std::map<std::string, std::string> env;
    SystemLanguage expected;
  };
  // LANGUAGE is a list whose first entry decides: "en_GB:ko" gives English even beside a Korean
  // LANG, while an empty LANGUAGE falls through to LANG. Beginning with "ko" is not enough, so
  // "korean" is Unknown.
  const std::vector<Case> cases{
      {{{"LANG", "ko_KR.UTF-8"}}, L::Korean},
      {{{"LANG", "en_US.UTF-8"}}, L::English},
      {{{"LANG", "ko-KR"}}, L::Korean},
      {{{"LANG", "KO_kr"}}, L::Korean},
      {{{"LANG", "ko"}}, L::Korean},
      {{{"LANGUAGE", "ko:en"}, {"LANG", "en_US.UTF-8"}}, L::Korean},
      {{{"LANGUAGE", "en_GB:ko"}, {"LANG", "ko_KR.UTF-8"}}, L::English},
      {{{"LANGUAGE", ""}, {"LANG", "ko_KR.UTF-8"}}, L::Korean},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "ko_KR.UTF-8"}}, L::English},
      {{{"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, L::Korean},
      {{{"LC_ALL", "ja_JP.UTF-8"}}, L::Japanese},
      {{{"LANG", "zh_CN.UTF-8"}}, L::Chinese},
      {{{"LANG", "C.UTF-8"}}, L::English},
      {{{"LANG", "POSIX"}}, L::English},
      {{{"LANG", "xx_YY"}}, L::Unknown},
      {{{"LANG", "korean"}}, L::Unknown},
      {{}, L::English},
  };
  for (const Case& c : cases) {
    DeviceInfo device(FakeEnv(c.env));
    EXPECT_EQ(device.Language(), c.expected) << ::testing::PrintToString(c.env);
  }
}

TEST(DeviceLanguage, TheLangOptionOverridesTheEnvironment) {
  DeviceInfo device(FakeEnv({{"LANG", "ko_KR.UTF-8"}}));
  device.SetLanguageOverride(ParseLanguageOption("en"));
  EXPECT_EQ(device.Language(), SystemLanguage::English);
  device.SetLanguageOverride(ParseLanguageOption("ko"));
  EXPECT_EQ(device.Language(), SystemLanguage::Korean);
  // The option is matched more strictly than the environment: "KO" is refused here, though
  // LANG="KO_kr" counts as Korean.
  for (const char* bad : {"kr", "KO", "", "korean"}) EXPECT_FALSE(ParseLanguageOption(bad)) << bad;
}

TEST(DeviceDpi, OverrideThenScreenThenDefault) {
  DeviceInfo device(FakeEnv({}));
  EXPECT_EQ(device.Dpi(), 160.f);
  device.SetScreenDpi(326.f);
  EXPECT_EQ(device.Dpi(), 326.f);
  device.SetDpiOverride(240.f);
  EXPECT_EQ(device.Dpi(), 240.f);
}

}  // namespace
}  // namespace engine
