// The game binary's launch as a player meets it, run in a child process: the prefs folder it accepts and makes, and
// how it ends on a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/GameRunner.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "testkit/ChildProcess.h"
#include "testkit/TempDir.h"

namespace {
namespace fs = std::filesystem;

int Mode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

/// The game in a child (headless unless `windowed`), its stderr read line by line.
class HeadlessGame {
 public:
  explicit HeadlessGame(const fs::path& prefs, int frames = -1, std::string scene = "", bool windowed = false) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    child_ = std::make_unique<test_support::Child>([&, fds] {
      ::dup2(fds[1], 2);
      ::close(fds[0]);
      ::umask(022);  // what a shell usually gives
      GameLaunch launch;
      launch.headless = !windowed;
      launch.frames = frames;
      launch.prefsDir = prefs.string();
      launch.scene = scene;
      return RunGame(launch);
    });
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~HeadlessGame() {
    child_.reset();
    if (out_ >= 0) ::close(out_);
  }
  /// Reads stderr until a line holding `text` comes (true) or the child ends or 20 s pass (false).
  bool WaitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (text_.find(text) != std::string::npos) return true;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return text_.find(text) != std::string::npos;
      text_.append(buf, static_cast<size_t>(n));
    }
    return false;
  }
  test_support::Child& child() { return *child_; }
  const std::string& text() const { return text_; }

 private:
  std::unique_ptr<test_support::Child> child_;
  int out_ = -1;
  std::string text_;
};

TEST(GameLaunch, ANewPrefsFolderAndItsStoreAreOwnerOnly) {
  test_support::TempDir dir;
  const fs::path prefs = dir.path() / "share" / "yorla";
  // A scene opened on its own signs in on the embedded server at once, which opens its store.
  HeadlessGame game(prefs, 60, "Shop");
  EXPECT_EQ(game.child().Wait(), 0) << game.text();
  EXPECT_EQ(Mode(dir.path() / "share"), 0700);
  EXPECT_EQ(Mode(prefs), 0700);
  EXPECT_EQ(Mode(prefs / "prefs.db"), 0600);
  EXPECT_EQ(Mode(prefs / "server.db"), 0600);
  EXPECT_EQ(Mode(prefs / "credentials.json"), 0600);
}

TEST(GameLaunch, APrefsFolderOthersMayWriteIsRefusedWithOneLine) {
  test_support::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  HeadlessGame game(dir.path(), 10);
  EXPECT_EQ(game.child().Wait(), 2);
  game.WaitFor("\n");
  EXPECT_EQ(game.text(), "yorla: the prefs folder cannot be used: " + dir.path().string() +
                             " may be written by other users (mode 0777)\n");
  EXPECT_FALSE(fs::exists(dir.path() / "prefs.db")) << "nothing is opened in it";
}

TEST(GameLaunch, AWindowWithNoDisplayIsRefusedWithTheHintToPlayHeadless) {
  // Nothing to show a window on, and no driver asked for: SDL would fall back to one that shows nothing.
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
    ::unsetenv(name);
  }
  test_support::TempDir dir;
  HeadlessGame game(dir.path(), 10, "", true);
  EXPECT_EQ(game.child().Wait(), 2) << game.text();
  for (auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
  EXPECT_TRUE(game.WaitFor("yorla: no display to open a window on; try --headless\n")) << game.text();
}

TEST(GameLaunch, SigtermEndsTheGameAtTheNextFrameWithTheStoreClosed) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    test_support::TempDir dir;
    HeadlessGame game(dir.path(), -1, "InGame");  // in the middle of a race
    ASSERT_TRUE(game.WaitFor("Start!!")) << game.text();
    game.child().Kill(sig);
    EXPECT_EQ(game.child().Wait(), 0) << "ended as asked, not killed";
    EXPECT_TRUE(game.WaitFor(sig == SIGINT ? "Quitting on SIGINT" : "Quitting on SIGTERM")) << game.text();
    // A store closed cleanly has folded its journal back and removed it.
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.db-wal"));
    EXPECT_TRUE(fs::exists(dir.path() / "prefs.db"));
  }
}

}  // namespace
