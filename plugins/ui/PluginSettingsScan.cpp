// The scanning half of the plug-in manager: choosing the files, the worker
// that examines them one by one, merging its rows and the checkpoints.

#include "Common/FolderWalk.h"
#include "Common/PluginDisplayName.h"
#include "plugins/PluginCatalog.h"
#include "plugins/ui/PluginManagerColours.h"
#include "plugins/ui/PluginSettingsDialog.h"
#include "plugins/ScanWorkerThread.h"
#include "plugins/clap/ClapPluginFormat.h"

#include <set>

using Virodad::Clap::isAudioUnitIdentifier;

using Virodad::pluginManagerColours;

namespace
{
// The match is exact and case-sensitive. A row whose type is in neither this group nor the failed
// one does not cause a rescan in mode 1 or 2.
bool isValidType (const juce::String& t)
{
    return t == "Instrument" || t == "Effect" || t == "MidiEffect";
}

bool isFailedType (const juce::String& t)
{
    return t == "Invalid" || t == "Crashed";
}

// One matching row is enough, because a file can hold several plug-ins and is examined as a whole.
// A path without rows gives false.
bool anyRow (const Virodad::PluginRows& rows, bool (*test) (const juce::String&))
{
    return std::any_of (rows.begin(), rows.end(), [test] (auto& r) { return test (r.type); });
}

bool anyDisabled (const Virodad::PluginRows& rows)
{
    return std::any_of (rows.begin(), rows.end(), [] (auto& r) { return r.isBlacklisted; });
}

// Identifies a row across a re-sort, when row numbers no longer hold. The line break keeps path
// and name from running together; rows that share both also share the key.
juce::String rowKey (const PluginListModel::PluginInfo& row)
{
    return row.path + "\n" + row.name;
}
} // namespace

// Finds the file whose contents stand for the plug-in when deciding whether it has changed. A
// plain file stands for itself, a bundle folder is searched for its largest binary, and a path
// that no longer exists gives an empty File.
juce::File PluginSettingsDialog::mainBinaryOf (const juce::String& path)
{
    const juce::File file (path);
    if (file.existsAsFile())
        return file;
    if (!file.isDirectory())
        return {};
    juce::File largest;
    // Starting below zero lets even an empty binary be chosen. The comparison further down is
    // strict, so of two equally large binaries the first one met stays.
    juce::int64 size = -1;
    Virodad::forEachItemBelow (file, [&largest, &size] (const juce::File& item, bool isFolder) {
        // Folders can carry a plug-in ending too, and they must not compete with the real files by
        // size.
        if (isFolder)
            return;
        const auto name = item.getFileName();
        const bool binary = name.matchesWildcard ("*.vst3", false) || name.matchesWildcard ("*.clap", false)
                         || name.matchesWildcard ("*.dll", false) || name.matchesWildcard ("*.so", false)
                         || name.matchesWildcard ("*.dylib", false);
        if (binary && item.getSize() > size)
        {
            size = item.getSize();
            largest = item;
        }
    });
    return largest;
}

namespace
{
// Adds each matching entry, file or folder, and goes down into the other folders. The set is
// shared by the whole recursion and holds resolved paths, so two links to one folder count as the
// same place.
void collectPluginFilesIn (const juce::File& folder, const juce::StringArray& endings, juce::StringArray& results,
                           std::set<juce::String>& walked)
{
    // Links are followed, but a folder is walked once: a link back up the
    // tree would otherwise list every plug-in again at each level.
    if (!walked.insert (Virodad::realFolderPath (folder)).second)
        return;
    auto matches = [&endings] (const juce::String& name) {
        for (const auto& ending : endings)
            if (name.endsWithIgnoreCase (ending))
                return true;
        return false;
    };
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (matches (entry.getFile().getFileName()))
            results.add (entry.getFile().getFullPathName());
    // A folder with a plug-in ending was already listed by the loop above and is not entered. For
    // Vendor/Synth.vst3/Contents/Synth.vst3 the result is the outer Synth.vst3 alone, not the
    // binary inside it.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
        if (!matches (entry.getFile().getFileName()))
            collectPluginFilesIn (entry.getFile(), endings, results, walked);
}
} // namespace

