/*
 * Connects the slicer's controls, waveform and slice detail strip to whichever SlicerEngine is
 * bound. Control changes go out through pushSettingsToEngine(), and syncControlsFromEngine()
 * brings values back with syncing set so that they are not pushed again. Engine callbacks do not
 * draw: they post to the message thread, where waveformDirty and slicesDirty are set, and tick()
 * later copies the data and clears the flags. Selecting a slice shows the detail strip and changes
 * the layout, so selection changes go through selectSlice() and clearSliceSelection(). The engine
 * is looked up again with liveEngine() for each action, as it may have gone.
 */
#include "instrumentpanels/slicer/SlicerPanel.h"

#include "effects/NonstandardCondition.h"
#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/MappedKnobSync.h"

namespace
{
// juce::translate returns the text unchanged when no translation is loaded, so the English
// captions double as lookup keys.
void styleTitle (juce::Label& label, const juce::String& text)
{
    label.setText (juce::translate (text), juce::dontSendNotification);
    label.setFont (juce::Font (9.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
}

void styleSmall (juce::Label& label, const juce::String& text)
{
    label.setText (juce::translate (text), juce::dontSendNotification);
    label.setFont (juce::Font (9.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.5f));
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

SlicerPanel::SlicerPanel()
{
    addAndMakeVisible (waveformDisplay);
    loadButton.setTooltip ("Load an audio file to slice.");
    loadButton.setLookAndFeel (&buttonLook);
    loadButton.onClick = [this] { openFileBrowser(); };
    addAndMakeVisible (loadButton);
    fileLabel.setText (juce::translate ("No sample loaded"), juce::dontSendNotification);
    fileLabel.setFont (juce::Font (9.0f));
    fileLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.35f));
    fileLabel.setJustificationType (juce::Justification::centredLeft);
    infoLabel.setFont (juce::Font (9.0f));
    infoLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff8844).withAlpha (0.5f));
    infoLabel.setJustificationType (juce::Justification::centredRight);
    styleTitle (sliceTitle, "SLICE");
    styleSmall (modeLabel, "Mode");
    styleSmall (divisionLabel, "Div");
    // Item ids start at 1 because a ComboBox uses 0 for no selection. The engine's values start at
    // 0, so id 2, Fixed, is stored as sliceMode 1.
    modeBox.addItem ("Auto", 1);
    modeBox.addItem ("Fixed", 2);
    modeBox.setSelectedId (1, juce::dontSendNotification);
    modeBox.setTooltip ("Auto cuts the sample where it hears transients; Fixed cuts it into equal divisions.");
    const char* divisions[] = {"1 Beat", "1/2 Beat", "1/4 Beat", "1/3 Beat", "1/6 Beat"};
    for (int i = 0; i < 5; ++i)
        divisionBox.addItem (divisions[i], i + 1);
    // Id 3 is "1/4 Beat", stored in the engine as fixedDivision 2. The order of the list is
    // therefore part of what the stored number means.
    divisionBox.setSelectedId (3, juce::dontSendNotification);
    divisionBox.setTooltip ("How long each slice is when Fixed slicing is used.");
    for (juce::Component* c : std::initializer_list<juce::Component*> {&fileLabel, &infoLabel, &sliceTitle, &modeLabel, &modeBox,
                                                                       &divisionLabel, &divisionBox})
        addAndMakeVisible (*c);

