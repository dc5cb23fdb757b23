// What the plug-in costs a host, measured through its built bundle beside a floor instrument built in
// the same project: the idle CPU, wakes and X traffic of an open editor that the mouse is not over,
// memory for several instances, creating and destroying instances, and a host's scan. Each figure is
// measured in fresh child processes of this program, in rounds: every round runs each subject once,
// in turn, so that the machine's slow and quick spells fall on all of them alike. It prints each
// subject's median with the range over the rounds, and the ratio of the medians to the floor's.
// It measures; it judges nothing.
//
//   MistrelHostBench [--plugin BUNDLE] [--floor BUNDLE] [--earlier BUNDLE] [--rounds N]
//                    [--repeats N] [--editor-seconds S]
//
// --earlier adds another build of the plug-in (say, of the main branch) to every round, so that a
// change is measured against what it changes in the same run. --repeats is how many times a child
// repeats a quick measurement (a later instance, destroying the last one) before reporting its median.
//
// The editor figures need a display: xvfb-run -a -s "-screen 0 1920x1200x24" MistrelHostBench.
#include <JuceHeader.h>

#include "tests/host/PluginHosting.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>

#if MISTREL_COUNT_X_TRAFFIC
#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#endif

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

rusage processUsage()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage;
}

double cpuMs (const rusage& usage)
{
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

#if MISTREL_COUNT_X_TRAFFIC
// Counts what every client of the X server asks of it while this object lives, through the server's
// RECORD extension: the requests, and the replies, each of which a client waits for (a round trip).
// The request that stops the recording is counted too, alike for every subject. The process's
// clients are the only busy ones: the parent waits for this child, and the connection that keeps
// the window-manager atoms sits idle.
class XTrafficCounter
{
public:
    XTrafficCounter()
        : control (XOpenDisplay (nullptr)),
          data (XOpenDisplay (nullptr))
    {
        int major = 0, minor = 0;

        if (control == nullptr || data == nullptr || ! XRecordQueryVersion (control, &major, &minor))
            return;

        auto* range = XRecordAllocRange();

        if (range == nullptr)
            return;

        range->core_requests = { 1, 127 };
        range->core_replies = { 1, 127 };
        range->ext_requests = { { 128, 255 }, { 0, 65535 } };
        range->ext_replies = { { 128, 255 }, { 0, 65535 } };
        XRecordClientSpec everyone = XRecordAllClients;
        context = XRecordCreateContext (control, XRecordFromClientSequence, &everyone, 1, &range, 1);
        XFree (range);

        if (context == 0)
            return;

        XSync (control, False);
        recorder = std::thread ([this] { XRecordEnableContext (data, context, intercepted, reinterpret_cast<XPointer> (this)); });
        running = true;
    }

    ~XTrafficCounter()
    {
        stop();

        if (context != 0)
            XRecordFreeContext (control, context);

        if (data != nullptr)
            XCloseDisplay (data);

        if (control != nullptr)
            XCloseDisplay (control);
    }

    bool isCounting() const noexcept { return running; }

    // Stops counting; the figures then stay as they are.
    void stop()
    {
        if (! running)
            return;

        XRecordDisableContext (control, context);
        XSync (control, False);
        recorder.join();
        running = false;
    }

    long getRequests() const noexcept { return requests.load(); }
    long getReplies() const noexcept { return replies.load(); }

private:
    static void intercepted (XPointer closure, XRecordInterceptData* datum)
    {
        auto& self = *reinterpret_cast<XTrafficCounter*> (closure);

        if (datum->category == XRecordFromClient)
            ++self.requests;
        else if (datum->category == XRecordFromServer)
            ++self.replies;

        XRecordFreeData (datum);
    }

    Display* control = nullptr;
    Display* data = nullptr;
    XRecordContext context = 0;
    std::thread recorder;
    bool running = false;
    std::atomic<long> requests { 0 };
    std::atomic<long> replies { 0 };
};
#endif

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

// What the whole process does while the message loop runs for a while: CPU in percent of one core,
// and how often its threads wake (voluntary context switches), per second.
void measureIdle (const juce::String& prefix, int milliseconds)
{
    const auto before = processUsage();
    const auto start = nowMs();
    PluginHosting::runMessageLoop (milliseconds);
    const auto after = processUsage();
    const auto seconds = (nowMs() - start) / 1000.0;

    printResult (prefix + "Cpu", (cpuMs (after) - cpuMs (before)) / (10.0 * seconds));
    printResult (prefix + "Wakes", (double) (after.ru_nvcsw - before.ru_nvcsw) / seconds);
}

void measureXTraffic (int milliseconds)
{
#if MISTREL_COUNT_X_TRAFFIC
    XTrafficCounter counter;

    if (! counter.isCounting())
        return;

    const auto start = nowMs();
    PluginHosting::runMessageLoop (milliseconds);
    counter.stop();
    const auto seconds = (nowMs() - start) / 1000.0;

    printResult ("xRequests", (double) counter.getRequests() / seconds);
    printResult ("xRoundTrips", (double) counter.getReplies() / seconds);
#else
    juce::ignoreUnused (milliseconds);
#endif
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

    // The mouse rests away from the window, in the screen's far corner, as while the user works in
    // another part of the host.
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));

    PluginHosting::runMessageLoop (editorSettleMs);
    printResult ("width", editor->getWidth());
    printResult ("height", editor->getHeight());
    measureIdle ("idle", seconds * 1000);
    measureXTraffic (seconds * 1000);

    window.resizeEditor (juce::roundToInt (editor->getWidth() * editorScale), juce::roundToInt (editor->getHeight() * editorScale));
    PluginHosting::runMessageLoop (1000);
    printResult ("scaledWidth", editor->getWidth());
    measureIdle ("scaled", seconds * 1000);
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
// The parent side: runs the children in rounds and prints the figures.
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
    juce::String label;
    juce::String bundle;
    juce::String descriptionFile;
};

