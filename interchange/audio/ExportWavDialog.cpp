/*
 * Builds the export panel's controls, keeps them consistent while the user clicks, and turns the
 * path field into a file. The constructor decides whether the loop markers give a usable range,
 * builds the controls and track list, then applies a preselected track and sets the size; later
 * steps read what earlier ones set. The controls hold the user's choices until an export starts
 * and reads them. Destruction hands a running export to a separate waiter.
 */
#include "interchange/audio/ExportWavDialog.h"

#include "Common/ShortLivedThreads.h"
#include "engine/HostAudioProcessor.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace
{
constexpr int dialogWidth = 480;
constexpr int noteColour = (int) 0xff888899;
// Each rate also serves as its item's ID in the rate box, so an entry must not be 0, which JUCE
// reserves for no selection, or 1, which stands for the current rate.
const int listedRates[] = {44100, 48000, 88200, 96000, 176400, 192000};

void setTip (juce::Component& c, const juce::String& id, const juce::String& tip)
{
    if (id.isNotEmpty())
        c.setComponentID (id);
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c); client != nullptr && tip.isNotEmpty())
        client->setTooltip (tip);
}
} // namespace

void ExportWavDialog::TrackSelectionContent::paint (juce::Graphics& g)
{
    if (!boxes.isEmpty())
        return;
    g.setColour (juce::Colour ((juce::uint32) noteColour));
    g.setFont (juce::Font (12.0f, juce::Font::italic));
    g.drawText ("No tracks with content to export.", getLocalBounds(), juce::Justification::centredLeft, true);
}

void ExportWavDialog::TrackSelectionContent::resized()
{
    // At a width of 440 a column is 220 wide, so box 3 goes to x 220, y 24 and is 214 wide; the 6
    // pixels left over separate the columns.
    const int column = std::max (1, getWidth() / 2);
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setBounds ((i % 2) * column, (i / 2) * 24, column - 6, 24);
}

ExportWavDialog::ExportWavDialog (HostAudioProcessor& processor, const juce::File& initialOutputFile,
                                  int preselected, std::function<juce::String (int)> nameProvider)
    : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::free),
      engine (processor),
      trackNameProvider (std::move (nameProvider)),
      defaultFolder (initialOutputFile.getParentDirectory()),
      preselectedTrack (preselected)
{
    const double loopStart = engine.loopState.rangeStart.load();
    const double loopEnd = engine.loopState.rangeEnd.load();
    // A range counts as a selection when it is longer than 0.1 seconds: markers at 4.0 and 4.05
    // give none, 4.0 and 6.0 do. buildControls reads the flag for the range boxes, so it has to be
    // settled first.
    hasSelection = loopEnd > loopStart && loopEnd - loopStart > 0.1;

    setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
    buildControls (initialOutputFile);
    updateOutputDescription();

    if (preselectedTrack >= 0)
    {
        const auto& indices = trackList.trackIndices;
        // The list offers only tracks with content. A preselected track that isn't in it leaves
        // the defaults alone: master mix ticked, stems off.
        const auto at = std::find (indices.begin(), indices.end(), preselectedTrack);
        if (at != indices.end())
        {
            masterMixButton.setToggleState (false, juce::dontSendNotification);
            separateTracksButton.setToggleState (true, juce::dontSendNotification);
            for (int i = 0; i < trackList.boxes.size(); ++i)
                trackList.boxes[i]->setToggleState (trackList.trackIndices[(size_t) i] == preselectedTrack,
                                                    juce::dontSendNotification);
        }
    }
    // The width must be in place before updateStemControls, which keeps getWidth() and replaces
    // just the height.
    setSize (dialogWidth, 454);
    updateStemControls();
    updateRenderEnabled();
}

ExportWavDialog::~ExportWavDialog()
{
    stopTimer();
    if (exportThread != nullptr && exportThread->isThreadRunning())
    {
        // Closing never blocks the message thread: a waiter joins and deletes it.
        exportThread->signalThreadShouldExit();
        // Ownership moves to the waiter with release(), so the reset further down finds a null
        // pointer and doesn't destroy a thread that is still running. The thread keeps its
        // reference to the engine, which therefore has to outlive it.
        auto* running = exportThread.release();
        Virodad::ShortLivedThreads::launch ([running]
                              {
                                  // A negative timeout waits as long as it takes and never kills
                                  // the thread by force. Deleting comes after, since a
                                  // juce::Thread must have stopped before it is destroyed.
                                  running->stopThread (-1);
                                  delete running;
                              });
    }
    fileChooser.reset();
    exportThread.reset();
    setLookAndFeel (nullptr);
}

