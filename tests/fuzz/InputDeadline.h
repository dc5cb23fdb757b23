#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Every input must come back within a bound: a reader that loops forever on some input would freeze
// the host that handed it over. A watchdog thread stops the run (abort, which libFuzzer reports with
// the input) when one input has run longer than that, whatever -timeout the run was given. The bound
// is far above what any input takes even in the sanitizer build on a busy machine, where the slowest
// seen so far take a fraction of a second.
namespace fuzzing
{
constexpr std::chrono::seconds inputDeadline { 5 };

class InputDeadline
{
public:
    // Starts the clock for one input; the destructor stops it.
    InputDeadline()
    {
        watch();
        started().store (now(), std::memory_order_release);
    }

    ~InputDeadline()
    {
        started().store (idle, std::memory_order_release);
    }

    InputDeadline (const InputDeadline&) = delete;
    InputDeadline& operator= (const InputDeadline&) = delete;

private:
    static constexpr long long idle = -1;

    static long long now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    static std::atomic<long long>& started()
    {
        static std::atomic<long long> stamp { idle };
        return stamp;
    }

    // One watchdog for the whole run, started with the first input.
    static void watch()
    {
        static const bool watching = [] {
            std::thread ([] {
                const auto limit = std::chrono::duration_cast<std::chrono::milliseconds> (inputDeadline).count();

                for (;;)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
                    const auto stamp = started().load (std::memory_order_acquire);

                    if (stamp != idle && now() - stamp > limit)
                    {
                        std::fprintf (stderr, "An input has run for more than %lld seconds.\n", (long long) inputDeadline.count());
                        std::abort();
                    }
                }
            }).detach();
            return true;
        }();
        (void) watching;
    }
};
} // namespace fuzzing
