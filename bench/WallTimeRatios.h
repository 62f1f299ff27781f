// The console reporter of the kite benchmarks that print ours / bare by wall
// time: it keeps each run's wall time per iteration under its full name
// (arguments included, "BM_DirectCalls/100"), so main can print the ratios
// once every benchmark has run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vlbench {

class WallTimeRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0 && !r.error_occurred)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints "ours / bare = x"; nothing when either did not run.
    void PrintRatio(const std::string& ours, const std::string& bare) const {
        auto a = m_times.find(ours), b = m_times.find(bare);
        if (a != m_times.end() && b != m_times.end() && b->second > 0)
            std::printf("%s / %s = %.2f\n", ours.c_str(), bare.c_str(), a->second / b->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace vlbench