// Runs once from the constructor, after hasSelection is known. Starting values are set without
// notifications and the onChange handlers are attached at the end, so they don't react to a
// half-built panel.
void ExportWavDialog::buildControls (const juce::File& initialOutputFile)
{
    namespace TD = Virodad::ThemedDialog;
    const auto label = [this] (juce::Label& l, bool visible = true)
    {
        TD::styleLabel (l, 0);
        addChildComponent (l);
        l.setVisible (visible);
    };
    const auto tick = [this] (juce::ToggleButton& b, const juce::String& id, const juce::String& tip, bool on,
                              bool visible = true)
    {
        TD::styleToggleButton (b);
        setTip (b, id, tip);
        b.setToggleState (on, juce::dontSendNotification);
        addChildComponent (b);
        b.setVisible (visible);
    };
    const auto combo = [this] (juce::ComboBox& box, const juce::String& id, const juce::String& tip)
    {
        TD::styleComboBox (box);
        setTip (box, id, tip);
        addChildComponent (box);
        box.setVisible (true);
    };

    label (outputLabel);
    TD::styleTextEditor (pathEditor, false);
    pathEditor.setText (initialOutputFile.getFullPathName(), false);
    setTip (pathEditor, "OutputPathEditor", "Where the exported file is written - you can type or paste a path here.");
    addAndMakeVisible (pathEditor);
    setTip (browseButton, "BrowseButton", "Pick the output folder and file name.");
    TD::styleSecondaryButton (browseButton);
    browseButton.onClick = [this] { browseForOutput(); };
    addAndMakeVisible (browseButton);

    label (exportLabel);
    tick (masterMixButton, "MasterMixButton", "Write the finished mix as a single file.", true);
    tick (separateTracksButton, "SeparateTracksButton",
          "Also write each selected track on its own, so the mix can be rebuilt elsewhere.", false);
    label (stemsNoteLabel, false);
    stemsNoteLabel.setFont (juce::Font (11.0f, juce::Font::italic));
    stemsNoteLabel.setColour (juce::Label::textColourId, juce::Colour ((juce::uint32) noteColour));
    tick (stemsSubfolderButton, "StemsSubfolderButton",
          "Keep the stems together in their own folder instead of beside the master mix.", false, false);

    label (rangeLabel);
    tick (completeSongButton, "CompleteSongButton",
          "Render the whole song, from the start marker to the end of the last clip.", !hasSelection);
    juce::String selectionText = "Song selection";
    if (hasSelection)
        selectionText << " (" << juce::String (engine.loopState.rangeStart.load(), 1) << "s - "
                      << juce::String (engine.loopState.rangeEnd.load(), 1) << "s)";
    selectionButton.setButtonText (selectionText);
    tick (selectionButton, "SelectionButton", "Render only the range between the loop markers.", hasSelection);
    selectionButton.setEnabled (hasSelection);

    label (tracksLabel, false);
    for (auto* b : {&selectAllButton, &selectNoneButton})
    {
        TD::styleSecondaryButton (*b);
        addChildComponent (b);
    }
    setTip (selectAllButton, "SelectAllTracksButton", "Tick every track in the list.");
    setTip (selectNoneButton, "SelectNoneTracksButton", "Untick every track in the list.");
    selectAllButton.onClick = [this]
    {
        for (auto* b : trackList.boxes)
            b->setToggleState (true, juce::dontSendNotification);
    };
    selectNoneButton.onClick = [this]
    {
        for (auto* b : trackList.boxes)
            b->setToggleState (false, juce::dontSendNotification);
    };
    trackViewport.setComponentID ("TrackSelectionViewport");
    trackViewport.setScrollBarsShown (true, false);
    // The false says the viewport doesn't own the list, which is a member of the dialog and would
    // otherwise be deleted twice.
    trackViewport.setViewedComponent (&trackList, false);
    addChildComponent (trackViewport);
    populateTrackList();

    label (bitDepthLabel);
    // Item IDs carry the bit count itself, so the export can use the selected ID directly; the
    // bitrate box below works the same way.
    bitDepthBox.addItem ("16-bit", 16);
    bitDepthBox.addItem ("24-bit", 24);
    bitDepthBox.addItem ("32-bit (float)", 32);
    bitDepthBox.setSelectedId (24, juce::dontSendNotification);
    combo (bitDepthBox, "BitDepthCombo",
           "Resolution of the written samples. 24-bit suits mixing and mastering; 32-bit float cannot clip.");
    tick (ditherButton, "DitherButton",
          "Adds TPDF dither at the float-to-integer conversion so quiet material fades into noise instead of gating "
          "at the truncation floor. 32-bit float and MP3 exports ignore it.",
          true);
    tick (realtimeButton, "RealtimeRenderButton",
          "Renders one second of audio per second, with plugins left in real-time mode - for plugins that cannot "
          "render faster than real time, such as external hardware inserts. The export then takes as long as the "
          "song plays (per file, so stems pay it each). Live audio inputs are still not recorded by an export.",
          false);
    label (mp3BitrateLabel);
    mp3BitrateBox.addItem ("192 kbps", 192000);
    mp3BitrateBox.addItem ("256 kbps", 256000);
    mp3BitrateBox.addItem ("320 kbps", 320000);
    mp3BitrateBox.setSelectedId (320000, juce::dontSendNotification);
    combo (mp3BitrateBox, "Mp3BitrateCombo",
           "MP3 quality. A higher bitrate sounds closer to the original and makes a bigger file.");
    tick (cloudPreviewButton, "CloudPreviewButton",
          "Upload this file as the cloud project's preview - what collaborators hear in the lobby.", false, false);

    label (formatLabel);
    // These IDs are the format number plus one because JUCE doesn't allow an item ID of 0;
    // formatIndex takes the one off again.
    formatBox.addItem ("WAV", 1);
    formatBox.addItem ("FLAC", 2);
    formatBox.addItem ("MP3", 3);
    formatBox.setSelectedId (1, juce::dontSendNotification);
    combo (formatBox, "FormatCombo",
           "File type. WAV is uncompressed, FLAC is lossless but smaller, MP3 is lossy and smallest.");
    label (channelsLabel);
    foldBox.addItem ("Surround (discrete)", 1);
    foldBox.addItem ("Stereo fold (2 ch)", 2);
    foldBox.addItem ("Binaural (2 ch, headphones)", 3);
    foldBox.setSelectedId (1, juce::dontSendNotification);
    combo (foldBox, "ExportFoldCombo",
           "How a surround master is written: every channel, folded to stereo, or a binaural mix for headphones.");
    label (descriptionLabel);
    descriptionLabel.setJustificationType (juce::Justification::centredLeft);
    descriptionLabel.setColour (juce::Label::textColourId,
                                descriptionLabel.findColour (juce::Label::textColourId).withMultipliedAlpha (0.75f));

    label (sampleRateLabel);
    const int currentRate = juce::roundToInt (engine.getEngineSampleRate());
    sampleRateBox.addItem ("Use current (" + juce::String (currentRate) + " Hz)", 1);
    // ID 1 means the engine's current rate. If that rate is in the list, its own entry is chosen
    // instead: at 48000 the box opens on "48000 Hz", at 32000 it stays on the first item.
    int selectedId = 1;
    for (const auto rate : listedRates)
    {
        sampleRateBox.addItem (juce::String (rate) + " Hz", rate);
        if (rate == currentRate)
            selectedId = rate;
    }
    sampleRateBox.setSelectedId (selectedId, juce::dontSendNotification);
    combo (sampleRateBox, "SampleRateCombo",
           "Rate to render at. The song is rendered natively at this rate rather than resampled afterwards.");

    label (progressLabel, false);
    TD::styleProgressBar (progressBar);
    addChildComponent (progressBar);
    label (timeLabel, false);
    timeLabel.setJustificationType (juce::Justification::centred);

    TD::setupPrimaryButton (*this, renderButton, "Render", "RenderButton", [this] { startExport(); });
    TD::setupSecondaryButton (*this, cancelButton, "Cancel", "CancelButton", [this] { cancelPressed(); });
    addAndMakeVisible (renderButton);
    addAndMakeVisible (cancelButton);

    masterMixButton.onClick = [this] { updateRenderEnabled(); };
    separateTracksButton.onClick = [this]
    {
        updateStemControls();
        updateRenderEnabled();
    };
    // The two range boxes act as a pair of radio buttons. A click has already flipped the box, so
    // it is set back to ticked here, and clicking the active one can't leave both off.
    completeSongButton.onClick = [this]
    {
        completeSongButton.setToggleState (true, juce::dontSendNotification);
        selectionButton.setToggleState (false, juce::dontSendNotification);
    };
    selectionButton.onClick = [this]
    {
        selectionButton.setToggleState (hasSelection, juce::dontSendNotification);
        completeSongButton.setToggleState (!hasSelection, juce::dontSendNotification);
    };
    bitDepthBox.onChange = [this] { updateOutputDescription(); };
    foldBox.onChange = [this] { updateOutputDescription(); };
    formatBox.onChange = [this] { onFormatChanged(); };
}

