/*
 * Builds the sample editor's toolbar, operations sidebar and pitch controls, wires them to the
 * waveform view, and keeps them in step with one clip that is looked up by contentId through
 * contentProvider. No clip pointer is held between calls; shownAudio and shownRate record what the
 * view last took, and getShownClip compares them with the clip to notice replaced audio.
 * setContent clears the state of the previous clip, then readShownClip copies the new one into the
 * view and runs the update methods that enable, show and label the controls. Selection changes
 * reach the ruler, the badge and the info line through updateToolbarState and publishInfoText.
 * Loudness results carry a request number, so an answer for an earlier range or clip is dropped.
 */
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/SampleLevelMeter.h"
#include "editors/sample/WaveformComponent.h"

#include "editors/AppClipboard.h"
#include "editors/ToolbarIcons.h"
#include "editors/sample/SampleInfo.h"
#include "editors/sample/SampleReadouts.h"
#include "engine/Track.h"
#include "engine/TrackContent.h"
#include "theme/ThemePalette.h"
#include "widgets/CommandShortcuts.h"
#include "widgets/ThemedDialog.h"

#include <cmath>
#include <limits>

namespace Virodad
{
namespace
{
constexpr int rowHeight = 24;
constexpr int rowGap = 4;
// The panel takes this margin off every side before laying out its rows, and the sidebar host adds
// it back twice when it works out the panel's height. contentHeight adds the same 16 pixels as a
// literal, so the two have to change together.
constexpr int panelMargin = 8;

struct ButtonText
{
    const char* text;
    const char* tooltip;
};

// The position in this table is the button's identity. buildOperationsPanel binds handlers by
// index, layoutOperationsPanel pairs buttons by index, and the update methods single out 0 and 1
// (need a length), 2 to 4 (need a selection), 9 (needs slice markers) and 11 (its text follows the
// channel count). Inserting or moving an entry means changing all of those places.
constexpr std::array<ButtonText, 12> operationTexts{{
    {"Playtime", "How long the sample plays for, as a multiple of its original length."},
    {"Pitch", "Shift the sample up or down in semitones."},
    {"Trim", "Throw away everything outside the selection."},
    {"Fade In", "Fade the selection up from silence."},
    {"Fade Out", "Fade the selection down to silence."},
    {"Maximize", "Boost the selection (or whole sample) so its loudest peak reaches full scale. Only raises level - "
                 "use the Normalize toggle to also bring down already-hot audio."},
    {"Denoise", "Reduce steady background noise across the sample."},
    {"Scale", "Scale the selection's level by an amount you type."},
    {"Stretch Proj. BPM", "Detect the sample's own tempo and stretch it to the project BPM."},
    {"Clear Slices", "Remove the detected slice markers."},
    {"Reverse", "Reverse the audio in the current selection (or the whole sample if no selection)."},
    {"Convert to mono", "Convert the sample between mono and stereo."},
}};

// Same order as the flags array in updateToggleStates: reverse, DC removal, polarity, normalise. A
// different order here would show one flag's state under another flag's name.
constexpr std::array<ButtonText, 4> toggleTexts{{
    {"Reverse", "Play the sample backwards."},
    {"Remove DC", "Recentre the waveform on zero, which recovers headroom lost to a DC offset."},
    {"Polarity", "Flip the waveform upside down. Inaudible on its own - it matters when layering against another copy."},
    {"Normalize", "Let Amplify also bring down audio that is already hot, instead of only lifting quiet audio."},
}};

// The value serves twice: it is the knob's starting position and the one a double click returns
// to.
struct KnobSetup
{
    const char* name;
    double minimum, maximum, step, value;
    int decimals;
    const char* suffix;
    const char* tooltip;
};

// The indexes are used directly elsewhere: the Apply button reads 0 (Strength), 2 (Drift) and 3
// (Vibrato), and the layout pairs 0 with 2 and 3 with 1. Retune, index 1, is left out of the
// per-note edit because it holds for the whole clip.
constexpr std::array<KnobSetup, 4> knobSetups{{
    {"Strength", 0.0, 1.0, 0.01, 1.0, 2, "", "How far the selected notes pull toward their scale target."},
    {"Retune", 0.0, 400.0, 1.0, 80.0, 0, " ms", "Correction glide speed at note onsets (whole clip)."},
    {"Drift", 0.0, 1.0, 0.01, 0.15, 2, "",
     "How much of the selected notes' slow pitch drift/wobble is removed (vibrato survives - the Vibrato knob controls "
     "how much). 1.0 with Vibrato 0 is the hard-tune robot effect."},
    {"Vibrato", 0.0, 1.0, 0.01, 1.0, 2, "",
     "How much natural vibrato survives Drift removal on the selected notes. 1.0 (default) keeps the vibrato "
     "untouched."},
}};

// One row of two controls: the left one gets half the width less the gap.
void twoColumnRow (juce::Rectangle<int>& area, int height, juce::Component& left, juce::Component& right, bool place)
{
    // The row is taken off the area before the check of place, so a measuring pass uses up exactly
    // the height that a placing pass does. The caller reads the total from how far the area's top
    // has moved.
    auto row = area.removeFromTop (juce::jmin (height, area.getHeight()));
    if (!place)
        return;
    // Whole-number division gives an odd pixel to the right control: a row 201 wide makes (201 -
    // 4) / 2 = 98 on the left, a gap of 4, and 99 on the right.
    const int leftWidth = juce::jmin (row.getWidth(), (row.getWidth() - 4) / 2);
    left.setBounds (row.removeFromLeft (leftWidth));
    row.removeFromLeft (juce::jmin (4, row.getWidth()));
    right.setBounds (row);
}

void oneRow (juce::Rectangle<int>& area, int height, juce::Component& c, bool place)
{
    auto row = area.removeFromTop (juce::jmin (height, area.getHeight()));
    if (place)
        c.setBounds (row);
}
} // namespace

//==============================================================================
void SampleEditorContainer::SampleOperationsPanel::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.rack.bottom);
    g.setColour (palette.border.panel);
    g.drawRect (getLocalBounds(), 1);
}

void SampleEditorContainer::SampleOperationsPanel::resized()
{
    // The container sets layout late in its constructor, so a resize that arrives before then has
    // nothing to place.
    if (layout)
        layout (getLocalBounds().reduced (panelMargin), true);
}

SampleEditorContainer::SampleOperationsSidebarHost::SampleOperationsSidebarHost (juce::Viewport& v,
                                                                                 SampleOperationsPanel& p)
    : viewport (v), panel (p)
{
    addAndMakeVisible (viewport);
    // Measures without placing: the 100000 pixel height keeps the rows from being cut off, and
    // place is false so no control moves. The width of 200 is nominal; the host's resized()
    // measures again at the real width, since the file information's height depends on it.
    contentHeight = [this]
    { return panel.layout ? panel.layout (juce::Rectangle<int> (0, 0, 200, 100000), false) + 16 : 16; };
}

void SampleEditorContainer::SampleOperationsSidebarHost::resized()
{
    viewport.setBounds (getLocalBounds());
    // Room for the scroll bar is given up only when the content is taller than the host. With
    // content 500 high in a host 400 high and 220 wide, a bar 10 thick leaves the panel 210; in a
    // host 600 high the panel gets the full 220.
    const int width = juce::jmax (1, getWidth() - (getHeight() < contentHeight() ? viewport.getScrollBarThickness() : 0));
    const int height = panel.layout ? panel.layout (juce::Rectangle<int> (0, 0, width - 2 * panelMargin, 100000), false)
                                          + 2 * panelMargin
                                    : 0;
    // Keeping the panel's current y leaves the scroll position where it was, and the panel is made
    // at least as tall as the host so that its background fills the sidebar.
    const juce::Rectangle<int> bounds (0, panel.getY(), width, juce::jmax (height, getHeight()));
    // Setting unchanged bounds would not make JUCE call resized(), so rows that were shown or
    // hidden meanwhile would keep their old places. That is why the layout is run by hand in this
    // case.
    if (panel.getBounds() == bounds)
        panel.resized(); // the same size with other controls shown
    else
        panel.setBounds (bounds);
}

//==============================================================================
void SampleEditorContainer::setOverlayTexts (const juce::String& empty, const juce::String& status,
                                             const juce::String& context)
{
    waveform->setOverlayTexts (empty, status, context);
}

void SampleEditorContainer::setViewBackground (juce::Colour colour)
{
    waveform->setBackgroundColour (colour);
}

void SampleEditorContainer::drawSelectionHighlight (juce::Graphics& g, juce::Rectangle<float> span,
                                                    juce::Colour accent, bool darkColourMode, bool dragging)
{
    const auto tint = accent.withMultipliedSaturation (1.5f).withMultipliedBrightness (0.75f);
    // Dragging is tested first, so a drag gets the strongest tint, 0.3, in either colour mode; at
    // rest it is 0.2 with darkColourMode and 0.28 without.
    g.setColour (tint.withAlpha (dragging ? 0.3f : darkColourMode ? 0.2f : 0.28f));
    g.fillRect (span);
}

