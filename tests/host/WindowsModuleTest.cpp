// The module must load on any Windows machine: a host finds no plug-in in a module whose loader
// cannot find one of its DLLs, and no Windows machine has the mingw-w64 runtime (libstdc++,
// libgcc_s, libwinpthread), so the module carries that inside and asks the loader for Windows' own
// DLLs only. It offers the host the three entry points of a Windows VST3 module and nothing else.
#include "tests/host/PluginHosting.h"
#include "tests/host/PortableExecutable.h"

#include <JuceHeader.h>

#include <gtest/gtest.h>

#include "platform/WindowsHeaders.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstring>

namespace
{
juce::File findModuleFile()
{
    return PluginHosting::windowsModuleFile (juce::File (MISTREL_VST3_BUNDLE));
}

// DLLs that come with every Windows 10 and 11 installation (and the C runtime every Windows since
// XP carries), in the spelling-independent form the loader matches.
bool isWindowsLibrary (const juce::String& name)
{
    static const juce::StringArray windows {
        "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "shlwapi.dll", "ole32.dll",
        "oleaut32.dll", "comdlg32.dll", "comctl32.dll", "imm32.dll", "version.dll", "winmm.dll", "wininet.dll",
        "ws2_32.dll", "wsock32.dll", "rpcrt4.dll", "dxgi.dll", "d2d1.dll", "dwrite.dll", "d3d11.dll", "opengl32.dll",
        "msvcrt.dll", "ucrtbase.dll", "bcrypt.dll", "crypt32.dll", "uuid.dll", "dwmapi.dll", "uxtheme.dll",
        "setupapi.dll", "cfgmgr32.dll", "shcore.dll", "ntdll.dll"
    };

    const auto lower = name.toLowerCase();
    return windows.contains (lower) || lower.startsWith ("api-ms-win-");
}
} // namespace

TEST (WindowsModule, AsksTheLoaderForWindowsOwnLibrariesOnly)
{
    const auto file = findModuleFile();
    ASSERT_TRUE (file.existsAsFile()) << "no module in " << MISTREL_VST3_BUNDLE;

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto links = readPortableExecutableLinks (bytes);
    ASSERT_TRUE (links.has_value()) << "not a 64-bit Windows module";

    EXPECT_TRUE (links->importedLibraries.contains ("KERNEL32.dll", true)) << links->importedLibraries.joinIntoString (", ");

    for (const auto& library : links->importedLibraries)
        EXPECT_TRUE (isWindowsLibrary (library)) << "the module needs " << library;

    for (const auto& library : links->delayLoadedLibraries)
        EXPECT_TRUE (isWindowsLibrary (library)) << "the module loads " << library << " when it is first used";
}

TEST (WindowsModule, ExportsTheThreeVst3EntryPointsAlone)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (findModuleFile().loadFileAsData (bytes));
    const auto links = readPortableExecutableLinks (bytes);
    ASSERT_TRUE (links.has_value());

    auto exported = links->exportedNames;
    exported.sort (false);
    EXPECT_EQ (exported, juce::StringArray ({ "ExitDll", "GetPluginFactory", "InitDll" }));
}

// One bundle serves every Windows machine: a module for each architecture it ships for, in the
// folder the VST3 layout names after that architecture, each built for the processor its folder
// names (a host reads the folder of its own architecture and nothing else).
TEST (WindowsModule, TheBundleHoldsAModuleForEachArchitectureInItsOwnFolder)
{
    const std::pair<const char*, uint32_t> folders[] { { "x86_64-win", 0x8664u }, { "arm64-win", 0xaa64u } };
    const auto shipped = juce::StringArray::fromTokens (MISTREL_WINDOWS_ARCHITECTURES, ",", "");
    const auto bundle = juce::File (MISTREL_VST3_BUNDLE);

    for (const auto& [folder, machine] : folders)
    {
        const auto file = bundle.getChildFile ("Contents").getChildFile (folder).getChildFile (bundle.getFileName());

        if (! shipped.contains (folder))
        {
            EXPECT_FALSE (file.exists()) << folder;
            continue;
        }

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << "no module in " << folder;
        const auto links = readPortableExecutableLinks (bytes);
        ASSERT_TRUE (links.has_value()) << folder;
        EXPECT_EQ (links->machine, machine) << folder;
    }

    // The module this program loads is the one for its own architecture.
    EXPECT_TRUE (shipped.contains (findModuleFile().getParentDirectory().getFileName()));
}

