// The whole ostrel-render process beside oiiotool doing the same conversion
// of a 1920 x 1080 8-bit PNG to EXR: start-up, reading, the identity render
// (mix 0), writing and exit, wall time per process. Two inputs: the
// built-in test card, and the card with grain as footage has it.
//
// Each repetition runs the two processes one after the other (in turns,
// which goes first), so a machine whose load drifts slows both alike; the
// time reported is ostrel-render's, with oiiotool's and their ratio as
// counters. For figures worth comparing:
//   bench_process --benchmark_repetitions=21 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "TestCard.h"

extern char** environ;

namespace {

using namespace ostrel;

std::string s_Folder;

// Runs a program found on PATH, its output thrown away; false when it
// could not start or did not exit with 0.
bool runProcess(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The inputs, written once: the card, and the card with grain from a
// fixed hash (the same file on every run).
void makeInputs() {
  char name[] = "/tmp/ostrel-bench-process-XXXXXX";
  s_Folder = ::mkdtemp(name);
  auto card = cli::makeTestCard();
  cli::writeImage(s_Folder + "/card.png", *card);
  for (int y = 0; y < card->height(); ++y)
    for (int x = 0; x < card->width(); ++x)
      for (int c = 0; c < 3; ++c) {
        uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                     static_cast<uint32_t>(c) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        const float grain = (static_cast<float>(h & 0xffffu) / 65535.0f - 0.5f) * 0.12f;
        card->setChannel(x, y, c, card->channel(x, y, c) + grain);
      }
  cli::writeImage(s_Folder + "/grain.png", *card);
}

double secondsOf(const std::vector<std::string>& args, bool* ok) {
  const auto start = std::chrono::steady_clock::now();
  *ok = runProcess(args) && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void compare(benchmark::State& state, const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  static unsigned s_Turn = 0;
  for (auto _ : state) {
    bool ok = true;
    double a = 0.0, b = 0.0;
    if (s_Turn++ % 2 == 0) {
      b = secondsOf(theirs, &ok);
      a = secondsOf(ours, &ok);
    } else {
      a = secondsOf(ours, &ok);
      b = secondsOf(theirs, &ok);
    }
    if (!ok) {
      state.SkipWithError("a process failed or is not installed (oiiotool: Debian's openimageio-tools)");
      break;
    }
    state.SetIterationTime(a);
    state.counters["oiiotool_ms"] = b * 1e3;
    state.counters["ratio"] = a / b;
  }
}

// The ratio of the medians (or of the one pair) per input, at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (!median && !(r.run_type == Run::RT_Iteration && r.repetitions <= 1)) continue;
      const auto theirs = r.counters.find("oiiotool_ms");
      const auto ratio = r.counters.find("ratio");
      if (theirs == r.counters.end() || ratio == r.counters.end()) continue;
      lines_.push_back(r.run_name.function_name + ": ostrel-render " + std::to_string(r.GetAdjustedRealTime()) +
                       " ms, oiiotool " + std::to_string(static_cast<double>(theirs->second)) + " ms, ratio " +
                       std::to_string(static_cast<double>(ratio->second)) + (median ? " (medians)" : ""));
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const std::string& l : lines_) std::printf("%s\n", l.c_str());
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace

int main(int argc, char** argv) {
  makeInputs();
  for (const char* input : {"card", "grain"}) {
    const std::string in = s_Folder + "/" + input + ".png";
    benchmark::RegisterBenchmark((std::string("Process/ostrel-render_vs_oiiotool/") + input).c_str(), compare,
                                 std::vector<std::string>{OSTREL_RENDER_BINARY, "-i", in, "-o", s_Folder + "/ostrel.exr",
                                                          "--set", "mix=0"},
                                 std::vector<std::string>{"oiiotool", in, "-o", s_Folder + "/oiiotool.exr"})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(s_Folder, ignored);
  return 0;
}