// The three build methods come before showViewModeControls and the update calls at the end,
// because those dereference buttons, toggles and knobs that exist only once they are built. A
// cachedLufs of minus infinity means that no loudness has been measured. With no clip set yet, the
// closing updates leave the clip-dependent controls disabled.
SampleEditorContainer::SampleEditorContainer()
    : waveform (std::make_unique<WaveformComponent>()),
      waveViewport (*waveform),
      levelMeter (std::make_unique<SampleLevelMeter>()),
      cachedLufs (-std::numeric_limits<float>::infinity())
{
    registerSampleEditorCommands();
    buildToolbar();
    buildOperationsPanel();
    buildPitchGroup();
    showViewModeControls();
    operationsPanel.layout = [this] (juce::Rectangle<int> area, bool place) { return layoutOperationsPanel (area, place); };
    opsViewport.setScrollBarsShown (true, false);
    opsViewport.setSingleStepSizes (16, 16);
    // False keeps ownership with the editor: operationsPanel is a member, and the viewport must
    // not delete it.
    opsViewport.setViewedComponent (&operationsPanel, false);

    addAndMakeVisible (toolbarStrip);
    addAndMakeVisible (loopBar);
    addAndMakeVisible (waveViewport);
    addAndMakeVisible (*levelMeter);
    addAndMakeVisible (scrollBar);
    addAndMakeVisible (zoomStrip);
    addAndMakeVisible (zoomToFitButton);
    scrollBar.setAutoHide (false);
    scrollBar.addListener (this);
    zoomStrip.setLookAndFeel (&zoomStripLook);
    zoomStrip.setRange (0.0, 1.0, 0.0);
    zoomStrip.setTooltip ("Horizontal zoom");
    zoomStrip.onValueChange = [this] { setZoomFromStrip (zoomStrip.getValue()); };
    // Sends the strip's mouse events to this editor's mouseDown as well, which is how a right
    // click on the strip opens the zoom menu. The destructor takes the listener off again.
    zoomStrip.addMouseListener (this, false);
    zoomToFitButton.onClick = [this] { toggleZoomToSelection(); };
    waveViewport.onVisibleRangeChanged = [this] (double a, double b) { visibleRangeChanged (a, b); };
    waveViewport.onWheel = [this] (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    { return handleViewportWheel (e, wheel); };
    // The gesture's position is converted to the viewport's own coordinates, since the event may
    // belong to a child whose origin has scrolled away from the viewport's left edge.
    waveViewport.onMagnify = [this] (const juce::MouseEvent& e, float scale)
    { zoomBy (scale, e.getEventRelativeTo (&waveViewport).position.x); };
    loopBar.snap = 0.0;
    loopBar.timeRulerProvider = [this] { return makeTimeRuler(); };
    loopBar.onLoopRangeChanged = [this] (double a, double b, bool dragging) { handleRulerRange (a, b, dragging); };
    updateZoomSlider();
    updateViewSize();
    updateScrollBar();
    waveform->snapSelection = [this] (double a, double b) { return snapSelection (a, b); };
    waveform->beatGridProvider = [this]
    {
        const auto ruler = makeTimeRuler();
        // The last field is true for snap mode 2, the "Snap: Grid" entry, which is why the snap
        // selector repaints the waveform when it changes.
        return WaveformComponent::BeatGrid{ruler.secondsPerBeat, ruler.beatsPerBar, ruler.beatOffset, snapMode == 2};
    };
    waveform->onHover = [this] (double seconds, double frequency)
    {
        hoverSeconds = seconds;
        hoverFrequency = frequency;
        publishInfoText();
    };
    waveform->hoverTextProvider = [this] (double seconds, float y)
    {
        // The same read-out the info line gives for the pointer.
        auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
        // The clip is looked up directly here and not through getShownClip, which may reload the
        // view and call onShownAudioChanged as a side effect. A missing clip or one without
        // samples gives an empty text.
        if (clip == nullptr || clip->processedAudio->getNumSamples() == 0)
            return juce::String();
        // The beat handed over is the clip's start less its content offset, so a clip at beat 8
        // with an offset of 2 passes 6. A negative answer from frequencyAtY is raised to 0.
        return makeCursorInfoText (seconds, clip->sampleRate, clip->processedAudio->getNumSamples(), secondsPerBeat(),
                                   clip->startBeat - clip->contentStartOffset, beatsPerBar(),
                                   juce::jmax (0.0, waveform->frequencyAtY (y)));
    };
    waveform->onHandleDrag = [this] (int mode, const ClipHandleValues& values, bool final)
    { handleDragged (mode, values, final); };
    waveform->onSliceMarkersChanged = [this] (const std::vector<int>& markers)
    {
        // commitSliceMarkers takes no arguments, so the member has to hold the new markers before
        // it is called.
        sliceMarkers = markers;
        commitSliceMarkers();
    };
    waveform->onSelectionChanged = [this] (double a, double b, bool final)
    {
        // Reports that arrive while applyingSelection is set are dropped. Without this, a
        // selection being put into the view could come back here and be applied a second time.
        if (applyingSelection)
            return;
        // Moves during a drag go to setSelectionRange; the report that ends the drag goes to
        // setSelectionAndNotify, so one drag gives one notification from here and not one for each
        // mouse move.
        if (final)
            setSelectionAndNotify (a, b);
        else
            setSelectionRange (a, b);
    };
    confirmOverwrite = [this] (const juce::File& file, std::function<void (bool)> done)
    { ThemedDialog::confirmOverwrite (file, std::move (done), this, "Overwrite"); };
    showWriteError = [this] (const juce::String& title, const juce::String& message)
    { ThemedDialog::showMessage (title, message, this); };
    // This is a copy of the function as it is now; replacing showWriteError later does not change
    // showNotice.
    showNotice = showWriteError;
    // The chooser lives in the editor, so its answer never outlives it.
    chooseFileToOpen = [this] (const juce::File& start, std::function<void (const juce::File&)> chosen)
    {
        openChooser = std::make_unique<juce::FileChooser> ("Open Audio File...", start,
                                                           "*.wav;*.mp3;*.flac;*.ogg;*.aif;*.aiff");
        // A cancelled dialog calls back too, and getResult is then an empty juce::File, so whoever
        // passes chosen has to test for that.
        openChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [chosen] (const juce::FileChooser& c) { chosen (c.getResult()); });
    };
    chooseFileToSave = [this] (const juce::String& title, const juce::File& suggested,
                               std::function<void (const juce::File&)> chosen)
    {
        // Opening and saving share one member, so starting either dialog destroys a chooser that
        // is still open. JUCE needs the chooser object alive until its callback has run, which is
        // why it cannot be a local.
        openChooser = std::make_unique<juce::FileChooser> (title, suggested, "*.wav;*.flac;*.ogg;*.mp3");
        openChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                  [chosen] (const juce::FileChooser& c) { chosen (c.getResult()); });
    };
    setWantsKeyboardFocus (true);
    updateToggleStates();
    updateClipButtons();
    updateToolbarState();
}

// Background work ends before anything it could report to is torn down, and listeners and
// look-and-feels are detached while both sides still exist.
SampleEditorContainer::~SampleEditorContainer()
{
    opsPreview = {}; // nothing is rolled back while the editor goes
    pitchJob.reset(); // cancels and joins
    loudnessWorker.stop();
    zoomStrip.removeMouseListener (this);
    scrollBar.removeListener (this);
    // zoomStripLook and knobLook belong to this editor as well. JUCE expects no component to refer
    // to a look-and-feel when it is destroyed, so the strip and the knobs let go of theirs here
    // and the order of the members does not matter.
    zoomStrip.setLookAndFeel (nullptr);
    for (auto& knob : pitchKnobs)
        knob->setLookAndFeel (nullptr);
    opsViewport.setViewedComponent (nullptr, false);
}

void SampleEditorContainer::mouseDown (const juce::MouseEvent& e)
{
    // Events come both from the editor itself and from the zoom strip it listens to;
    // eventComponent tells them apart. Left clicks on the strip match neither branch, because the
    // slider deals with them itself.
    if (e.eventComponent == &zoomStrip && e.mods.isPopupMenu())
        showZoomBarMenu();
    else if (e.eventComponent == this)
        grabKeyboardFocus(); // the editor's keys work after a click beside its controls
}

void SampleEditorContainer::ToolbarDivider::paint (juce::Graphics& g)
{
    drawToolbarDivider (g, *this);
}

