/*
 * Checks how an address reaches an external opener: as one argument with no shell between, refused
 * with a warning unless it is a web address, and passed to a fallback when the program is missing.
 * The fixture writes a small script as the opener, which records its arguments in a file beside
 * itself. That script runs on its own, so its result is polled for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "TempDir.h"
#include "engine/log/Log.h"
#include "engine/platform/UrlOpener.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using platform_test::TempDir;

// Stands in for xdg-open: writes how many arguments it got and the first one.
class UrlOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    // $0 is the script's own path, so its output lands where Output() looks. For the single
    // argument "x" the file holds "1", a line break and "x".
    std::ofstream(Program()) << "#!/bin/sh\n{ echo \"$#\"; printf '%s' \"$1\"; } > \"$0.out\"\n";
    // Without the execute permission the script could not be started.
    fs::permissions(Program(), fs::perms::owner_all);
  }
  fs::path Program() const { return dir_.path() / "fake-xdg-open"; }
  fs::path Output() const { return dir_.path() / "fake-xdg-open.out"; }
  // Tries 500 times, 10 ms apart, so it gives up after about 5 seconds.
  std::optional<std::string> WaitForOutput() const {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(Output());
      std::string text((std::istreambuf_iterator<char>(in)), {});
      // The count and the address are written separately, so a read may catch the file half done:
      // "1\n" has two characters and does not count as finished.
      if (text.find('\n') != std::string::npos && text.size() > 2) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  TempDir dir_;
};

TEST_F(UrlOpening, TheAddressIsOneArgumentAndNoShellSeesIt) {
  // To a shell, the space would split this address, & and ; would end a command, and $( ) and the
  // backticks would run one.
  const std::string url = "https://example.com/a b?x=1&y=$(touch pwned);'\"`id`";
  CaptureSink log;
  XdgUrlOpener(Program().string()).Open(url);
  EXPECT_TRUE(log.Contains("Open URL :: " + url));
  auto out = WaitForOutput();
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "1\n" + url);
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(UrlOpening, AnythingButAWebAddressIsRefused) {
  // The last address begins like a proper one, but its line break would put a forged second line
  // in the log.
  for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "", "www.example.com",
                                "https://host/\nOpen URL :: https://forged"}) {
    CaptureSink log;
    XdgUrlOpener(Program().string()).Open(url);
    EXPECT_EQ(log.Count("Open URL :: " + url), 0) << url;
    ASSERT_EQ(log.lines.size(), 1u) << url;
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
  }
  // Nothing reports that a program was not started, so a wrongly started one gets time to write
  // its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(UrlOpening, AMissingOpenerHandsTheAddressToTheFallbackAndAFailedOneIsLoggedNotFatal) {
  for (const bool fallbackOpens : {true, false}) {
    SCOPED_TRACE(fallbackOpens);
    std::vector<std::string> handed;
    auto fallback = [&](const std::string& url, std::string& why) {
      handed.push_back(url);
      why = "no browser either";
      return fallbackOpens;
    };
    CaptureSink log;
    XdgUrlOpener((dir_.path() / "no-such-program").string(), fallback).Open("https://example.com/terms");
    EXPECT_EQ(handed, std::vector<std::string>{"https://example.com/terms"});
    // One line when the fallback opens the address; when it fails too, a warning ending in its
    // reason follows.
    ASSERT_EQ(log.lines.size(), fallbackOpens ? 1u : 2u);
    if (!fallbackOpens) {
      EXPECT_EQ(log.lines[1].level, LogLevel::Warning);
      EXPECT_TRUE(log.lines[1].text.ends_with("; no browser either")) << log.lines[1].text;
    }
  }
  // A refused address never reaches the fallback either.
  bool reached = false;
  XdgUrlOpener((dir_.path() / "no-such-program").string(), [&](auto&, auto&) {
    return reached = true;
  }).Open("file:///etc/passwd");
  EXPECT_FALSE(reached);
}

}  // namespace
}  // namespace engine
