// The studio against its probes, as ratios measured in one run under X:
//
//   studio_probe_bench [--rounds N] [--seconds S]
//
// start-up: exec to the first painted frame and the peak memory then, of
//   the demo studio, an empty 1200 x 700 window and a window of 300 PNG plates;
// live: CPU of the interface thread and of Qt's pool threads, of the demo
//   studio at 1000 changing status reports a second and of a window setting
//   one visible label every 10 ms.
// The programs run one after another, their order rotating each round, and
// each figure is the median of its rounds. Needs a display (xvfb-run).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::system_clock;

std::string Dir(const char* argv0) {
  std::string self = argv0;
  const auto slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

struct Child {
  pid_t pid = -1;
  int out = -1;
};

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  for (const auto& e : extra_env) env_strings.push_back(e);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  Child c;
  if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  c.out = pipefd[0];
  return c;
}

void Stop(Child& c) {
  if (c.pid > 0) {
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
  }
  if (c.out >= 0) close(c.out);
  c = {};
}

// The first line the child prints, within `timeout`.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout) {
  std::string line;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (poll(&p, 1, std::max(left, 1)) <= 0) continue;
    char ch;
    if (read(fd, &ch, 1) != 1) return std::nullopt;
    if (ch == '\n') return line;
    line += ch;
  }
  return std::nullopt;
}

struct Frame {
  double ms = 0;
  double rss_mb = 0;
};

std::optional<Frame> FirstFrame(const std::vector<std::string>& args) {
  const auto start = Clock::now();
  Child c = Spawn(args, {"KELVANE_DEMO_TIMING=1"});
  if (c.pid <= 0) return std::nullopt;
  const auto line = ReadLine(c.out, std::chrono::seconds(20));
  Stop(c);
  if (!line) return std::nullopt;
  long long epoch_ns = 0;
  long rss_kb = 0;
  if (std::sscanf(line->c_str(), "first-frame-epoch-ns %lld peak-rss-kb %ld", &epoch_ns, &rss_kb) != 2)
    return std::nullopt;
  const double start_ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
  return Frame{(double(epoch_ns) - start_ns) / 1e6, double(rss_kb) / 1024.0};
}

// CPU ticks of the process's threads: the main (interface) thread and Qt's pool threads.
struct Ticks {
  long long ui = 0;
  long long pool = 0;
};

long long ThreadTicks(const std::string& task_dir) {
  std::ifstream stat(task_dir + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close_paren = text.rfind(')');
  if (close_paren == std::string::npos) return 0;
  std::istringstream rest(text.substr(close_paren + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {  // fields 3.. after "pid (comm)"
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

Ticks ReadTicks(pid_t pid) {
  Ticks t;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return t;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + e->d_name;
    std::ifstream comm_file(task + "/comm");
    std::string comm;
    std::getline(comm_file, comm);
    if (std::atoi(e->d_name) == pid) t.ui += ThreadTicks(task);
    else if (comm.find("pooled") != std::string::npos) t.pool += ThreadTicks(task);
  }
  closedir(dir);
  return t;
}

struct Load {
  double ui_pct = 0;
  double pool_pct = 0;
};

std::optional<Load> LiveLoad(const std::vector<std::string>& args, double seconds) {
  Child c = Spawn(args, {});
  if (c.pid <= 0) return std::nullopt;
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // started, connected, read
  const Ticks a = ReadTicks(c.pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const Ticks b = ReadTicks(c.pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const bool alive = waitpid(c.pid, nullptr, WNOHANG) == 0;
  Stop(c);
  if (!alive) return std::nullopt;
  const double hz = double(sysconf(_SC_CLK_TCK));
  return Load{100.0 * double(b.ui - a.ui) / hz / wall, 100.0 * double(b.pool - a.pool) / hz / wall};
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  double seconds = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1.0, std::atof(argv[++i]));
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "studio_probe_bench needs a display: run it under xvfb-run\n");
    return 2;
  }
  const std::string dir = Dir(argv[0]);
  const std::string demo = dir + "/kelvane-demo";
  std::printf("load average at start: %s (%u cores)\n", LoadAverage().c_str(), std::thread::hardware_concurrency());

  // Start-up, rotating the order each round.
  const std::vector<std::pair<std::string, std::vector<std::string>>> starts = {
      {"studio", {demo, "--still"}},
      {"empty window", {dir + "/probe_empty_window"}},
      {"300 plates", {dir + "/probe_300_plates"}}};
  std::map<std::string, std::vector<double>> ms, mb;
  for (int r = 0; r < rounds; ++r)
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const auto& [name, args] = starts[(k + std::size_t(r)) % starts.size()];
      if (const auto f = FirstFrame(args)) {
        ms[name].push_back(f->ms);
        mb[name].push_back(f->rss_mb);
      }
    }
  std::printf("\nstart-up, medians of %d rounds    exec->first frame   peak memory\n", rounds);
  for (const auto& [name, args] : starts)
    std::printf("  %-30s %10.1f ms %12.1f MB\n", name.c_str(), Median(ms[name]), Median(mb[name]));
  const double studio_ms = Median(ms["studio"]), studio_mb = Median(mb["studio"]);
  std::printf("  studio / 300 plates (goal <= 1.5)   %6.2f\n", studio_ms / std::max(Median(ms["300 plates"]), 1e-9));
  std::printf("  studio / empty window time          %6.2f\n", studio_ms / std::max(Median(ms["empty window"]), 1e-9));
  std::printf("  studio / empty window memory (goal <= 2) %6.2f\n", studio_mb / std::max(Median(mb["empty window"]), 1e-9));

  // Live values.
  const std::vector<std::pair<std::string, std::vector<std::string>>> lives = {
      {"studio at 1000 reports/s", {demo, "--status-rate", "1000"}},
      {"label every 10 ms", {dir + "/probe_label_10ms"}}};
  std::map<std::string, std::vector<double>> ui, pool;
  const int live_rounds = std::max(1, rounds / 2);
  for (int r = 0; r < live_rounds; ++r)
    for (std::size_t k = 0; k < lives.size(); ++k) {
      const auto& [name, args] = lives[(k + std::size_t(r)) % lives.size()];
      if (const auto l = LiveLoad(args, seconds)) {
        ui[name].push_back(l->ui_pct);
        pool[name].push_back(l->pool_pct);
      }
    }
  std::printf("\nlive, medians of %d rounds of %.0f s   interface thread   pool threads (%% of a core)\n",
              live_rounds, seconds);
  for (const auto& [name, args] : lives)
    std::printf("  %-30s %10.2f %% %12.2f %%\n", name.c_str(), Median(ui[name]), Median(pool[name]));
  std::printf("  studio / label probe (goal <= 1.2)  %6.2f\n",
              Median(ui["studio at 1000 reports/s"]) / std::max(Median(ui["label every 10 ms"]), 1e-9));
  std::printf("\nload average at end: %s\n", LoadAverage().c_str());
  return 0;
}