// boxes and trackIndices grow together: box i belongs to track trackIndices[i]. If only slots 0
// and 3 have content, the boxes are 0 and 1 and trackIndices is {0, 3}. Code that goes from a box
// to a track must use that table, not the box's position.
void ExportWavDialog::populateTrackList()
{
    for (int index = 0; index < HostAudioProcessor::maxTracks; ++index)
    {
        if (!Virodad::trackHasExportableContent (engine.getTrack (index)))
            continue;
        const auto name = trackNameProvider ? trackNameProvider (index) : "Track " + juce::String (index + 1);
        auto* box = trackList.boxes.add (new Virodad::ThemedControls::Checkbox (name));
        Virodad::ThemedDialog::styleToggleButton (*box);
        box->setToggleState (true, juce::dontSendNotification);
        trackList.addAndMakeVisible (box);
        trackList.trackIndices.push_back (index);
    }
}

// Turns the box's IDs 1 to 3 into format numbers 0 to 2, so MP3 gives 2. With nothing selected the
// ID is 0, and the limit turns the resulting -1 into 0, WAV.
int ExportWavDialog::formatIndex() const
{
    return juce::jlimit (0, 2, formatBox.getSelectedId() - 1);
}

void ExportWavDialog::updateStemControls()
{
    const bool stems = separateTracksButton.getToggleState();
    for (auto* c : std::initializer_list<juce::Component*>{&stemsNoteLabel, &stemsSubfolderButton, &tracksLabel,
                                                           &selectAllButton, &selectNoneButton, &trackViewport})
        c->setVisible (stems);
    // setSize calls resized only when the size changes, so the direct call after it lays out the
    // newly shown or hidden controls even if the height comes out the same.
    setSize (getWidth(), preferredHeight());
    resized();
}