void SampleEditorContainer::buildToolbar()
{
    toolbarStrip.addAndMakeVisible (playButton);
    playButton.onClick = [this]
    {
        if (onPlaySample)
            onPlaySample();
    };

    for (auto* tool : {&rectTool, &sliceTool})
    {
        // With this set, JUCE flips the button's state before onClick runs. A click on the lit
        // tool would therefore turn it off, which is why both handlers write the two states
        // explicitly.
        tool->setClickingTogglesState (true);
        toolbarStrip.addAndMakeVisible (*tool);
    }
    rectTool.setTooltip ("Drag to select a timeframe");
    sliceTool.setTooltip ("Click anywhere inside a slice to select that slice's range");
    rectTool.setToggleState (true, juce::dontSendNotification);
    rectTool.onClick = [this]
    {
        // One tool is always on: a click on the lit one leaves it lit.
        rectTool.setToggleState (true, juce::dontSendNotification);
        sliceTool.setToggleState (false, juce::dontSendNotification);
        waveform->setSliceSelectMode (false);
    };
    sliceTool.onClick = [this]
    {
        // The buttons show the current tool until the popup switches it.
        sliceTool.setToggleState (waveform->isSliceSelectMode(), juce::dontSendNotification);
        rectTool.setToggleState (!waveform->isSliceSelectMode(), juce::dontSendNotification);
        showSlicePopup();
    };

    fileButton.setTooltip ("File operations: open, save and export");
    fileButton.onClick = [this] { showFileMenu(); };
    toolbarStrip.addAndMakeVisible (fileButton);

    cutButton.setTooltip ("Cut selection");
    copyButton.setTooltip ("Copy selection");
    pasteButton.setTooltip ("Paste audio at cursor");
    // Named in the property the tooltips read, so they show the bound keys.
    setCommandIdProperty (cutButton, "sample.cut");
    setCommandIdProperty (copyButton, "sample.copy");
    setCommandIdProperty (pasteButton, "sample.paste");
    // The toolbar is brought up to date after the clipboard action and not before, because Paste
    // is enabled from what the application clipboard holds by then.
    cutButton.onClick = [this] { cutSelection(); updateToolbarState(); };
    copyButton.onClick = [this] { copySelection(); updateToolbarState(); };
    pasteButton.onClick = [this] { pasteClipboardAudio(); updateToolbarState(); };
    for (auto* b : {&cutButton, &copyButton, &pasteButton})
        toolbarStrip.addAndMakeVisible (*b);
    for (auto& d : dividers)
        toolbarStrip.addAndMakeVisible (d);
    applyToolbarIcons();

    viewSelector.addItemList ({"Waveform", "Spectrogram", "Pitch"}, 1);
    viewSelector.setSelectedId (1, juce::dontSendNotification);
    viewSelector.setTooltip ("Visualizer: waveform, spectrogram, or pitch editing");
    viewSelector.onChange = [this]
    {
        const int id = viewSelector.getSelectedId();
        // The view has to be in its new mode before applyViewMode, which decides from
        // waveform->getViewMode() which controls to show. The item ids are 1 waveform, 2
        // spectrogram and 3 pitch; an id other than 2 or 3 falls back to the waveform.
        waveform->setViewMode (id == 2 ? WaveformComponent::spectrogramMode
                                      : id == 3 ? WaveformComponent::pitchMode : WaveformComponent::waveformMode);
        applyViewMode();
        if (id == 3)
        {
            // The record may have changed (an undo) while another view was shown.
            syncPitchControlsFromClip();
            startPitchAnalysisIfNeeded();
            refreshPitchLane();
        }
    };
    snapSelector.addItemList ({"Snap: Off", "Snap: Grid", "Snap: Zero crossing", "Snap: Markers"}, 1);
    // Chosen without a notification, so onChange does not run and snapMode keeps the value it was
    // declared with. That value has to stand for the same entry, id 3, or the box and the snapping
    // would disagree until the first change.
    snapSelector.setSelectedId (3, juce::dontSendNotification);
    snapSelector.setTooltip ("What a drag's selection endpoints snap to when you release: nothing, the bar/beat grid, "
                             "the nearest zero-crossing (no clicks on cut/fade/copy), or the slice markers.");
    snapSelector.onChange = [this]
    {
        snapMode = snapSelector.getSelectedId();
        waveform->repaint();
    };
    toolbarStrip.addAndMakeVisible (viewSelector);
    toolbarStrip.addAndMakeVisible (snapSelector);

    clipName.onRename = [this] (const juce::String& name)
    {
        if (onRenamed)
            onRenamed (name);
    };
    toolbarStrip.addAndMakeVisible (clipName);
}

void SampleEditorContainer::buildOperationsPanel()
{
    opsTitle.setText ("Sample Ops", juce::dontSendNotification);
    ThemedDialog::styleLabel (opsTitle, 2);
    operationsPanel.addAndMakeVisible (opsTitle);
    // Each button takes its texts from the same index of operationTexts, so the button array must
    // not be longer than that table. The handlers are bound below, once every button exists.
    for (size_t i = 0; i < operationButtons.size(); ++i)
    {
        auto& b = operationButtons[i];
        b = std::make_unique<ThemedControls::Button> (operationTexts[i].text);
        b->setTooltip (operationTexts[i].tooltip);
        operationsPanel.addAndMakeVisible (*b);
    }
    for (size_t i = 0; i < playbackToggles.size(); ++i)
    {
        auto& t = playbackToggles[i];
        t = std::make_unique<ThemedControls::Checkbox> (toggleTexts[i].text);
        t->setTooltip (toggleTexts[i].tooltip);
        ThemedDialog::styleToggleButton (*t);
        // The four boxes share one handler, so a click applies the flags as a set.
        t->onClick = [this] { applyPlaybackFlags(); };
        operationsPanel.addAndMakeVisible (*t);
    }
    operationsPanel.addAndMakeVisible (infoView);

    // With no valid selection the pair is (0, 0), an empty range, which Maximize and Reverse pass
    // on to mean the whole sample, as their tooltips promise. The fades do not use it: without a
    // selection they do nothing.
    const auto wholeOrSelection = [this] { return hasValidSelection() ? getSelection() : std::pair (0.0, 0.0); };
    operationButtons[0]->onClick = [this] { showPlaytimePopup(); };
    operationButtons[1]->onClick = [this] { showPitchPopup(); };
    operationButtons[2]->onClick = [this] { trimToSelection(); };
    operationButtons[3]->onClick = [this]
    {
        if (hasValidSelection())
            applySampleEditOp ({SampleEditOp::fadeIn, selectionStart, selectionEnd, 0.0f, 0}, "Fade in");
    };
    operationButtons[4]->onClick = [this]
    {
        if (hasValidSelection())
            applySampleEditOp ({SampleEditOp::fadeOut, selectionStart, selectionEnd, 0.0f, 0}, "Fade out");
    };
    operationButtons[5]->onClick = [this, wholeOrSelection]
    {
        if (auto* clip = getShownClip())
        {
            const auto [a, b] = wholeOrSelection();
            // The clip's gain is applied on top of the edited audio, so the target is lowered to
            // leave room for it: a gain of 2 gives 0.99 / 2 = 0.495, which plays at 0.99. A gain
            // below 1 counts as 1, so the target never rises above 0.99.
            applySampleEditOp ({SampleEditOp::maximize, a, b, 0.99f / juce::jmax (clip->sampleGain, 1.0f), 0},
                               "Maximize");
        }
    };
    operationButtons[6]->onClick = [this] { showDenoisePopup(); };
    operationButtons[7]->onClick = [this] { showScalePopup(); };
    operationButtons[8]->onClick = [this] { stretchToProjectBpm(); };
    operationButtons[9]->onClick = [this] { clearSlices(); };
    operationButtons[10]->onClick = [this, wholeOrSelection]
    {
        const auto [a, b] = wholeOrSelection();
        applySampleEditOp ({SampleEditOp::reverse, a, b, 0.0f, 0}, "Reverse");
    };
    operationButtons[11]->onClick = [this]
    {
        if (auto* clip = getShownClip())
        {
            // The direction is read from the clip at the moment of the click and not from the
            // button's text, so both agree with the current channel count: one channel goes to
            // stereo, two or more to mono.
            const bool mono = clip->processedAudio->getNumChannels() < 2;
            applySampleEditOp ({mono ? SampleEditOp::toStereo : SampleEditOp::toMono, 0.0, 0.0, 0.0f, 0},
                               mono ? "Convert to stereo" : "Convert to mono");
        }
    };
}

// The controls here are added with addChildComponent, which leaves them hidden.
// showViewModeControls shows the title and the selectors in the pitch view, and
// updatePitchSelectionControls looks after the parts that depend on selected notes.
void SampleEditorContainer::buildPitchGroup()
{
    pitchTitle.setText ("Pitch editor", juce::dontSendNotification);
    ThemedDialog::styleLabel (pitchTitle, 2);
    pitchHint.setText ("Select notes to edit (Ctrl+A = all)", juce::dontSendNotification);
    pitchHint.setFont (juce::Font (12.0f));
    pitchHint.setJustificationType (juce::Justification::centred);
    pitchHint.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.55f));
    operationsPanel.addChildComponent (pitchTitle);
    operationsPanel.addChildComponent (pitchHint);
    tunerReadout.setFont (juce::Font (12.0f));
    tunerReadout.setJustificationType (juce::Justification::centred);
    tunerReadout.setColour (juce::Label::textColourId, ThemePalette::instance().text.bright);
    operationsPanel.addChildComponent (tunerReadout);

    constexpr std::array<ButtonText, 3> styles{{
        {"Natural", "Gentle correction: notes pull mostly to pitch, natural movement and vibrato stay."},
        {"Tight", "Full correction with most movement smoothed; vibrato slightly tamed."},
        {"Hard", "The hard-tune robot effect: everything snapped flat, instant retune."},
    }};
    constexpr std::array<std::array<double, 4>, 3> styleValues{{{0.8, 120.0, 0.4, 1.0}, {1.0, 60.0, 0.7, 0.8},
                                                                {1.0, 0.0, 1.0, 0.0}}}; // strength, retune, drift, vibrato
    for (size_t i = 0; i < styleButtons.size(); ++i)
    {
        styleButtons[i] = std::make_unique<ThemedControls::Button> (styles[i].text);
        styleButtons[i]->setTooltip (styles[i].tooltip);
        // The preset takes its arguments in another order than the table: strength, drift,
        // vibrato, then retune. "Tight", stored as 1.0, 60, 0.7, 0.8, is passed as 1.0, 0.7, 0.8,
        // 60. The row is copied into the lambda because the table is local to this method.
        styleButtons[i]->onClick = [this, values = styleValues[i]]
        { applyPitchStylePreset ((float)values[0], (float)values[2], (float)values[3], (float)values[1]); };
        operationsPanel.addChildComponent (*styleButtons[i]);
    }
    keySelector.addItemList ({"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}, 1);
    keySelector.setSelectedId (1, juce::dontSendNotification);
    keySelector.setTooltip ("Key for correct-to-scale (ignored for Chromatic).");
    scaleSelector.addItemList ({"Chromatic", "Major", "Minor"}, 1);
    scaleSelector.setSelectedId (1, juce::dontSendNotification);
    scaleSelector.setTooltip ("Correction targets: nearest scale tone of the chosen key/scale.");
    operationsPanel.addChildComponent (keySelector);
    operationsPanel.addChildComponent (scaleSelector);

    for (size_t i = 0; i < pitchKnobs.size(); ++i)
    {
        const auto& setup = knobSetups[i];
        auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        knob->setRange (setup.minimum, setup.maximum, setup.step);
        // Set without a notification, so that filling in the default does not count as an edit by
        // the user.
        knob->setValue (setup.value, juce::dontSendNotification);
        knob->setDoubleClickReturnValue (true, setup.value);
        knob->setNumDecimalPlacesToDisplay (setup.decimals);
        knob->setTextValueSuffix (setup.suffix);
        knob->setTooltip (setup.tooltip);
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 16);
        knob->setLookAndFeel (&knobLook);
        auto label = std::make_unique<juce::Label> (juce::String(), setup.name);
        ThemedDialog::styleLabel (*label, 0);
        label->setJustificationType (juce::Justification::centred);
        operationsPanel.addChildComponent (*knob);
        operationsPanel.addChildComponent (*label);
        pitchKnobs[i] = std::move (knob);
        pitchKnobLabels[i] = std::move (label);
    }
    // Has to follow the loop: styleKnobs dereferences every knob.
    styleKnobs();

    constexpr std::array<ButtonText, 3> actions{{
        {"Apply pitch correction", "Tune the SELECTED notes using the current Strength/Drift/Vibrato settings. One "
                                   "undoable step. Ctrl+A selects all."},
        {"Reset changes", "Reset the SELECTED notes to their original pitch (with every note selected, the whole "
                          "correction is cleared). Undoable."},
        {"Create MIDI track", "Create a new instrument track with a Notes clip replicating the SELECTED voice notes "
                              "(e.g. to double the vocal with a pad). Ctrl+A selects all."},
    }};
    for (size_t i = 0; i < pitchActionButtons.size(); ++i)
    {
        pitchActionButtons[i] = std::make_unique<ThemedControls::Button> (actions[i].text);
        pitchActionButtons[i]->setTooltip (actions[i].tooltip);
        operationsPanel.addChildComponent (*pitchActionButtons[i]);
    }
    pitchActionButtons[0]->onClick = [this]
    {
        // The knob positions are read once at the click and captured by value, so all selected
        // notes get the same settings. The Drift knob is stored in the note as flatten, and
        // Vibrato as vibratoKeep.
        const auto strength = (float)pitchKnobs[0]->getValue(), flatten = (float)pitchKnobs[2]->getValue(),
                   vibrato = (float)pitchKnobs[3]->getValue();
        applyToSelectedPitchNotes ([=] (PitchRenderPlan::Note& n)
                                   {
                                       n.strength = strength;
                                       n.flatten = flatten;
                                       n.vibratoKeep = vibrato;
                                   },
                                   true);
    };
    pitchActionButtons[1]->onClick = [this] { resetPitchChanges(); };
    pitchActionButtons[2]->onClick = [this] { createMidiTrackFromSelectedNotes(); };
    wirePitchKnobs();
    wirePitchLane();
    // Shared by the key and scale boxes. A change made while loadingPitchControls is set does
    // nothing. Otherwise existing pitch edits are committed again with the new targets, while a
    // clip without such edits just has its lane refreshed, so trying out keys there commits
    // nothing.
    const auto targetsChanged = [this]
    {
        if (loadingPitchControls)
            return;
        if (hasPitchEditsToCommit())
            commitPitchEdits();
        else
            refreshPitchLane();
    };
    keySelector.onChange = targetsChanged;
    scaleSelector.onChange = targetsChanged;
}