void PluginSettingsDialog::collectPluginFiles (const juce::File& folder, const juce::StringArray& endings,
                                               juce::StringArray& results)
{
    // The set lasts for one search folder. Overlapping search folders can therefore deliver the
    // same path twice, which scanPlugins removes after collecting.
    std::set<juce::String> walked;
    collectPluginFilesIn (folder, endings, results, walked);
}

// Builds the row that an examination starts from: the facts about the file today, plus the user's
// choices from the last known rows. It runs on the worker thread and reads knownPaths and
// previousEntries without a lock, so neither may change while a scan runs.
PluginListModel::PluginInfo PluginSettingsDialog::templateRowFor (const juce::String& path) const
{
    PluginListModel::PluginInfo row;
    row.name = displayNameFromPluginPath (path);
    row.path = path;
    // An Audio Unit identifier is not a file path, so its size, date and signature stay at their
    // defaults, and backgroundScan then compares size and date instead of signatures.
    if (!isAudioUnitIdentifier (path))
    {
        const juce::File file (path);
        // A bundle folder gets size 0, so its size cannot reveal a change. The signature of the
        // binary inside does that job.
        row.fileSize = file.existsAsFile() ? file.getSize() : 0;
        row.fileDate = Virodad::pluginDateText (file.getLastModificationTime());
        row.fileSignature = Virodad::fileSignatureOf (mainBinaryOf (path));
    }
    row.lastScanDate = Virodad::pluginDateText (juce::Time::getCurrentTime());
    row.isNew = knownPaths.count (path) == 0;
    // The first row speaks for the whole path: its star, disabled flag and type override go into
    // the template even if later rows of the same file differ.
    if (auto found = previousEntries.find (path); found != previousEntries.end() && !found->second.empty())
    {
        const auto& first = found->second.front();
        row.isFavourite = first.isFavourite;
        row.isBlacklisted = first.isBlacklisted;
        row.typeOverride = first.typeOverride;
    }
    return row;
}

// Takes a snapshot of the list, grouped by path, as it stood before the scan. It must run before
// the worker starts, since the worker reads both containers unlocked. Results left from an earlier
// scan are dropped so they cannot be merged into this one.
void PluginSettingsDialog::rebuildPreviousEntries()
{
    previousEntries.clear();
    knownPaths.clear();
    for (auto row : listModel.plugins)
    {
        // The loop variable is a copy: the mark is cleared in the snapshot, while the rows on
        // display keep theirs.
        row.isNew = false;
        knownPaths.insert (row.path);
        previousEntries[row.path].push_back (row);
    }
    const std::lock_guard<std::mutex> lock (pendingResultsMutex);
    pendingResults.clear();
}

void PluginSettingsDialog::prepareScanLog()
{
    // An empty File stands for no log. A log file is named only when failed plug-ins are to be
    // retried, so rescanErrors has to be read from its button before this is called.
    scanLogFile = juce::File();
    if (rescanErrors)
        scanLogFile = Virodad::PluginCatalog::databaseFile()
                          .getSiblingFile ("scan_logs")
                          .getChildFile ("scan-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S") + ".log");
}

