#pragma once
// Prints, after the usual table, how each measured figure compares with its baseline measured
// in the same run: "A / B = 1.83" (time per iteration, real time), so that a figure does not
// depend on how loaded the machine was.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Each pair: the measured benchmark's name and its baseline's (without "/real_time" etc.).
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                m_seconds[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] =
                    r.real_accumulated_time / double(r.iterations);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[measured, baseline] : m_pairs) {
            const auto a = m_seconds.find(measured);
            const auto b = m_seconds.find(baseline);
            if (a == m_seconds.end() || b == m_seconds.end() || b->second <= 0) {
                std::printf("%s / %s: not both measured\n", measured.c_str(), baseline.c_str());
                continue;
            }
            std::printf("%s / %s = %.2f  (%.1f us / %.1f us per iteration)\n", measured.c_str(), baseline.c_str(),
                        a->second / b->second, a->second * 1e6, b->second * 1e6);
        }
        std::fflush(stdout);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_seconds;
};