void SampleEditorContainer::styleKnobs()
{
    // The rotary fill is the look-and-feel's; the rest follows the palette.
    const auto& palette = ThemePalette::instance();
    knobLook.applyThemePalette();
    for (auto& knob : pitchKnobs)
    {
        knob->setColour (juce::Slider::rotarySliderOutlineColourId, palette.knob.arcBackground);
        knob->setColour (juce::Slider::thumbColourId, palette.knob.sliderThumb);
        knob->setColour (juce::Slider::textBoxTextColourId, palette.text.label);
        knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    }
}

void SampleEditorContainer::applyToolbarIcons()
{
    // The colour is painted into the images when they are loaded, so they cannot follow a theme by
    // themselves; lookAndFeelChanged calls this method again to rebuild them.
    const auto colour = ThemePalette::instance().text.bright;
    const auto icon = [colour] (const char* resourceId, const char* fileName)
    { return tintToolbarIcon (loadToolbarIcon (resourceId, fileName), colour); };
    setToolbarIconImages (rectTool, icon ("select_rect_png", "select_rect.png"), 0.6f);
    setToolbarIconImages (sliceTool, icon ("select_slice_png", "select_slice.png"), 0.6f);
    setToolbarIconImages (fileButton, icon ("save_png", "save.png"), 0.6f);
    setToolbarIconImages (cutButton, icon ("cut_png", "cut.png"), 0.5f);
    setToolbarIconImages (copyButton, icon ("copy_png", "copy.png"), 0.5f);
    setToolbarIconImages (pasteButton, icon ("paste_png", "paste.png"), 0.5f);
    refreshPlaySampleButton();
}

void SampleEditorContainer::setPlaySampleIcons (const juce::Image& play, const juce::Image& stop)
{
    playImage = play;
    stopImage = stop;
    refreshPlaySampleButton();
}

void SampleEditorContainer::setPreviewing (bool isPreviewing)
{
    // An unchanged state returns early, so a host may report it as often as it likes without the
    // button being redrawn.
    if (previewing == isPreviewing)
        return;
    previewing = isPreviewing;
    refreshPlaySampleButton();
}

void SampleEditorContainer::refreshPlaySampleButton()
{
    showPlayButtonState (playButton, previewing, playImage, stopImage, "Play sample");
}

void SampleEditorContainer::lookAndFeelChanged()
{
    // A theme change: the knobs' private look-and-feel takes the new palette,
    // the icons its text colour, the file information its label styles.
    applyToolbarIcons();
    styleKnobs();
    infoView.applyTheme();
    for (auto& knob : pitchKnobs)
        knob->repaint();
}

void SampleEditorContainer::visibilityChanged()
{
    // The application clipboard may have been filled while the editor was hidden. Coming back into
    // view is the moment to read it again, so that Paste shows the right state.
    if (isVisible())
        updateToolbarState();
}

void SampleEditorContainer::showViewModeControls()
{
    const bool pitch = waveform->getViewMode() == WaveformComponent::pitchMode;
    opsTitle.setVisible (!pitch);
    // Clear Slices is the one operation that also needs something to work on: it stays hidden
    // while there are no markers, and updateToolbarState applies the same rule when markers come
    // or go.
    for (size_t i = 0; i < operationButtons.size(); ++i)
        operationButtons[i]->setVisible (!pitch && (i != 9 || !sliceMarkers.empty()));
    for (auto& t : playbackToggles)
        t->setVisible (!pitch);
    infoView.setVisible (!pitch);
    for (juce::Component* c : {(juce::Component*)&pitchTitle, (juce::Component*)&keySelector, (juce::Component*)&scaleSelector})
        c->setVisible (pitch);
    // The hint and the note controls follow the selection in the pitch view.
    updatePitchSelectionControls();
    // Showing or hiding controls does not move the others. The sidebar is laid out again so that
    // hidden rows give up their space and the panel gets its new height.
    sidebarHost.resized();
}

// Serves two purposes: with place false it just adds up the height, with place true it also sets
// the bounds. Both passes must go through the same rows and gaps, or the panel's height would not
// match its content. In the pitch view the title and the two selectors take 22 + 4 + 24 + 4 + 24 +
// 4 = 82 pixels; the hint or tuner row adds 44, and the note controls another 300, which makes
// 426.
int SampleEditorContainer::layoutOperationsPanel (juce::Rectangle<int> area, bool place)
{
    const int top = area.getY();
    const auto gap = [&area] (int height) { area.removeFromTop (juce::jmin (height, area.getHeight())); };
    if (waveform->getViewMode() == WaveformComponent::pitchMode)
    {
        oneRow (area, 22, pitchTitle, place);
        gap (rowGap);
        oneRow (area, rowHeight, keySelector, place);
        gap (rowGap);
        oneRow (area, rowHeight, scaleSelector, place);
        gap (rowGap);
        // The tuner read-out takes the hint's place once notes are selected.
        if (pitchHint.isVisible() || tunerReadout.isVisible())
        {
            oneRow (area, 40, pitchHint.isVisible() ? pitchHint : tunerReadout, place);
            gap (rowGap);
        }
        // The first style button's visibility decides for the styles, the knobs and the actions
        // together, so these have to be shown and hidden as one group.
        if (styleButtons[0]->isVisible())
        {
            auto row = area.removeFromTop (juce::jmin (rowHeight, area.getHeight()));
            if (place)
            {
                // The last button takes what the division leaves: a row of 184 gives (184 - 8) / 3
                // = 58 for the first two and 184 - 2 * (58 + 4) = 60 for the third.
                const int w = (row.getWidth() - 8) / 3;
                for (size_t i = 0; i < styleButtons.size(); ++i)
                {
                    styleButtons[i]->setBounds (i + 1 < styleButtons.size() ? row.removeFromLeft (juce::jmin (w, row.getWidth())) : row);
                    row.removeFromLeft (juce::jmin (4, row.getWidth()));
                }
            }
            // Knobs in pairs: Strength | Drift, then Vibrato | Retune; each name above its knob.
            for (const auto& [left, right] : {std::pair<size_t, size_t> (0, 2), std::pair<size_t, size_t> (3, 1)})
            {
                gap (rowGap);
                auto pair = area.removeFromTop (juce::jmin (92, area.getHeight()));
                if (place)
                {
                    // Once the left cell and the gap are taken off, what remains of pair is the
                    // right cell. Each cell of 92 pixels then splits into 16 for the name and 76
                    // for the knob with its text box.
                    auto leftCell = pair.removeFromLeft (juce::jmin (pair.getWidth(), (pair.getWidth() - 4) / 2));
                    pair.removeFromLeft (juce::jmin (4, pair.getWidth()));
                    for (auto [cell, k] : {std::pair (leftCell, left), std::pair (pair, right)})
                    {
                        pitchKnobLabels[k]->setBounds (cell.removeFromTop (juce::jmin (16, cell.getHeight())));
                        pitchKnobs[k]->setBounds (cell);
                    }
                }
            }
            for (auto& b : pitchActionButtons)
            {
                gap (rowGap);
                oneRow (area, rowHeight, *b, place);
            }
        }
        return area.getY() - top;
    }

    oneRow (area, 22, opsTitle, place);
    // Trim | Reverse, Fade In | Fade Out, Maximize | Denoise, Scale | Stretch, Playtime | Pitch.
    for (const auto& [left, right] : {std::pair<size_t, size_t> (2, 10), {3, 4}, {5, 6}, {7, 8}, {0, 1}})
    {
        gap (rowGap);
        twoColumnRow (area, rowHeight, *operationButtons[left], *operationButtons[right], place);
    }
    // Visibility, not the marker list, decides whether this row takes up space, so whoever changes
    // it must lay out the sidebar again.
    if (operationButtons[9]->isVisible())
    {
        gap (rowGap);
        oneRow (area, rowHeight, *operationButtons[9], place);
    }
    gap (rowGap);
    oneRow (area, rowHeight, *operationButtons[11], place);
    gap (6);
    for (size_t i = 0; i < playbackToggles.size(); ++i)
    {
        if (i > 0)
            gap (2);
        oneRow (area, rowHeight, *playbackToggles[i], place);
    }
    gap (12);
    // The information's height depends on the width, so measuring and placing have to use the same
    // one. The rows and gaps above it come to 310 pixels, or 338 with Clear Slices shown.
    const int infoHeight = infoView.getPreferredHeight (area.getWidth());
    oneRow (area, infoHeight, infoView, place);
    return area.getY() - top;
}