// Runs on the message thread: fixes the options, picks the files and then hands over to the
// worker. The scanning flag is both the guard against a second start and the worker's signal to go
// on, so each early return below has to clear it and restore the button.
void PluginSettingsDialog::scanPlugins()
{
    if (scanning.load())
        return;
    scanning = true;
    singlePluginScan = false;
    scanButton.setButtonText ("Cancel Scan");
    spinnerFrame = 0;
    rescanValid = rescanValidButton.getToggleState();
    rescanErrors = rescanErrorsButton.getToggleState();
    searchNew = searchNewButton.getToggleState();
    // Mode 0 rescans valid and failed plug-ins, 1 valid ones, 2 failed ones, 3 neither. In mode 3
    // no known file is taken, so just the new files remain if searchNew is set.
    scanMode = rescanValid && rescanErrors ? 0 : rescanValid ? 1 : rescanErrors ? 2 : 3;

    scannerFile = findScanner();
    // This check comes before the list or the snapshot is touched, so a missing scanner leaves the
    // plug-in list as it was.
    if (scannerFile == juce::File())
    {
        const juce::String text ("Error: Zurozuvu not found!");
        setStatus (text, pluginManagerColours().labelError);
        scanButton.setButtonText ("Scan Plugins");
        scanning = false;
        if (onScanFinished)
            onScanFinished (text, true);
        return;
    }

    prepareScanLog();
    rebuildPreviousEntries();

    juce::StringArray files;
    for (const auto& folder : searchPaths)
        if (juce::File (folder).isDirectory())
            collectPluginFiles (juce::File (folder), {".vst3", ".clap"}, files);
    const auto audioUnits = Virodad::Clap::findAudioUnits();
    if (audioUnits.scanned)
    {
        files.addArray (audioUnits.identifiers);
        Virodad::appendScanLogLine (scanLogFile, "[INFO] Audio Units found: " + juce::String (audioUnits.identifiers.size())
                                                     + " (AUv3 skipped: " + juce::String (audioUnits.skippedAudioUnitV3) + ")");
    }
    // Duplicates are compared with case, so paths differing just in case both stay. The sort
    // ignores case, which fixes the order of examination and of the progress text.
    files.removeDuplicates (false);
    files.sort (true);

    pendingFiles.clear();
    // An unknown file depends on searchNew, a known one on the scan mode. One valid or failed row
    // is enough to take the whole file.
    for (const auto& file : files)
    {
        const auto found = previousEntries.find (file);
        if (found == previousEntries.end())
        {
            if (searchNew)
                pendingFiles.add (file);
            continue;
        }
        const auto& rows = found->second;
        const bool take = scanMode == 0 || (scanMode == 1 && anyRow (rows, isValidType))
                       || (scanMode == 2 && anyRow (rows, isFailedType));
        if (take)
            pendingFiles.add (file);
    }

    missingPaths.clear();
    // A known path that the search did not deliver leaves the list, including one whose folder was
    // taken off the search paths. Known Audio Units are kept if their search did not run, because
    // their absence from the files then proves nothing.
    if (searchNew)
    {
        for (const auto& path : knownPaths)
            if (!files.contains (path) && (audioUnits.scanned || !isAudioUnitIdentifier (path)))
                missingPaths.insert (path);
        if (!missingPaths.empty())
        {
            auto& rows = listModel.plugins;
            rows.erase (std::remove_if (rows.begin(), rows.end(), [this] (auto& r) { return missingPaths.count (r.path) > 0; }),
                        rows.end());
            listModel.applyFilter();
            databaseDirty = true;
        }
    }

    // No worker starts here, so finishScan will not run. This branch has to do its closing work
    // itself: clear the flag, save the list, take back the incomplete mark and call the callbacks.
    if (pendingFiles.isEmpty())
    {
        const juce::String text ("No plugins to scan for current options.");
        setStatus (text, pluginManagerColours().labelMuted);
        scanButton.setButtonText ("Scan Plugins");
        scanning = false;
        saveList();
        Virodad::PluginCatalog::setScanIncomplete (false);
        refreshPluginList();
        // Missing plug-ins may have left the list: the program's end of a scan runs as after any other.
        if (onSearchPathsChanged)
            onSearchPathsChanged (searchPaths);
        if (onScanFinished)
            onScanFinished (text, false);
        return;
    }

    // Index and counters are reset before beginWorker, since the worker changes both from its
    // first file on.
    scanIndex = 0;
    counters.reset();
    setStatus ("Found " + juce::String (pendingFiles.size()) + " plugins...", pluginManagerColours().labelSuccess);
    refreshPluginList();
    beginWorker();
}