    // setupKnob() installs a plain push as onValueChange. The sensitivity knob gets a fuller
    // handler further down, which has to be assigned after this call to take effect.
    setupKnob (sensitivityKnob, sensitivityLabel, "Sens", "Slice Sensitivity", 0, 1, 0.3, 0, "sensitivity",
               "How eager the slicer is to find transients. Higher finds more slices, including quieter hits.");
    playToEndToggle.setTooltip ("Let a slice keep playing past its end instead of stopping where the next slice begins.");
    playToEndToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white.withAlpha (0.6f));
    playToEndToggle.setColour (juce::ToggleButton::tickColourId, ThemePalette::instance().accent.primary);
    playToEndToggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff555566));
    playToEndToggle.onClick = [this] { pushSettingsToEngine(); };
    addAndMakeVisible (playToEndToggle);
    styleTitle (envelopeTitle, "ENVELOPE");
    addAndMakeVisible (envelopeTitle);
    setupKnob (attackKnob, attackLabel, "Atk", "Amp Attack", 0.0005, 2, 0.001, 0.05, "attack",
               "Attack - how long a slice takes to reach full volume. Keep it short to preserve the transient.");
    setupKnob (decayKnob, decayLabel, "Dec", "Amp Decay", 0.001, 2, 0.05, 0.1, "decay",
               "Decay - how long a slice takes to fall from full volume to the sustain level.");
    setupKnob (sustainKnob, sustainLabel, "Sus", "Amp Sustain", 0, 1, 1.0, 0, "sustain",
               "Sustain - the volume held for as long as a slice keeps playing.");
    setupKnob (releaseKnob, releaseLabel, "Rel", "Amp Release", 0.001, 2, 0.05, 0.1, "release",
               "Release - how long a slice takes to fade out once its note ends.");
    styleTitle (outputTitle, "OUTPUT");
    addAndMakeVisible (outputTitle);
    setupKnob (masterLevelKnob, masterLevelLabel, "Level", "Master Level", 0, 1, 0.8, 0, "masterLevel",
               "Output level of the whole slicer.");
    setupKnob (pitchShiftKnob, pitchShiftLabel, "Pitch", "Pitch Shift", -12, 12, 0, 0, "pitchShift",
               "Transposes every slice in semitones, without changing how long it plays.");
    // Added hidden; selectSlice() makes it visible.
    addChildComponent (sliceDetailPanel);

    auto& d = waveformDisplay;
    d.onFileDropped = [this] (const juce::File& f) { loadSampleFile (f); };
    // The file may arrive long after the drop. The weak reference covers a panel deleted in the
    // meantime, and loadSampleFile() looks up the engine afresh instead of relying on the one
    // tested here.
    d.onCloudSampleDropped = [this] (const juce::String& key) {
        if (liveEngine() == nullptr || !resolveCloudSample)
            return;
        resolveCloudSample (key, [weak = juce::WeakReference<SlicerPanel> (this)] (const juce::File& file) {
            if (auto* panel = weak.get(); panel != nullptr && file.existsAsFile())
                panel->loadSampleFile (file);
        });
    };
    d.onSlicePreview = [this] (int index) { audition (index); };
    // previewNote is -1 when nothing is being previewed, so a second stop sends no further
    // note-off.
    d.onPreviewStop = [this] {
        if (auto* e = liveEngine(); e != nullptr && previewNote >= 0)
        {
            e->previewNoteOff (previewNote);
            previewNote = -1;
        }
    };
    // Returns the new slice's index, or -1 when there is no engine or it refused the position.
    // Only a successful change is reported as an edit, and the delete and move handlers below
    // follow the same rule.
    d.onAddSlice = [this] (float x) {
        auto* e = liveEngine();
        const int index = e != nullptr ? e->addSliceAt (x) : -1;
        if (index >= 0)
            reportEdit();
        return index;
    };
    d.onDeleteSlice = [this] (int index) {
        auto* e = liveEngine();
        const bool done = e != nullptr && e->deleteSlice (index);
        if (done)
            reportEdit();
        return done;
    };
    d.onMoveSlice = [this] (int index, float x) {
        auto* e = liveEngine();
        const bool done = e != nullptr && e->moveSlice (index, x);
        if (done)
            reportEdit();
        return done;
    };
    // Returns the direction after the toggle, true for reversed. False can also mean that no
    // engine is bound.
    d.onToggleReverse = [this] (int index) {
        auto* e = liveEngine();
        if (e == nullptr)
            return false;
        const bool flag = e->toggleSliceReversed (index);
        reportEdit();
        return flag;
    };
    // Both lookups leave the search to the engine and answer -1 without one.
    d.findMarkerNear = [this] (float x, float t) {
        auto* e = liveEngine();
        return e != nullptr ? e->findMarkerNear (x, t) : -1;
    };
    d.sliceIndexAt = [this] (float x) {
        auto* e = liveEngine();
        return e != nullptr ? e->sliceIndexAt (x) : -1;
    };
    d.onSliceSelected = [this] (int index) {
        if (liveEngine() != nullptr)
            selectSlice (index);
    };
    sliceDetailPanel.onCloseRequested = [this] { clearSliceSelection(); };
    // The strip has already written to the engine. Marking the slices dirty makes the next tick
    // carry the change to the main waveform, such as its reversed flags.
    sliceDetailPanel.onSliceEdited = [this] {
        slicesDirty = true;
        reportEdit();
    };

    // The new mode must reach the engine before reslice() runs, or the cut would use the old one.
    // While syncing, neither happens: the value came from the engine.
    modeBox.onChange = [this] {
        updateModeVisibility();
        pushSettingsToEngine();
        if (auto* e = liveEngine(); e != nullptr && !syncing)
        {
            e->reslice();
            slicesDirty = true;
        }
    };
    divisionBox.onChange = [this] {
        pushSettingsToEngine();
        if (auto* e = liveEngine(); e != nullptr && !syncing)
        {
            e->reslice();
            slicesDirty = true;
        }
    };
    // Replaces the handler from setupKnob(), so it must do the push itself. Sensitivity is stored
    // in either mode, but a new cut is made only in Auto (id 1).
    sensitivityKnob.onValueChange = [this] {
        pushSettingsToEngine();
        if (auto* e = liveEngine(); e != nullptr && !syncing && modeBox.getSelectedId() == 1)
        {
            e->reslice();
            slicesDirty = true;
        }
    };
    // Nothing has fired modeBox.onChange yet, as the initial choice was made silently, so the
    // controls for Auto are shown by hand.
    updateModeVisibility();
    setSize (panelWidth, 300);
    startTimerHz (30);
}

