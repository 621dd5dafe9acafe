// The studio against its probes, as ratios measured in one run under X:
//
//   studio_probe_bench [--rounds N] [--seconds S] [--scales 1,2]
//
// start-up, at each scale factor: exec to the first pixel of the window on
//   the screen (read back from the X server, not the program's own paint
//   event) and the peak memory at that moment, of the demo studio, an empty
//   1200 x 700 window and a window of 300 PNG plates;
// live: CPU of the interface thread plus Qt's pool threads, of the demo
//   studio at 1000 and 8000 status reports a second whose values all change
//   in every report, and of a window setting one visible label every 10 ms.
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
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/bench/ScreenWatch.h"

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
};

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
  return c;
}

void Stop(Child& c) {
  if (c.pid > 0) {
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
  }
  c = {};
}

struct Frame {
  double ms = 0;
  double rss_mb = 0;
};

// Peak memory of a running process, from the kernel (VmHWM).
double PeakMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// Exec to the first pixel of the program's window on the screen, and its
// peak memory at that moment.
std::optional<Frame> FirstFrame(ScreenWatch& screen, const std::vector<std::string>& args,
                                const std::vector<std::string>& env) {
  screen.Remember();
  const auto start = Clock::now();
  Child c = Spawn(args, env);
  if (c.pid <= 0) return std::nullopt;
  const auto seen = screen.FirstPixel(c.pid, std::chrono::seconds(20));
  const double mb = seen ? PeakMb(c.pid) : 0;
  const pid_t pid = c.pid;
  Stop(c);
  screen.WaitGone(pid, std::chrono::seconds(5));
  if (!seen) return std::nullopt;
  return Frame{std::chrono::duration<double, std::milli>(*seen - start).count(), mb};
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

struct Ratio {
  std::string what;
  double value = 0;
  double goal = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  double seconds = 4;
  std::vector<double> scales = {1, 2};
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1.0, std::atof(argv[++i]));
    else if (std::strcmp(argv[i], "--scales") == 0) {
      scales.clear();
      std::istringstream list(argv[++i]);
      for (std::string one; std::getline(list, one, ',');)
        if (const double f = std::atof(one.c_str()); f >= 1 && f <= 4) scales.push_back(f);
    }
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "studio_probe_bench needs a display: run it under xvfb-run\n");
    return 2;
  }
  ScreenWatch screen;
  if (!screen.ok()) {
    std::fprintf(stderr, "studio_probe_bench: cannot read the screen of %s (24-bit depth needed)\n",
                 std::getenv("DISPLAY"));
    return 2;
  }
  const std::string dir = Dir(argv[0]);
  const std::string demo = dir + "/kelvane-demo";
  std::printf("load average at start: %s (%u cores), screen %d x %d\n", LoadAverage().c_str(),
              std::thread::hardware_concurrency(), screen.width(), screen.height());
  std::vector<Ratio> ratios;

  // Start-up at each scale, rotating the order each round.
  const std::vector<std::pair<std::string, std::vector<std::string>>> starts = {
      {"studio", {demo, "--still"}},
      {"empty window", {dir + "/probe_empty_window"}},
      {"300 plates", {dir + "/probe_300_plates"}}};
  for (const double scale : scales) {
    if (1200 * scale > screen.width() || 700 * scale > screen.height()) {
      std::printf("\nstart-up at %gx: skipped, the screen is smaller than the window (%g x %g)\n", scale,
                  1200 * scale, 700 * scale);
      continue;
    }
    char factor[16];
    std::snprintf(factor, sizeof factor, "%g", scale);
    const std::vector<std::string> env = {std::string("QT_SCALE_FACTOR=") + factor};
    std::map<std::string, std::vector<double>> ms, mb;
    for (int r = 0; r < rounds; ++r)
      for (std::size_t k = 0; k < starts.size(); ++k) {
        const auto& [name, args] = starts[(k + std::size_t(r)) % starts.size()];
        if (const auto f = FirstFrame(screen, args, env)) {
          ms[name].push_back(f->ms);
          mb[name].push_back(f->rss_mb);
        }
      }
    std::printf("\nstart-up at %gx, medians of %d rounds   exec->first pixel on screen   peak memory then\n", scale,
                rounds);
    for (const auto& [name, args] : starts)
      std::printf("  %-30s %10.1f ms (%zu) %12.1f MB\n", name.c_str(), Median(ms[name]), ms[name].size(),
                  Median(mb[name]));
    const std::string at = std::string(" at ") + factor + "x";
    ratios.push_back({"start-up / 300 plates" + at, Median(ms["studio"]) / std::max(Median(ms["300 plates"]), 1e-9), 1.3});
    ratios.push_back({"start-up / empty window" + at, Median(ms["studio"]) / std::max(Median(ms["empty window"]), 1e-9), 0});
    ratios.push_back({"peak memory / empty window" + at, Median(mb["studio"]) / std::max(Median(mb["empty window"]), 1e-9), 1.5});
  }

  // The interface thread and Qt's pool threads under status values that
  // change in every report, against one label set every 10 ms.
  const std::vector<std::pair<std::string, std::vector<std::string>>> lives = {
      {"studio at 1000 reports/s", {demo, "--restless", "--status-rate", "1000"}},
      {"studio at 8000 reports/s", {demo, "--restless", "--status-rate", "8000"}},
      {"label every 10 ms", {dir + "/probe_label_10ms"}}};
  std::map<std::string, std::vector<double>> ui, pool;
  const int live_rounds = std::max(1, rounds / 2);
  for (int r = 0; r < live_rounds; ++r)
    for (std::size_t k = 0; k < lives.size(); ++k) {
      const auto& [name, args] = lives[(k + std::size_t(r)) % lives.size()];
      if (const auto l = LiveLoad(args, seconds)) {
        ui[name].push_back(l->ui_pct + l->pool_pct);
        pool[name].push_back(l->pool_pct);
      }
    }
  std::printf("\nlive, medians of %d rounds of %.0f s   interface + pool threads   of which pool (%% of a core)\n",
              live_rounds, seconds);
  for (const auto& [name, args] : lives)
    std::printf("  %-30s %10.2f %% %12.2f %%\n", name.c_str(), Median(ui[name]), Median(pool[name]));
  const double label = std::max(Median(ui["label every 10 ms"]), 1e-9);
  ratios.push_back({"interface / label at 1000 changing reports/s", Median(ui["studio at 1000 reports/s"]) / label, 1.0});
  ratios.push_back({"interface / label at 8000 changing reports/s", Median(ui["studio at 8000 reports/s"]) / label, 1.0});

  std::printf("\n%-48s %8s %8s\n", "ratio", "value", "goal");
  for (const auto& r : ratios) {
    if (r.goal > 0)
      std::printf("%-48s %8.2f %6s%.2f %s\n", r.what.c_str(), r.value, "<= ", r.goal, r.value <= r.goal ? "met" : "MISSED");
    else
      std::printf("%-48s %8.2f %8s\n", r.what.c_str(), r.value, "-");
  }
  std::printf("\nload average at end: %s\n", LoadAverage().c_str());
  return 0;
}