// Examines one path whatever its state. With searchNew set, an unlisted path is not skipped, and
// singlePluginScan overrides both the unchanged test and the disabled flag in backgroundScan.
void PluginSettingsDialog::scanSinglePlugin (const juce::String& path)
{
    if (scanning.load())
        return;
    scanning = true;
    singlePluginScan = true;
    scanButton.setButtonText ("Cancel Scan");
    spinnerFrame = 0;
    rescanValid = rescanValidButton.getToggleState();
    rescanErrors = rescanErrorsButton.getToggleState();
    searchNew = true;
    scanMode = 0;
    // Paths found missing by an earlier scan must not stop finishScan from restoring their rows
    // after this one is stopped.
    missingPaths.clear();

    scannerFile = findScanner();
    if (scannerFile == juce::File())
    {
        setStatus ("Error: Zurozuvu not found!", pluginManagerColours().labelError);
        scanButton.setButtonText ("Scan Plugins");
        scanning = false;
        return;
    }
    prepareScanLog();
    rebuildPreviousEntries();
    pendingFiles = juce::StringArray (path);
    scanIndex = 0;
    counters.reset();
    setStatus ("Scanning 1/1: " + displayNameFromPluginPath (path), pluginManagerColours().labelSuccess);
    refreshPluginList();
    beginWorker();
}

// Sets the option buttons instead of the flags, because scanPlugins reads its options from the
// buttons. The result is mode 3 with searchNew: new files are examined and known ones left alone.
void PluginSettingsDialog::startBackgroundScan (bool resetPaths)
{
    if (scanning.load())
        return;
    if (resetPaths)
        restoreDefaultPaths();
    rescanValidButton.setToggleState (false, juce::dontSendNotification);
    rescanErrorsButton.setToggleState (false, juce::dontSendNotification);
    searchNewButton.setToggleState (true, juce::dontSendNotification);
    scanPlugins();
}

void PluginSettingsDialog::beginWorker()
{
    lastCheckpointTime = juce::Time::getMillisecondCounter();
    listNeedsRefresh = false;
    wasShowing = isShowing();
    // The timer merges results and draws progress. While the dialog is hidden there is nothing to
    // draw, so one tick a second is enough.
    startTimer (wasShowing ? 50 : 1000);
    // Each scan gets its own number, which its closing message carries. If scan 4 is stopped,
    // stopScan raises the number to 5, and a message still queued from scan 4 no longer matches
    // and is dropped.
    const int generation = ++scanGeneration;
    juce::Component::SafePointer<PluginSettingsDialog> self (this);
    // The job works on this object's members directly, so the object has to outlive the thread.
    // stopScan and finishScan wait for the thread before they release it.
    scanThread = std::make_unique<ScanWorkerThread> ([this, self, generation] { backgroundScan (self, generation); });
    scanThread->startThread (juce::Thread::Priority::low);
}