// Expects the waveform to be in its new mode already, because showViewModeControls and
// updateToolbarState read it from there. The toolbar step also leaves slice selection when the new
// view is the pitch view.
void SampleEditorContainer::applyViewMode()
{
    showViewModeControls();
    updatePitchSelectionControls();
    updateToolbarState();
    updateTunerReadout();
}

void SampleEditorContainer::setPitchViewAllowed (bool allowed)
{
    if (allowed == pitchViewAllowed)
        return;
    pitchViewAllowed = allowed;
    // The selected id is saved first, since clearing the list loses it. Pitch keeps id 3 when it
    // is added back, so the view selector's onChange works with either list.
    const int previous = viewSelector.getSelectedId();
    viewSelector.clear (juce::dontSendNotification);
    viewSelector.addItemList ({"Waveform", "Spectrogram"}, 1);
    if (allowed)
        viewSelector.addItem ("Pitch", 3);
    viewSelector.setTooltip (allowed ? "Visualizer: waveform, spectrogram, or pitch editing"
                                     : "Visualizer: waveform or spectrogram");
    if (previous == 3 && !allowed)
    {
        // The box is changed without a notification, so the steps that onChange would have taken
        // are done here by hand: first the waveform's mode, then the controls that read it.
        viewSelector.setSelectedId (1, juce::dontSendNotification);
        waveform->setViewMode (WaveformComponent::waveformMode);
        applyViewMode();
        return;
    }
    // The id is 0 when nothing was selected; the first entry then takes over so that the box is
    // not left blank.
    viewSelector.setSelectedId (previous > 0 ? previous : 1, juce::dontSendNotification);
}

void SampleEditorContainer::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.browser.background);
    g.setColour (palette.app.pluginWindow.background);
    g.fillRect (getLocalBounds().removeFromTop (toolbarHeight));
}

void SampleEditorContainer::setShowPlayButton (bool shown)
{
    if (shown == showPlayButton)
        return;
    showPlayButton = shown;
    resized();
}

void SampleEditorContainer::setShowClipHandles (bool shown) { waveform->setShowClipHandles (shown); }

// An empty answer means that no placeholder is painted. A sample clip counts even while it has no
// audio, because getShownClip is called with false; the text is for an editor with no sample clip
// at all.
juce::String SampleEditorContainer::getEmptyStateText()
{
    // A host that gives the view an empty text has the view say it.
    if (getShownClip (false) != nullptr || waveform->getEmptyText().isNotEmpty())
        return {};
    return emptyStateText.isNotEmpty() ? emptyStateText : juce::String ("Select a sample clip to view waveform");
}

void SampleEditorContainer::setEmptyStateText (const juce::String& text)
{
    if (text == emptyStateText)
        return;
    emptyStateText = text;
    if (getShownClip (false) == nullptr)
        repaint();
}

void SampleEditorContainer::setCompactStyle (bool compact)
{
    if (compact == compactStyle)
        return;
    compactStyle = compact;
    if (getShownClip (false) == nullptr)
        repaint();
}

namespace
{
// The strip at the waveform's bottom right where the selection badge sits.
juce::Rectangle<int> badgeStrip (juce::Rectangle<int> wave) { return {wave.getX(), wave.getBottom() - 36, wave.getWidth(), 16}; }
} // namespace

void SampleEditorContainer::paintOverChildren (juce::Graphics& g)
{
    // The toolbar is left out, so the placeholder and the drop tint never cover its buttons. The
    // layers below are painted in order: the badge first, then the placeholder, the drop hint and
    // the focus outline, and each may cover the ones before it.
    auto below = getLocalBounds().withTrimmedTop (juce::jmin (toolbarHeight, getHeight()));
    if (getShownClip() != nullptr && hasValidSelection())
    {
        // The selection's span (and its loudness once measured) over the waveform.
        const auto text = makeSelectionText (selectionStart, selectionEnd, lufsStart, lufsEnd, cachedLufs);
        const juce::Font font (11.0f);
        const auto strip = badgeStrip (waveViewport.getBounds());
        // The text gets 12 pixels of padding, and the badge stops 4 pixels short of the strip's
        // right edge. A text 90 wide in a strip from 0 to 300 makes a badge of 102 that runs from
        // 194 to 296; a long text is limited to the strip's width less 4 and cut with an ellipsis.
        const int w = juce::jmin (strip.getWidth() - 4, juce::roundToInt (font.getStringWidthFloat (text)) + 12);
        const auto badge = juce::Rectangle<int> (strip.getRight() - 4 - w, strip.getY(), w, strip.getHeight());
        if (!badge.isEmpty() && text.isNotEmpty())
        {
            const auto& palette = ThemePalette::instance();
            g.setColour (palette.browser.background.withAlpha (0.78f));
            g.fillRoundedRectangle (badge.toFloat(), 3.0f);
            g.setColour (palette.text.title);
            g.setFont (font);
            g.drawText (text, badge.withTrimmedRight (6), juce::Justification::centredRight, true);
        }
    }
    if (const auto empty = getEmptyStateText(); empty.isNotEmpty())
    {
        g.setColour (juce::Colour (compactStyle ? 0xdd161616 : 0xdd0d1117));
        g.fillRect (below);
        g.setColour (juce::Colour (compactStyle ? 0xff8c8c8c : 0xff888899));
        g.setFont (compactStyle ? 12.0f : 18.0f);
        g.drawFittedText (empty, below.reduced (8), juce::Justification::centred, 2);
    }
    if (dragHovering)
    {
        g.setColour (juce::Colour (0x30ffffff));
        g.fillRect (below);
        g.setColour (juce::Colour (0xff4aa8ff));
        g.drawRect (below.reduced (2), 2);
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        g.drawFittedText (getShownClip (false) != nullptr ? "Drop sample to replace clip" : "Drop sample to load it",
                          below.reduced (8), juce::Justification::centred, 1);
    }
    // True asks about child components too, so the outline stays while a button or a box inside
    // the editor has the focus.
    if (hasKeyboardFocus (true))
    {
        g.setColour (ThemePalette::instance().focus.outline.withAlpha (0.35f));
        g.drawRect (getLocalBounds().reduced (1), 1);
    }
}

void SampleEditorContainer::resized()
{
    auto area = getLocalBounds();
    toolbarStrip.setBounds (area.removeFromTop (juce::jmin (toolbarHeight, area.getHeight())));
    const int right = toolbarStrip.getWidth();
    // Fixed places; in a narrow host the strip cuts what passes its edge.
    const auto place = [] (juce::Component& c, juce::Rectangle<int> r)
    {
        c.setVisible (true);
        c.setBounds (r);
    };
    // The left edge of everything after the play button: 47 with the button and its divider, 8
    // without, so hiding the button moves the rest 39 pixels to the left.
    int x = 8;
    if (showPlayButton)
    {
        place (playButton, {8, 4, 24, 24});
        place (dividers[0], {38, 0, 1, toolbarHeight});
        x = 47;
    }
    else
    {
        playButton.setVisible (false);
        dividers[0].setVisible (false);
    }
    place (rectTool, {x, 4, 28, 24});
    place (sliceTool, {x + 30, 4, 28, 24});
    place (dividers[1], {x + 64, 0, 1, toolbarHeight});
    place (fileButton, {x + 73, 4, 35, 24});
    // With x at 47 this is 161, the divider before the clipboard buttons. Adding 93 gives 254 for
    // the view selector; the snap selector then starts at 372 and the name at 530. In a strip 800
    // wide the name gets 800 - 8 - 530 = 262 pixels, and none once the strip is 538 wide or less.
    int e = x + 73 + 35 + 6;
    place (dividers[2], {e, 0, 1, toolbarHeight});
    place (cutButton, {e + 9, 4, 24, 24});
    place (copyButton, {e + 35, 4, 24, 24});
    place (pasteButton, {e + 61, 4, 24, 24});
    e += 93;
    place (viewSelector, {e, 4, 110, 24});
    place (snapSelector, {e + 118, 4, 150, 24});
    place (clipName, {e + 276, 4, juce::jmax (0, right - 8 - (e + 276)), 24});

    // The ruler spans the waveform only, not the meter beside it.
    loopBar.setBounds (area.removeFromTop (juce::jmin (rulerHeight, area.getHeight()))
                           .withTrimmedRight (juce::jmin (meterWidth, area.getWidth())));
    // A fifth of the width, kept between 90 and 140: 600 gives 120, 300 gives 90 and 1000 gives
    // 140.
    const int sliderWidth = juce::jlimit (90, 140, area.getWidth() / 5);
    // Taken off before the meter, so the scroll row runs the full width and the meter ends above
    // it. Swapping the two steps would leave the row beside the meter instead.
    auto bottom = area.removeFromBottom (juce::jmin (scrollRowHeight, area.getHeight()));
    levelMeter->setBounds (area.removeFromRight (juce::jmin (meterWidth, area.getWidth())));
    zoomStrip.setBounds (bottom.removeFromRight (juce::jmin (sliderWidth, bottom.getWidth())));
    zoomToFitButton.setBounds (bottom.removeFromRight (juce::jmin (16, bottom.getWidth())));
    scrollBar.setBounds (bottom.withSizeKeepingCentre (bottom.getWidth(), juce::jmin (10, bottom.getHeight())));
    waveViewport.setBounds (area);
    // While autoFit is on, a new size fits the whole clip again from its start. Otherwise the zoom
    // is left alone, and the slider, the view size and the scroll bar are brought in line with the
    // new width.
    if (autoFit)
        setView (zoomToFitFor (getShownClip()), 0.0);
    else
    {
        updateZoomSlider();
        updateViewSize();
        updateScrollBar();
    }
}

