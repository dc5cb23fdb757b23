#pragma once

#include <JuceHeader.h>

#include <gtest/gtest.h>

#if JUCE_WINDOWS
// Windows has no limit on the size of the files a process writes; the tests that stand in for a
// full disk this way are left out of the Windows run (cmake/WindowsTests.cmake).
class FileSizeLimit
{
public:
    explicit FileSizeLimit (std::uint64_t) { ADD_FAILURE() << "Windows cannot limit the size of a process's files"; }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;
};
#else
#include <csignal>
#include <sys/resource.h>

// Makes every file write of this process fail beyond the given size for its lifetime, the way a full
// disk does. Writes past the limit are cut short (and SIGXFSZ, which would end the process, is
// ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t maxBytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = previous;
        limited.rlim_cur = maxBytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
#endif
