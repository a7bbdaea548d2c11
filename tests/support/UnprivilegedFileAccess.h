#pragma once

#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// While it lives, the calling thread opens, reads and writes files as the user nobody, who is
// given the folder and everything in it first: what a user sees of a file that its permission
// bits keep from them, also where the tests run as root, who reads every file. The file system
// identity belongs to the one thread, so the rest of the process keeps its own. A test run
// without root is that user already and changes nothing.
class UnprivilegedFileAccess {
 public:
  explicit UnprivilegedFileAccess(const std::filesystem::path& folder) {
    if (::geteuid() != 0) {
      ready_ = true;
      return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    bool given = ::chown(folder.c_str(), uid, gid) == 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      given = given && ::lchown(entry.path().c_str(), uid, gid) == 0;
    }
    ::setfsgid(gid);
    ::setfsuid(uid);
    // Each call answers with the identity before it: asking again tells whether it took.
    changed_ = true;
    ready_ = given && ::setfsuid(uid) == int(uid) && ::setfsgid(gid) == int(gid);
  }
  ~UnprivilegedFileAccess() {
    if (!changed_) return;
    ::setfsuid(0);
    ::setfsgid(0);
  }
  UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
  UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

  // False when root could not become the other user (no CAP_SETUID, say).
  bool Ready() const { return ready_; }

 private:
  bool changed_ = false;
  bool ready_ = false;
};
