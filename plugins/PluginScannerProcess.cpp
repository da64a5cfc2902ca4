/*
 * Runs the separate scanner program on one plug-in file and turns the outcome into database rows.
 * examinePluginFile starts the process, then polls a result file and a status file. A document it
 * finds goes through interpretScanResult; a missing, unreadable or late one becomes a single
 * verdict row. Both routes update the optional counters before they call the sink. The process and
 * its three files belong to one call, while the counters, the log and the stop flag come from the
 * caller.
 */
#include "plugins/PluginScannerProcess.h"

#include "Common/OutsideText.h"
#include "Common/JsonReaders.h"
#include "plugins/ScannerJson.h"

#include <unistd.h>

namespace Virodad
{
juce::File findScannerExecutable()
{
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // For an executable in build/program/Virodad_artefacts/Release, one level up is
    // Virodad_artefacts, two is program and three is build.
    const auto up = [&exe] (int levels) {
        auto folder = exe;
        for (int i = 0; i < levels; ++i)
            folder = folder.getParentDirectory();
        return folder;
    };

    juce::Array<juce::File> candidates{exe.getChildFile ("Zurozuvu")};
    for (const int levels : {1, 2, 5})
        for (const auto* config : {"Release", "RelWithDebInfo", "Debug"})
            candidates.add (up (levels).getChildFile ("Zurozuvu_artefacts").getChildFile (config).getChildFile ("Zurozuvu"));
    // The build tree of this project: build/program/Virodad_artefacts/<config>/Virodad.
    for (const auto* config : {"Release", "RelWithDebInfo", "Debug"})
        candidates.add (up (3).getChildFile ("scanner/Zurozuvu_artefacts").getChildFile (config).getChildFile ("Zurozuvu"));

    // The order decides: a scanner beside the executable beats the build trees, and within one
    // tree Release beats Debug, even when the Debug build is newer.
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;
    return {};
}

// The first line is the phase, even when blank; later lines that are not blank are window titles.
// The lines "loading", "" and "About" give the phase loading and one window.
ScanStatusReport parseScanStatus (const juce::String& text)
{
    ScanStatusReport report;
    juce::StringArray lines;
    lines.addLines (text);
    if (lines.isEmpty())
        return report;
    report.phase = lines[0].trim();
    for (int i = 1; i < lines.size(); ++i)
        if (const auto window = lines[i].trim(); window.isNotEmpty())
            report.windows.add (window);
    return report;
}

ScanStatusReport readScanStatus (const juce::File& statusFile)
{
    return statusFile.existsAsFile() ? parseScanStatus (readTextFile (statusFile)) : ScanStatusReport{};
}

// The leading space lets the text follow a sentence, as in "Timed out after 30 s while loading".
juce::String describeScanStatus (const ScanStatusReport& report)
{
    juce::String text;
    if (report.phase.isNotEmpty())
        text << " while " << report.phase;
    if (!report.windows.isEmpty())
        text << " - the plugin had " << (report.windows.size() == 1 ? "a window" : "windows") << " open: \""
             << report.windows.joinIntoString ("\", \"") << "\"";
    return text;
}

void ScanCounters::reset()
{
    // A new counter has to be added to this list too. Each store is atomic but the group is not,
    // so a reader on another thread can see some counts cleared and others not yet.
    for (auto* c : {&instrumentCount, &effectCount, &midiEffectCount, &crashedCount, &incompatibleCount,
                    &invalidCount, &unchangedCount, &newCount})
        c->store (0);
}

// A type outside the five named ones counts as invalid; unchangedCount and newCount are not
// touched here.
void countScanResult (ScanCounters& counters, const juce::String& type)
{
    if (type == "Instrument")
        ++counters.instrumentCount;
    else if (type == "Effect")
        ++counters.effectCount;
    else if (type == "MidiEffect")
        ++counters.midiEffectCount;
    else if (type == "Crashed")
        ++counters.crashedCount;
    else if (type == "Incompatible")
        ++counters.incompatibleCount;
    else
        ++counters.invalidCount;
}

void appendScanLogLine (const juce::File& logFile, const juce::String& line)
{
    if (logFile == juce::File())
        return;
    if (!logFile.existsAsFile())
        logFile.getParentDirectory().createDirectory();
    // The stream starts at the end of an existing file and is flushed and closed on return, so the
    // scanner can write to the same log between calls.
    juce::FileOutputStream out (logFile, 16384);
    if (!out.openedOk())
        return;
    out << line << "\n";
}

namespace
{
void count (const PluginExamination& e, const juce::String& type)
{
    if (e.counters != nullptr)
        countScanResult (*e.counters, type);
}

// An empty list of rows is passed on as well; only a missing sink prevents the call.
void handOver (const PluginExamination& e, const PluginRows& rows)
{
    if (e.sink)
        e.sink (e.pluginPath, rows);
}

PluginInfo rowFromElement (const PluginExamination& e, const PluginInfo& base,
                                            const juce::var& element)
{
    auto row = base;
    row.name = readJsonString (element, "name", base.name);
    row.type = readJsonString (element, "type", "Effect");
    row.manufacturer = readJsonString (element, "manufacturer", {});
    row.version = readJsonString (element, "version", {});
    row.category = readJsonString (element, "category", {});
    row.uid = readJsonInt (element, "uid", 0);
    // The user's choices survive a rescan by uid, so uid must be read before this loop. The first
    // previous row with that uid wins.
    for (const auto& previous : e.previousRows)
        if (previous.uid == row.uid)
        {
            row.isFavourite = previous.isFavourite;
            row.isBlacklisted = previous.isBlacklisted;
            row.typeOverride = previous.typeOverride;
            break;
        }
    row.numInputs = readJsonInt (element, "numInputs", 0);
    row.numOutputs = readJsonInt (element, "numOutputs", 0);
    row.format = readJsonString (element, "format", "VST3");
    row.fileOrIdentifier = readJsonString (element, "fileOrIdentifier", {});
    row.screenshotPath = readJsonString (element, "screenshotPath", {});
    row.error = readJsonString (element, "error", {});
    return row;
}

void verdictRow (const PluginExamination& e, const juce::String& type, const juce::String& error,
                 const juce::String& output, const juce::String& logLine)
{
    auto row = e.templateRow;
    row.type = type;
    row.error = error;
    row.scannerOutput = output;
    count (e, type);
    appendScanLogLine (e.scanLogFile, logLine);
    handOver (e, {row});
}
} // namespace

// An error text gives one row, a plugins array gives one row for each object in it, and any other
// document is read as a single plug-in. An empty array is still a result: the sink gets no rows
// and the return is true.
bool interpretScanResult (const PluginExamination& e, const juce::var& document, const juce::String& rawText)
{
    if (document.isVoid())
        return false;

    auto base = e.templateRow;
    base.scannerOutput = rawText;

    const auto error = readJsonString (document, "error", {});
    if (error.isNotEmpty())
    {
        auto row = base;
        row.type = readJsonString (document, "type", "Invalid");
        row.error = error;
        count (e, row.type);
        appendScanLogLine (e.scanLogFile, "[INVALID] " + e.pluginPath + " error=" + error);
        handOver (e, {row});
        return true;
    }

    PluginRows rows;
    // The pointer outlives the temporary var because JUCE vars share an array by reference count,
    // and document still holds it.
    if (const auto* plugins = document.getProperty ("plugins", {}).getArray())
    {
        for (const auto& element : *plugins)
            if (element.isObject())
            {
                rows.push_back (rowFromElement (e, base, element));
                count (e, rows.back().type);
            }
    }
    else
    {
        rows.push_back (rowFromElement (e, base, document));
        count (e, rows.back().type);
    }
    handOver (e, rows);
    return true;
}

ExaminationEnd examinePluginFile (const PluginExamination& e)
{
    // The other two names derive from this one, so one unused name serves all three files:
    // scan.scanresult.json goes with scan.scanresult.json.status.
    const auto resultFile = e.workFolder == juce::File()
                                ? juce::File::createTempFile (".scanresult.json")
                                : e.workFolder.getNonexistentChildFile ("scan", ".scanresult.json", false);
    const auto partFile = juce::File (resultFile.getFullPathName() + ".part");
    const auto statusFile = juce::File (resultFile.getFullPathName() + ".status");

    juce::StringArray args{e.scannerFile.getFullPathName(), e.pluginPath, "--no-presets"};
    if (e.scanLogFile != juce::File())
        args.addArray ({"--log", e.scanLogFile.getFullPathName(), "--verbose"});
    args.addArray ({"--result-file", resultFile.getFullPathName(), "--parent-pid", juce::String ((int)getpid())});

    juce::ChildProcess process;
    // Runs on every return below. The process is ended before the files are deleted, since a live
    // scanner could write them again; cleanup is declared after process so that its reference is
    // still valid then.
    struct Cleanup
    {
        juce::ChildProcess& process;
        juce::File a, b, c;
        ~Cleanup()
        {
            if (process.isRunning())
            {
                process.kill();
                process.waitForProcessToFinish (2000);
            }
            a.deleteFile();
            b.deleteFile();
            c.deleteFile();
        }
    } cleanup{process, resultFile, partFile, statusFile};

    // A fork whose exec fails would look like a scanner that died: check first.
    if (e.scanLogFile != juce::File())
        e.scanLogFile.getParentDirectory().createDirectory();
    // Stream flags of 0 mean the scanner's output is not captured; its result comes back through
    // the file.
    if (!e.scannerFile.existsAsFile() || !e.scannerFile.hasReadAccess() || !process.start (args, 0))
    {
        verdictRow (e, "Invalid", "Failed to start scanner", "(Scanner subprocess failed to start)",
                    "[INVALID] " + e.pluginPath + " reason=Failed to start scanner");
        return ExaminationEnd::finished;
    }

    const auto start = juce::Time::getMillisecondCounter();
    auto lastPhaseChange = start, lastStatusRead = start;
    juce::String lastPhase, resultText;
    auto tryResult = [&] {
        return interpretScanResult (e, extractScannerJson (resultText), resultText.trim());
    };

    bool ended = false;
    // The limit applies to one phase, not to the whole scan: each new phase restarts it. The
    // unsigned subtraction holds when the counter wraps, as 10 - 4294967290 gives 16 ms.
    while (juce::Time::getMillisecondCounter() - lastPhaseChange < (juce::uint32)e.stallTimeoutMs)
    {
        // Stopping reports no rows, and cleanup ends the scanner on the way out.
        if (e.scanning != nullptr && !e.scanning->load())
            return ExaminationEnd::stopped;

        const auto now = juce::Time::getMillisecondCounter();
        if (now - lastStatusRead >= 250)
        {
            lastStatusRead = now;
            const auto status = readScanStatus (statusFile);
            // Writing the same phase again does not count as progress, so a scanner stuck in one
            // phase still times out.
            if (status.phase.isNotEmpty() && status.phase != lastPhase)
            {
                lastPhase = status.phase;
                lastPhaseChange = now;
            }
        }

        // A half-written document has no closing brace yet, yields void and is read again on the
        // next pass.
        resultText = resultFile.existsAsFile() ? readTextFile (resultFile) : juce::String();
        // A scanner that goes on after its result is ended first: it may still
        // append to the scan log, and the rows' log line comes after its own.
        if (const auto document = extractScannerJson (resultText); !document.isVoid())
        {
            if (process.isRunning())
            {
                process.kill();
                process.waitForProcessToFinish (2000);
            }
            interpretScanResult (e, document, resultText.trim());
            return ExaminationEnd::finished;
        }

        // This wait also paces the loop. The file is read once more after the exit because the
        // scanner may have written its result since the read above.
        if (process.waitForProcessToFinish (50))
        {
            resultText = resultFile.existsAsFile() ? readTextFile (resultFile) : juce::String();
            ended = true;
            break;
        }
    }

    if (tryResult())
        return ExaminationEnd::finished;

    const auto trimmed = resultText.trim();
    // A scanner that ended by itself is judged by its text: some text without a usable document is
    // Invalid, none at all is Crashed.
    if (ended)
    {
        if (trimmed.isNotEmpty())
        {
            verdictRow (e, "Invalid", "Invalid scanner output", "Raw output:\n" + trimmed,
                        "[INVALID] " + e.pluginPath + " reason=Invalid scanner output");
            return ExaminationEnd::finished;
        }
        // A code of 11 is shown as 0xB; a code of 0 is left out of the message.
        const auto exitCode = process.getExitCode();
        const auto error = "The scanner process died"
                         + (exitCode != 0 ? " (exit code 0x" + juce::String::toHexString ((int)exitCode).toUpperCase() + ")"
                                          : juce::String())
                         + describeScanStatus (readScanStatus (statusFile));
        verdictRow (e, "Crashed", error, "(Scanner exited without a result)",
                    "[CRASHED] " + e.pluginPath + " reason=" + error);
        return ExaminationEnd::finished;
    }

    process.kill();
    process.waitForProcessToFinish (2000);
    // The status file still exists here, as cleanup deletes it after the return, so the message
    // can name the last phase and the open windows. The seconds are a whole division: 30000 gives
    // 30.
    const auto error = "Timed out after " + juce::String (e.stallTimeoutMs / 1000) + " s"
                     + describeScanStatus (readScanStatus (statusFile));
    verdictRow (e, "Crashed", error, "(Process killed after timeout)",
                "[CRASHED] " + e.pluginPath + " reason=timeout: " + error);
    return ExaminationEnd::finished;
}
} // namespace Virodad
