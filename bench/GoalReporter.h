#pragma once
// Prints, after the usual table and the ratios of RatioReporter, how each measured figure stands
// against its goal: the time one iteration may take at most. Both the real time and the CPU time
// of an iteration (the benchmark's own thread) are set against it, since on a machine shared
// with other work the real time also counts the waits for a core; a ratio up to 1.00 meets the
// goal. The load average at the end of the run stands beside each figure.

#include "bench/RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

class GoalReporter : public RatioReporter {
public:
    struct Goal {
        std::string benchmark; // its function's name
        double secondsPerIteration;
        std::string what;      // "100 000 calls/s"
    };

    explicit GoalReporter(std::vector<Goal> goals, std::vector<Ratio> ratios = {})
        : RatioReporter(std::move(ratios)), m_goals(std::move(goals))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        RatioReporter::ReportRuns(runs);
        // With repetitions, their median stands for the benchmark.
        for (const Run &r : runs) {
            if (r.error_occurred || r.iterations <= 0)
                continue;
            const std::string &name = r.run_name.function_name;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median)
                m_fromMedian[name] = true;
            else if (r.run_type != Run::RT_Iteration || m_fromMedian[name])
                continue;
            m_times[name] = {r.real_accumulated_time / double(r.iterations), r.cpu_accumulated_time / double(r.iterations)};
        }
    }

    void Finalize() override
    {
        RatioReporter::Finalize();
        double load[3] = {0, 0, 0};
        const bool loadKnown = ::getloadavg(load, 3) == 3;
        for (const Goal &goal : m_goals) {
            const auto it = m_times.find(goal.benchmark);
            if (it == m_times.end()) {
                std::printf("%s: not measured (goal %s)\n", goal.benchmark.c_str(), goal.what.c_str());
                continue;
            }
            const auto [real, cpu] = it->second;
            const double realRatio = real / goal.secondsPerIteration;
            const double cpuRatio = cpu / goal.secondsPerIteration;
            std::printf("%s / goal (%s, %.1f us): real %.2f (%.1f us), CPU %.2f (%.1f us): %s", goal.benchmark.c_str(),
                        goal.what.c_str(), goal.secondsPerIteration * 1e6, realRatio, real * 1e6, cpuRatio, cpu * 1e6,
                        realRatio <= 1.0 ? "met" : cpuRatio <= 1.0 ? "met in CPU time, NOT in real time" : "NOT met");
            if (loadKnown)
                std::printf("  [load %.2f %.2f %.2f]\n", load[0], load[1], load[2]);
            else
                std::printf("  [load unknown]\n");
        }
        std::fflush(stdout);
    }

private:
    std::vector<Goal> m_goals;
    std::map<std::string, std::pair<double, double>> m_times; // real, CPU seconds per iteration
    std::map<std::string, bool> m_fromMedian;
};
