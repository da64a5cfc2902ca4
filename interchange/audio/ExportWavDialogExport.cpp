/*
 * Carries an export from the Render button to the final report. startExport checks the choices and
 * may first ask about replacing a file; launchExportThread then copies the controls into settings
 * and starts the thread. From there the tick follows the shared progress fraction and, once the
 * thread has stopped, finishExport passes its results to onComplete. cancelPressed merely asks a
 * running thread to stop, so a cancelled export ends along the same path.
 */
#include "interchange/audio/ExportWavDialog.h"

#include "engine/HostAudioProcessor.h"
#include "engine/export/SongExport.h"
#include "widgets/ThemedDialog.h"

void ExportWavDialog::startExport()
{
    if (exporting)
        return;
    namespace TD = Virodad::ThemedDialog;
    if (pathEditor.getText().trim().isEmpty())
    {
        TD::showMessage ("Invalid file", "Please choose an output file.", this);
        return;
    }
    const auto file = resolvedOutputFile();
    const bool master = masterMixButton.getToggleState();
    const bool stems = separateTracksButton.getToggleState();
    if (!master && !stems)
    {
        TD::showMessage ("Nothing to export", "Enable 'Master mix' and/or 'Individual tracks (stems)'.", this);
        return;
    }
    // An empty trackIndices means every track with content, so launching with no box ticked would
    // export them all. This check is what keeps that from happening.
    if (stems)
    {
        bool anyTicked = false;
        for (auto* b : trackList.boxes)
            anyTicked = anyTicked || b->getToggleState();
        if (!anyTicked)
        {
            TD::showMessage ("No tracks selected", "Select at least one track to export.", this);
            return;
        }
    }
    const int format = formatIndex();
    if (master && file.existsAsFile())
    {
        // The answer comes in a callback, by which time the dialog may be gone. File and format
        // are the ones the question was asked about; the other settings are read at launch.
        juce::Component::SafePointer<ExportWavDialog> safe (this);
        TD::showOkCancel (
            "File exists", "The file already exists. Replace it?",
            [safe, file, format] (bool confirmed)
            {
                if (confirmed && safe != nullptr)
                    safe->launchExportThread (file, format);
            },
            this, "Replace");
        return;
    }
    launchExportThread (file, format);
}

void ExportWavDialog::launchExportThread (const juce::File& outputFile, int format)
{
    // Checked again because a confirmed replacement arrives here later than startExport's own
    // test.
    if (exporting)
        return;
    if (!juce::File::isAbsolutePath (pathEditor.getText().trim()))
        pathEditor.setText (outputFile.getFullPathName(), false);
    outputFile.getParentDirectory().createDirectory();

    if (onExportStarted)
        onExportStarted();
    exporting = true;

    const bool stems = separateTracksButton.getToggleState();
    // Starting from defaults also empties trackIndices, which is appended to below.
    settings = {};
    settings.outputFile = outputFile;
    settings.masterMix = masterMixButton.getToggleState();
    settings.rangeMode = selectionButton.getToggleState() ? 1 : 0;
    settings.format = format;
    settings.bitsPerSample = bitDepthBox.getSelectedId();
    // 32 is the float choice and applies to WAV alone; with FLAC or MP3 it becomes 24.
    if (settings.bitsPerSample == 32 && format != 0)
        settings.bitsPerSample = 24;
    if (format == 2)
        settings.mp3Bitrate = mp3BitrateBox.getSelectedId() > 0 ? mp3BitrateBox.getSelectedId() : 320000;
    settings.sampleRate = sampleRateBox.getSelectedId() == 1 ? 0.0 : (double) sampleRateBox.getSelectedId();
    settings.dither = ditherButton.getToggleState();
    settings.realtime = realtimeButton.getToggleState();
    const int fold = foldBox.getSelectedId();
    // A hidden box may still hold an old choice, so it counts as discrete. Otherwise IDs 1, 2 and
    // 3 give modes 0, 1 and 2.
    settings.foldMode = !foldBox.isVisible() ? 0 : fold == 2 ? 1 : fold == 3 ? 2 : 0;
    if (settings.rangeMode == 1)
    {
        settings.rangeStart = engine.loopState.rangeStart.load();
        settings.rangeEnd = engine.loopState.rangeEnd.load();
    }
    settings.stems = stems;
    settings.stemsSubfolder = stems && stemsSubfolderButton.getToggleState();
    if (stems)
        for (int i = 0; i < trackList.boxes.size(); ++i)
            if (trackList.boxes[i]->getToggleState())
                settings.trackIndices.push_back (trackList.trackIndices[(size_t) i]);

    const bool selection = settings.rangeMode == 1;
    // A whole-song export passes -1.0 for both ends instead of a range. The result scales the time
    // label, and 2.0 takes its place when the length isn't positive.
    totalSeconds = engine.getExportLengthSeconds (selection ? settings.rangeStart : -1.0,
                                                  selection ? settings.rangeEnd : -1.0, true);
    if (totalSeconds <= 0.0)
        totalSeconds = 2.0;

    progressLabel.setText (settings.realtime ? "Progress (real-time 1x):" : "Progress:", juce::dontSendNotification);
    for (auto* c : std::initializer_list<juce::Component*>{&progressLabel, &progressBar, &timeLabel})
        c->setVisible (true);
    setSize (getWidth(), preferredHeight());
    resized();

    for (auto* c : std::initializer_list<juce::Component*>{
             &renderButton, &pathEditor, &browseButton, &masterMixButton, &separateTracksButton,
             &stemsSubfolderButton, &completeSongButton, &selectionButton, &selectAllButton, &selectNoneButton,
             &formatBox, &sampleRateBox, &bitDepthBox, &ditherButton, &realtimeButton})
        c->setEnabled (false);
    for (auto* b : trackList.boxes)
        b->setEnabled (false);

    // One entry per slot, empty names included, so that a name's position equals its track index.
    juce::StringArray names;
    for (int index = 0; index < HostAudioProcessor::maxTracks; ++index)
        names.add (trackNameProvider ? trackNameProvider (index) : juce::String());

    progress->store (0.0);
    cancelRequested = false;
    exportThread.reset();
    exportThread = std::make_unique<ExportThread> (progress, engine, settings, std::move (names));
    exportThread->startThread();
    startTimerHz (30);
}