// The timer stops before anything is torn down, and the button drops buttonLook because a
// component must not keep a LookAndFeel that is being destroyed. The engine's callbacks stay
// installed; they hold weak references, which read null once the panel is gone.
SlicerPanel::~SlicerPanel()
{
    stopTimer();
    loadButton.setLookAndFeel (nullptr);
}

// A midPoint of 0 keeps the knob linear. A positive one becomes the value at half travel: attack,
// 0.0005 to 2 with midpoint 0.05, spends half its turn below 0.05. The midpoint has to lie
// strictly between minimum and maximum.
void SlicerPanel::setupKnob (MappedKnob& knob, juce::Label& label, const juce::String& caption, const juce::String& name,
                             double minimum, double maximum, double defaultValue, double midPoint,
                             const juce::String& parameterId, const juce::String& tooltip)
{
    PanelControls::setupRotaryKnob (knob, name, minimum, maximum, defaultValue, tooltip);
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff8844));
    knob.setRepaintsOnMouseActivity (true);
    if (midPoint > 0.0)
        knob.setSkewFactorFromMidPoint (midPoint);
    // syncMappedKnobsFromProcessor(), called from tick(), works on mapped knobs, so each is given
    // its parameter id here.
    knob.parameterId = parameterId;
    knob.onValueChange = [this] { pushSettingsToEngine(); };
    addAndMakeVisible (knob);
    MappedControlHelpers::styleLabel (label, caption, juce::Colours::transparentBlack, 9.0f, false);
    addAndMakeVisible (label);
}

void SlicerPanel::reportEdit()
{
    notifyParametersChanged();
}

void SlicerPanel::setAccentColour (juce::Colour colour)
{
    waveformDisplay.setAccentColour (colour);
    // The enlarged waveform picks this colour up at its next updateZoomedWaveform(), not at once.
    sliceDetailPanel.accentColour = colour;
}

