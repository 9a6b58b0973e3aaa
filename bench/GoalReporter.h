#pragma once
// Prints, after the usual table, how each measured figure stands against its goal: the time one
// iteration may take at most. Both the real time and the CPU time of an iteration are set
// against it, since on a machine shared with other work the real time also counts the waits
// for a core; a ratio up to 1.00 means the goal is met.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class GoalReporter : public benchmark::ConsoleReporter {
public:
    struct Goal {
        std::string benchmark;   // its name without "/real_time" etc.
        double secondsPerIteration;
        std::string what;        // "100 000 calls/s"
    };

    explicit GoalReporter(std::vector<Goal> goals) : m_goals(std::move(goals)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                m_times[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] = {
                    r.real_accumulated_time / double(r.iterations), r.cpu_accumulated_time / double(r.iterations)};
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Goal &goal : m_goals) {
            const auto it = m_times.find(goal.benchmark);
            if (it == m_times.end()) {
                std::printf("%s: not measured (goal %s)\n", goal.benchmark.c_str(), goal.what.c_str());
                continue;
            }
            const auto [real, cpu] = it->second;
            const double realRatio = real / goal.secondsPerIteration;
            const double cpuRatio = cpu / goal.secondsPerIteration;
            std::printf("%s / goal (%s, %.1f us): real %.2f (%.1f us), CPU %.2f (%.1f us): %s\n", goal.benchmark.c_str(),
                        goal.what.c_str(), goal.secondsPerIteration * 1e6, realRatio, real * 1e6, cpuRatio, cpu * 1e6,
                        realRatio <= 1.0 ? "met" : cpuRatio <= 1.0 ? "met in CPU time only" : "not met");
        }
        std::fflush(stdout);
    }

private:
    std::vector<Goal> m_goals;
    std::map<std::string, std::pair<double, double>> m_times; // real, CPU seconds per iteration
};
