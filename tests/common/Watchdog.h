#pragma once
// A guard for tests that could hang (a deadlock is the failure being tested): if the guarded
// scope has not ended within the limit, the process is aborted with a message, so a hang becomes
// a failed test instead of a stuck run. Timing never decides a passing test; the limit is
// generous.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

class Watchdog {
public:
    explicit Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        auto done = m_done.get_future();
        m_guard = std::async(std::launch::async, [what = std::move(what), limit, done = std::move(done)]() mutable {
            if (done.wait_for(limit) == std::future_status::timeout) {
                std::fprintf(stderr, "WATCHDOG: '%s' did not finish within %lld s (deadlock?)\n", what.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::abort();
            }
        });
    }
    ~Watchdog()
    {
        m_done.set_value();
        m_guard.wait();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::promise<void> m_done;
    std::future<void> m_guard;
};