// One figure: every subject's values over the rounds, in the order of the subjects.
struct Figure
{
    juce::String name;
    juce::String unit;
    std::vector<std::vector<double>> values;
    // Also print each subject's difference from the floor (the idle figures, where a ratio of two
    // small numbers says little on its own).
    bool showDifference = false;
};

// Each child measurement gives several figures (the editor's); these collect them by result name.
class FigureTable
{
public:
    explicit FigureTable (size_t subjectCount)
        : numSubjects (subjectCount)
    {
    }

    void add (const juce::String& resultName, const juce::String& name, const juce::String& unit, bool showDifference = false)
    {
        figures.push_back ({ name, unit, std::vector<std::vector<double>> (numSubjects), showDifference });
        resultNames.push_back (resultName);
    }

    void record (size_t subject, const Results& results, size_t firstFigure)
    {
        for (size_t i = firstFigure; i < figures.size(); ++i)
            if (const auto found = results.find (resultNames[i]); found != results.end())
                figures[i].values[subject].push_back (found->second);
    }

    size_t size() const noexcept { return figures.size(); }
    const std::vector<Figure>& getFigures() const noexcept { return figures; }

private:
    size_t numSubjects;
    std::vector<Figure> figures;
    std::vector<juce::String> resultNames;
};

// Runs one kind of child measurement for every subject, round after round; each round starts with
// the next subject in turn, so that no subject always runs first or always after the same one.
// Without rotation every round runs the subjects in their own order. onResults hears every child's
// results, with the index of its subject.
void measureInRounds (FigureTable& table,
                      size_t firstFigure,
                      const std::vector<Subject>& subjects,
                      int rounds,
                      bool rotate,
                      const std::function<juce::StringArray (const Subject&)>& argsFor,
                      const std::function<void (size_t, const Results&)>& onResults = {})
{
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < subjects.size(); ++i)
        {
            const auto subject = rotate ? (i + (size_t) round) % subjects.size() : i;

            if (const auto results = runMeasurement (argsFor (subjects[subject])))
            {
                table.record (subject, *results, firstFigure);

                if (onResults != nullptr)
                    onResults (subject, *results);
            }
        }

    std::printf ("  measured: %s\n", table.getFigures()[firstFigure].name.toRawUTF8());
    std::fflush (stdout);
}

juce::String formatValue (double value)
{
    return juce::String (value, std::abs (value) < 10.0 ? 2 : 1);
}

void printFigures (const FigureTable& table, const std::vector<Subject>& subjects, size_t floorIndex, int rounds)
{
    std::printf ("\nMedian over %d rounds [lowest, highest]; ratio of the medians to the floor's.\n", rounds);

    for (const auto& figure : table.getFigures())
    {
        std::printf ("\n%s, %s\n", figure.name.toRawUTF8(), figure.unit.toRawUTF8());
        const auto& floorValues = figure.values[floorIndex];
        const auto floorMedian = median (floorValues);

        for (size_t s = 0; s < subjects.size(); ++s)
        {
            const auto& values = figure.values[s];

            if (values.empty())
            {
                std::printf ("  %-14s not measured\n", subjects[s].label.toRawUTF8());
                continue;
            }

            const auto [lowest, highest] = std::minmax_element (values.begin(), values.end());
            const auto value = median (values);
            auto line = juce::String::formatted ("  %-14s %10s  [%s, %s]",
                                                 subjects[s].label.toRawUTF8(),
                                                 formatValue (value).toRawUTF8(),
                                                 formatValue (*lowest).toRawUTF8(),
                                                 formatValue (*highest).toRawUTF8());

            if (s != floorIndex && ! floorValues.empty())
            {
                if (floorMedian > 0.0)
                    line << "   " << juce::String (value / floorMedian, 2) << "x";

                if (figure.showDifference)
                    line << "   " << (value >= floorMedian ? "+" : "") << formatValue (value - floorMedian) << " beside the floor";
            }

            std::printf ("%s\n", line.toRawUTF8());
        }
    }
}

juce::String argumentAfter (const juce::StringArray& args, const juce::String& name, const juce::String& fallback)
{
    const auto index = args.indexOf (name);
    return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
}