// Writes the whole set of settings, whichever control changed, so a new control needs a line both
// here and in syncControlsFromEngine(). Without an engine, or while syncing, nothing is stored and
// no edit is reported.
void SlicerPanel::pushSettingsToEngine()
{
    auto* e = liveEngine();
    if (e == nullptr || syncing)
        return;
    e->sensitivity.store ((float) sensitivityKnob.getValue());
    e->attack.store ((float) attackKnob.getValue());
    e->decay.store ((float) decayKnob.getValue());
    e->sustain.store ((float) sustainKnob.getValue());
    e->release.store ((float) releaseKnob.getValue());
    e->masterLevel.store ((float) masterLevelKnob.getValue());
    e->pitchShift.store ((float) pitchShiftKnob.getValue());
    e->sliceMode.store (modeBox.getSelectedId() - 1);
    e->fixedDivision.store (divisionBox.getSelectedId() - 1);
    e->playToEnd.store (playToEndToggle.getToggleState());
    reportEdit();
}

void SlicerPanel::syncControlsFromEngine()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    // Blocks pushSettingsToEngine() while the controls are half loaded. A push in the middle would
    // write controls not yet updated over the engine's own values.
    syncing = true;
    PanelControls::showEngineValue (sensitivityKnob, e->sensitivity.load());
    PanelControls::showEngineValue (attackKnob, e->attack.load());
    PanelControls::showEngineValue (decayKnob, e->decay.load());
    PanelControls::showEngineValue (sustainKnob, e->sustain.load());
    PanelControls::showEngineValue (releaseKnob, e->release.load());
    PanelControls::showEngineValue (masterLevelKnob, e->masterLevel.load());
    PanelControls::showEngineValue (pitchShiftKnob, e->pitchShift.load());
    modeBox.setSelectedId (e->sliceMode.load() + 1, juce::dontSendNotification);
    divisionBox.setSelectedId (e->fixedDivision.load() + 1, juce::dontSendNotification);
    playToEndToggle.setToggleState (e->playToEnd.load(), juce::dontSendNotification);
    syncing = false;
    // The mode was set without notification, so modeBox.onChange did not run and the visible
    // controls have to be matched to it here.
    updateModeVisibility();
    if (e->hasSample())
    {
        waveformDirty = slicesDirty = true;
        setFileLabel (e->getSamplePath());
    }
}

// The division controls belong to Fixed (id 2), sensitivity to Auto. The hidden controls keep
// their values and are still pushed to the engine.
void SlicerPanel::updateModeVisibility()
{
    const bool fixed = modeBox.getSelectedId() == 2;
    divisionLabel.setVisible (fixed);
    divisionBox.setVisible (fixed);
    sensitivityKnob.setVisible (!fixed);
    sensitivityLabel.setVisible (!fixed);
}

void SlicerPanel::updateInfoLabel()
{
    auto* e = liveEngine();
    juce::String text;
    if (e != nullptr && e->hasSample())
    {
        const double bpm = e->detectedBpm.load();
        // A tempo of 0 or less is left out. At 120 with 8 slices the label reads "120.0 BPM  8
        // slices"; without a sample it is empty.
        if (bpm > 0.0)
            text << juce::String (bpm, 1) << " BPM  ";
        text << e->getSliceCount() << " slices";
    }
    infoLabel.setText (text, juce::dontSendNotification);
}

// Shows the bare file name while the file exists, otherwise the full path, so that the user can
// see which file was expected.
void SlicerPanel::setFileLabel (const juce::String& path)
{
    const juce::File file (path);
    fileLabel.setText (file.existsAsFile() ? file.getFileName() : path, juce::dontSendNotification);
}