// Windows shows the module's names and version in its file properties, and installers and inventory
// tools read them: those the plug-in reports to hosts. They are read as Explorer reads them, from
// the string table that the resource's first translation names.
TEST (WindowsModule, ItsVersionResourceNamesTheProductTheCompanyAndTheVersion)
{
    // What Windows shows in the file's properties is what the module tells a host about itself.
    const auto reported = PluginHosting::describe (MISTREL_VST3_BUNDLE);
    ASSERT_NE (reported, nullptr);
    const auto file = findModuleFile();
    const auto path = file.getFullPathName();
    DWORD unused = 0;
    const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &unused);
    ASSERT_NE (size, 0u) << "the module has no version resource";

    juce::HeapBlock<char> info (size);
    ASSERT_TRUE (GetFileVersionInfoW (path.toWideCharPointer(), 0, size, info.get()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE (VerQueryValueW (info.get(), L"\\", reinterpret_cast<void**> (&fixed), &length));
    ASSERT_GE (length, sizeof (VS_FIXEDFILEINFO));

    // Four numbers of 16 bits, missing ones zero: "1.3" is 1.3.0.0.
    auto numbers = juce::StringArray::fromTokens (reported->version, ".", "");
    numbers.addArray ({ "0", "0", "0", "0" });
    const auto word = [&numbers] (int i) { return (DWORD) numbers[i].getIntValue() << 16 | (DWORD) numbers[i + 1].getIntValue(); };

    EXPECT_EQ (fixed->dwSignature, 0xfeef04bdu);
    EXPECT_EQ (fixed->dwFileVersionMS, word (0));
    EXPECT_EQ (fixed->dwFileVersionLS, word (2));
    EXPECT_EQ (fixed->dwProductVersionMS, word (0));
    EXPECT_EQ (fixed->dwProductVersionLS, word (2));
    EXPECT_EQ (fixed->dwFileType, (DWORD) VFT_DLL);

    struct Translation
    {
        WORD language, codePage;
    };

    Translation* translation = nullptr;
    ASSERT_TRUE (VerQueryValueW (info.get(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translation), &length));
    ASSERT_GE (length, sizeof (Translation));
    const auto table = juce::String::formatted ("\\StringFileInfo\\%04X%04X\\", translation->language, translation->codePage);

    const std::pair<const char*, juce::String> expected[] {
        { "CompanyName", reported->manufacturerName },
        { "FileDescription", MISTREL_DESCRIPTION },
        { "FileVersion", reported->version },
        { "InternalName", reported->name },
        { "OriginalFilename", file.getFileName() },
        { "ProductName", reported->name },
        { "ProductVersion", reported->version },
    };

    for (const auto& [name, value] : expected)
    {
        wchar_t* text = nullptr;
        const auto found = VerQueryValueW (info.get(), (table + name).toWideCharPointer(), reinterpret_cast<void**> (&text), &length) != 0;
        EXPECT_TRUE (found) << "no " << name << " in " << table;

        if (found)
        {
            EXPECT_EQ (juce::String (text), value) << name;
        }
    }
}

// The reader itself: a damaged module gives no answer, whatever is cut off or overwritten.
TEST (WindowsModule, ADamagedFileGivesNoAnswer)
{
    juce::MemoryBlock whole;
    ASSERT_TRUE (findModuleFile().loadFileAsData (whole));

    for (const size_t length : { (size_t) 0, (size_t) 2, (size_t) 0x40, (size_t) 0x200, (size_t) 4096 })
    {
        const juce::MemoryBlock cut (whole.getData(), juce::jmin (length, whole.getSize()));
        EXPECT_FALSE (readPortableExecutableLinks (cut).has_value()) << length << " bytes";
    }

    auto wrongHeader = whole;
    wrongHeader[0x3c] = (char) 0xff;
    wrongHeader[0x3d] = (char) 0xff;
    EXPECT_FALSE (readPortableExecutableLinks (wrongHeader).has_value());
}

// A host may unload the module as soon as its last instance is gone, while the module still tidies up
// after it; unloading must finish at once, never wait on the module's own threads.
TEST (WindowsModule, UnloadsAtOnceAfterItsLastInstanceIsGone)
{
    using namespace Steinberg;
    const auto path = findModuleFile().getFullPathName();
    ASSERT_EQ (GetModuleHandleW (path.toWideCharPointer()), nullptr) << "the module is loaded already";

    auto module = LoadLibraryW (path.toWideCharPointer());
    ASSERT_NE (module, nullptr);

    using EntryPoint = bool (PLUGIN_API*) ();
    using GetFactory = IPluginFactory* (PLUGIN_API*) ();
    const auto initDll = reinterpret_cast<EntryPoint> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    const auto exitDll = reinterpret_cast<EntryPoint> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
    const auto getFactory = reinterpret_cast<GetFactory> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));
    ASSERT_TRUE (initDll != nullptr && exitDll != nullptr && getFactory != nullptr);
    ASSERT_TRUE (initDll());

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);
    bool created = false;

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;

        if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        FUnknown* component = nullptr;
        created = factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)) == kResultOk
                  && component != nullptr;

        if (component != nullptr)
            component->release();
    }

    factory->release();
    EXPECT_TRUE (created);
    EXPECT_TRUE (exitDll());

    // Unloading on a thread of its own, so that a module that never lets go fails the test instead
    // of holding it for ever.
    auto unload = CreateThread (nullptr, 0, [] (void* m) -> DWORD { return FreeLibrary (static_cast<HMODULE> (m)) ? 0 : 1; },
                                module, 0, nullptr);
    ASSERT_NE (unload, nullptr);
    EXPECT_EQ (WaitForSingleObject (unload, 60000), WAIT_OBJECT_0) << "unloading the module did not finish";
    CloseHandle (unload);
}
