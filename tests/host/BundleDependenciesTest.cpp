// The bundle must load on a Linux desktop that has none of the build's development packages: the
// codecs are linked in, libcurl is loaded only when an update check runs, and X11 is opened by JUCE
// at run time. What the dynamic loader is asked for is the C and C++ runtime alone, which every
// desktop has. What it offers the host in return is the three VST3 entry points alone.
#include <JuceHeader.h>

#include <gtest/gtest.h>

namespace
{
// The shared object inside the bundle, for whatever architecture it was built.
juce::File findBundleLibrary()
{
    const auto contents = juce::File (MISTREL_VST3_BUNDLE).getChildFile ("Contents");

    for (const auto& file : contents.findChildFiles (juce::File::findFiles, true, "*.so"))
        return file;

    return {};
}

// "libstdc++.so.6 => /lib/..." and "/lib64/ld-linux-x86-64.so.2 (0x...)" both give the library's
// name up to ".so": libstdc++, ld-linux-x86-64.
juce::String libraryName (const juce::String& lddLine)
{
    const auto first = lddLine.trim().upToFirstOccurrenceOf (" ", false, false);
    return first.fromLastOccurrenceOf ("/", false, false).upToFirstOccurrenceOf (".so", false, false);
}

// The output of a tool run on the bundle's shared object, or a failure naming what went wrong.
::testing::AssertionResult runOnLibrary (const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return ::testing::AssertionFailure() << "could not run " << command[0];

    output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (60000) || process.getExitCode() != 0)
        return ::testing::AssertionFailure() << command[0] << " failed: " << output;

    return ::testing::AssertionSuccess();
}

bool isRuntimeLibrary (const juce::String& name)
{
    static const juce::StringArray runtime { "linux-vdso", "libc", "libm", "libstdc++", "libgcc_s", "libpthread", "libdl", "librt" };
    return runtime.contains (name) || name.startsWith ("ld-linux");
}
} // namespace

TEST (Bundle, NeedsOnlyTheCAndCppRuntime)
{
    const auto library = findBundleLibrary();
    ASSERT_TRUE (library.existsAsFile()) << "no shared object in " << MISTREL_VST3_BUNDLE;

    juce::String output;
    ASSERT_TRUE (runOnLibrary ({ "ldd", library.getFullPathName() }, output));

    juce::StringArray names;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (line.trim().isEmpty())
            continue;

        EXPECT_FALSE (line.contains ("not found")) << line;
        names.add (libraryName (line));
        EXPECT_TRUE (isRuntimeLibrary (names[names.size() - 1])) << "the bundle needs " << line.trim();
    }

    EXPECT_TRUE (names.contains ("libc")) << output;
    EXPECT_TRUE (names.contains ("libstdc++")) << output;
}

TEST (Bundle, ExportsOnlyTheVst3EntryPoints)
{
    const auto library = findBundleLibrary();
    ASSERT_TRUE (library.existsAsFile()) << "no shared object in " << MISTREL_VST3_BUNDLE;

    // One defined dynamic symbol a line: its name first.
    juce::String output;
    ASSERT_TRUE (runOnLibrary ({ "nm", "--dynamic", "--defined-only", "--format=posix", library.getFullPathName() }, output));

    juce::StringArray exported;

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.trim().isNotEmpty())
            exported.add (line.trim().upToFirstOccurrenceOf (" ", false, false));

    exported.sort (false);
    EXPECT_EQ (exported.joinIntoString (" "), "GetPluginFactory ModuleEntry ModuleExit");
}