// When the engine is gone or loadSample() fails, the zoom stays as it was and no edit is reported.
// The picture is not refreshed here: onSampleLoadedAsync() marks it dirty once the engine
// announces the sample.
void SlicerPanel::loadSampleFile (const juce::File& file)
{
    auto* e = liveEngine();
    if (e == nullptr || !e->loadSample (file))
        return;
    waveformDisplay.resetZoom();
    reportEdit();
}

void SlicerPanel::openFileBrowser()
{
    auto chooser = std::make_shared<juce::FileChooser> ("Load Sample", juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                        "*.wav;*.aif;*.aiff;*.mp3;*.flac;*.ogg", true);
    // The callback holds the shared_ptr to its own chooser, which keeps the dialog alive after
    // this method returns. Cancelling gives an empty result list and loads nothing.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, weak = juce::WeakReference<SlicerPanel> (this)] (const juce::FileChooser& fc) {
                              if (auto* panel = weak.get(); panel != nullptr && !fc.getResults().isEmpty())
                                  panel->loadSampleFile (fc.getResults()[0]);
                          });
}

// The old selection is dropped before the new engine is put in place, because its index refers to
// the old engine's slices. With a null engine the method ends there, with the strip hidden and no
// callbacks installed.
void SlicerPanel::onEngineBound (SlicerEngine* engine)
{
    waveformDirty = slicesDirty = true;
    clearSliceSelection();
    sliceDetailPanel.engine = makeInstrumentEngineRef (engine);
    if (engine == nullptr)
        return;
    // Either may run on any thread: each only posts, naming the engine it came from.
    engine->onSampleLoaded = [weak = juce::WeakReference<SlicerPanel> (this), engine] (const juce::String& path) {
        // The engine pointer travels along only to be compared with the live one. The receiving
        // methods do not dereference it, since that engine may be gone by the time the message
        // arrives.
        juce::MessageManager::callAsync ([weak, path, engine] {
            if (auto* panel = weak.get())
                panel->onSampleLoadedAsync (path, engine);
        });
    };
    engine->onSlicesChanged = [weak = juce::WeakReference<SlicerPanel> (this), engine] {
        juce::MessageManager::callAsync ([weak, engine] {
            if (auto* panel = weak.get())
                panel->onSlicesChangedAsync (engine);
        });
    };
    // Comes last, so the callbacks are already in place while the controls are loaded from the
    // engine.
    syncControlsFromEngine();
}

// Runs on the message thread, possibly after the panel has moved on. If engine A posted and the
// panel now shows B, from is A and the live engine is B, so the message is reported and dropped;
// otherwise A's path would appear beside B's sample.
void SlicerPanel::onSampleLoadedAsync (const juce::String& path, const SlicerEngine* from)
{
    if (liveEngine() != from || from == nullptr)
    {
        reportNonstandardCondition ("slicer_stale_sample_callback", "SlicerPanel received onSampleLoaded from a stale processor.",
                                    "path=" + path, "SlicerPanel::setProcessor");
        return;
    }
    waveformDirty = slicesDirty = true;
    setFileLabel (path);
}

// The same test as for samples. Only slicesDirty is set, because new cut points leave the overview
// itself unchanged.
void SlicerPanel::onSlicesChangedAsync (const SlicerEngine* from)
{
    if (liveEngine() != from || from == nullptr)
    {
        reportNonstandardCondition ("slicer_stale_slices_callback", "SlicerPanel received onSlicesChanged from a stale processor.",
                                    {}, "SlicerPanel::setProcessor");
        return;
    }
    slicesDirty = true;
}

// While muted nothing is refreshed, but the dirty flags stay set, so the changes are picked up at
// the first tick after unmuting.
void SlicerPanel::tick (SlicerEngine* engine)
{
    if (isMuted())
        return;
    if (engine != nullptr)
        waveformDisplay.setHasSample (engine->hasSample());
    Virodad::syncMappedKnobsFromProcessor (*this, engine);
    // Waits until the display has been laid out; until then the flag stays set.
    if (waveformDirty && waveformDisplay.getWidth() > 0)
        refreshWaveformFromEngine();
    if (slicesDirty)
        refreshSlicesFromEngine();
    // A position outside 0 to 1, or no engine, is passed on as -1, so the display gets either a
    // valid fraction or that one marker value.
    const float p = engine != nullptr ? engine->playPosition.load() : -1.0f;
    waveformDisplay.setPlayPosition (p >= 0.0f && p <= 1.0f ? p : -1.0f);
}

