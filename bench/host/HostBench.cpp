// What the plug-in costs a host, measured through its built bundle beside a floor instrument built in
// the same project: the idle CPU of an open editor, memory for several instances, creating and
// destroying instances, and a host's scan. Each figure is measured in fresh child processes of this
// program, the plug-in's and the floor's runs taking turns, and printed with its ratio to the floor.
//
//   MistrelHostBench [--plugin BUNDLE] [--floor BUNDLE] [--repeats N] [--editor-seconds S]
//
// The editor figures need a display: xvfb-run -a -s "-screen 0 1920x1200x24" MistrelHostBench.
#include <JuceHeader.h>

#include "tests/host/PluginHosting.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <sys/resource.h>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

// The editor holds its opening size for about three seconds; measuring starts after that.
constexpr int editorSettleMs = 4000;
constexpr double editorScale = 1.5;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

double processCpuMs()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

double residentMegabytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();

    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;

    return 0.0;
}

void printResult (const juce::String& name, double value)
{
    std::printf ("RESULT %s %.6f\n", name.toRawUTF8(), value);
    std::fflush (stdout);
}

//==============================================================================
// The child side: one measurement in a fresh process, printed as RESULT lines.
std::unique_ptr<juce::PluginDescription> readDescription (const juce::String& path)
{
    auto description = std::make_unique<juce::PluginDescription>();

    if (const auto xml = juce::XmlDocument::parse (juce::File (path)))
        if (description->loadFromXml (*xml))
            return description;

    return nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> makeInstance (const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = PluginHosting::createInstance (description, hostRate, hostBlock, error);

    if (instance == nullptr)
    {
        std::fprintf (stderr, "could not create an instance: %s\n", error.toRawUTF8());
        std::exit (2);
    }

    return instance;
}

void measureScan (const juce::String& bundle)
{
    const auto start = nowMs();
    const auto description = PluginHosting::describe (bundle);
    printResult ("ms", nowMs() - start);

    if (description == nullptr)
        std::exit (2);
}

void measureFirstInstance (const juce::PluginDescription& description)
{
    const auto start = nowMs();
    auto instance = makeInstance (description);
    printResult ("ms", nowMs() - start);
}

void measureLaterInstance (const juce::PluginDescription& description, int repeats)
{
    auto first = makeInstance (description);
    first->prepareToPlay (hostRate, hostBlock);
    std::vector<double> times;

    for (int i = 0; i < repeats; ++i)
    {
        const auto start = nowMs();
        auto later = makeInstance (description);
        times.push_back (nowMs() - start);
        later.reset();
    }

    printResult ("ms", median (times));
}

void measureDestroyingTheLastInstance (const juce::PluginDescription& description, int repeats)
{
    std::vector<double> times;

    for (int i = 0; i < repeats; ++i)
    {
        auto instance = makeInstance (description);
        instance->prepareToPlay (hostRate, hostBlock);

        const auto start = nowMs();
        instance.reset();
        times.push_back (nowMs() - start);
    }

    printResult ("ms", median (times));
}

void measureMemory (const juce::PluginDescription& description, int count)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    for (int i = 0; i < count; ++i)
    {
        instances.push_back (makeInstance (description));
        instances.back()->prepareToPlay (hostRate, hostBlock);
    }

    // Whatever the instances start in the background settles first.
    PluginHosting::runMessageLoop (500);
    printResult ("mb", residentMegabytes());
}

// CPU of one core that the whole process uses while the message loop runs for a while.
double measureIdleCpuPercent (int milliseconds)
{
    const auto cpuBefore = processCpuMs();
    const auto start = nowMs();
    PluginHosting::runMessageLoop (milliseconds);
    return 100.0 * (processCpuMs() - cpuBefore) / (nowMs() - start);
}

void measureIdleEditor (const juce::PluginDescription& description, int width, int height, int seconds)
{
    auto instance = makeInstance (description);
    instance->prepareToPlay (hostRate, hostBlock);

    PluginHosting::EditorWindow window;
    auto* editor = window.open (*instance);

    if (editor == nullptr)
        std::exit (2);

    if (width > 0 && height > 0)
        window.resizeEditor (width, height);

    PluginHosting::runMessageLoop (editorSettleMs);
    printResult ("width", editor->getWidth());
    printResult ("height", editor->getHeight());
    printResult ("cpu", measureIdleCpuPercent (seconds * 1000));

    window.resizeEditor (juce::roundToInt (editor->getWidth() * editorScale), juce::roundToInt (editor->getHeight() * editorScale));
    PluginHosting::runMessageLoop (1000);
    printResult ("scaledWidth", editor->getWidth());
    printResult ("scaledCpu", measureIdleCpuPercent (seconds * 1000));
    window.close();
}

