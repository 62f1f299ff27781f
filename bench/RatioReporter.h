// The console reporter of the benchmarks that set our code beside a bare
// library call: it keeps each benchmark's time per iteration (the median when
// run with --benchmark_repetitions, else the one run) so main can print
// ours / bare once all have run. CPU time is the measure on a shared machine:
// every benchmark here runs on one thread, and waiting for a busy core adds
// to the wall time only.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vlbench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0)
                continue;
            const std::string name = r.run_name.function_name;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Iteration && m_medians.count(name) == 0) {
                m_cpu[name] = r.GetAdjustedCPUTime();
                m_real[name] = r.GetAdjustedRealTime();
            } else if (median) {
                m_medians[name] = true;
                m_cpu[name] = r.GetAdjustedCPUTime();
                m_real[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints "ours / bare = x (wall y)"; nothing when either is missing.
    void PrintRatio(const std::string& ours, const std::string& bare, const char* note = "") const {
        auto a = m_cpu.find(ours), b = m_cpu.find(bare);
        if (a == m_cpu.end() || b == m_cpu.end() || b->second <= 0 || m_real.at(bare) <= 0)
            return;
        std::printf("%-28s / %-28s = %5.2f (wall %5.2f)%s\n", ours.c_str(), bare.c_str(), a->second / b->second,
                    m_real.at(ours) / m_real.at(bare), note);
    }

private:
    std::map<std::string, double> m_cpu, m_real;
    std::map<std::string, bool> m_medians;
};

// The arguments to hand benchmark::Initialize: argv as given, plus (when
// no --benchmark_repetitions is given) 5 repetitions in random order and
// only their aggregates, so the ratios are of medians and no benchmark gains
// or loses by running first on a shared machine. The strings live as long
// as the returned vector's owner keeps `storage`.
inline std::vector<char*> MedianRunArguments(int argc, char** argv, std::vector<std::string>* storage) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false;
    for (int i = 1; i < argc; ++i)
        repetitions = repetitions || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!repetitions) {
        *storage = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                    "--benchmark_report_aggregates_only=true"};
        for (std::string& s : *storage)
            args.push_back(&s[0]);
    }
    args.push_back(nullptr);
    return args;
}

} // namespace vlbench