// Copies the overview under the lock and passes it to the display after release. waveformDirty is
// cleared only at the very end, so each early return leaves the work for a later tick.
void SlicerPanel::refreshWaveformFromEngine()
{
    auto* e = liveEngine();
    if (e == nullptr || !e->hasSample())
        return;
    std::vector<float> minimum, maximum;
    {
        // A busy lock (the audio thread) leaves the flag for the next tick.
        const juce::SpinLock::ScopedTryLockType guard (e->sliceLock);
        // hasSample() is asked again under the lock, since the sample may have changed after the
        // first test.
        if (!guard.isLocked() || !e->hasSample())
            return;
        minimum.assign (e->getOverviewMinimum(), e->getOverviewMinimum() + SlicerWaveformDisplay::overviewBins);
        maximum.assign (e->getOverviewMaximum(), e->getOverviewMaximum() + SlicerWaveformDisplay::overviewBins);
    }
    waveformDisplay.setOverview (minimum.data(), maximum.data(), SlicerWaveformDisplay::overviewBins);
    waveformDirty = false;
}

void SlicerPanel::refreshSlicesFromEngine()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    waveformDisplay.setMarkers (e->getNormalisedMarkers());
    waveformDisplay.setReversedFlags (e->getReversedFlags());
    updateInfoLabel();
    slicesDirty = false;
    if (sliceDetailPanel.isVisible())
    {
        // The selection is held by index. With 8 slices and index 7 selected, a cut that leaves 7
        // slices puts the index out of range, so the strip is closed. Otherwise it reloads its
        // controls and picture.
        if (selectedSlice < e->getSliceCount())
        {
            sliceDetailPanel.refreshFromEngine();
            sliceDetailPanel.updateZoomedWaveform();
        }
        else
            clearSliceSelection();
    }
}

// The strip's engine and sliceIndex are set before its refresh calls, which return without effect
// unless both are valid.
void SlicerPanel::selectSlice (int index)
{
    selectedSlice = index;
    waveformDisplay.setSelectedSlice (index);
    sliceDetailPanel.engine = makeInstrumentEngineRef (liveEngine());
    sliceDetailPanel.sliceIndex = index;
    // Indices start at 0, the title at 1: index 0 shows as "Slice 1".
    sliceDetailPanel.title.setText ("Slice " + juce::String (index + 1), juce::dontSendNotification);
    sliceDetailPanel.refreshFromEngine();
    sliceDetailPanel.updateZoomedWaveform();
    sliceDetailPanel.setVisible (true);
    // Must follow setVisible(), because resized() reads the strip's visibility to decide how much
    // height the waveform gives up. paint() places the divider by it as well.
    resized();
    repaint();
}

// Also sets the strip's own sliceIndex to -1, which makes its editable() return null, so its
// controls stop writing to the engine.
void SlicerPanel::clearSliceSelection()
{
    selectedSlice = -1;
    waveformDisplay.setSelectedSlice (-1);
    sliceDetailPanel.sliceIndex = -1;
    sliceDetailPanel.setVisible (false);
    resized();
    repaint();
}

// Slices are played by note: slice 0 is firstNote, slice 1 the note after it. The listener is
// called first and the previous preview is stopped before the new one starts, so at most one
// preview note is tracked.
void SlicerPanel::audition (int index)
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    if (onBeforeSlicePreview)
        onBeforeSlicePreview();
    if (previewNote >= 0)
        e->previewNoteOff (previewNote);
    previewNote = index + firstNote;
    if (index >= 0 && index < e->getSliceCount())
    {
        // The index is checked before the lock is taken, and the lock is held while the voice
        // starts. previewNoteOff() above is called without it.
        const juce::SpinLock::ScopedLockType guard (e->sliceLock);
        e->startSliceVoice (index + firstNote, 0.8f);
    }
}