int runChild (const juce::StringArray& args)
{
    // --child KIND TARGET [NUMBERS...]; TARGET is a bundle for a scan, else a description file.
    const auto kind = args[0];
    const auto target = args[1];
    const auto number = [&args] (int index) { return args[index].getIntValue(); };

    if (kind == "editor" && ! PluginHosting::internWindowManagerAtoms())
        return 3;

    juce::ScopedJuceInitialiser_GUI juce;

    if (kind == "scan")
    {
        measureScan (target);
        return 0;
    }

    const auto description = readDescription (target);

    if (description == nullptr)
        return 2;

    if (kind == "first")
        measureFirstInstance (*description);
    else if (kind == "later")
        measureLaterInstance (*description, number (2));
    else if (kind == "destroy")
        measureDestroyingTheLastInstance (*description, number (2));
    else if (kind == "memory")
        measureMemory (*description, number (2));
    else if (kind == "editor")
        measureIdleEditor (*description, number (2), number (3), number (4));
    else
        return 2;

    return 0;
}

//==============================================================================
// The parent side: runs the children and prints the table.
using Results = std::map<juce::String, double>;

std::optional<Results> runMeasurement (const juce::StringArray& childArgs)
{
    juce::StringArray command;
    command.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    command.add ("--child");
    command.addArray (childArgs);

    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return std::nullopt;

    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (120000);

    if (child.getExitCode() != 0)
    {
        std::fprintf (stderr, "%s failed:\n%s\n", childArgs.joinIntoString (" ").toRawUTF8(), output.toRawUTF8());
        return std::nullopt;
    }

    Results results;

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("RESULT "))
        {
            const auto tokens = juce::StringArray::fromTokens (line, " ", "");
            results[tokens[1]] = tokens[2].getDoubleValue();
        }

    return results;
}

struct Subject
{
    const char* label;
    juce::String bundle;
    juce::String descriptionFile;
};

struct Row
{
    juce::String figure;
    double plugin = 0.0;
    double floor = 0.0;
    juce::String unit;
    juce::String target;
    bool measured = false;
};

// Runs one child measurement for both subjects, taking turns, and keeps the median of each.
Row measureBoth (const juce::String& figure,
                 const juce::String& unit,
                 const juce::String& target,
                 const Subject& plugin,
                 const Subject& floor,
                 int repeats,
                 const std::function<juce::StringArray (const Subject&)>& argsFor,
                 const juce::String& resultName)
{
    std::vector<double> pluginValues;
    std::vector<double> floorValues;

    for (int i = 0; i < repeats; ++i)
        for (const auto* subject : { &plugin, &floor })
            if (const auto results = runMeasurement (argsFor (*subject)))
                if (const auto found = results->find (resultName); found != results->end())
                    (subject == &plugin ? pluginValues : floorValues).push_back (found->second);

    Row row { figure, median (pluginValues), median (floorValues), unit, target, ! pluginValues.empty() && ! floorValues.empty() };
    std::printf ("  measured: %s\n", figure.toRawUTF8());
    std::fflush (stdout);
    return row;
}

void printRows (const std::vector<Row>& rows, int cores)
{
    std::printf ("\n%-48s %12s %12s %9s %9s   (%d cores)\n", "figure", "plug-in", "floor", "ratio", "target", cores);

    for (const auto& row : rows)
    {
        if (! row.measured)
        {
            std::printf ("%-48s %12s\n", row.figure.toRawUTF8(), "not measured");
            continue;
        }

        const auto pluginText = juce::String (row.plugin, 1) + " " + row.unit;
        const auto floorText = juce::String (row.floor, 1) + " " + row.unit;
        const auto ratio = row.floor > 0.0 ? row.plugin / row.floor : 0.0;
        std::printf ("%-48s %12s %12s %8.1fx %9s\n",
                     row.figure.toRawUTF8(),
                     pluginText.toRawUTF8(),
                     floorText.toRawUTF8(),
                     ratio,
                     row.target.toRawUTF8());
    }
}

