/*
 * Carries out one scan, from the arguments to the process's exit code. scannerMain prepares the
 * message thread, creates the Run that holds the scan's state and starts the watchdog. Run::scan
 * then rules out foreign architectures, loads the binary and lists its types, and scanOneType
 * turns each type into a JSON entry. Delivering a document ends the process, so the steps after a
 * deliver call are not reached.
 */
#include "scanner/ScannerRun.h"

#include "Common/FolderWalk.h"
#include "platform/ParentProcessWatch.h"
#include "platform/XDisplayConnection.h"
#include "plugins/clap/ClapEntryLibrary.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "scanner/ArchitectureCheck.h"
#include "scanner/EditorScreenshot.h"
#include "scanner/ScanLog.h"
#include "scanner/ScanResult.h"
#include "scanner/ScanStatus.h"
#include "scanner/ScannerExit.h"
#include "scanner/ScannerOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace Zurozuvu
{
namespace
{
juce::String ms (double value)
{
    return juce::String (value, 2);
}

struct Run
{
    ScannerOptions options;
    std::unique_ptr<ScanStatus> status;
    Virodad::Platform::ParentProcessWatch parent;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    // The instance stays alive until the next type begins. The last one is not torn down at all,
    // since the process exits without destructors.
    std::unique_ptr<juce::AudioPluginInstance> previousInstance;
    juce::String previousName;
    std::shared_ptr<Virodad::Clap::EntryLibrary> clapModule; // kept until the process ends
    // Keeps the reason of a failed load for the document written when no types are found.
    TrialLoadResult trial;
    juce::Array<juce::var> entries;

    void log (const juce::String& line) const { appendScanLog (options.logFile, line); }
    void verboseLog (const juce::String& line) const
    {
        if (options.verbose)
            log (line);
    }
    void phase (const juce::String& text) { setScanPhase (status.get(), text); }

    // Serves as the early return of scan: the document goes out first, then the process ends with
    // the given code.
    [[noreturn]] void deliver (const juce::String& document, int code)
    {
        emitResult (document, options.resultFile);
        exitScanner (code);
    }

    void scanOneType (const juce::PluginDescription& description);
    [[noreturn]] void scan();
};

// Adds one entry per call, also when the plug-in fails or throws, so one bad type does not cost
// the others their place in the result.
void Run::scanOneType (const juce::PluginDescription& d)
{
    if (previousInstance != nullptr)
    {
        // Announced before the tear-down, so a plug-in that hangs while closing is named in the
        // status file rather than the next one.
        phase ("closing " + previousName);
        previousInstance.reset();
    }

    // Made before the try block, so a failed plug-in still has its described fields. Presets read
    // before an exception are kept for the same reason.
    auto entry = makeEntry (d);
    juce::Array<juce::var> presets;
    juce::String screenshotPath;
    juce::String failure;
    bool failed = false;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    try
    {
        if (!options.noPresets)
            log ("[INFO] Preset enumeration start: " + d.name);
        if (options.screenshot)
            log ("[INFO] Screenshot capture start: " + d.name);

        // The phase is set ahead of each long step, so the status file shows where a scan got
        // stuck.
        phase ("creating " + d.name);
        juce::String error;
        const auto createStart = juce::Time::getMillisecondCounterHiRes();
        auto instance = format->createInstanceFromDescription (d, 44100.0, 512, error);
        log ("[INFO] createInstanceFromDescription took " + ms (juce::Time::getMillisecondCounterHiRes() - createStart)
             + " ms");
        // An error text alone is not a failure; it is logged, and the missing instance below
        // decides.
        if (error.isNotEmpty())
            log ("[WARN] createInstanceFromDescription error: " + error);

        if (instance == nullptr)
        {
            failed = true;
            failure = error.isNotEmpty() ? error : juce::String ("Failed to instantiate plugin");
        }
        else
        {
            // Comes before the editor and the presets, so the facts are already in the entry if
            // one of those throws.
            addInstanceFacts (*entry, d, readInstanceFacts (*instance));
            if (options.screenshot)
            {
                phase ("capturing a screenshot of " + d.name);
                screenshotPath = captureEditorScreenshot (*instance, coverBaseName (d), options.logFile,
                                                          options.verbose);
            }
            if (!options.noPresets)
            {
                phase ("reading the presets of " + d.name);
                auto t = juce::Time::getMillisecondCounterHiRes();
                const int count = instance->getNumPrograms();
                log ("[INFO] getNumPrograms took " + ms (juce::Time::getMillisecondCounterHiRes() - t) + " ms (count="
                     + juce::String (count) + ")");
                // Times of the first and last name. The last is overwritten on each pass; with a
                // single preset both log lines show the same time.
                double first = 0.0, last = 0.0;
                for (int i = 0; i < count; ++i)
                {
                    t = juce::Time::getMillisecondCounterHiRes();
                    juce::DynamicObject::Ptr preset (new juce::DynamicObject());
                    preset->setProperty ("index", i);
                    preset->setProperty ("name", instance->getProgramName (i));
                    last = juce::Time::getMillisecondCounterHiRes() - t;
                    if (i == 0)
                        first = last;
                    presets.add (juce::var (preset.get()));
                }
                if (count > 0)
                {
                    log ("[INFO] getProgramName(0) took " + ms (first) + " ms");
                    log ("[INFO] getProgramName(last) took " + ms (last) + " ms");
                }
            }
            // Reached only when nothing threw; otherwise leaving the try block has already
            // destroyed the instance.
            previousInstance = std::move (instance);
            previousName = d.name;
        }
        log ("[INFO] Total operation time " + ms (juce::Time::getMillisecondCounterHiRes() - start) + " ms");
    }
    catch (const std::exception& e)
    {
        failed = true;
        failure = "Exception: " + juce::String::fromUTF8 (e.what());
        log ("[WARN] Plugin instantiation failed for: " + d.name + " error=" + failure);
    }
    catch (...)
    {
        failed = true;
        failure = "Unknown exception during instantiation";
        log ("[WARN] Plugin instantiation failed for: " + d.name);
    }

    // Must follow addInstanceFacts, whose type it overwrites.
    if (failed)
        failEntry (*entry, failure);
    // Present in each entry, as an empty array when presets are switched off or there are none.
    // The screenshot path is added only when a cover exists.
    entry->setProperty ("presets", juce::var (presets));
    if (screenshotPath.isNotEmpty())
        entry->setProperty ("screenshotPath", screenshotPath);
    entries.add (juce::var (entry.get()));

    log ("[INFO] Found: " + d.name + " (" + d.pluginFormatName + ")");
    log ("       manufacturer=" + d.manufacturerName + " category=" + d.category.trim()
         + " uid=" + juce::String (d.uniqueId));
}

void Run::scan()
{
    // An empty path names no file (the working folder is not what was asked for).
    const juce::File path (options.pluginPath.isEmpty()
                               ? juce::File()
                               : juce::File::getCurrentWorkingDirectory().getChildFile (options.pluginPath));
    // A missing file ends with code 1. Incompatible and unusable plug-ins below end with 0,
    // because the scan itself worked and its document tells the outcome.
    if (!path.exists())
    {
        log ("[ERROR] Plugin file not found: " + options.pluginPath);
        deliver (missingFileDocument(), 1);
    }

    // The name decides, for files and bundle folders alike; whatever does not end in ".clap" is
    // handled as VST3.
    const bool isClap = path.getFileName().endsWithIgnoreCase (".clap");
    if (isClap)
        format = std::make_unique<Virodad::Clap::ClapPluginFormat>();
    else
        format = std::make_unique<juce::VST3PluginFormat>();

    verboseLog ("[INFO] Scanning: " + options.pluginPath);
    verboseLog ("[INFO] Exists: true dir=" + juce::String (path.isDirectory() ? "true" : "false")
                + " size=" + juce::String (path.isDirectory() ? 0 : path.getSize()));
    // For the log only, and only for single files; the decision is made by the compatibility check
    // below.
    if (path.existsAsFile())
    {
        const auto elf = readElfMachine (path);
        if (elf.isNotEmpty() && elf != "Not ELF")
            verboseLog ("[INFO] ELF architecture: " + elf);
        else if (const auto pe = readPeMachine (path); pe.isNotEmpty())
            verboseLog ("[INFO] PE architecture: " + pe);
    }

    // A CLAP bundle is checked by the binary inside it. If none is found, the path itself is
    // checked.
    auto binary = path;
    if (isClap)
        if (const auto found = Virodad::Clap::resolveClapBinary (path); found != juce::File())
            binary = found;

    const auto verdict = checkArchitectureCompatibility (binary, hostArchitecture);
    // An undecided verdict goes on to the load, which then shows whether the binary fits.
    if (verdict.kind == ArchitectureVerdict::Kind::incompatible)
    {
        log ("[INFO] Incompatible plugin (" + verdict.reason + ") - skipping load.");
        deliver (incompatibleDocument (verdict.reason), 0);
    }

    phase ("loading the plugin file");
    // Loaded ahead of the type search because that search gives just a list: if it is empty, the
    // loader's error explains why.
    if (isClap)
    {
        juce::String error;
        clapModule = Virodad::Clap::EntryLibrary::open (path, error);
        if (clapModule == nullptr)
            trial.loadError = error;
    }
    else if (path.hasFileExtension (".vst3"))
    {
        trial = preloadVst3Binary (path);
    }
    // Not the end of the scan: the format may still find types, and their entries then go out as
    // usual.
    if (trial.loadError.isNotEmpty())
        log ("[WARN] Plugin binary did not load: " + trial.loadError);

    format->findAllTypesForFile (descriptions, path.getFullPathName());

    if (descriptions.isEmpty())
    {
        log ("[ERROR] No plugin types found in bundle.");
        if (path.isDirectory() && options.verbose)
        {
            // A link back up the bundle is listed, not walked again.
            juce::Array<juce::File> found;
            Virodad::forEachItemBelow (path, [&found] (const juce::File& item, bool) { found.add (item); });
            // The number logged is the full count, even when the list stops at 50.
            log ("[INFO] Bundle contents (first 50): " + juce::String (found.size()));
            for (int i = 0; i < juce::jmin (50, found.size()); ++i)
                log ("  - " + found[i].getFullPathName());
        }
        deliver (unusableFileDocument (trial.loadError, trial.badExecutableFormat), 0);
    }

    for (auto* description : descriptions)
        if (description != nullptr)
            scanOneType (*description);

    // Reached with at least one description found; the path goes into the document as it was
    // given, not resolved.
    deliver (scanDocument (options.pluginPath, entries), 0);
}
} // namespace

// Returns only when there are no arguments. Otherwise the process ends inside, through
// exitScanner.
int scannerMain (const juce::StringArray& arguments)
{
    // Below normal priority, so a scan never competes with the audio of the parent.
    setpriority (PRIO_PROCESS, 0, 5);

    // Editors and their cover windows may need the display; without one the scan goes on without windows.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        Virodad::Platform::prepareDisplayForWindows();
    juce::ScopedJuceInitialiser_GUI gui;
    // Editors are created on this thread, and pumpMessagesFor runs its message loop while they
    // draw.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    if (arguments.isEmpty())
    {
        std::puts ("{\"error\": \"No plugin path provided\"}");
        std::fflush (stdout);
        return 1;
    }

    // Lives until the process ends; exits never run its destructor.
    auto* run = new Run();
    run->options = parseScannerOptions (arguments);
    // A result file "out.json" gets the status file "out.json.status"; without a result file there
    // is no status.
    if (run->options.resultFile != juce::File())
        run->status = std::make_unique<ScanStatus> (
            juce::File (run->options.resultFile.getFullPathName() + ".status"));

    // A parent that is already gone ends the scan with the same code 3 the watchdog uses. If
    // opening fails in another way, the scan goes on unwatched.
    if (run->options.parentPid >= 1
        && run->parent.open (run->options.parentPid) == Virodad::Platform::ParentProcessWatch::OpenResult::noSuchProcess)
        exitScanner (3);

    // One of the two is enough: the watchdog copes with a missing parent or a missing status.
    if (run->parent.isOpen() || run->status != nullptr)
    {
        try
        {
            // The detached thread keeps pointers into run, which stay valid because run is not
            // deleted.
            std::thread (runWatchdog, run->parent.isOpen() ? &run->parent : nullptr, run->status.get()).detach();
        }
        catch (const std::system_error&)
        {
            // Without a watchdog the scan still runs; the parent's own time-out covers a hang.
        }
    }

    // Catches what is thrown outside the try block of scanOneType, for example while loading or
    // listing types. Entries gathered so far are then replaced by the error document, and the code
    // is 1.
    try
    {
        run->scan();
    }
    catch (const std::exception& e)
    {
        run->deliver (exceptionDocument (juce::String::fromUTF8 (e.what())), 1);
    }
    catch (...)
    {
        run->deliver (unknownExceptionDocument(), 1);
    }
}
} // namespace Zurozuvu
