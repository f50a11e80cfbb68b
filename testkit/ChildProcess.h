#pragma once
// Running part of a test in a child process: to kill it at a chosen moment, or to act as another user.
#include <errno.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test_support {

/// The user a root test acts as when it needs someone who is not root ("nobody").
inline constexpr uid_t kOtherUser = 65534;

/// A child process running `body`; its exit status is what `body` returned. Killed (SIGKILL) and reaped when
/// dropped while still running.
class Child {
 public:
  /// With `asOtherUser`, a child of a root process first becomes kOtherUser (user and group).
  explicit Child(const std::function<int()>& body, bool asOtherUser = false) {
    pid_ = ::fork();
    if (pid_ == 0) {
      int code = 0;
      if (asOtherUser && ::geteuid() == 0 && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)) code = 125;
      if (code == 0) code = body();
      ::_exit(code);  // no destructors or atexit handlers of the parent's objects
    }
  }
  ~Child() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  void Kill(int sig = SIGKILL) const { ::kill(pid_, sig); }
  /// Waits for the child to end: its exit status, or 128 + the signal that ended it.
  int Wait() {
    if (done_) return status_;
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0) {
      if (errno != EINTR) {
        done_ = true;
        return status_;
      }
    }
    done_ = true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = -1;
};

/// Runs `body` in a child (as kOtherUser when this process is root) and returns its exit status.
inline int RunAsOtherUser(const std::function<int()>& body) { return Child(body, true).Wait(); }

}  // namespace test_support
