#pragma once
// Prints, after the usual table, how each measured figure compares with its baseline measured
// in the same run: "A / B = 1.83" (time per iteration, real time), so that a figure does not
// depend on how loaded the machine was. A ratio with a goal says whether it meets it; every
// ratio carries the load average of the machine at the end of the run beside it.
//
// Benchmarks are named by their function, and by their arguments when they have some
// ("BenchSearch/8"); run with repetitions, the median of the repetitions counts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string measured;
        std::string baseline;
        double goal = 0; // the ratio must stay at or below this; 0: no goal, only shown
        // When named, its time is added to the baseline's: the measured work set against the
        // sum of the parts it is made of.
        std::string addedBaseline = {};
    };

    explicit RatioReporter(std::vector<Ratio> ratios) : m_ratios(std::move(ratios)) {}
    // Each pair: the measured benchmark's name and its baseline's.
    explicit RatioReporter(const std::vector<std::pair<std::string, std::string>> &pairs)
    {
        for (const auto &[measured, baseline] : pairs)
            m_ratios.push_back({measured, baseline, 0});
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.iterations <= 0)
                continue;
            const std::string key = keyOf(r);
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median)
                m_fromMedian[key] = true;
            else if (r.run_type != Run::RT_Iteration || m_fromMedian[key])
                continue;
            m_seconds[key] = r.real_accumulated_time / double(r.iterations);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::string load = loadAverage();
        for (const Ratio &ratio : m_ratios) {
            const std::string baselineName =
                ratio.addedBaseline.empty() ? ratio.baseline : "(" + ratio.baseline + " + " + ratio.addedBaseline + ")";
            const auto a = m_seconds.find(ratio.measured);
            const auto b = m_seconds.find(ratio.baseline);
            const auto added = ratio.addedBaseline.empty() ? m_seconds.end() : m_seconds.find(ratio.addedBaseline);
            if (a == m_seconds.end() || b == m_seconds.end() || b->second <= 0
                || (!ratio.addedBaseline.empty() && added == m_seconds.end())) {
                std::printf("%s / %s: not all measured\n", ratio.measured.c_str(), baselineName.c_str());
                continue;
            }
            const double baseline = b->second + (added == m_seconds.end() ? 0.0 : added->second);
            const double value = a->second / baseline;
            std::printf("%s / %s = %.2f  (%.1f us / %.1f us per iteration)", ratio.measured.c_str(),
                        baselineName.c_str(), value, a->second * 1e6, baseline * 1e6);
            if (ratio.goal > 0)
                std::printf("  goal <= %.2f: %s", ratio.goal, value <= ratio.goal ? "met" : "NOT met");
            std::printf("  [load %s]\n", load.c_str());
        }
        std::fflush(stdout);
    }

private:
    static std::string keyOf(const Run &r)
    {
        const benchmark::BenchmarkName &name = r.run_name;
        return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
    }

    static std::string loadAverage()
    {
        double load[3] = {0, 0, 0};
        if (::getloadavg(load, 3) != 3)
            return "unknown";
        char text[64];
        std::snprintf(text, sizeof(text), "%.2f %.2f %.2f", load[0], load[1], load[2]);
        return text;
    }

    std::vector<Ratio> m_ratios;
    std::map<std::string, double> m_seconds;
    std::map<std::string, bool> m_fromMedian;
};
