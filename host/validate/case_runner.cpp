/*
 * Runs one validation case and returns its CaseResult; Guarded turns a thrown exception into a
 * failure. On POSIX each case runs in a forked child, which sends its result back through a pipe
 * as one fixed-size Wire record. The parent reads it against a deadline, kills a child that
 * neither answers nor closes the pipe, then reaps the child. A case without a whole answer is
 * reported as hung, crashed or ended without an answer. On Windows, or when pipe or fork fails,
 * the body runs in this process with exception guarding only.
 */
#include "validate/case_runner.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#if !defined(_WIN32)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

namespace modhost {
namespace validate {

namespace {

CaseResult Guarded(const std::function<CaseResult()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    CaseResult result;
    result.Fail(std::string("host error: ") + e.what());
    return result;
  }
}

}  // namespace

#if defined(_WIN32)

bool CasesIsolated() { return false; }

CaseResult RunCase(const std::function<CaseResult()>& body, double) { return Guarded(body); }

#else

namespace {

// The fixed-size form a child sends back through its pipe.
struct Wire {
  // The record has a fixed size, so no framing is needed: an answer is whole once sizeof(Wire)
  // bytes have arrived, and both sides of the fork share this layout.
  uint8_t passed;
  uint8_t warned;
  double worst;
  uint64_t digest;
  char message[480];
  char figure[160];
};

void CopyText(char* to, size_t size, const std::string& text) {
  // Truncates to fit: with 480 bytes, at most 479 characters survive, always NUL-terminated.
  std::strncpy(to, text.c_str(), size - 1);
  to[size - 1] = '\0';
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Reads the child's answer until it is complete, the pipe closes (`closed`)
// or time is up.
size_t ReadAnswer(int fd, Wire* wire, double seconds, bool* closed) {
  auto* bytes = reinterpret_cast<char*>(wire);
  size_t got = 0;
  const double deadline = Now() + seconds;
  while (got < sizeof(Wire)) {
    const double left = deadline - Now();
    if (left <= 0) break;
    pollfd poll_fd{fd, POLLIN, 0};
    // The extra millisecond keeps a remaining 0.4 ms from becoming a zero timeout.
    const int ready = poll(&poll_fd, 1, static_cast<int>(left * 1000.0) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = read(fd, bytes + got, sizeof(Wire) - got);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 is end of file: the child exited or closed its end of the pipe.
    if (n == 0) *closed = true;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace

bool CasesIsolated() { return true; }

CaseResult RunCase(const std::function<CaseResult()>& body, double seconds) {
  int fds[2];
  if (pipe(fds) != 0) return Guarded(body);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return Guarded(body);
  }
  if (child == 0) {
    close(fds[0]);
    const CaseResult result = Guarded(body);
    Wire wire{};
    wire.passed = result.passed ? 1 : 0;
    wire.warned = result.warned ? 1 : 0;
    wire.worst = result.worst;
    wire.digest = result.digest;
    CopyText(wire.message, sizeof wire.message, result.message);
    CopyText(wire.figure, sizeof wire.figure, result.figure);
    const char* bytes = reinterpret_cast<const char*>(&wire);
    size_t sent = 0;
    while (sent < sizeof wire) {
      const ssize_t n = write(fds[1], bytes + sent, sizeof wire - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    // No destructors, no stdio flushes of the parent's buffers.
    _exit(0);
  }
  close(fds[1]);
  Wire wire{};
  bool closed = false;
  const size_t got = ReadAnswer(fds[0], &wire, seconds, &closed);
  close(fds[0]);
  bool timed_out = false;
  int status = 0;
  // Without a whole answer and with the pipe still open, it hangs.
  if (got < sizeof wire && !closed) {
    timed_out = true;
    // After SIGKILL, the waitpid below reaps the child, retrying on EINTR.
    kill(child, SIGKILL);
  }
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  CaseResult result;
  // A whole record is used even if the child crashed after sending it.
  if (got == sizeof wire) {
    result.passed = wire.passed != 0;
    result.warned = wire.warned != 0;
    result.worst = wire.worst;
    result.digest = wire.digest;
    result.message = wire.message;
    result.figure = wire.figure;
    return result;
  }
  if (timed_out) {
    // The seconds are truncated for the message, so 2.9 reads as 2 s.
    result.Fail("hung: no answer within " + std::to_string(static_cast<int>(seconds)) + " s");
  } else if (WIFSIGNALED(status)) {
    result.Fail("crashed: signal " + std::to_string(WTERMSIG(status)) + " (" +
                strsignal(WTERMSIG(status)) + ")");
  } else {
    result.Fail("the case's process ended without an answer (exit status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                "; a sanitizer's report is on stderr)");
  }
  return result;
}

#endif

}  // namespace validate
}  // namespace modhost