void SlicerPanel::onMutedChanged (bool muted)
{
    // An unchanged state causes no repaint.
    if (sliceDetailPanel.muted == muted)
        return;
    sliceDetailPanel.muted = muted;
    sliceDetailPanel.zoomed.setSlotOff (muted);
    sliceDetailPanel.repaint();
}

// Draws only the divider lines. The positions repeat the arithmetic of resized(), so the two
// methods have to be changed together.
void SlicerPanel::paint (juce::Graphics& g)
{
    const int W = juce::jmax (0, getWidth() - 8), H = juce::jmax (0, getHeight() - 8);
    juce::ignoreUnused (H);
    // The divider sits on the row resized left for it: under the info line or the detail band.
    int y = (sliceDetailPanel.isVisible() ? sliceDetailPanel.getBottom() + 5 : infoLabel.getBottom() + 3);
    g.setColour (juce::Colour (0xff2a2a35));
    g.fillRect (4, y, W, 1);
    // Columns start at x = 4 and are c wide with 12 between them, so the middle of the first gap
    // is 4 + c + 6 = c + 10, and that of the second is 4 + 2c + 12 + 6 = 2c + 22.
    const int c = (int) (0.38 * W);
    g.fillRect (c + 10, y + 4, 1, juce::jmax (0, getHeight() - y - 4));
    g.fillRect (2 * c + 22, y + 4, 1, juce::jmax (0, getHeight() - y - 4));
}