void ExportWavDialog::timerCallback()
{
    if (exportThread == nullptr)
    {
        stopTimer();
        return;
    }
    const double p = progress->load();
    // progressBar holds a reference to progressValue, so this copy is what it draws. At 0.25 of
    // 180 seconds the label reads "45.0s / 180.0s rendered".
    progressValue = p;
    progressBar.repaint();
    timeLabel.setText (juce::String (p * totalSeconds, 1) + "s / " + juce::String (totalSeconds, 1) + "s rendered",
                       juce::dontSendNotification);
    if (!exportThread->isThreadRunning())
        finishExport();
}

void ExportWavDialog::finishExport()
{
    stopTimer();
    exporting = false;
    // The thread has stopped, so its plain members can be read without locking. They are copied
    // out before reset destroys it.
    const bool succeeded = exportThread->succeeded;
    const bool cancelled = exportThread->cancelled;
    const auto message = exportThread->resultMessage;
    auto files = exportThread->exportedFiles;
    exportThread.reset();

    if (succeeded && settings.format == 2 && !settings.stems && cloudPreviewButton.getToggleState()
        && onUploadCloudPreview)
        onUploadCloudPreview (settings.outputFile);
    if (!onComplete)
        return;
    // Success is tested first, so an export that finished before noticing a cancel request still
    // counts as done. After a request, a failure is reported as a cancel and the thread's message
    // is dropped. Nothing of the dialog is used after onComplete.
    if (succeeded)
    {
        if (files.isEmpty())
            files.add (settings.outputFile.getFullPathName());
        juce::String text;
        if (files.size() == 1)
            text = "Exported:\n" + files[0];
        else
        {
            text = "Exported " + juce::String (files.size()) + " files:\n";
            for (const auto& f : files)
                text << f << "\n";
            text = text.trimEnd();
        }
        onComplete (true, text, files);
    }
    else if (cancelled || cancelRequested)
        onComplete (false, "Export cancelled", {});
    else
        onComplete (false, message, {});
}

void ExportWavDialog::cancelPressed()
{
    if (exporting && exportThread != nullptr && exportThread->isThreadRunning())
    {
        if (cancelRequested)
            return;
        // The thread stops at its own pace, so this only signals it and leaves the report to
        // finishExport, which the tick calls later.
        cancelRequested = true;
        exportThread->signalThreadShouldExit();
        cancelButton.setEnabled (false);
        progressLabel.setText ("Cancelling...", juce::dontSendNotification);
        return;
    }
    if (onComplete)
        onComplete (false, "Export cancelled", {});
}