// Handles the files in order and passes rows on through postScanResults, never touching the list
// itself. The index moves on after a file is dealt with, so the timer's progress text names the
// file in hand.
void PluginSettingsDialog::backgroundScan (juce::Component::SafePointer<PluginSettingsDialog> self, int generation)
{
    // The worker reads only what scanPlugins fixed before starting it.
    while (scanning.load() && scanIndex.load() < pendingFiles.size())
    {
        const auto path = pendingFiles[scanIndex.load()];
        const auto templateRow = templateRowFor (path);
        const auto found = previousEntries.find (path);

        if (found == previousEntries.end() || found->second.empty())
        {
            if (!searchNew)
            {
                ++counters.unchangedCount;
                ++scanIndex;
                continue;
            }
        }
        else
        {
            const auto& rows = found->second;
            const auto& first = rows.front();
            // Mode 0 takes every known file, but one with neither valid nor failed rows is
            // examined just when it changed or the database is stale. In modes 1 and 2 scanPlugins
            // has already picked the matching files, so all of them are examined.
            const bool mustExamine = databaseState.databaseStale || singlePluginScan || scanMode == 1 || scanMode == 2
                                  || (scanMode == 0
                                      && ((rescanValid && anyRow (rows, isValidType))
                                          || (rescanErrors && anyRow (rows, isFailedType))));
            // If the file has a signature now, it alone decides, and a stored row without one
            // counts as changed. Size and date are compared just when no signature could be made.
            const bool unchanged = templateRow.fileSignature.isNotEmpty()
                                     ? first.fileSignature.isNotEmpty() && templateRow.fileSignature == first.fileSignature
                                     : templateRow.fileSize == first.fileSize && templateRow.fileDate == first.fileDate;
            // One disabled row keeps the whole file from being examined, even after a change,
            // unless the user scans that single plug-in.
            if ((anyDisabled (rows) && !singlePluginScan) || (unchanged && !mustExamine))
            {
                Virodad::PluginRows kept;
                for (auto row : rows)
                {
                    row.isNew = false;
                    // Kept rows are counted by type as well, so the totals in the summary cover
                    // them. Here unchangedCount grows by rows: a file with three plug-ins adds
                    // three.
                    Virodad::countScanResult (counters, row.type);
                    ++counters.unchangedCount;
                    kept.push_back (row);
                }
                if (self != nullptr)
                    postScanResults (path, kept);
                ++scanIndex;
                continue;
            }
        }

        Virodad::PluginExamination examination;
        examination.pluginPath = path;
        examination.scannerFile = scannerFile;
        examination.scanLogFile = scanLogFile;
        examination.templateRow = templateRow;
        if (found != previousEntries.end())
            examination.previousRows = found->second;
        examination.counters = &counters;
        // Every call replaces the rows still waiting for that path, so the sink must be given the
        // full set of rows for the file, not an addition.
        examination.sink = [this, self] (const juce::String& p, const Virodad::PluginRows& rows) {
            if (self != nullptr)
                postScanResults (p, rows);
        };
        examination.scanning = &scanning;
        examination.stallTimeoutMs = stallTimeoutMs;

        // The index stays on the interrupted file, and the file is not counted as new.
        if (Virodad::examinePluginFile (examination) == Virodad::ExaminationEnd::stopped)
            break;
        // Counts files rather than rows, and counts them whatever the examination found.
        if (knownPaths.count (path) == 0)
            ++counters.newCount;
        ++scanIndex;
    }

    // The dialog may be touched on the message thread only, so the end of the scan is posted
    // there. After a stop this message is sent as well, and the generation test discards it.
    juce::MessageManager::callAsync ([self, generation] {
        if (self != nullptr && self->scanGeneration.load() == generation)
            self->finishScan (false);
    });
}

void PluginSettingsDialog::postScanResults (const juce::String& path, const Virodad::PluginRows& rows)
{
    const std::lock_guard<std::mutex> lock (pendingResultsMutex);
    pendingResults[path] = rows;
}

std::map<juce::String, Virodad::PluginRows> PluginSettingsDialog::takePendingResults()
{
    // Swapping empties the shared map in one short step under the lock. The slow merge into the
    // list then runs without it, and the worker is not held up.
    std::map<juce::String, Virodad::PluginRows> taken;
    const std::lock_guard<std::mutex> lock (pendingResultsMutex);
    taken.swap (pendingResults);
    return taken;
}

