// kelvane-cli run as a program, as a script runs it: its output, its exit
// status and its time. KELVANE_CLI names the program; the environment is the
// test's own (the hidraw tier's carries its testbed and preload library).
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

struct CliRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
  std::chrono::milliseconds took{0};
};

// Runs the tool; with `interrupt_after` it gets SIGINT that long after its
// first output (a slow start, under a sanitizer or load, is not watched time).
inline CliRun RunCli(const std::vector<std::string>& args, std::chrono::milliseconds interrupt_after = std::chrono::milliseconds(0)) {
  int out_pipe[2], err_pipe[2];
  EXPECT_EQ(pipe(out_pipe), 0);
  EXPECT_EQ(pipe(err_pipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  std::vector<std::string> all{KELVANE_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, KELVANE_CLI, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  CliRun run;
  if (spawned != 0) return run;
  bool interrupted = false;
  auto first_out = t0;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    if (interrupt_after.count() > 0 && !interrupted && run.out.empty()) first_out = std::chrono::steady_clock::now();
    if (interrupt_after.count() > 0 && !interrupted && std::chrono::steady_clock::now() - first_out >= interrupt_after) {
      kill(pid, SIGINT);
      interrupted = true;
    }
    if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(20)) kill(pid, SIGKILL);  // never hang the test
    if (poll(fds, 2, 10) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? run.out : run.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}
