// The data bank's hottest operations: a write that notifies four handlers, and a write of an
// equal value that notifies nobody. Printed as the cost of calling the four handlers directly
// times a ratio, with the heap allocations per write (the goal is none, and a notifying write
// within 3x the direct calls).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "foundations/data_accessor.h"
#include "foundations/typed_data.h"

#include "measure/counting_new.h"

namespace {

using namespace em;

// A subscriber doing a little real work, out of line as any component's handler would be.
struct Subscriber {
    long long sum = 0;
    [[gnu::noinline]] void OnValue(const int& v) {
        sum += v;
        benchmark::DoNotOptimize(sum);
    }
};

struct Fixture {
    Fixture() {
        asset = std::make_unique<IntScriptableData>();
        detail::SetAssetName(*asset, "BenchUnits");
        asset->OnAssetEnable();  // the untyped mirror: a fifth handler, as in the game
        for (Subscriber& s : subscribers)
            asset->OnValueChange().Subscribe(Handler<int>::Method<&Subscriber::OnValue>(s));
        for (Subscriber& s : subscribers)
            DataProvider<int>::RegisterOnValueChange("BenchKey",
                                                     Handler<int>::Method<&Subscriber::OnValue>(s));
    }
    std::unique_ptr<IntScriptableData> asset;
    Subscriber subscribers[4];
    IntDataAccessor accessor{"BenchUnits"};
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void DirectCalls(benchmark::State& state) {
    Subscriber* s = Shared().subscribers;
    int v = 0;
    for (auto _ : state) {
        ++v;
        s[0].OnValue(v);
        s[1].OnValue(v);
        s[2].OnValue(v);
        s[3].OnValue(v);
    }
}
BENCHMARK(DirectCalls);

void NotifyingWriteAsset(benchmark::State& state) {
    IntScriptableData& asset = *Shared().asset;
    int v = 0;
    for (auto _ : state)
        asset.SetValue(++v);
}
BENCHMARK(NotifyingWriteAsset);

void EqualWriteAsset(benchmark::State& state) {
    IntScriptableData& asset = *Shared().asset;
    asset.SetValue(7);
    for (auto _ : state)
        asset.SetValue(7);
}
BENCHMARK(EqualWriteAsset);

void NotifyingWriteAccessor(benchmark::State& state) {
    IntDataAccessor& accessor = Shared().accessor;
    int v = 0;
    for (auto _ : state)
        accessor.SetValue(++v);
}
BENCHMARK(NotifyingWriteAccessor);

void NotifyingWriteByKey(benchmark::State& state) {
    int v = 0;
    for (auto _ : state)
        DataProvider<int>::SetValue("BenchKey", ++v);
}
BENCHMARK(NotifyingWriteByKey);

void EqualWriteByKey(benchmark::State& state) {
    DataProvider<int>::SetValue("BenchKey", 7);
    for (auto _ : state)
        DataProvider<int>::SetValue("BenchKey", 7);
}
BENCHMARK(EqualWriteByKey);

// Keeps each benchmark's time per iteration for the summary.
class Collect : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ns;
};

template <class F>
double AllocationsPerWrite(F write) {
    for (int i = 0; i < 1000; ++i)
        write(i);  // warm: the dispatch stack and the boxes have their size
    const int writes = 100000;
    const size_t before = em::measure::Allocations();
    for (int i = 0; i < writes; ++i)
        write(1000 + i);
    return static_cast<double>(em::measure::Allocations() - before) / writes;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    Fixture& f = Shared();
    const double notifyAlloc = AllocationsPerWrite([&](int i) { f.asset->SetValue(i); });
    const double equalAlloc = AllocationsPerWrite([&](int) { f.asset->SetValue(3); });
    const double keyAlloc =
        AllocationsPerWrite([&](int i) { DataProvider<int>::SetValue("BenchKey", i); });

    const double direct = reporter.ns["DirectCalls"];
    auto line = [&](const char* what, const char* name, double allocs) {
        if (!reporter.ns.count(name) || direct <= 0) return;
        std::printf(
            "data_bank_bench: %-48s %6.2f ns = %5.2fx four direct calls, "
            "%.3f allocations per write\n",
            what, reporter.ns[name], reporter.ns[name] / direct, allocs);
    };
    std::printf("data_bank_bench: %-48s %6.2f ns\n", "four handlers called directly", direct);
    line("notifying write, asset (4 handlers + mirror)", "NotifyingWriteAsset", notifyAlloc);
    line("equal write, asset", "EqualWriteAsset", equalAlloc);
    line("notifying write, accessor (same slot)", "NotifyingWriteAccessor", notifyAlloc);
    line("notifying write, by key (4 handlers)", "NotifyingWriteByKey", keyAlloc);
    line("equal write, by key", "EqualWriteByKey", keyAlloc);
    return 0;
}
