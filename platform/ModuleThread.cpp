#include "platform/ModuleThread.h"

#include <JuceHeader.h>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>

namespace
{
struct ThreadStart
{
    std::function<void()> work;
    HMODULE module = nullptr;
};

DWORD WINAPI runAndLetGoOfTheModule (void* parameter)
{
    std::unique_ptr<ThreadStart> start (static_cast<ThreadStart*> (parameter));
    const auto module = start->module;

    try
    {
        start->work();
    }
    catch (...)
    {
    }

    start.reset();

    // Returns into nothing of this module's: the system unloads it (if this was the last hold) and
    // ends the thread.
    FreeLibraryAndExitThread (module, 0);
}
} // namespace

bool startThreadHoldingThisModule (std::function<void()> work)
{
    auto start = std::make_unique<ThreadStart>();
    start->work = std::move (work);

    // A hold of the module that contains this function, released by the thread as it ends.
    if (! GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR> (&runAndLetGoOfTheModule), &start->module))
        return false;

    const auto module = start->module;

    if (auto thread = CreateThread (nullptr, 0, &runAndLetGoOfTheModule, start.get(), 0, nullptr))
    {
        start.release();
        CloseHandle (thread);
        return true;
    }

    FreeLibrary (module);
    return false;
}
#else
bool startThreadHoldingThisModule (std::function<void()>)
{
    return false;
}
#endif