// Moves the worker's rows into the list on the message thread. The checkpoint is tried even when
// nothing arrived, since it depends on elapsed time and not on new rows.
void PluginSettingsDialog::applyPendingResults()
{
    auto results = takePendingResults();
    if (!results.empty())
    {
        juce::String selectedKey;
        if (auto* selected = listModel.visibleRow (pluginList.getSelectedRow()))
            selectedKey = rowKey (*selected);

        // Stars may have changed since the snapshot was taken, so the provider's current keys
        // replace the flag copied from it. A row without a star key ends up unstarred.
        if (starredKeysProvider)
        {
            const auto keys = starredKeysProvider();
            for (auto& [path, rows] : results)
                for (auto& row : rows)
                {
                    const auto key = row.starKey();
                    row.isFavourite = key.isNotEmpty() && keys.count (key) > 0;
                }
        }

        auto& list = listModel.plugins;
        // All old rows of the path go before the new ones come in. If a file held A and B and now
        // reports just A, B disappears; an empty result removes the path from the list.
        for (auto& [path, rows] : results)
        {
            list.erase (std::remove_if (list.begin(), list.end(), [&path] (auto& r) { return r.path == path; }),
                        list.end());
            list.insert (list.end(), rows.begin(), rows.end());
        }

        if (isShowing())
            refreshListAndSelect (selectedKey);
        else
        {
            // Sorting and redrawing wait until the dialog is visible again, when timerCallback
            // sees the flag.
            listModel.applyFilter();
            listNeedsRefresh = true;
        }
    }
    saveCheckpoint();
}

void PluginSettingsDialog::refreshListAndSelect (const juce::String& key)
{
    listModel.sortAndFilter();
    refreshPluginList();
    listNeedsRefresh = false;
    if (key.isEmpty())
        return;
    // The first row with the key wins. If the plug-in is gone or filtered out, no row is selected
    // here.
    for (int i = 0; i < listModel.getNumRows(); ++i)
        if (rowKey (*listModel.visibleRow (i)) == key)
        {
            pluginList.selectRow (i, true, true);
            break;
        }
}

// Saves the list from time to time during a scan, so that a crash does not cost all results so
// far. Once scanning is false it does nothing, which keeps finishScan from marking the database
// incomplete again.
void PluginSettingsDialog::saveCheckpoint()
{
    if (!scanning.load() || juce::Time::getMillisecondCounter() - lastCheckpointTime < (juce::uint32)checkpointIntervalMs)
        return;
    lastCheckpointTime = juce::Time::getMillisecondCounter();

    // Works on a copy: a pending file with no row in the list gets its earlier rows back in the
    // saved version, while the list on display stays as it is.
    auto copy = listModel.plugins;
    for (const auto& file : pendingFiles)
    {
        const bool listed = std::any_of (copy.begin(), copy.end(), [&file] (auto& r) { return r.path == file; });
        if (listed)
            continue;
        if (auto found = previousEntries.find (file); found != previousEntries.end())
            for (auto row : found->second)
            {
                row.isNew = false;
                copy.push_back (row);
            }
    }
    // The mark is set before the partial list is written, so a program that ends during or after
    // the write leaves it in place. finishScan clears it.
    Virodad::PluginCatalog::setScanIncomplete (true);
    saveDatabase (copy);
}

void PluginSettingsDialog::timerCallback()
{
    // Results are merged even while the dialog is hidden; what follows the visibility test is for
    // the display.
    applyPendingResults();
    const bool showing = isShowing();
    if (showing != wasShowing)
    {
        wasShowing = showing;
        startTimer (showing ? 50 : 1000);
    }
    if (!showing)
        return;
    if (listNeedsRefresh)
        refreshListAndSelect ({});
    spinnerFrame = (spinnerFrame + 1) % 4;
    const char* spinner[] = {"|", "/", "-", "\\"};
    const int index = scanIndex.load();
    juce::String text = juce::String ("[") + spinner[spinnerFrame] + "] Scanning " + juce::String (index) + "/"
                      + juce::String (pendingFiles.size());
    // After the last file the index equals the size until finishScan arrives, so there is no name
    // to show then.
    if (index < pendingFiles.size())
    {
        auto name = displayNameFromPluginPath (pendingFiles[index]);
        // A name of 34 characters becomes 27 plus three dots, 30 in all.
        if (name.length() > 30)
            name = name.substring (0, 27) + "...";
        text << ": " << name;
        if (knownPaths.count (pendingFiles[index]) == 0)
            text << " (NEW)";
    }
    statusLabel.setText (text, juce::dontSendNotification);
}