//==============================================================================
void SampleEditorContainer::setPlayheadPosition (double seconds, bool feedMeter)
{
    ContentEditorBase::setPlayheadPosition (seconds);
    waveform->setPlayheadSeconds (seconds);
    // Every negative position stands for no playhead, and the ruler is given the one value -1 for
    // it.
    loopBar.setPlayheadPosition (seconds >= 0.0 ? seconds : -1.0);
    // A stopped playhead, or a host that does not want the meter fed, leaves the pointer null, so
    // the meter is reset and does not hold its last reading.
    const auto* clip = seconds >= 0.0 && feedMeter ? getShownClip() : nullptr;
    if (clip == nullptr)
    {
        levelMeter->reset();
        return;
    }
    // The meter reads shownAudio and shownRate, which the getShownClip call above has just
    // compared with the clip. During a pending pitch render both still belong to the earlier
    // audio, so buffer and rate match each other.
    levelMeter->feed (shownAudio.get(), shownRate, seconds, clip->sampleGain);
}

void SampleEditorContainer::setTrackColour (juce::Colour colour)
{
    ContentEditorBase::setTrackColour (colour);
    // A fully transparent colour stands for a track without its own colour; the waveform would be
    // invisible in it, so a fixed blue is used.
    waveform->setWaveformColour (colour.isTransparent() ? juce::Colour (0xff4a9fff) : colour);
}

// More than a look-up: when the clip's audio or rate differs from what is shown, it reloads the
// view and calls onShownAudioChanged before returning. Code that must not set this off asks
// contentProvider directly, as the update methods do. Null means no clip, a clip of another kind
// or, with onlyWithAudio, a sample that is not loaded or is empty.
TrackContent* SampleEditorContainer::getShownClip (bool onlyWithAudio)
{
    auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    if (clip == nullptr && contentId != 0 && contentProvider)
    {
        // Gone: the editor lets go of it, on a later turn (this may run inside a paint).
        requestDeferredContentRevalidation();
        return nullptr;
    }
    if (clip == nullptr || clip->type != TrackContent::sampleKind)
        return nullptr;
    // A pitch render on its way keeps the audio shown until it lands.
    if (!clip->pitchRenderPending && (clip->processedAudio != shownAudio || clip->sampleRate != shownRate))
    {
        // readShownClip comes back here through updateToolbarState and publishInfoText. The
        // recursion ends because it stores shownAudio and shownRate before it makes those calls,
        // so the inner call finds no difference. Moving the assignments after the updates would
        // break that.
        readShownClip();
        if (onShownAudioChanged)
            onShownAudioChanged (contentId);
    }
    if (onlyWithAudio && (!clip->sampleLoaded || clip->processedAudio->getNumSamples() == 0))
        return nullptr;
    return clip;
}

// Copies the clip into the view without telling the host; callers report a change of audio
// themselves where it matters. With no sample clip the view, the length and the name are emptied,
// and the updates at the end then disable the controls that need audio.
void SampleEditorContainer::readShownClip()
{
    auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    if (clip == nullptr || clip->type != TrackContent::sampleKind)
    {
        shownAudio.reset();
        shownLengthSeconds = 0.0;
        shownRate = 0.0;
        waveform->setAudio (nullptr, 0.0);
        waveform->setClipRecording (false);
        waveViewport.setContentLength (0.0);
        updateZoomSlider();
        updateViewSize();
        updateScrollBar();
        clipName.getLabel().setText ({}, juce::dontSendNotification);
    }
    else
    {
        shownAudio = clip->processedAudio;
        shownLengthSeconds = clip->sampleLengthSeconds;
        waveViewport.setContentLength (shownLengthSeconds);
        if (autoFit)
            waveViewport.setZoom (zoomToFitFor (clip));
        updateZoomSlider();
        updateViewSize();
        updateScrollBar();
        shownRate = clip->sampleRate;
        waveform->setAudio (shownAudio, shownRate);
        waveform->setGain (clip->sampleGain);
        waveform->setClipRecording (clip->isRecording);
        clipName.getLabel().setText (clip->name, juce::dontSendNotification);
        // During a handle drag the view holds the newest values, and setting the handles from the
        // clip would interfere with the drag. A reload in the middle of one therefore leaves them
        // alone.
        if (!handleDragActive)
            waveform->setClipHandles ({clip->fadeInBeats, clip->fadeOutBeats, clip->fadeInCurveY, clip->fadeOutCurveY,
                                      clip->sampleGain},
                                     clip->contentStartOffset, clip->lengthBeats, secondsPerBeat());
        // Compared first, so an ordinary reload with the same markers does not set them in the
        // view again.
        if (sliceMarkers != clip->slicePoints)
        {
            sliceMarkers = clip->slicePoints;
            waveform->setSliceMarkers (sliceMarkers);
        }
    }
    updateToggleStates();
    updateClipButtons();
    updateToolbarState();
    repaint();
}

double SampleEditorContainer::secondsPerBeat() const
{
    const double bpm = projectTempoProvider ? projectTempoProvider() : 0.0;
    // 120 BPM gives 60 / 120 = 0.5 seconds. A missing provider, or a tempo of zero or below, gives
    // the same 0.5, so callers never divide by zero or get a negative beat length.
    return bpm > 1.0e-6 ? 60.0 / bpm : 0.5;
}

// Called for each step of a fade or gain drag and once more with final set at its end. Every call
// writes the values into the clip so that they can be heard; the commit callbacks run just for the
// last one, and only when the values have moved.
void SampleEditorContainer::handleDragged (int mode, const ClipHandleValues& values, bool final)
{
    auto* clip = getShownClip (false);
    if (clip == nullptr)
        return;
    if (!handleDragActive)
    {
        // The first call of a drag keeps the clip's values before they are overwritten below. They
        // are needed at the end to tell whether the drag changed anything.
        handleDragActive = true;
        handlesAtDrag = {clip->fadeInBeats, clip->fadeOutBeats, clip->fadeInCurveY, clip->fadeOutCurveY, clip->sampleGain};
    }
    {
        // Playback hears the drag at once; the store learns of it at mouse up.
        Track::ContentsModifyGuard guard (trackProvider ? trackProvider (contentId) : nullptr);
        // The guard is held for these assignments alone: the block ends before the callbacks
        // below, so host code does not run inside it.
        clip->fadeInBeats = values.fadeInBeats;
        clip->fadeOutBeats = values.fadeOutBeats;
        clip->fadeInCurveY = values.fadeInCurve;
        clip->fadeOutCurveY = values.fadeOutCurve;
        clip->sampleGain = values.gain;
    }
    waveform->setGain (values.gain);
    if (mode == dragGain && onLivePreviewGain)
        onLivePreviewGain (clip->uniqueId, values.gain);
    if (onPreviewAudioChanged)
        onPreviewAudioChanged();
    if (!final)
        return;

    // Cleared before the commit, so that a reload caused by the rebuild or by the host can set the
    // view's handles from the clip again.
    handleDragActive = false;
    const auto& was = handlesAtDrag;
    if (mode == dragGain)
    {
        if (std::abs (values.gain - was.gain) > 1.0e-5f)
        {
            // After a successful rebuild the clip is looked up again instead of trusting the old
            // pointer. If it is gone by then, the commit is skipped.
            if (clip->sampleNormalize && rebuildShownAudio()) // a normalised clip's audio depends on its gain
                clip = getShownClip (false);
            if (clip != nullptr && onSampleGainCommitted)
                onSampleGainCommitted (clip->uniqueId, values.gain);
        }
        // A gain drag ends here and never reports the fades, even though all five values were
        // written above.
        return;
    }
    // The small tolerances keep a click without a real move from being committed: a fade going
    // from 1.0 to 1.00005 beats stays below 0.0001 and is ignored, while one to 1.01 is reported.
    const bool moved = std::abs (values.fadeInBeats - was.fadeInBeats) > 1.0e-4 ||
                       std::abs (values.fadeOutBeats - was.fadeOutBeats) > 1.0e-4 ||
                       std::abs (values.fadeInCurve - was.fadeInCurve) > 1.0e-4f ||
                       std::abs (values.fadeOutCurve - was.fadeOutCurve) > 1.0e-4f;
    if (moved && onClipFadesCommitted)
        onClipFadesCommitted (clip->uniqueId, values.fadeInBeats, values.fadeOutBeats, values.fadeInCurve,
                              values.fadeOutCurve);
}