juce::String argumentAfter (const juce::StringArray& args, const juce::String& name, const juce::String& fallback)
{
    const auto index = args.indexOf (name);
    return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
}

int runParent (const juce::StringArray& args)
{
    const int repeats = juce::jmax (1, argumentAfter (args, "--repeats", "5").getIntValue());
    const int editorSeconds = juce::jmax (1, argumentAfter (args, "--editor-seconds", "5").getIntValue());

    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile pluginDescription (".xml");
    juce::TemporaryFile floorDescription (".xml");

    Subject plugin { "plug-in", argumentAfter (args, "--plugin", MISTREL_VST3_BUNDLE), pluginDescription.getFile().getFullPathName() };
    Subject floor { "floor", argumentAfter (args, "--floor", MISTREL_FLOOR_VST3_BUNDLE), floorDescription.getFile().getFullPathName() };

    // A host scans once and keeps the description; the children create instances from it.
    for (const auto* subject : { &plugin, &floor })
    {
        const auto description = PluginHosting::describe (subject->bundle);

        if (description == nullptr || ! description->createXml()->writeTo (juce::File (subject->descriptionFile)))
        {
            std::fprintf (stderr, "no plug-in in %s\n", subject->bundle.toRawUTF8());
            return 1;
        }
    }

    const int cores = juce::SystemStats::getNumCpus();
    std::printf ("plug-in: %s\nfloor:   %s\n%d cores, %d repeats\n", plugin.bundle.toRawUTF8(), floor.bundle.toRawUTF8(), cores, repeats);

    const auto withDescription = [] (const char* kind, juce::StringArray extra = {}) {
        return [kind, extra] (const Subject& subject) {
            juce::StringArray childArgs { kind, subject.descriptionFile };
            childArgs.addArray (extra);
            return childArgs;
        };
    };

    std::vector<Row> rows;

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
    {
        // The floor's editor is given the plug-in's size, so both paint the same area.
        const auto pluginEditor = runMeasurement ({ "editor", plugin.descriptionFile, "0", "0", juce::String (editorSeconds) });
        const auto width = pluginEditor ? juce::roundToInt (pluginEditor->at ("width")) : 0;
        const auto height = pluginEditor ? juce::roundToInt (pluginEditor->at ("height")) : 0;
        const auto floorEditor = runMeasurement ({ "editor", floor.descriptionFile, juce::String (width), juce::String (height), juce::String (editorSeconds) });
        const bool measured = pluginEditor.has_value() && floorEditor.has_value();
        const auto size = juce::String (width) + "x" + juce::String (height);

        rows.push_back ({ "idle open editor, CPU of one core, " + size, measured ? pluginEditor->at ("cpu") : 0.0, measured ? floorEditor->at ("cpu") : 0.0, "%", "1.5x", measured });
        rows.push_back ({ "idle open editor at 1.5x size", measured ? pluginEditor->at ("scaledCpu") : 0.0, measured ? floorEditor->at ("scaledCpu") : 0.0, "%", "1.5x", measured });
        std::printf ("  measured: idle editor\n");
    }
    else
    {
        rows.push_back ({ "idle open editor (no display)", 0.0, 0.0, "%", "1.5x", false });
    }

    for (int count : { 1, 4, 16 })
        rows.push_back (measureBoth ("memory for " + juce::String (count) + " instance" + (count == 1 ? "" : "s"), "MB", count == 16 ? "2.5x" : "", plugin, floor, 1, withDescription ("memory", { juce::String (count) }), "mb"));

    rows.push_back (measureBoth ("a later instance is created in", "ms", "3x", plugin, floor, repeats, withDescription ("later", { juce::String (repeats) }), "ms"));
    rows.push_back (measureBoth ("the first instance in a fresh process", "ms", "6x", plugin, floor, repeats, withDescription ("first"), "ms"));
    rows.push_back (measureBoth ("destroying the last instance", "ms", "2x", plugin, floor, repeats, withDescription ("destroy", { juce::String (repeats) }), "ms"));
    rows.push_back (measureBoth (
        "a host's scan (load, create, destroy)", "ms", "8x", plugin, floor, repeats, [] (const Subject& subject) { return juce::StringArray { "scan", subject.bundle }; }, "ms"));

    printRows (rows, cores);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args[0] == "--child")
    {
        args.remove (0);
        return runChild (args);
    }

    return runParent (args);
}
