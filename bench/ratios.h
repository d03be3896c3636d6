// A console reporter that also keeps the median and the minimum of every
// benchmark's repetitions, and prints pairs of them as ratios at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// For ->ComputeStatistics("min", minimum).
inline double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate)
                cpu_[r.run_name.function_name][r.aggregate_name] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // One line per pair: the two medians (CPU time) and the ratios of the
    // medians and of the minima. Pairs that did not run are left out.
    void table(const char* title, const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& pairs) {
        std::printf("\n%-20s %12s %12s %9s %9s\n", title, "median", "beside", "median", "min");
        for (const auto& [label, names] : pairs) {
            auto& a = cpu_[names.first];
            auto& b = cpu_[names.second];
            if (a.empty() || b.empty()) continue;
            std::printf("%-20s %9.0f ns %9.0f ns %9.2f %9.2f\n", label.c_str(), a["median"], b["median"],
                        a["median"] / b["median"], a["min"] / b["min"]);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> cpu_;  // name, statistic: time
};

// Runs the benchmarks registered with the given default flags (interleaved
// repetitions) unless the command line sets them.
inline void run_interleaved(std::vector<char*> args, Ratios& ratios) {
    auto given = [&](const char* flag) {
        return std::any_of(args.begin(), args.end(),
                           [&](char* a) { return std::string(a).rfind(flag, 0) == 0; });
    };
    static char interleave[] = "--benchmark_enable_random_interleaving=true", reps[] = "--benchmark_repetitions=12",
                mintime[] = "--benchmark_min_time=0.1";
    if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave);
    if (!given("--benchmark_repetitions")) args.push_back(reps);
    if (!given("--benchmark_min_time")) args.push_back(mintime);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks(&ratios);
}
