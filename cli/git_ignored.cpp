/*
 * Asks a git child process which paths are ignored. The paths go to its standard input over a
 * socket from a second thread, while the calling thread reads the answer from a pipe, then joins
 * the sender, collects the exit status and splits the answer. Each side sees the end of its input
 * only once all copies of the other end are closed, which governs when descriptors are closed
 * here.
 */
#include "git_ignored.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <thread>

#include "file_descriptor.hpp"

extern char** environ;

namespace qor_cli {
namespace {

// Sends every path, each ended by a NUL, then closes the socket so that git
// sees the end of its input. A socket rather than a pipe: sending to a git
// that has quit fails with EPIPE instead of raising SIGPIPE here.
void send_paths(FileDescriptor socket, const std::vector<std::string>& paths) {
  std::string message;
  for (const std::string& path : paths) {
    message += path;
    message += '\0';
  }
  std::size_t sent = 0;
  while (sent < message.size()) {
    const ssize_t count =
        ::send(socket.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return;
    }
    sent += static_cast<std::size_t>(count);
  }
}

// Reads until the last write end is closed; a read error also ends it, with what came so far.
std::string read_all(int descriptor) {
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return content;
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

std::set<std::string> git_ignored(const std::string& directory,
                                  const std::vector<std::string>& paths) {
  if (paths.empty()) {
    return {};
  }
  int input_pair[2];
  // Close-on-exec keeps our end out of git, which would otherwise hold its own input open and wait
  // for ever. The dup2 copies made below lose the flag and survive.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input_pair) != 0) {
    return {};
  }
  FileDescriptor input_ours(input_pair[0]);
  FileDescriptor input_theirs(input_pair[1]);
  int output_pipe[2];
  if (::pipe2(output_pipe, O_CLOEXEC) != 0) {
    return {};
  }
  FileDescriptor output_ours(output_pipe[0]);
  FileDescriptor output_theirs(output_pipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_theirs.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output_theirs.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string directory_argument = directory;
  char* const argv[] = {const_cast<char*>("git"),
                        const_cast<char*>("-C"),
                        directory_argument.data(),
                        const_cast<char*>("check-ignore"),
                        const_cast<char*>("--stdin"),
                        const_cast<char*>("-z"),
                        nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, "git", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  input_theirs = FileDescriptor();
  // Without closing our copy of the write end, read_all would never see the end of git's output.
  output_theirs = FileDescriptor();
  if (spawned != 0) {
    return {};
  }

  // Sending and reading in one thread could deadlock once both buffers are full: git waits to
  // write while this side waits to send. The sender borrows the paths by reference, so it is
  // joined before returning.
  std::thread sender(send_paths, std::move(input_ours), std::cref(paths));
  const std::string output = read_all(output_ours.get());
  sender.join();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // check-ignore exits with 0 when it found ignored paths, 1 when none.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {};
  }
  std::set<std::string> ignored;
  // For "a.qor", NUL, "b.qor", NUL the pieces start at 0 and 6; start then becomes 12, the size,
  // and the loop ends.
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\0', start);
    if (end == std::string::npos) {
      end = output.size();
    }
    ignored.insert(output.substr(start, end - start));
    start = end + 1;
  }
  return ignored;
}

}  // namespace qor_cli
