// What a save costs through the settings store, against the same rows written with bare SQLite.
//
// One save: a 400 KB text (the world) and 30 small keys (10 int, 10 float, 10 text), committed as
// one transaction. The bare side uses prepared statements on a table like the store's, with the
// store's journal settings (WAL, synchronous=NORMAL). Repetitions of the two run interleaved in
// random order, so both see the same disk conditions. The program ends by printing the ratios of
// the median times, wall clock and CPU; the store aims at no more than 1.3 times the bare cost.
// Wall time includes the disk syncs of WAL checkpoints and is the noisier of the two.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bare_sqlite.h"
#include "platform/store/settings_store.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct Row {
  std::string key;
  StoreValue value;
};

// The rows of one save. The first int changes with every save, as a save counter would.
std::vector<Row> SaveRows() {
  std::vector<Row> rows;
  std::string world(size_t{400} * 1024, ' ');
  for (size_t i = 0; i < world.size(); ++i) world[i] = static_cast<char>('a' + (i * 7919) % 26);
  rows.push_back({"world", StoreValue::Text(world)});
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    rows.push_back({"count" + n, StoreValue::Int(i * 1000 + 7)});
    rows.push_back({"pos" + n, StoreValue::Float(static_cast<float>(i) * 1.25f - 3.5f)});
    rows.push_back({"name" + n, StoreValue::Text("player item " + n)});
  }
  return rows;
}

const fs::path& BenchDir() {
  return ScratchDir("blockyard-store-bench");
}

void BM_StoreBatch(benchmark::State& state) {
  std::string message;
  auto store = SettingsStore::Open((BenchDir() / "store.db").string(), &message);
  if (!store) {
    state.SkipWithError(message.c_str());
    return;
  }
  std::vector<Row> rows = SaveRows();
  int32_t saves = 0;
  for ([[maybe_unused]] auto _ : state) {
    rows[1].value.i = ++saves;
    SettingsStore::Batch batch;
    for (const Row& row : rows) {
      switch (row.value.type) {
        case StoreType::Int:
          batch.SetInt(row.key, row.value.i);
          break;
        case StoreType::Float:
          batch.SetFloat(row.key, row.value.f);
          break;
        case StoreType::Text:
          batch.SetString(row.key, row.value.text);
          break;
      }
    }
    std::string error;
    if (!store->Commit(std::move(batch), &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 400 * 1024);
}

void BM_BareSqlite(benchmark::State& state) {
  BareSettingsDb db((BenchDir() / "bare.db").string(), state);
  std::vector<Row> rows = SaveRows();
  int32_t saves = 0;
  for ([[maybe_unused]] auto _ : state) {
    rows[1].value.i = ++saves;
    if (!db.Write(
            rows, false, [](const Row& r) -> std::string_view { return r.key; },
            [](const Row& r) -> const StoreValue& { return r.value; }))
      break;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 400 * 1024);
}

BENCHMARK(BM_StoreBatch)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(10);

// Shows the usual table and keeps each benchmark's median times (or its last run's times when
// run without repetitions) for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real = 0, cpu = 0;
    bool median = false;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      Times& t = times_[run.run_name.function_name];
      const bool is_median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (is_median || (run.run_type == Run::RT_Iteration && !t.median)) {
        t = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), is_median};
      }
    }
  }
  Times Get(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? Times{} : it->second;
  }

 private:
  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaved repetitions by default; a later command-line flag overrides this one.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const RatioReporter::Times store = reporter.Get("BM_StoreBatch");
  const RatioReporter::Times bare = reporter.Get("BM_BareSqlite");
  if (store.real > 0 && bare.real > 0 && bare.cpu > 0) {
    const double wall = store.real / bare.real, cpu = store.cpu / bare.cpu;
    std::printf(
        "\nOne save (400 KB text + 30 keys), median per save:\n"
        "  wall: store %.1f us, bare SQLite %.1f us, store/bare %.2fx\n"
        "  cpu:  store %.1f us, bare SQLite %.1f us, store/bare %.2fx\n"
        "  goal store/bare <= 1.30x: %s\n",
        store.real, bare.real, wall, store.cpu, bare.cpu, cpu,
        wall <= 1.3 && cpu <= 1.3 ? "met" : "MISSED");
  }
  std::error_code ec;
  fs::remove_all(BenchDir(), ec);
  return 0;
}