void PluginSettingsDialog::stopScan()
{
    if (!scanning.load())
        return;
    // The flag tells the worker to stop, and the new generation voids its closing message. Both
    // must happen before the wait below, which has no time limit and would otherwise last until
    // all files were done.
    scanning = false;
    ++scanGeneration;
    statusLabel.setText ("Stopping scan...", juce::dontSendNotification);
    if (scanThread != nullptr)
    {
        scanThread->stopThread (-1);
        scanThread.reset();
    }
    finishScan (true);
}

// Both endings meet here: the worker's closing message with false, stopScan with true. It runs on
// the message thread, and scanning is cleared before the last merge.
void PluginSettingsDialog::finishScan (bool stopped)
{
    stopTimer();
    scanning = false;
    // The stale mark goes only after a complete run over known and new files. This test has to
    // come before singlePluginScan is reset below.
    if (!stopped && !singlePluginScan && scanMode == 0 && searchNew)
        databaseState.databaseStale = false;
    if (scanThread != nullptr)
    {
        scanThread->stopThread (-1);
        scanThread.reset();
    }
    singlePluginScan = false;

    if (stopped)
    {
        // Rows handed over before the stop still count; nothing previous is lost.
        applyPendingResults();
        std::set<juce::String> keys;
        auto keyOf = [] (const PluginListModel::PluginInfo& r) {
            return r.path + "|" + r.name + "|" + juce::String (r.uid) + "|" + r.type;
        };
        for (const auto& row : listModel.plugins)
            keys.insert (keyOf (row));
        for (const auto& [path, rows] : previousEntries)
        {
            // These plug-ins were no longer found by the search, so a stop must not bring them
            // back from the snapshot.
            if (missingPaths.count (path) > 0)
                continue;
            for (auto row : rows)
                if (keys.insert (keyOf (row)).second)
                {
                    row.isNew = false;
                    listModel.plugins.push_back (row);
                }
        }
    }

    // Picks up what the worker posted after the last timer tick. Without it the final files would
    // be missing from the saved list.
    applyPendingResults();
    refreshListAndSelect ({});
    saveList();
    Virodad::PluginCatalog::setScanIncomplete (false);

    juce::String summary = juce::String (counters.instrumentCount.load()) + " instruments, "
                         + juce::String (counters.effectCount.load()) + " effects";
    // Pointers are used because atomics cannot be copied. Instruments and effects are named even
    // at zero, these just when above it, as in "12 instruments, 5 effects, 3 new".
    const std::pair<const std::atomic<int>*, const char*> extras[] = {
        {&counters.midiEffectCount, "MIDI effects"}, {&counters.newCount, "new"},
        {&counters.unchangedCount, "unchanged"},     {&counters.invalidCount, "invalid"},
        {&counters.crashedCount, "crashed"},         {&counters.incompatibleCount, "incompatible"}};
    for (const auto& [count, word] : extras)
        if (count->load() > 0)
            summary << ", " << juce::String (count->load()) << " " << word;

    scanButton.setButtonText ("Scan Plugins");
    statusLabel.setText (stopped ? "Scan stopped: " + summary : summary, juce::dontSendNotification);
    refreshPluginList();
    // The callbacks come last, when the list is saved and the dialog is idle again.
    if (onSearchPathsChanged)
        onSearchPathsChanged (searchPaths);
    if (onScanFinished)
        onScanFinished (summary, stopped);
}
