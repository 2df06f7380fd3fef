// Runs test code in a child process, for what must not touch the test
// process itself: resource limits, signals, mount namespaces.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace ostrel {
namespace cli {
namespace testing {

struct ChildEnd {
  bool exited = false;
  int status = -1;  // exit status, or the signal that ended the child
  long peakKilobytes = 0;  // the child's largest resident size
  std::string describe() const {
    return exited ? "exit " + std::to_string(status) : "signal " + std::to_string(status);
  }
};

inline ChildEnd waitForChild(pid_t pid) {
  int raw = 0;
  ChildEnd end;
  struct rusage usage {};
  if (::wait4(pid, &raw, 0, &usage) != pid) return end;
  end.peakKilobytes = usage.ru_maxrss;
  end.exited = WIFEXITED(raw);
  end.status = end.exited ? WEXITSTATUS(raw) : (WIFSIGNALED(raw) ? WTERMSIG(raw) : -1);
  return end;
}

// `body`'s return value is the child's exit status; it never returns into
// the test framework.
inline ChildEnd runInChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 125;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  return waitForChild(pid);
}

// argv[0] is the program; stdout and stderr go to `log`.
inline void execWithLog(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (FILE* f = std::freopen(log.c_str(), "w", stdout)) {
    ::dup2(::fileno(f), 2);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace testing
}  // namespace cli
}  // namespace ostrel
