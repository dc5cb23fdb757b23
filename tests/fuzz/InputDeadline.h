#pragma once

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Every input must come back within a bound: a reader that loops forever on some input would freeze
// the host that handed it over. A watchdog thread stops the run (abort, which libFuzzer reports with
// the input) once one input has used more than inputDeadline of processor time, whatever -timeout the
// run was given. Processor time, not time on the clock: on a busy machine a sanitizer build stalls
// for seconds now and then between two instructions of an input that takes milliseconds, and a bound
// on the clock would report those stalls. An input that blocks without working is left to libFuzzer's
// -timeout. The slowest inputs of the long runs took well under a second.
namespace fuzzing
{
constexpr std::chrono::seconds inputDeadline { 5 };

class InputDeadline
{
public:
    // Starts the clock for one input, on the thread that runs the inputs; the destructor stops it.
    InputDeadline()
    {
        static const clockid_t inputThreadClock = [] {
            clockid_t clock {};
            pthread_getcpuclockid (pthread_self(), &clock);
            watch (clock);
            return clock;
        }();

        started().store (milliseconds (inputThreadClock), std::memory_order_release);
    }

    ~InputDeadline()
    {
        started().store (idle, std::memory_order_release);
    }

    InputDeadline (const InputDeadline&) = delete;
    InputDeadline& operator= (const InputDeadline&) = delete;

private:
    static constexpr long long idle = -1;

    static long long milliseconds (clockid_t clock)
    {
        timespec now {};
        clock_gettime (clock, &now);
        return (long long) now.tv_sec * 1000 + now.tv_nsec / 1000000;
    }

    static std::atomic<long long>& started()
    {
        static std::atomic<long long> stamp { idle };
        return stamp;
    }

    static void watch (clockid_t inputThreadClock)
    {
        std::thread ([inputThreadClock] {
            const auto limit = std::chrono::duration_cast<std::chrono::milliseconds> (inputDeadline).count();

            for (;;)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
                const auto stamp = started().load (std::memory_order_acquire);
                const auto used = milliseconds (inputThreadClock) - stamp;

                // Still the same input once the clock is read: this thread may have waited in between.
                if (stamp != idle && used > limit && started().load (std::memory_order_acquire) == stamp)
                {
                    std::fprintf (stderr, "An input has worked for more than %lld seconds.\n", (long long) inputDeadline.count());
                    std::abort();
                }
            }
        }).detach();
    }
};
} // namespace fuzzing
