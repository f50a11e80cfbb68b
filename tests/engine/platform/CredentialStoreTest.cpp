/*
 * Runs the file-backed credential store against real files in a temporary directory, then checks
 * when the factory picks it over the keyring store. Most tests prepare a file or directory, open a
 * store on it and compare its answers with the file's mode and contents and with the captured log
 * lines. Opening a second store on the same directory tells what reached the disk from what the
 * first one only holds in memory. The log sink and the wall clock must be set up before the store
 * is built, because checking a bad file, moving it aside and logging that happen on opening.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "TempDir.h"
#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/FileCredentialStore.h"
#include "engine/platform/LibsecretCredentialStore.h"
#include "engine/time/WallClock.h"
#include "testkit/ChildProcess.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using platform_test::FileMode;
using platform_test::TempDir;

/// A context of its own per test: the wall clock a test sets goes with it.
class FileCredentials : public ::testing::Test {
 protected:
  fs::path File() const { return dir_.path() / "credentials.json"; }
  // The stream is a temporary, so the text is flushed and the file closed before the next
  // statement opens a store.
  void Spit(const std::string& text) { std::ofstream(File(), std::ios::trunc) << text; }
  std::string Slurp(const fs::path& p) const {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool AnyLineContains(const CaptureSink& log, const std::string& text) const {
    for (auto& l : log.lines)
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  TempDir dir_;
  Context context_;
  // Built from context_, so it must stay declared after it; it is then also destroyed first, while
  // the context still exists.
  Context::Scope use_{context_};
};

TEST_F(FileCredentials, ValuesSurviveARestartInAnOwnerOnlyFile) {
  const fs::path dir = dir_.path() / "fresh";
  // With a mask of 0 nothing is stripped from the modes asked for, so 0600 and 0700 below can only
  // come from the store itself.
  const mode_t oldMask = ::umask(0);  // the file must not rely on the caller's umask
  {
    FileCredentialStore store(dir);
    EXPECT_FALSE(store.Get("idtoken"));
    store.Set("idtoken", "first-token");
    store.Set("idtoken", "second-token");
    store.Set("other", "value with \"quotes\" and 한글");
  }
  ::umask(oldMask);
  EXPECT_EQ(FileMode(dir / "credentials.json"), 0600);
  EXPECT_EQ(FileMode(dir), 0700);
  FileCredentialStore reopened(dir);
  EXPECT_EQ(reopened.Get("idtoken"), "second-token");
  EXPECT_EQ(reopened.Get("other"), "value with \"quotes\" and 한글");
  EXPECT_FALSE(reopened.Get("missing"));
  for (auto& entry : fs::directory_iterator(dir))  // no temporary file left behind
    EXPECT_EQ(entry.path().filename(), "credentials.json");
}

TEST_F(FileCredentials, OnlyAChangeRewritesTheFile) {
  FileCredentialStore store(dir_.path());
  store.Set("idtoken", "token");
  // The inode number shows whether the file was replaced: a rewrite through a new file moved over
  // the old one changes it, while writing in place would keep it.
  auto inode = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(File().c_str(), &st), 0);
    return st.st_ino;
  };
  const ino_t written = inode();
  store.Set("idtoken", "token");
  // A fresh store has to compare with the value it loaded, not with one it was given earlier.
  FileCredentialStore reopened(dir_.path());
  reopened.Set("idtoken", "token");
  EXPECT_EQ(inode(), written) << "the same value again is not written again";
  reopened.Set("idtoken", "another");
  EXPECT_NE(inode(), written);
  EXPECT_EQ(FileCredentialStore(dir_.path()).Get("idtoken"), "another");
}

TEST_F(FileCredentials, AFileOpenToOthersIsMadeOwnerOnlyOnOpen) {
  Spit(R"({"idtoken":"tok"})");
  fs::permissions(File(), fs::perms(0644));
  CaptureSink log;
  FileCredentialStore store(dir_.path());
  EXPECT_EQ(FileMode(File()), 0600);
  EXPECT_EQ(store.Get("idtoken"), "tok");
  EXPECT_TRUE(AnyLineContains(log, File().string()));
}

TEST_F(FileCredentials, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
  // Broken syntax, valid JSON that is not an object, and no content at all.
  for (const char* content : {"{not json", "[\"an\", \"array\"]", ""}) {
    Spit(content);
    // A fixed clock makes the suffix of the moved file predictable.
    WallClock::Set(WallClock::TimePoint(std::chrono::seconds(1700000000)));
    CaptureSink log;
    FileCredentialStore store(dir_.path());
    EXPECT_FALSE(store.Get("idtoken")) << content;
    const fs::path aside = dir_.path() / "credentials.json.corrupt-1700000000";
    EXPECT_EQ(Slurp(aside), content);
    EXPECT_TRUE(AnyLineContains(log, aside.string())) << content;
    store.Set("idtoken", "new");
    EXPECT_EQ(FileCredentialStore(dir_.path()).Get("idtoken"), "new");
    // Each round uses the same second and so the same name; a leftover would meet the next round's
    // move.
    fs::remove(aside);
  }
}

TEST_F(FileCredentials, ValuesNeverReachTheLog) {
  CaptureSink log;
  {
    Spit(R"({"idtoken":"SECRET-ONE","number":5})");
    fs::permissions(File(), fs::perms(0644));
    FileCredentialStore store(dir_.path());
    store.Set("idtoken", "SECRET-TWO");
    // JSON text has to be UTF-8, so these bytes cannot go into the file; the reopened store below
    // has no such key.
    store.Set("binary", "SECRET-THREE\xff\xfe");  // not UTF-8: kept for this run only
    EXPECT_EQ(store.Get("binary"), "SECRET-THREE\xff\xfe");
  }
  EXPECT_FALSE(log.lines.empty());  // there were warnings, and none of them carries a value
  EXPECT_FALSE(AnyLineContains(log, "SECRET")) << ::testing::PrintToString(log.Texts());
  FileCredentialStore reopened(dir_.path());
  EXPECT_EQ(reopened.Get("idtoken"), "SECRET-TWO");
  EXPECT_FALSE(reopened.Get("binary"));
}

// What another user may have put in place of the file: never followed, never read, never chmodded, moved aside.
TEST_F(FileCredentials, OnlyAPlainFileOfThisUserIsRead) {
  const fs::path victim = dir_.path() / "victim";
  struct Case {
    const char* name;
    std::function<void()> plant;
    // Middle part of the name the file is moved to, as in credentials.json.untrusted-1700000000.
    const char* tag;
  };
  // The oversized entry is well-formed JSON of 20014 bytes, so its size alone must get it refused.
  const std::vector<Case> cases = {
      {"link to another file", [&] { fs::create_symlink(victim, File()); }, "untrusted"},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", File()); }, "untrusted"},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); }, "untrusted"},
      {"directory", [&] { fs::create_directory(File()); }, "untrusted"},
      {"hard link", [&] { fs::create_hard_link(victim, File()); }, "untrusted"},
      {"another user's file",
       [&] {
         Spit(R"({"idtoken":"planted"})");
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(File().c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
         }
       },
       "untrusted"},
      {"far too large", [&] { Spit("{\"idtoken\":\"" + std::string(20000, 'x') + "\"}"); }, "corrupt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "another user's file" && ::geteuid() != 0) continue;  // needs root to plant
    // Clears the last round's victim, store file and moved file. A link is removed itself, not
    // followed.
    for (auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    // Written before planting, since a hard link needs an existing target. That link shares the
    // victim's inode, so a chmod through it would show up in the victim's mode.
    std::ofstream(victim) << R"({"idtoken":"the victim's"})";
    fs::permissions(victim, fs::perms(0644));
    c.plant();
    WallClock::Set(WallClock::TimePoint(std::chrono::seconds(1700000000)));
    CaptureSink log;
    FileCredentialStore store(dir_.path());  // a FIFO would hang here, /dev/zero would never end
    EXPECT_FALSE(store.Get("idtoken"));
    EXPECT_EQ(Slurp(victim), R"({"idtoken":"the victim's"})");
    EXPECT_EQ(FileMode(victim), 0644) << "the file a link points to keeps its mode";
    const fs::path aside = File().string() + "." + c.tag + "-1700000000";
    // Looks at the moved entry itself; following it would test a link's target instead.
    EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << aside;
    EXPECT_TRUE(AnyLineContains(log, "moved it to " + aside.string())) << ::testing::PrintToString(log.Texts());
    store.Set("idtoken", "mine");
    EXPECT_EQ(FileMode(File()), 0600);
    EXPECT_EQ(FileCredentialStore(dir_.path()).Get("idtoken"), "mine");
  }
}

// Restores one environment variable when the test ends.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied because setenv may invalidate the
  // pointer getenv returned. The name is kept as a bare pointer and must outlive this object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(FileCredentials, WithoutAReachableKeyringTheFactoryUsesTheFile) {
  // The cast gives the list one element type; a bare nullptr next to string literals would not
  // deduce.
  for (const char* address : {static_cast<const char*>(nullptr), "", "unix:path=/nonexistent/yorla-bus"}) {
    ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", address);
    CaptureSink log;
    auto store = MakeCredentialStore(dir_.path());
    ASSERT_NE(dynamic_cast<FileCredentialStore*>(store.get()), nullptr) << (address ? address : "unset");
    EXPECT_TRUE(log.Contains("Credential store :: file " + File().string()));
  }
}

// A private session bus with no secret service on it, as on a desktop without a keyring.
class BareSessionBus {
 public:
  // On failure the address stays empty, which the test takes as a reason to skip.
  BareSessionBus() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The daemon's standard output becomes the pipe, and --print-address=1 writes the address to
    // that descriptor.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Without forking, the spawned pid stays the daemon's own, so the destructor signals the right
    // process.
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"), const_cast<char*>("--nofork"),
                    const_cast<char*>("--print-address=1"), nullptr};
    if (::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's write end is already closed, so a daemon that exits without printing ends the
    // loop with end-of-file instead of blocking it. Otherwise reading stops at the newline.
    char c;
    while (pid_ && ::read(fds[0], &c, 1) == 1 && c != '\n') address_.push_back(c);
    ::close(fds[0]);
  }
  ~BareSessionBus() {
    // A pid of 0 must not reach kill, which would signal this whole process group. Waiting
    // afterwards reaps the child.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::string address_;
};

TEST(KeyringDetection, ABusWithoutASecretServiceIsNoKeyring) {
  BareSessionBus bus;
  if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
  // Declared after the bus, so the variable is restored before the daemon is stopped.
  ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
  EXPECT_FALSE(LibsecretCredentialStore::Available());
  TempDir dir;
  EXPECT_NE(dynamic_cast<FileCredentialStore*>(MakeCredentialStore(dir.path()).get()), nullptr);
}

}  // namespace
}  // namespace engine