// Runs inside readShownClip, so it asks contentProvider directly; getShownClip could start another
// reload. Without audio the boxes are both cleared and disabled, so no flag of an earlier clip
// stays visible.
void SampleEditorContainer::updateToggleStates()
{
    auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    const bool audio = clip != nullptr && clip->type == TrackContent::sampleKind && clip->sampleLoaded
                       && clip->processedAudio->getNumSamples() > 0;
    // Marks the states set below as loaded from the clip, not clicked by the user. The setter
    // restores the earlier value when the method returns.
    const juce::ScopedValueSetter<bool> guard (loadingToggles, true);
    const std::array<bool, 4> flags{audio && clip->sampleReverse, audio && clip->sampleRemoveDc,
                                    audio && clip->sampleReversePolarity, audio && clip->sampleNormalize};
    for (size_t i = 0; i < flags.size(); ++i)
    {
        playbackToggles[i]->setEnabled (audio);
        playbackToggles[i]->setToggleState (flags[i], juce::dontSendNotification);
    }
}

void SampleEditorContainer::updateClipButtons()
{
    auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    // These two buttons also need a length above zero, which the other operations do not, and so
    // updateToolbarState starts its own loop at index 2 and leaves them to this method.
    const bool playable = clip != nullptr && clip->type == TrackContent::sampleKind && clip->sampleLoaded
                          && clip->processedAudio->getNumSamples() > 0 && clip->sampleLengthSeconds > 0.0;
    operationButtons[0]->setEnabled (playable); // "Playtime"
    operationButtons[1]->setEnabled (playable); // "Pitch"
    refreshSampleInfo();
}

void SampleEditorContainer::refreshSampleInfo()
{
    auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    const int channels = clip != nullptr ? clip->sourceAudio->getNumChannels() : 0;
    // Joins everything the information depends on: the clip's id, path, source rate, channel count
    // and length. The update methods run often, and comparing this key keeps readSampleInfo from
    // being called again for the same source. An empty key stands for no clip.
    const auto key = clip == nullptr ? juce::String()
                                     : juce::String (contentId) + "|" + clip->sampleFilePath + "|" +
                                           juce::String (clip->sourceSampleRate) + "|" + juce::String (channels) + "|" +
                                           juce::String (clip->sourceSampleLengthSeconds);
    if (key == shownInfoKey)
        return;
    shownInfoKey = key;
    infoView.setInfo (clip == nullptr ? SampleInfo{}
                                      : readSampleInfo (clip->sampleFilePath, clip->sourceSampleRate, channels,
                                                        clip->sourceSampleLengthSeconds));
    // Other information may need another height, which moves the end of the panel.
    sidebarHost.resized();
}

// Brings whatever depends on audio, selection, markers or clipboard up to date in one pass.
// Callers run it after changing any of these. It may be called often, so the costly steps, laying
// out the sidebar and setting the ruler's range, are skipped when nothing changed for them.
void SampleEditorContainer::updateToolbarState()
{
    auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    const bool audio = clip != nullptr && clip->type == TrackContent::sampleKind && clip->sampleLoaded &&
                       clip->processedAudio->getNumSamples() > 0;
    const bool selection = audio && hasValidSelection();
    // Gives indexes 2 to 11 the general rule first; the lines after it narrow it for Trim, the
    // fades and Clear Slices. The order matters, since this loop would otherwise enable those
    // again.
    for (size_t i = 2; i < operationButtons.size(); ++i) // Playtime and Pitch follow the clip's length
        operationButtons[i]->setEnabled (audio);
    // Trim and the fades work on a selection; Clear Slices needs markers.
    for (size_t i : {2, 3, 4})
        operationButtons[i]->setEnabled (selection);
    operationButtons[9]->setEnabled (audio && !sliceMarkers.empty());
    const bool pitchView = waveform->getViewMode() == WaveformComponent::pitchMode;
    sliceTool.setEnabled (audio && !pitchView);
    // The slice tool has no use in the pitch view, so it is switched off there and the rectangle
    // tool lit, which keeps exactly one of the two on.
    if (pitchView && waveform->isSliceSelectMode())
    {
        waveform->setSliceSelectMode (false);
        sliceTool.setToggleState (false, juce::dontSendNotification);
        rectTool.setToggleState (true, juce::dontSendNotification);
    }
    cutButton.setEnabled (selection);
    copyButton.setEnabled (selection);
    pasteButton.setEnabled (audio && appClipboard().hasAudio());
    const bool slicesShown = !sliceMarkers.empty() && waveform->getViewMode() != WaveformComponent::pitchMode;
    // Laying out the sidebar is needed only when the button appears or goes, because its row then
    // opens or closes.
    if (operationButtons[9]->isVisible() != slicesShown)
    {
        operationButtons[9]->setVisible (slicesShown);
        sidebarHost.resized();
    }
    // Without audio there is nothing to fold down: the button offers stereo.
    operationButtons[11]->setButtonText (!audio || clip->processedAudio->getNumChannels() < 2 ? "Convert to stereo"
                                                                                            : "Convert to mono");
    publishInfoText();
    // Without a selection the ruler gets 0 to -1, an end before its start, as its form of an empty
    // range. Comparing with what the ruler already holds avoids setting it again on each update.
    const double rulerStart = selection ? selectionStart : 0.0, rulerEnd = selection ? selectionEnd : -1.0;
    if (loopBar.getLoopStart() != rulerStart || loopBar.getLoopEnd() != rulerEnd)
        loopBar.setLoopRange (rulerStart, rulerEnd);
    updatePitchSelectionControls();
}

void SampleEditorContainer::publishInfoText()
{
    // What lies under the pointer while it is over the view, else the selection.
    const auto selection = getShownClip() != nullptr && hasValidSelection()
                               ? makeSelectionText (selectionStart, selectionEnd, lufsStart, lufsEnd, cachedLufs)
                               : juce::String();
    // The badge is painted over the waveform by paintOverChildren, so a new text needs a repaint,
    // and the strip it sits in is enough.
    if (selection != badgeText)
    {
        badgeText = selection;
        repaint (badgeStrip (waveViewport.getBounds())); // the badge shows the selection
    }
    juce::String text = selection;
    if (hoverSeconds >= 0.0)
    {
        // At 1.5 seconds and 1500 Hz the line reads "t = 1.500 s | 1.50 kHz", at 440 Hz it ends in
        // "440.0 Hz". A frequency of zero or below leaves that part out.
        text = "t = " + juce::String (hoverSeconds, 3) + " s";
        if (hoverFrequency > 0.0)
            text << " | "
                 << (hoverFrequency >= 1000.0 ? juce::String (hoverFrequency / 1000.0, 2) + " kHz"
                                              : juce::String (hoverFrequency, 1) + " Hz");
    }
    // The pointer moves often and the toolbar is updated often; the host hears about it just when
    // the wording changes.
    if (text == infoText)
        return;
    infoText = text;
    if (onStatusMessage)
        onStatusMessage (text);
}

// A lighter path than readShownClip for audio that keeps getting longer: it takes the new buffer,
// rate, length and recording state, and leaves the name, handles, markers and buttons alone. The
// clip qualifies when sourceId is its own id or that of the content it was made from. Audio
// already shown returns at once.
void SampleEditorContainer::refreshGrowingClip (juce::int64 sourceId)
{
    auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    if (clip == nullptr)
    {
        if (contentId != 0)
            setContent (0);
        return;
    }
    if (clip->type != TrackContent::sampleKind || !clip->sampleLoaded || clip->processedAudio->getNumSamples() == 0
        || (sourceId != clip->uniqueId && sourceId != clip->sourceContentId) || clip->processedAudio == shownAudio)
        return;
    // The view keeps to the recording's end while it was there already.
    const double pixelsPerSecond = waveViewport.getZoom() * 100.0;
    // Worked out from the old length, before the new audio is taken. At zoom 1, a second is 100
    // pixels: a 10 second clip is 1000 wide, and a view that ends at 9.98 seconds shows up to 998.
    // The 2 pixels left over are within the 4 allowed, so the view follows. A clip narrower than
    // the view always does.
    const double contentWidth = waveViewport.getContentLength() * pixelsPerSecond;
    const double shownEnd = (waveViewport.getScrollSeconds() + waveViewport.getVisibleSeconds()) * pixelsPerSecond;
    const bool follow = waveViewport.getWidth() >= 1
                        && (contentWidth <= waveViewport.getWidth() || contentWidth - shownEnd <= 4.0);
    shownAudio = clip->processedAudio;
    shownRate = clip->sampleRate;
    shownLengthSeconds = clip->sampleLengthSeconds;
    waveform->setAudio (shownAudio, shownRate);
    waveform->setClipRecording (clip->isRecording);
    waveViewport.setContentLength (shownLengthSeconds);
    updateViewSize();
    if (follow)
        setView (waveViewport.getZoom(), juce::jmax (0.0, shownLengthSeconds - waveViewport.getVisibleSeconds()));
    updateZoomSlider();
    updateScrollBar();
    repaint();
}

// Tells whether the view is out of date without touching it, unlike getShownClip. A pending pitch
// render does not count, because the earlier audio is meant to stay until it lands.
bool SampleEditorContainer::needsContentRevalidation() const
{
    if (contentId == 0 || !contentProvider)
        return false;
    const auto* clip = contentProvider (contentId);
    if (clip == nullptr)
        return true; // gone: the look-up shows nothing
    return clip->type == TrackContent::sampleKind && clip->sampleLoaded && !clip->pitchRenderPending
           && clip->processedAudio != shownAudio;
}

