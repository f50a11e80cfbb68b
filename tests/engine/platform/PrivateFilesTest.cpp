/*
 * Checks on real files that folders and files meant for one user are narrowed to owner-only
 * access, and that unsuitable folders are refused. The tests build paths in fresh temporary
 * directories, set their modes with chmod, call the engine, then compare the result, the mode left
 * on disk and the captured log lines. Cases that need root or an immutable file are skipped where
 * the system does not allow them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "TempDir.h"
#include "engine/log/Log.h"
#include "engine/platform/PrivateFiles.h"
#include "testkit/ChildProcess.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using platform_test::FileMode;
using platform_test::TempDir;

TEST(PrivateFolder, OnlyAFolderOfThisUserThatNoOneElseMayWriteIsTrusted) {
  struct Case {
    const char* name;
    int mode;  // -1: leave missing
    bool otherOwner;
    bool trusted;
    // A refused folder keeps the mode it had: 0770 stays 0770, while the accepted 0755 becomes
    // 0700.
    int modeAfter;
  };
  const std::vector<Case> cases = {
      {"missing, created owner-only", -1, false, true, 0700},
      {"owner-only", 0700, false, true, 0700},
      {"readable by others, narrowed", 0755, false, true, 0700},
      {"writable by the group", 0770, false, false, 0770},
      {"writable by everyone", 0777, false, false, 0777},
      {"sticky and writable by everyone", 01777, false, false, 01777},
      {"another user's", 0700, true, false, 0700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherOwner && ::geteuid() != 0) continue;  // only root can hand a folder to someone else
    TempDir root;
    // In the missing case "a" does not exist either, so the parent has to be created too.
    const fs::path dir = root.path() / "a" / "prefs";
    if (c.mode >= 0) {
      fs::create_directories(dir);
      // create_directories is subject to the umask; chmod sets exactly the bits of the case.
      ASSERT_EQ(::chmod(dir.c_str(), static_cast<mode_t>(c.mode)), 0);
      if (c.otherOwner) {
        ASSERT_EQ(::chown(dir.c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
      }
    }
    CaptureSink log;
    std::string why;
    EXPECT_EQ(TrustPrivateDirectory(dir, &why), c.trusted) << why;
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    // The mask drops the file type but keeps the sticky bit, so 01777 compares whole.
    EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.modeAfter);
    if (!c.trusted) {
      EXPECT_NE(why.find(dir.string()), std::string::npos) << why;
    }
    if (c.mode == 0755) {
      EXPECT_TRUE(log.Contains("Folder " + dir.string() + " was open to other users (mode 0755); made it owner-only"));
    }
  }
  TempDir root;
  std::ofstream(root.path() / "file") << "x";
  std::string why;
  EXPECT_FALSE(TrustPrivateDirectory(root.path() / "file", &why));
}

TEST(PrivateFolder, AModeThatCannotBeNarrowedIsReportedAsFailed) {
  TempDir dir;
  const fs::path file = dir.path() / "credentials.json";
  std::ofstream(file) << "{}";
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  // An immutable file refuses a chmod even to its owner.
  const int fd = ::open(file.c_str(), O_RDONLY);
  int flags = 0;
  // The right side of && runs only once the current flags were read, so they are kept and just one
  // bit is added. A failure at any step leaves this false.
  const bool immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!immutable) {
    if (fd >= 0) ::close(fd);
    GTEST_SKIP() << "this file system or user cannot make a file immutable";
  }
  CaptureSink log;
  {
    // A failed narrowing is only logged: the file still opens.
    const PrivateFile opened = OpenPrivateFile(file, O_RDONLY, false);
    EXPECT_TRUE(opened.open());
  }
  // An immutable file cannot be deleted, so the flag must come off before the temporary directory
  // is removed.
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_EQ(FileMode(file), 0644);
  EXPECT_TRUE(
      log.Contains("File " + file.string() +
                   " is open to other users (mode 0644) and could not be made owner-only: Operation not permitted"))
      << ::testing::PrintToString(log.Texts());
  EXPECT_FALSE(log.Contains("File " + file.string() + " was open to other users (mode 0644); made it owner-only"));
}

}  // namespace
}  // namespace engine