int runParent (const juce::StringArray& args)
{
    const int rounds = juce::jmax (3, argumentAfter (args, "--rounds", "5").getIntValue());
    const int repeats = juce::jmax (1, argumentAfter (args, "--repeats", "5").getIntValue());
    const int editorSeconds = juce::jmax (1, argumentAfter (args, "--editor-seconds", "5").getIntValue());

    juce::ScopedJuceInitialiser_GUI juce;
    juce::OwnedArray<juce::TemporaryFile> descriptionFiles;
    std::vector<Subject> subjects;

    const auto addSubject = [&] (const juce::String& label, const juce::String& bundle) {
        const auto* file = descriptionFiles.add (new juce::TemporaryFile (".xml"));
        subjects.push_back ({ label, bundle, file->getFile().getFullPathName() });
    };

    addSubject ("plug-in", argumentAfter (args, "--plugin", MISTREL_VST3_BUNDLE));

    if (const auto earlier = argumentAfter (args, "--earlier", {}); earlier.isNotEmpty())
        addSubject ("earlier build", earlier);

    addSubject ("floor", argumentAfter (args, "--floor", MISTREL_FLOOR_VST3_BUNDLE));
    const auto floorIndex = subjects.size() - 1;

    // A host scans once and keeps the description; the children create instances from it.
    for (const auto& subject : subjects)
    {
        const auto description = PluginHosting::describe (subject.bundle);

        if (description == nullptr || ! description->createXml()->writeTo (juce::File (subject.descriptionFile)))
        {
            std::fprintf (stderr, "no plug-in in %s\n", subject.bundle.toRawUTF8());
            return 1;
        }
    }

    const int cores = juce::SystemStats::getNumCpus();

    for (const auto& subject : subjects)
        std::printf ("%-14s %s\n", subject.label.toRawUTF8(), subject.bundle.toRawUTF8());

    std::printf ("%d cores, %d rounds, %d repeats inside a child\n", cores, rounds, repeats);

    const auto withDescription = [] (const char* kind, juce::StringArray extra = {}) {
        return [kind, extra] (const Subject& subject) {
            juce::StringArray childArgs { kind, subject.descriptionFile };
            childArgs.addArray (extra);
            return childArgs;
        };
    };

    FigureTable table (subjects.size());

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
    {
        // Every subject's editor gets the size the plug-in's opens at, so all paint the same area;
        // the plug-in runs first in every round to give it.
        const auto first = table.size();
        table.add ("idleCpu", "idle open editor, mouse away: CPU", "% of one core", true);
        table.add ("idleWakes", "idle open editor, mouse away: thread wakes", "per second", true);
        table.add ("xRequests", "idle open editor, mouse away: X requests", "per second", true);
        table.add ("xRoundTrips", "idle open editor, mouse away: X round trips", "per second", true);
        table.add ("scaledCpu", "idle open editor at 1.5x the size: CPU", "% of one core", true);
        table.add ("scaledWakes", "idle open editor at 1.5x the size: thread wakes", "per second", true);

        int width = 0;
        int height = 0;

        const auto argsFor = [&] (const Subject& subject) {
            const bool isPlugin = &subject == &subjects.front();
            return juce::StringArray { "editor", subject.descriptionFile, juce::String (isPlugin ? 0 : width), juce::String (isPlugin ? 0 : height), juce::String (editorSeconds) };
        };

        const auto keepPluginSize = [&] (size_t subject, const Results& results) {
            if (subject == 0 && results.count ("width") != 0 && results.count ("height") != 0)
            {
                width = juce::roundToInt (results.at ("width"));
                height = juce::roundToInt (results.at ("height"));
            }
        };

        measureInRounds (table, first, subjects, rounds, false, argsFor, keepPluginSize);

        std::printf ("  (editors at %dx%d)\n", width, height);
    }
    else
    {
        std::printf ("  no display: the editor is not measured\n");
    }

    for (int count : { 1, 4, 16 })
    {
        const auto first = table.size();
        table.add ("mb", "memory for " + juce::String (count) + " instance" + (count == 1 ? "" : "s"), "MB (resident)");
        measureInRounds (table, first, subjects, rounds, true, withDescription ("memory", { juce::String (count) }));
    }

    const struct
    {
        const char* kind;
        const char* name;
        bool repeated;
    } timings[] = {
        { "later", "a later instance is created in", true },
        { "first", "the first instance in a fresh process", false },
        { "destroy", "destroying the last instance", true },
    };

    for (const auto& timing : timings)
    {
        const auto first = table.size();
        table.add ("ms", timing.name, "ms");
        measureInRounds (table, first, subjects, rounds, true, withDescription (timing.kind, timing.repeated ? juce::StringArray { juce::String (repeats) } : juce::StringArray {}));
    }

    const auto scan = table.size();
    table.add ("ms", "a host's scan (load, create, destroy)", "ms");
    measureInRounds (table, scan, subjects, rounds, true, [] (const Subject& subject) { return juce::StringArray { "scan", subject.bundle }; });

    printFigures (table, subjects, floorIndex, rounds);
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
