#pragma once

// Examining one plug-in file in the scanner program: its command line, the
// watchdog over its status file, reading its result document and turning the
// outcome into database rows. A plug-in that crashes, hangs or confuses the
// scanner costs only its own rows.

#include "plugins/PluginDatabase.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace Virodad
{
// The scanner program beside the running executable or in the build tree; empty when none exists.
juce::File findScannerExecutable();

struct ScanStatusReport
{
    juce::String phase;
    juce::StringArray windows;
};

ScanStatusReport parseScanStatus (const juce::String& text);
ScanStatusReport readScanStatus (const juce::File& statusFile);
// " while <phase>" and the open windows, or empty.
juce::String describeScanStatus (const ScanStatusReport& report);

struct ScanCounters
{
    std::atomic<int> instrumentCount{0}, effectCount{0}, midiEffectCount{0}, crashedCount{0}, incompatibleCount{0},
        invalidCount{0}, unchangedCount{0}, newCount{0};

    void reset();
};

void countScanResult (ScanCounters& counters, const juce::String& type);

// Appends line + "\n"; nothing when the log file is empty or cannot be opened.
void appendScanLogLine (const juce::File& logFile, const juce::String& line);

using ScanResultSink = std::function<void (const juce::String& path, const PluginRows& rows)>;

struct PluginExamination
{
    juce::String pluginPath;
    juce::File scannerFile;
    juce::File scanLogFile;                     // empty: no log
    PluginInfo templateRow;    // the file facts
    PluginRows previousRows;                    // this path's rows when the scan started
    ScanCounters* counters = nullptr;
    ScanResultSink sink;
    const std::atomic<bool>* scanning = nullptr; // cleared by the user to stop
    int stallTimeoutMs = 30000;                  // without a new status phase
    juce::File workFolder;                       // result, part and status files; empty: the temp folder
};

// Rows from a scanner document; false (nothing handed over) for a void document.
bool interpretScanResult (const PluginExamination& examination, const juce::var& document,
                          const juce::String& rawText);

enum class ExaminationEnd
{
    finished, // rows were handed to the sink
    stopped   // the scan was stopped: no rows
};

ExaminationEnd examinePluginFile (const PluginExamination& examination);
} // namespace Virodad