void SampleEditorContainer::requestDeferredContentRevalidation()
{
    // Several paints may find the clip gone before the message loop runs; the mark folds their
    // requests into one posted call.
    if (revalidationPending)
        return;
    revalidationPending = true;
    // Painting must not change what it paints; the look-up runs after it.
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    const bool posted = juce::MessageManager::callAsync ([self]
                                                         {
                                                             if (auto* editor = self.getComponent())
                                                             {
                                                                 // Cleared before the look-up, so that a request made
                                                                 // during it can post again. The provider is asked a
                                                                 // second time because the clip may be back by now;
                                                                 // in that case it is read as usual. The safe pointer
                                                                 // covers an editor deleted before the call arrives.
                                                                 editor->revalidationPending = false;
                                                                 if (editor->contentId != 0 && editor->contentProvider
                                                                     && editor->contentProvider (editor->contentId) == nullptr)
                                                                     editor->showNothing();
                                                                 else
                                                                     editor->getShownClip (false);
                                                             }
                                                         });
    // Nothing will clear the mark when the message loop refused the call.
    if (!posted)
        revalidationPending = false;
}

void SampleEditorContainer::reloadContent()
{
    ++reloads;
    readShownClipAndTell();
}

void SampleEditorContainer::clipAudioReplaced (juce::int64 renderedId)
{
    // A render may finish for a clip that is no longer shown. Its id then differs from contentId
    // and the view is left as it is.
    if (renderedId == 0 || renderedId != contentId)
        return;
    ++adoptedRenders;
    readShownClipAndTell();
}

void SampleEditorContainer::readShownClipAndTell()
{
    // A clip the look-up no longer finds leaves the editor showing nothing.
    if (contentId != 0 && (!contentProvider || contentProvider (contentId) == nullptr))
    {
        showNothing();
        return;
    }
    // Keeping the old buffer here also keeps it alive, so a new buffer cannot end up at the same
    // address and pass for the old one in the comparison below.
    const auto before = shownAudio;
    readShownClip();
    if (shownAudio != before && onShownAudioChanged)
        onShownAudioChanged (contentId);
    // Done even when the audio is the same, because the clip's pitch notes can change without a
    // new buffer.
    resyncPitchNotesFromClip();
}

void SampleEditorContainer::layoutSidePanel()
{
    ++sidePanelLayouts;
    sidebarHost.resized();
}

void SampleEditorContainer::setTitle (const juce::String& text)
{
    if (text == getTitle())
        return;
    ContentEditorBase::setTitle (text);
    waveform->setInfoLabel (text);
}

void SampleEditorContainer::showNothing()
{
    setContent (0);
}

// A plain look-up for const callers: it never reloads the view or posts a revalidation, and it
// returns a sample clip even when it has no audio.
const TrackContent* SampleEditorContainer::findShownContent() const
{
    const auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    return clip != nullptr && clip->type == TrackContent::sampleKind ? clip : nullptr;
}

// Switches the editor to another clip, or to none with id 0. Previews end first, the state that
// belongs to the old clip is cleared next, and the new clip is read last. Setting the id already
// shown does nothing; a clip whose content changed goes through reloadContent instead.
void SampleEditorContainer::setContent (juce::int64 id)
{
    // An id the look-up does not know shows nothing.
    if (id != 0 && (!contentProvider || contentProvider (id) == nullptr))
        id = 0;
    if (id == contentId)
        return;
    // Both previews are ended while contentId still names the clip they were made on; after the
    // assignment below, they would be undone on the wrong one.
    undoScalePreview();
    endOpsPreview (true);
    contentId = id;
    hostRange = {-1.0, -1.0}; // a new clip takes the host's range afresh
    autoFit = true; // a new clip opens whole
    zoomMemory.forget();
    pendingReport = false;
    pendingLabel.clear();
    // The selection has to go before readShownClip, which updates the ruler, the badge and the
    // buttons from it; the old clip's range would otherwise appear on the new one. -1 to -1 stands
    // for no selection.
    selectionStart = selectionEnd = -1.0;
    waveform->setSelection (-1.0, -1.0);
    lufsStart = lufsEnd = -1.0;
    cachedLufs = -std::numeric_limits<float>::infinity();
    ++loudnessRequest; // a measurement of the previous clip is stale now
    levelMeter->reset();
    loopBar.setPlayheadPosition (-1.0); // the next playhead report places it on the new clip
    // The last clip's analysis and notes go; a running job's answer is stale.
    ++pitchRequest;
    pitchInFlight.clear();
    shownContour.reset();
    analysedSignature.clear();
    dropPitchNotes = true;
    pitchNotes.clear();
    selectedPitchNotes.clear();
    pitchDragStartOffsets.clear();
    waveform->setPitchContour (nullptr);
    waveform->setPitchProgress (-1.0f);
    readShownClip();
    syncPitchControlsFromClip(); // the pitch panel shows the new clip's plan
    refreshPitchLane();
    if (waveform->getViewMode() == WaveformComponent::pitchMode)
        startPitchAnalysisIfNeeded();
    if (onStatusMessage)
        onStatusMessage ({});
    if (id == 0)
        setTitle ({});
}

void SampleEditorContainer::clearLoopRange()
{
    // Forgetting the host's range as well means that the same range, sent again later, counts as
    // new and is taken.
    hostRange = {-1.0, -1.0};
    setSelectionRange (-1.0, -1.0);
    repaint();
}

void SampleEditorContainer::setLoopRange (double startSeconds, double endSeconds)
{
    // The host repeats the range it last had from or gave to this editor on
    // every refresh; the selection may have moved since (a marker drag) and
    // is reported on its own, so only a new range is taken.
    const auto same = [] (double a, double b) { return std::abs (a - b) < 1.0e-9; };
    // Say the host gave 1 to 2 and the user then dragged the end to 3. A refresh that repeats 1 to
    // 2 returns here and the drag survives; a host range of 1 to 2.5 differs from the stored one
    // and is applied.
    if (same (startSeconds, hostRange.first) && same (endSeconds, hostRange.second))
        return;
    // Stored even when the selection already matches, so that later repeats of this range are
    // recognised.
    hostRange = {startSeconds, endSeconds};
    if (same (startSeconds, selectionStart) && same (endSeconds, selectionEnd))
        return;
    selectRangeFromHost (startSeconds, endSeconds);
}

// The preview is ended with false before detachIfShowing, since that leads to setContent, which
// ends previews with true and would try to restore a clip that no longer exists.
void SampleEditorContainer::contentRemoved (juce::int64 removedId)
{
    if (removedId == 0 || removedId != contentId)
        return;
    openChooser.reset(); // a chooser for a clip that is gone closes
    endOpsPreview (false); // nothing to put back on a clip that is gone
    detachIfShowing (removedId);
}

void SampleEditorContainer::detachIfShowing (juce::int64 removedId)
{
    if (removedId != 0 && removedId == contentId)
        showNothing();
}

//==============================================================================
float SampleEditorContainer::measureLoudness (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                              juce::int64 firstSample, juce::int64 sampleCount,
                                              const std::atomic<bool>* cancel)
{
    return measureSampleLoudness (buffer, sampleRate, firstSample, sampleCount, cancel);
}

// Measures the current selection for the badge. A short range is measured at once and a long one
// on the worker; both end in handleLoudnessResult, which checks the number drawn here against the
// latest one.
void SampleEditorContainer::refreshCachedLufsForSelection()
{
    const int request = ++loudnessRequest;
    // Until this range is measured there is no value to show for it.
    cachedLufs = -std::numeric_limits<float>::infinity();
    // Written as a negated comparison so that an empty range, the -1 to -1 of no selection and a
    // NaN all end here without a measurement.
    if (!(selectionStart < selectionEnd))
    {
        lufsStart = lufsEnd = -1.0;
        return;
    }
    lufsStart = selectionStart;
    lufsEnd = selectionEnd;
    auto* clip = getShownClip();
    if (clip == nullptr || !hasValidSelection() || !(clip->sampleRate > 0.0))
        return;
    // Every sample the range touches counts.
    const auto total = (juce::int64)clip->processedAudio->getNumSamples();
    // Rounding down here and up at the end includes samples the range covers just in part. At
    // 44100 Hz, 0.10001 to 0.20001 seconds is 4410.441 to 8820.441, so samples 4410 up to but not
    // including 8821 are measured, 4411 in all. The limits keep a range that passes the audio's
    // end inside the buffer.
    const auto first = juce::jlimit<juce::int64> (0, total, (juce::int64)std::floor (selectionStart * clip->sampleRate));
    const auto last = juce::jlimit<juce::int64> (0, total, (juce::int64)std::ceil (selectionEnd * clip->sampleRate));
    if (last <= first)
        return;
    if (last - first <= backgroundLoudnessSamples)
    {
        // A longer measurement may still be running for an earlier range; its answer is no longer
        // wanted, so it is stopped before this one is made on the calling thread.
        loudnessWorker.stop();
        handleLoudnessResult (measureLoudness (*clip->processedAudio, clip->sampleRate, first, last - first, nullptr),
                              selectionStart, selectionEnd, request);
        return;
    }
    // The answer may come after the editor has been deleted. The safe pointer is null by then and
    // the result is dropped.
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    loudnessWorker.start (clip->processedAudio, clip->sampleRate, selectionStart, selectionEnd, first, last - first,
                          request,
                          [self] (float lufs, double a, double b, int number)
                          {
                              if (auto* editor = self.getComponent())
                                  editor->handleLoudnessResult (lufs, a, b, number);
                          });
}

void SampleEditorContainer::handleLoudnessResult (float lufs, double startSec, double endSec, int request)
{
    // If request 5 is still running when a new selection draws number 6, the late answer to 5
    // stops here and cannot put its value beside the new range.
    if (request != loudnessRequest)
        return; // a newer measurement was asked for
    cachedLufs = lufs;
    lufsStart = startSec;
    lufsEnd = endSec;
    // Carries the new value to the badge and the info line by way of publishInfoText.
    updateToolbarState();
}
} // namespace Virodad
