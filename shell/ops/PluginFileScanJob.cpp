/*
 * Examines one plug-in file on a worker thread and reports the rows found, logging those that
 * carry an error. The constructor fixes the path and scanner, run collects the rows, and finished
 * delivers them and ends the job's life. A separate scope guard marks one path as exempt from
 * scanning, and usablePluginRows filters what a scan returned.
 */
#include "shell/ops/PluginFileScanJob.h"

#include "Common/AppLog.h"
#include "plugins/PluginScannerProcess.h"

namespace Virodad
{
namespace
{
// A function-local static is built at first use, so it doesn't depend on the order in which
// globals are initialised.
juce::File& scannerOverride()
{
    static juce::File file;
    return file;
}
} // namespace

// Kept for tests: they point the scan at a stand-in scanner.
void PluginFileScanJob::setScannerFile (const juce::File& scanner) { scannerOverride() = scanner; }

// The scanner is settled here, so the worker reads its own constant copy and a later
// setScannerFile doesn't affect a running job.
PluginFileScanJob::PluginFileScanJob (const juce::String& pluginPath, juce::Component* parent, Completion c)
    : ThemedProgressWindow ("Scan Plugin File", "Looking for plugins in " + juce::File (pluginPath).getFileName() + "...",
                            parent),
      path (pluginPath),
      scanner (scannerOverride() != juce::File() ? scannerOverride() : findScannerExecutable()),
      completion (std::move (c))
{
    setProgress (-1.0); // how long a plug-in takes to be examined is not known
    // Without this registration the exit signal would never reach exitSignalSent, and the scanning
    // flag would stay set after Cancel.
    addListener (this);
}

PluginFileScanJob::~PluginFileScanJob() { removeListener (this); }

void PluginFileScanJob::run()
{
    PluginExamination examination;
    examination.pluginPath = path;
    examination.scannerFile = scanner;
    examination.templateRow.name = juce::File (path).getFileNameWithoutExtension();
    examination.templateRow.path = path;
    // Each call replaces the rows instead of adding to them.
    examination.sink = [this] (const juce::String&, const PluginRows& found) { rows = found; };
    examination.scanning = &scanning;
    // A stopped examination may already have delivered rows; they are dropped so that no partial
    // result reaches the completion.
    if (examinePluginFile (examination) == ExaminationEnd::stopped)
        rows.clear();
}

void PluginFileScanJob::finished (bool cancelled)
{
    for (const auto& row : rows)
        if (row.error.isNotEmpty())
            AppLog::write ("  scanner: " + row.type + " - " + row.error);
    if (completion)
        completion (rows, cancelled);
    delete this;
}

namespace
{
juce::String& pathLoadedAsItStands()
{
    static juce::String path;
    return path;
}
} // namespace

// The earlier path is saved and put back by the destructor, so guards may nest as long as they end
// in reverse order. Only the innermost path is covered.
LoadWithoutFileScan::LoadWithoutFileScan (const juce::String& path) : previous (pathLoadedAsItStands())
{
    pathLoadedAsItStands() = path;
}

LoadWithoutFileScan::~LoadWithoutFileScan() { pathLoadedAsItStands() = previous; }

bool LoadWithoutFileScan::covers (const juce::String& path)
{
    return pathLoadedAsItStands().isNotEmpty() && pathLoadedAsItStands() == path;
}

PluginRows usablePluginRows (const PluginRows& rows)
{
    PluginRows usable;
    for (const auto& row : rows)
        if (const auto type = row.effectiveType(); row.error.isEmpty() && (type == "Instrument" || type == "Effect" || type == "MidiEffect"))
            usable.push_back (row);
    return usable;
}
} // namespace Virodad