void ExportWavDialog::updateRenderEnabled()
{
    // During an export the button stays as launchExportThread left it, disabled. Otherwise one of
    // the two kinds of output is enough; whether a track is ticked is checked by startExport.
    if (!exporting)
        renderButton.setEnabled (masterMixButton.getToggleState() || separateTracksButton.getToggleState());
}

// Keeps the path field's extension in step with the chosen format. With "Mix.wav" in the field,
// picking MP3 gives "Mix.mp3"; an absolute path keeps its folder. An empty field is left empty.
void ExportWavDialog::onFormatChanged()
{
    const auto text = pathEditor.getText().trim();
    if (text.isNotEmpty())
    {
        const bool absolute = juce::File::isAbsolutePath (text);
        const auto file = Virodad::withExportExtension (absolute ? juce::File (text) : defaultFolder.getChildFile (text),
                                                        formatIndex());
        pathEditor.setText (absolute ? file.getFullPathName() : file.getFileName(), false);
    }
    setSize (getWidth(), preferredHeight());
    resized();
}

// Callers check for an empty field first, because empty text would resolve to the default folder
// itself. The extension is applied again here since the user can type another name after choosing
// the format.
juce::File ExportWavDialog::resolvedOutputFile() const
{
    const auto text = pathEditor.getText().trim();
    const auto file = juce::File::isAbsolutePath (text) ? juce::File (text) : defaultFolder.getChildFile (text);
    return Virodad::withExportExtension (file, formatIndex());
}

// The program's own pattern wins when the callback is set and returns something; otherwise FLAC,
// for example, gives "*.flac".
juce::String ExportWavDialog::outputChooserPattern() const
{
    const auto extension = Virodad::exportExtension (formatIndex());
    const auto pattern = outputFilePatternFor ? outputFilePatternFor (extension) : juce::String();
    return pattern.isNotEmpty() ? pattern : "*" + extension;
}

void ExportWavDialog::browseForOutput()
{
    const auto text = pathEditor.getText().trim();
    const auto start = text.isNotEmpty() ? resolvedOutputFile()
                                         : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const int format = formatIndex();
    // launchAsync returns at once, so the chooser is held in a member to stay alive until the user
    // answers.
    fileChooser = std::make_unique<juce::FileChooser> ("Select output file", start, outputChooserPattern(), true);
    juce::Component::SafePointer<ExportWavDialog> safe (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe, format] (const juce::FileChooser& chooser)
                              {
                                  if (safe == nullptr)
                                      return;
                                  const auto result = chooser.getResult();
                                  if (result != juce::File())
                                      safe->pathEditor.setText (
                                          Virodad::withExportExtension (result, format).getFullPathName(), false);
                                  // This destroys the chooser that the callback's argument refers
                                  // to, so it must be the last step.
                                  safe->fileChooser.reset();
                              });
}

void ExportWavDialog::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    Virodad::ThemedDialog::fillDialogBackground (g, *this, palette.dialog.background);
    g.setColour (palette.combo.outline);
    g.drawRect (getLocalBounds(), 1);
}
