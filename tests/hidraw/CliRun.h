// kelvane-cli run as a program beside the testbed: the environment carries
// the testbed, the preload library and the test's own runtime folder.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Handed to the child as it is at the time of the call, so variables the test program has set with
// setenv reach it.
extern char** environ;

// A status of -1 stands both for a program that did not start and for one that did not exit by
// itself, such as one ended by a signal.
struct CliRun {
  int status = -1;
  std::string out, err;
};

inline CliRun RunCli(const std::vector<std::string>& args) {
  int out_fds[2], err_fds[2];
  EXPECT_EQ(pipe(out_fds), 0);
  EXPECT_EQ(pipe(err_fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out_fds[0]);
  posix_spawn_file_actions_addclose(&actions, err_fds[0]);
  std::vector<std::string> all{KELVANE_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of all, which must not grow or go away until the spawn is
  // done.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, KELVANE_CLI, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its own write ends: while one is open the pipe never reports its end,
  // and the loop below would wait forever.
  close(out_fds[1]);
  close(err_fds[1]);
  CliRun run;
  if (spawned != 0) {
    close(out_fds[0]);
    close(err_fds[0]);
    return run;
  }
  // Both pipes at once, so that neither fills while the other is read.
  pollfd fds[2] = {{out_fds[0], POLLIN, 0}, {err_fds[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  for (int open = 2; open > 0;) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe is marked by fd -1, which poll skips.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        // End of file and a read error both finish this pipe.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  // Reaped only after both pipes ended, since a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
