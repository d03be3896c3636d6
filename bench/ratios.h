// A console reporter that also keeps the median and the minimum of every
// benchmark's repetitions, and prints pairs of them (or one against the
// cheapest of several) as ratios at the end.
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

    // One benchmark against the cheapest of some others: a median per
    // benchmark, then the ratio of medians to the smallest of the others'
    // medians and that of minima to the smallest of their minima. Rows with a
    // benchmark that did not run are left out.
    struct Row {
        std::string label, name;
        std::vector<std::string> others;
    };
    void table(const char* title, const std::vector<Row>& rows) {
        if (rows.empty()) return;
        std::printf("\n%-20s %12s", title, rows[0].name.substr(0, rows[0].name.find('/')).c_str());
        for (const std::string& o : rows[0].others) std::printf(" %12s", o.substr(0, o.find('/')).c_str());
        std::printf(" %9s %9s\n", "median", "min");
        for (const Row& row : rows) {
            auto& a = cpu_[row.name];
            double median = 0, min = 0;
            bool all = !a.empty();
            for (const std::string& o : row.others) {
                auto& b = cpu_[o];
                if (b.empty()) all = false;
                else {
                    median = median == 0 ? b["median"] : std::min(median, b["median"]);
                    min = min == 0 ? b["min"] : std::min(min, b["min"]);
                }
            }
            if (!all) continue;
            std::printf("%-20s %9.0f ns", row.label.c_str(), a["median"]);
            for (const std::string& o : row.others) std::printf(" %9.0f ns", cpu_[o]["median"]);
            std::printf(" %9.2f %9.2f\n", a["median"] / median, a["min"] / min);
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