// Works from top to bottom: waveform, info line, optional detail band, divider, then three
// columns. Each removal is limited to what is left, so a small panel ends in empty rectangles, not
// negative ones.
void SlicerPanel::resized()
{
    auto area = getLocalBounds().reduced (4);
    const int W = area.getWidth();
    // At the rack's height the strip gives up what the detail band and the controls need.
    const int below = 14 + (sliceDetailPanel.isVisible() ? 96 : 3) + 4 + 79;
    auto row = area.removeFromTop (juce::jmin (area.getHeight(), juce::jlimit (40, 120, area.getHeight() - below)));
    // The 54 is the load button's 50 plus a gap of 4. The button is centred on the waveform's
    // height.
    waveformDisplay.setBounds (row.withWidth (juce::jmax (0, W - 54)));
    loadButton.setBounds (area.getX() + W - 50, row.getCentreY() - 9, 50, 18);
    area.removeFromTop (juce::jmin (area.getHeight(), 3));
    auto info = area.removeFromTop (juce::jmin (area.getHeight(), 11));
    infoLabel.setBounds (info.removeFromRight (juce::jmin (W, 160)));
    fileLabel.setBounds (info);
    if (sliceDetailPanel.isVisible())
    {
        area.removeFromTop (juce::jmin (area.getHeight(), 3));
        auto band = area.removeFromTop (juce::jmin (area.getHeight(), 90));
        // Of a 90-pixel band the strip gets 86, with 2 pixels free above and below.
        sliceDetailPanel.setBounds (band.withTrimmedTop (2).withHeight (juce::jmax (0, band.getHeight() - 4)));
        area.removeFromTop (juce::jmin (area.getHeight(), 3));
    }
    else
        area.removeFromTop (juce::jmin (area.getHeight(), 3));
    area.removeFromTop (juce::jmin (area.getHeight(), 4)); // the divider and its gap
    // The slice and envelope columns take 38 percent each and the output column what remains. A
    // width of 500 gives 190, 190 and 500 - 380 - 24 = 96.
    const int c = (int) (0.38 * W);
    auto sliceColumn = area.removeFromLeft (juce::jmin (area.getWidth(), c));
    area.removeFromLeft (juce::jmin (area.getWidth(), 12));
    auto envelopeColumn = area.removeFromLeft (juce::jmin (area.getWidth(), c));
    area.removeFromLeft (juce::jmin (area.getWidth(), 12));
    auto outputColumn = area;
    using MappedControlHelpers::layoutLabelledControlCentred;

    sliceTitle.setBounds (sliceColumn.removeFromTop (juce::jmin (sliceColumn.getHeight(), 11)));
    sliceColumn.removeFromTop (juce::jmin (sliceColumn.getHeight(), 2));
    auto modeRow = sliceColumn.removeFromTop (juce::jmin (sliceColumn.getHeight(), 20));
    modeLabel.setBounds (modeRow.removeFromLeft (juce::jmin (modeRow.getWidth(), 30)));
    modeRow.removeFromLeft (juce::jmin (modeRow.getWidth(), 2));
    modeBox.setBounds (modeRow.removeFromLeft (juce::jmin (modeRow.getWidth(), 60)));
    modeRow.removeFromLeft (juce::jmin (modeRow.getWidth(), 6));
    divisionLabel.setBounds (modeRow.removeFromLeft (juce::jmin (modeRow.getWidth(), 22)));
    modeRow.removeFromLeft (juce::jmin (modeRow.getWidth(), 2));
    divisionBox.setBounds (modeRow);
    sliceColumn.removeFromTop (juce::jmin (sliceColumn.getHeight(), 5));
    auto knobRow = sliceColumn.removeFromTop (juce::jmin (sliceColumn.getHeight(), 41));
    layoutLabelledControlCentred (knobRow.removeFromLeft (juce::jmin (knobRow.getWidth(), 38)), sensitivityKnob, sensitivityLabel, 30, 11, 0);
    knobRow.removeFromLeft (juce::jmin (knobRow.getWidth(), 4));
    // The toggle keeps its 90 pixels even when less is left, and the excess is split between both
    // sides. With 70 left the shortfall is 20, so it starts 10 further left and ends 10 past the
    // row.
    const int shortfall = juce::jmax (0, 90 - knobRow.getWidth());
    playToEndToggle.setBounds (knobRow.getX() - shortfall / 2, knobRow.getCentreY() - 10, 90, 20);

    envelopeTitle.setBounds (envelopeColumn.removeFromTop (juce::jmin (envelopeColumn.getHeight(), 11)));
    envelopeColumn.removeFromTop (juce::jmin (envelopeColumn.getHeight(), 2));
    auto envRow = envelopeColumn.removeFromTop (juce::jmin (envelopeColumn.getHeight(), 41));
    const int quarter = envRow.getWidth() / 4;
    const std::pair<MappedKnob*, juce::Label*> env[] = {
        {&attackKnob, &attackLabel}, {&decayKnob, &decayLabel}, {&sustainKnob, &sustainLabel}, {&releaseKnob, &releaseLabel}};
    // The first three knobs get a whole quarter and the last one the remainder, so no pixels are
    // lost to rounding: 190 becomes 47, 47, 47 and 49.
    for (int i = 0; i < 4; ++i)
        layoutLabelledControlCentred (i < 3 ? envRow.removeFromLeft (quarter) : envRow, *env[i].first, *env[i].second, 30, 11, 0);

    outputTitle.setBounds (outputColumn.removeFromTop (juce::jmin (outputColumn.getHeight(), 11)));
    outputColumn.removeFromTop (juce::jmin (outputColumn.getHeight(), 2));
    auto outRow = outputColumn.removeFromTop (juce::jmin (outputColumn.getHeight(), 41));
    layoutLabelledControlCentred (outRow.removeFromLeft (juce::jmin (outRow.getWidth(), 38)), masterLevelKnob, masterLevelLabel, 30, 11, 0);
    layoutLabelledControlCentred (outRow.removeFromLeft (juce::jmin (outRow.getWidth(), 38)), pitchShiftKnob, pitchShiftLabel, 30, 11, 0);
}
