/*
 * Builds and runs the beats editor: the toolbar, the drum rows and the step grid, kept in line
 * with one engine and one bound clip. The clip is held by id and looked up again when needed, and
 * the engine pointer is used only while its shared alive flag is set. Step and pattern edits go to
 * the clip, row and gain edits to the engine, and callbacks then report them to the owner. A 30 Hz
 * timer polls the engine for peaks and hits. A change of engine or kit rebuilds the row controls
 * before the pattern list is refilled, because both mirror the active kit.
 */
#include "editors/beats/BeatsEditorContainer.h"

#include "Common/DrumKitNames.h"
#include "editors/beats/BeatsButtonLooks.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/Track.h"
#include "engine/TrackContent.h"
#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"

using namespace BeatsGridGeometry;

namespace
{
// How long a hit stays recorded on its row, which is five or six ticks at 30 Hz.
constexpr double flashMs = 180.0;

// The image cache lets repeated requests for the same resource, such as the play and stop
// pictures, share one decoded image. An unknown name gives a null image.
juce::Image resourceImage (const char* name)
{
    int size = 0;
    if (const auto* data = BinaryData::getBinaryResource (name, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

juce::String gainText (double db)
{
    return db <= -100.0 ? juce::String ("-inf dB") : juce::String (db, 1) + " dB";
}
} // namespace

//==============================================================================
bool BeatsOutputMeter::setLevels (float left, float right, double nowMs)
{
    if (!state.update ({left, right}, {0.0f, 0.0f}, nowMs))
        return false;
    // Kept so that paint draws with the same time the levels were taken at.
    shownAtMs = nowMs;
    repaint();
    return true;
}

void BeatsOutputMeter::paint (juce::Graphics& g)
{
    const juce::Rectangle<int> area ((getWidth() - 12) / 2, 4, 12, std::max (getHeight() - 8, 0));
    drawStereoPeakMeter (g, area, state, 5, 2, false, shownAtMs);
}

void BeatsEditorContainer::ToolGroupDivider::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().border.divider);
}

// Each object carries scrolling one way only, so the editor makes two, one per direction. Both
// viewports must outlive it, since the destructor still reaches the watched one.
BeatsEditorContainer::ScrollBarSync::ScrollBarSync (juce::Viewport& w, juce::Viewport& f) : watched (w), following (f)
{
    watched.getVerticalScrollBar().addListener (this);
}

BeatsEditorContainer::ScrollBarSync::~ScrollBarSync()
{
    watched.getVerticalScrollBar().removeListener (this);
}

void BeatsEditorContainer::ScrollBarSync::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // A nested call into the same sync stops here. Moving a view to where it already stands
    // changes nothing, so the two directions settle instead of chasing each other.
    if (updating)
        return;
    const juce::ScopedValueSetter<bool> inside (updating, true);
    // Only the vertical position is carried over; the following view keeps its own horizontal one.
    following.setViewPosition (following.getViewPositionX(), juce::roundToInt (newRangeStart));
}

//==============================================================================
BeatsEditorContainer::BeatsEditorContainer()
{
    addAndMakeVisible (toolbar);
    addAndMakeVisible (header);
    addAndMakeVisible (rowViewport);
    addAndMakeVisible (gridViewport);

    // resized() places these labels by index, so a change to this order must be matched there.
    for (const auto* text : {"NOTE", "PIT", "PAN", "VOL", "M", "S"})
    {
        auto* label = headerLabels.add (new juce::Label ({}, text));
        label->setJustificationType (juce::Justification::centred);
        label->setFont (9.0f);
        label->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.5f));
        header.addAndMakeVisible (label);
    }

    // False leaves ownership with this editor: the viewports must not delete components that are
    // its members.
    rowViewport.setViewedComponent (&rowColumn, false);
    rowViewport.setScrollBarsShown (true, false);
    gridViewport.setViewedComponent (&grid, false);
    gridViewport.setScrollBarsShown (true, true);
    // Listening to nested children as well brings presses on the grid and its scroll bars to
    // mouseDown below.
    gridViewport.addMouseListener (this, true);
    gridToRows = std::make_unique<ScrollBarSync> (gridViewport, rowViewport);
    rowsToGrid = std::make_unique<ScrollBarSync> (rowViewport, gridViewport);

    setUpImageButton (playButton, "play_png", "Play pattern solo", 0.7f);
    playButton.onClick = [this]
    {
        if (onPlaySoloToggled)
            onPlaySoloToggled (boundId);
    };
    setUpImageButton (newKitButton, "new_png", "New drumkit", 0.7f);
    newKitButton.onClick = [this] { handleNewDrumkit(); };
    setUpImageButton (saveKitButton, "save_png", "Save drumkit", 0.7f);
    saveKitButton.onClick = [this] { handleSaveDrumkit(); };
    setUpImageButton (newPatternButton, "new_png", "New (clear) pattern", 0.7f);
    newPatternButton.onClick = [this] { newEmptyPattern(); };
    setUpImageButton (savePatternButton, "save_png", "Save pattern", 0.7f);
    savePatternButton.onClick = [this] { handleSavePattern(); };
    setUpImageButton (clearButton, "delete_png", "Clear pattern / delete selection", 0.7f);
    clearButton.onClick = [this] { clearPatternOrSelection(); };
    setUpImageButton (settingsButton, "hamburger_png", "Settings", 0.7f);
    settingsButton.onClick = [this] { showSettingsMenu(); };

    kitList.setTooltip ("The drumkit these rows play.");
    // Item ids are the index plus one, because a combo box keeps id 0 for no selection. An emptied
    // selection therefore arrives as -1, which chooseKit rejects.
    kitList.onChange = [this] { chooseKit (kitList.getSelectedId() - 1); };
    patternList.setTooltip ("Load one of the kit's saved patterns.");
    patternList.onChange = [this] { applyPattern (patternList.getSelectedId() - 1); };
    repeatList.setTooltip ("Repeat interval: applies edits at every N steps");
    repeatList.addItem ("Rep: None", 1);
    for (int i = 1; i <= 16; ++i)
        repeatList.addItem ("Rep: " + juce::String (i), i + 1);
    repeatList.setSelectedId (1, juce::dontSendNotification);
    repeatList.onChange = [this]
    {
        // Id 1 is "Rep: None" and gives period 0; id 5 is "Rep: 4" and gives 4.
        const int id = repeatList.getSelectedId();
        grid.setRepeatPeriod (id <= 1 ? 0 : id - 1);
    };

    // Both tables follow the order of toolButtons, and the same index is the tool number handed to
    // chooseTool, so all of these must change together.
    const char* toolImages[] = {"pencil_png", "velocity_png", "pan_png", "select_rect_png"};
    const char* toolTips[] = {"Draw mode (Cmd/Ctrl+drag to select)", "Velocity mode", "Pan mode", "Rectangle select"};
    for (int t = 0; t < 4; ++t)
    {
        auto& button = *toolButtons[(size_t)t];
        setUpImageButton (button, toolImages[t], toolTips[t], 0.85f);
        // A click on the tool already in use would switch its button off. onClick runs after the
        // toggle, and chooseTool then sets all four buttons again, so one stays lit.
        button.setClickingTogglesState (true);
        button.onClick = [this, t] { chooseTool (t); };
    }
    drawTool.setToggleState (true, juce::dontSendNotification);

    for (auto* b : {&removeSteps, &addSteps, &addDrum})
        b->setLookAndFeel (&BeatsCompactButtonLF::instance());
    removeSteps.setTooltip ("Remove 4 steps");
    removeSteps.onClick = [this] { changeStepCount (-4); };
    addSteps.setTooltip ("Add 4 steps");
    addSteps.onClick = [this] { changeStepCount (4); };
    addDrum.setTooltip ("Add drum sample");
    addDrum.onClick = [this] { handleAddDrum(); };

    gainKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    gainKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    gainKnob.setRange (-100.0, 20.0, 0.1);
    // Half of the knob's travel covers -100 to -12 dB and the other half -12 to 20, which gives
    // the louder range finer control.
    gainKnob.setSkewFactorFromMidPoint (-12.0);
    gainKnob.setDoubleClickReturnValue (true, 0.0);
    gainKnob.setValue (0.0, juce::dontSendNotification);
    gainKnob.setTooltip ("Output gain (dB)");
    gainKnob.textFromValueFunction = gainText;
    gainKnob.setControllerTargetId ("beats/output-gain");
    // The owner is told of the new gain even when no engine is live to take it.
    gainKnob.onValueChange = [this]
    {
        const auto db = (float)gainKnob.getValue();
        if (engineLive())
            engine->setOutputGainDb (db);
        if (onOutputGainChanged)
            onOutputGainChanged (boundId, db);
    };

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &playButton, &newKitButton, &kitList, &saveKitButton, &newPatternButton, &patternList,
             &savePatternButton, &dividerOne, &drawTool, &velocityTool, &panTool, &selectTool, &dividerTwo,
             &removeSteps, &addSteps, &repeatList, &clearButton, &addDrum, &gainKnob, &meter, &settingsButton})
    {
        // A click on the toolbar leaves the keyboard focus with the component that has it.
        c->setMouseClickGrabsKeyboardFocus (false);
        c->setWantsKeyboardFocus (false);
        toolbar.addAndMakeVisible (c);
    }

    grid.onStepChanged = [this] (int row, int step, bool on, float velocity, float pan)
    {
        if (onStepChanged)
            onStepChanged (boundId, row, step, on, velocity, pan);
    };
    // The clip is looked up again because it may have gone since it was bound. The whole pattern
    // is reported, not just the changed cells.
    grid.onGridEdited = [this]
    {
        if (auto* clip = checkBoundClip())
            reportPattern (*clip);
    };
    grid.onHoverRowChanged = [this] (int row) { highlightRow (row); };
    // The member is read at each call, so a trackForContent assigned after construction still
    // takes effect.
    grid.trackForContent = [this] (TrackContent* clip) { return trackForContent ? trackForContent (clip) : nullptr; };

    loadEditorPrefs();
    startTimerHz (30);
}

BeatsEditorContainer::~BeatsEditorContainer()
{
    stopTimer();
    // The look is a shared instance that these buttons do not own, so they let go of it before
    // they are destroyed.
    for (auto* b : {&removeSteps, &addSteps, &addDrum})
        b->setLookAndFeel (nullptr);
    gridViewport.removeMouseListener (this);
}

// The same picture serves all three states: dimmed to the given opacity at rest, full when
// hovered, and full with a light tint when pressed.
void BeatsEditorContainer::setUpImageButton (juce::ImageButton& button, const char* resource, const juce::String& tip,
                                             float normal)
{
    const auto image = resourceImage (resource);
    button.setImages (false, true, true, image, normal, {}, image, 1.0f, {}, image, 1.0f,
                      juce::Colours::white.withAlpha (0.2f));
    button.setTooltip (tip);
}

//==============================================================================
bool BeatsEditorContainer::engineLive() const noexcept
{
    // The flag is shared with the engine and can still be read after the engine is gone, when the
    // raw pointer may not be followed. Test this before using the engine.
    return engine != nullptr && engineAlive != nullptr && *engineAlive;
}

// Looking up has a side effect: when the id no longer resolves, the editor and the grid are
// unbound and the selection is dropped. Fetch the clip anew for each operation rather than keeping
// the pointer.
TrackContent* BeatsEditorContainer::checkBoundClip()
{
    if (boundId == 0)
        return nullptr;
    auto* clip = contentLookup ? contentLookup (boundId) : nullptr;
    if (clip == nullptr)
    {
        boundId = 0;
        grid.setBoundContent (0);
        grid.clearSelection();
    }
    return clip;
}

// The texts are built only when someone listens. The clip must be the bound one, since boundId
// goes out with its data.
void BeatsEditorContainer::reportPattern (TrackContent& clip)
{
    if (!onPatternChanged)
        return;
    const auto texts = beatsGridToText (*clip.beatsStepData);
    onPatternChanged (boundId, clip.beatsStepData->numSteps, texts.steps, texts.velocities, texts.pans);
}

void BeatsEditorContainer::setContentLookup (std::function<TrackContent* (juce::int64)> lookup)
{
    // The grid takes its copy first; after the move below, the parameter no longer holds a usable
    // lookup.
    grid.contentLookup = lookup;
    contentLookup = std::move (lookup);
}

BeatsEngine* BeatsEditorContainer::getBoundEngine() const noexcept
{
    return engineLive() ? engine : nullptr;
}

void BeatsEditorContainer::setEngine (BeatsEngine* newEngine)
{
    // An engine of another type casts to null and is treated like no engine: no rows, empty lists
    // and a stopped timer.
    engine = dynamic_cast<KitBeatsEngine*> (newEngine);
    engineAlive = engine != nullptr ? engine->getAliveFlag() : nullptr;
    grid.setEngine (engine, engineAlive);
    lastHitCounters.fill (0);
    // highlightRow ignores a row it already holds, so the old highlight is cleared here; otherwise
    // hovering the same row number would not light its new control.
    highlightRow (-1);
    rebuildTrackControls();
    fillKitList();
    fillPatternList();
    if (engineLive())
    {
        // Set silently, so showing the engine's gain does not write it back or report it as an
        // edit.
        gainKnob.setValue (engine->getOutputGainDb(), juce::dontSendNotification);
        if (active)
            startTimerHz (30);
    }
    else
    {
        gainKnob.setValue (0.0, juce::dontSendNotification);
        stopTimer();
    }
    resizeGrid();
    repaint();
}

// The id is set before fillEmptyClip runs, because that method finds its clip through boundId.
// Passing null unbinds the editor.
void BeatsEditorContainer::bindContent (TrackContent* clip)
{
    boundId = clip != nullptr ? clip->uniqueId : 0;
    grid.setBoundContent (boundId);
    grid.clearSelection();
    if (clip != nullptr)
    {
        resizeGrid();
        fillEmptyClip();
        // The list shows the pattern this clip was last given.
        if (engineLive() && clip->beatsStepData->patternName.isNotEmpty())
        {
            const auto names = engine->getPatternNames();
            for (int i = 0; i < names.size(); ++i)
                if (names[i].equalsIgnoreCase (clip->beatsStepData->patternName))
                {
                    // Selected without notification: a change event would run applyPattern and
                    // overwrite the clip's steps.
                    patternList.setSelectedId (i + 1, juce::dontSendNotification);
                    break;
                }
        }
    }
    repaint();
}

// An id that no longer resolves has the same effect as 0 and leaves nothing bound.
void BeatsEditorContainer::setContent (juce::int64 contentId)
{
    TrackContent* clip = contentId != 0 && contentLookup ? contentLookup (contentId) : nullptr;
    bindContent (clip);
}

// Unbinds without looking the clip up, and ignores the removal of clips other than the bound one.
void BeatsEditorContainer::contentRemoved (juce::int64 contentId)
{
    if (contentId == 0 || contentId != boundId)
        return;
    boundId = 0;
    grid.setBoundContent (0);
    grid.clearSelection();
    repaint();
}

// A hidden editor does no polling, and showing it restarts the timer only if the engine is live.
void BeatsEditorContainer::setActive (bool isNowActive)
{
    active = isNowActive;
    setVisible (active);
    if (!active)
        stopTimer();
    else if (engineLive())
        startTimerHz (30);
}

void BeatsEditorContainer::setTrackColour (juce::Colour colour)
{
    trackColour = colour;
    repaint();
}

// The button shows the state passed in here, not the click itself, which only calls
// onPlaySoloToggled.
void BeatsEditorContainer::setPlayingSolo (bool playing)
{
    if (playing == playingSolo)
        return;
    playingSolo = playing;
    setUpImageButton (playButton, playing ? "stop_png" : "play_png", playing ? "Stop pattern" : "Play pattern solo",
                      0.7f);
}

//==============================================================================
void BeatsEditorContainer::chooseTool (int tool)
{
    // A selection survives only a switch to the select tool.
    if (tool != BeatsSequencerGrid::selectTool)
        grid.clearSelection();
    grid.setTool (tool);
    for (int t = 0; t < 4; ++t)
        toolButtons[(size_t)t]->setToggleState (t == tool, juce::dontSendNotification);
}

void BeatsEditorContainer::resetViewForCapture()
{
    // A capture starts from the same known state as a scripted run.
    prepareForAutomation();
    repaint();
}

void BeatsEditorContainer::changeStepCount (int delta)
{
    auto* clip = checkBoundClip();
    if (clip == nullptr)
        return;
    auto& steps = clip->beatsStepData->numSteps;
    // Growth stops at maxSteps and shrinking at 4: 16 becomes 12, and 6 becomes 4 rather than 2.
    // Only the count changes here, through the reference into the clip; no cell is cleared.
    steps = delta > 0 ? std::min (steps + delta, maxSteps) : std::max (steps + delta, 4);
    resizeGrid();
    reportPattern (*clip);
}

// A selection takes precedence: its steps alone are deleted, and the whole pattern is emptied only
// when there is none.
void BeatsEditorContainer::clearPatternOrSelection()
{
    auto* clip = checkBoundClip();
    if (clip == nullptr)
        return;
    if (grid.hasSelectionOrRectangle())
    {
        grid.deleteSelectedSteps();
        return;
    }
    // The whole pattern emptied as a new one is, with the selection kept.
    {
        // The guard spans just the cell writes and is released before reportPattern calls out. It
        // gets a null track when no track lookup is set.
        const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (clip) : nullptr);
        clearBeatsGridCells (*clip->beatsStepData);
    }
    grid.repaint();
    reportPattern (*clip);
}

// Unlike the clear button this ignores a selection: the whole pattern is emptied and the selection
// dropped.
void BeatsEditorContainer::newEmptyPattern()
{
    auto* clip = checkBoundClip();
    if (clip == nullptr)
        return;
    {
        const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (clip) : nullptr);
        clearBeatsGridCells (*clip->beatsStepData);
    }
    grid.clearSelection();
    grid.repaint();
    reportPattern (*clip);
}

void BeatsEditorContainer::chooseKit (int index)
{
    // The project's kit that is not installed stands last in the list: it cannot be loaded.
    if (!engineLive() || index < 0 || index >= (int)engine->getKits().size() || index == [this]
        {
            // The active kit is found by address, so two kits with the same name stay distinct.
            // This local hides the member flag called active.
            const auto* active = engine->getActiveKitEntry();
            const auto& kits = engine->getKits();
            for (size_t i = 0; i < kits.size(); ++i)
                if (&kits[i] == active)
                    return (int)i;
            return -1;
        }())
        return;
    // The order below matters. The rows and the pattern list are rebuilt from the new kit first,
    // so the pattern applied at the end is one of its own and meets its row names.
    engine->chooseKit (index);
    rebuildTrackControls();
    fillPatternList();
    // Reported before the kit list is refilled, because fillKitList asks savedKitName which kit
    // the project keeps.
    if (const auto* kit = engine->getActiveKitEntry(); kit != nullptr && onKitChosen)
        onKitChosen (boundId, kit->name);
    fillKitList(); // a project kit that was not installed leaves the list
    // The new kit's chosen pattern replaces the clip's steps, empty or not.
    if (checkBoundClip() != nullptr)
        applyPattern (patternList.getSelectedId() - 1);
    resizeGrid();
    repaint();
}

void BeatsEditorContainer::fillKitList()
{
    kitList.clear (juce::dontSendNotification);
    if (!engineLive())
        return;
    const auto names = engine->getKitNames();
    for (int i = 0; i < names.size(); ++i)
        kitList.addItem (names[i], i + 1);
    // The kit the project names, when none installed has that name: the rows
    // play another, but the list says which kit the project keeps.
    if (const auto saved = savedKitName ? savedKitName (engine) : juce::String();
        saved.isNotEmpty() && !engine->hasKitNamed (DrumkitLibrary::currentKitName (saved)))
    {
        kitList.addItem (saved + " " + juce::translate ("(not installed)"), names.size() + 1);
        kitList.setSelectedId (names.size() + 1, juce::dontSendNotification);
        return;
    }
    // With no active kit nothing matches, and the list shows no selection.
    const auto* active = engine->getActiveKitEntry();
    const auto& kits = engine->getKits();
    for (size_t i = 0; i < kits.size(); ++i)
        if (&kits[i] == active)
            kitList.setSelectedId ((int)i + 1, juce::dontSendNotification);
}

void BeatsEditorContainer::fillPatternList()
{
    patternList.clear (juce::dontSendNotification);
    if (!engineLive())
        return;
    const auto names = engine->getPatternNames();
    // The first pattern is the default, but one named "init" in any case takes its place: "Basic,
    // Init" selects id 2. An empty list stays at 0 and selects nothing.
    int chosen = names.isEmpty() ? 0 : 1;
    for (int i = 0; i < names.size(); ++i)
    {
        patternList.addItem (names[i], i + 1);
        if (names[i].equalsIgnoreCase ("init"))
            chosen = i + 1;
    }
    if (chosen > 0)
        patternList.setSelectedId (chosen, juce::dontSendNotification);
}

void BeatsEditorContainer::fillEmptyClip()
{
    // An empty clip takes the chosen pattern; one with steps is left alone.
    auto* clip = checkBoundClip();
    const int chosen = patternList.getSelectedId();
    if (clip == nullptr || chosen <= 0 || !engineLive())
        return;
    const auto& g = *clip->beatsStepData;
    // Only rows the engine has and steps within the clip's length count as content, both held
    // inside the array limits. A clip of length 0 still has its first column examined.
    for (int r = 0; r < std::min (engine->getNumRows(), (int)maxRows); ++r)
        for (int s = 0; s < std::max (g.numSteps, 1) && s < maxSteps; ++s)
            if (g.steps[r][s])
                return;
    applyPattern (chosen - 1);
}

// Replaces the clip's grid with the pattern, matched against the engine's row names. Without a
// bound clip, a live engine or a pattern at this index nothing is touched.
void BeatsEditorContainer::applyPattern (int index)
{
    auto* clip = checkBoundClip();
    const auto* pattern = engineLive() ? engine->getPattern (index) : nullptr;
    if (clip == nullptr || pattern == nullptr)
        return;
    {
        const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (clip) : nullptr);
        DrumPatterns::applyPattern (*pattern, engine->getRowNames(), *clip->beatsStepData);
    }
    resizeGrid();
    grid.repaint();
    reportPattern (*clip);
}

void BeatsEditorContainer::rebuildTrackControls()
{
    // This deletes the old controls, so the method must not run from inside a row control's own
    // handler; the later helper below exists for that.
    rowControls.clear();
    lastHitCounters.fill (0);
    const int rows = engineLive() ? engine->getNumRows() : 0;
    for (int i = 0; i < rows; ++i)
    {
        auto* control = rowControls.add (new BeatsDrumTrackControl (i));
        const auto& info = engine->getRowInfo (i);
        const auto& params = engine->getRowParams (i);
        // The values are loaded before the handlers are attached, and silently, so filling a
        // control is never taken for a user's edit.
        control->nameLabel.setText (info.name, juce::dontSendNotification);
        control->setCategory (info.category);
        control->setMidiNote (info.midiNote);
        control->setColourScheme (colourScheme);
        control->volumeKnob.setValue (params.volume.load (std::memory_order_relaxed), juce::dontSendNotification);
        control->panKnob.setValue (params.pan.load (std::memory_order_relaxed), juce::dontSendNotification);
        control->pitchKnob.setValue (params.pitch.load (std::memory_order_relaxed), juce::dontSendNotification);
        control->muteButton.setToggleState (params.mute.load (std::memory_order_relaxed), juce::dontSendNotification);
        control->soloButton.setToggleState (params.solo.load (std::memory_order_relaxed), juce::dontSendNotification);

        // A row control writes the engine row at once and reports the kit edit.
        const auto edit = [this, i] (const char* key, std::function<float()> value)
        {
            return [this, i, key, value]
            {
                if (!engineLive())
                    return;
                engine->setRowValue (i, key, value());
                if (onKitEdited)
                    onKitEdited (boundId);
            };
        };
        control->volumeKnob.onValueChange = edit ("volume", [control] { return (float)control->volumeKnob.getValue(); });
        control->panKnob.onValueChange = edit ("pan", [control] { return (float)control->panKnob.getValue(); });
        control->pitchKnob.onValueChange = edit ("pitch", [control] { return (float)control->pitchKnob.getValue(); });
        control->muteButton.onClick = edit ("mute", [control] { return control->muteButton.getToggleState() ? 1.0f : 0.0f; });
        control->soloButton.onClick = edit ("solo", [control] { return control->soloButton.getToggleState() ? 1.0f : 0.0f; });
        control->onAudition = [this] (int row) { auditionRow (row); };
        control->setDeviceManager (deviceManager);
        control->setEngine (engine, engineAlive);
        control->onNoteChanged = [this] (int row, int note)
        {
            if (!engineLive() || row < 0 || row >= maxRows)
                return;
            engine->setRowMidiNote (row, note);
            if (onKitEdited)
                onKitEdited (boundId);
        };
        // Worked out when asked, so later note changes are included. The asking row and rows
        // without a note are left out: for notes 36, 38 and -1, row 0 gets just 38.
        control->getUsedNotes = [this] (int row)
        {
            std::vector<int> notes;
            for (auto* other : rowControls)
                if (other->getRow() != row && other->getMidiNote() >= 0)
                    notes.push_back (other->getMidiNote());
            return notes;
        };
        control->setOutputChoices (busChoices, interfaceChoices);
        // The two 64-bit integer types can differ by platform, so the list is copied element by
        // element, here and on the way back.
        const auto targets = engine->getDrumOutputTargets (i);
        control->setOutputTargets (std::vector<juce::int64> (targets.begin(), targets.end()));
        control->setSampleMissing (engine->isDrumSampleMissing (i));
        const auto kitEdited = [this]
        {
            if (onKitEdited)
                onKitEdited (boundId);
        };
        control->onCategoryChanged = [this, kitEdited] (int row, const juce::String& category)
        {
            if (!engineLive())
                return;
            engine->setRowCategory (row, category);
            repaint();
            kitEdited();
        };
        control->onOutputTargetsChanged = [this, kitEdited] (int row, const std::vector<juce::int64>& targets)
        {
            if (!engineLive())
                return;
            engine->setDrumOutputTargets (row, std::vector<int64_t> (targets.begin(), targets.end()));
            kitEdited();
        };
        // Menu and drag results may rebuild the rows: run them after this control's own handling.
        auto later = [this] (std::function<void (BeatsEditorContainer&)> fn)
        {
            // The editor may be deleted before the message is delivered; the safe pointer is then
            // null and the call does nothing.
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BeatsEditorContainer> (this), fn]
                                             {
                                                 if (safe != nullptr)
                                                     fn (*safe);
                                             });
        };
        control->onReplaceSample = [this] (int row) { handleReplaceDrum (row); };
        control->onDelete = [later] (int row) { later ([row] (BeatsEditorContainer& c) { c.deleteDrumRow (row); }); };
        control->onDragStart = [this] (int row) { startRowReorder (row); };
        control->onDragMove = [this] (int y) { moveRowReorder (y); };
        control->onDragEnd = [this, later]
        {
            // A drag that never began a reorder queues nothing.
            if (reorderSource >= 0)
                later ([] (BeatsEditorContainer& c) { c.finishRowReorder(); });
        };
        control->onHover = [this] (int row) { highlightRow (row); };
        control->setBounds (0, i * rowHeight, rowColumnWidth, rowHeight);
        rowColumn.addAndMakeVisible (control);
        // Starts from the engine's present count. Left at 0, the next tick would flash rows for
        // hits made before the controls existed.
        lastHitCounters[(size_t)i] = engine->getHitCounter (i);
    }
    // The column's height sets how far the row viewport can scroll; with no rows it is 0.
    rowColumn.setSize (rowColumnWidth, rows * rowHeight);
}

void BeatsEditorContainer::auditionRow (int row)
{
    if (engineLive())
        engine->queueTrigger (row, 1.0f, 0.0f);
}

// Hovering in the grid and over the row controls both lead here, which keeps the two sides lit
// together. -1 clears the highlight.
void BeatsEditorContainer::highlightRow (int row)
{
    grid.setHoverRow (row);
    if (row == highlightedRow)
        return;
    highlightedRow = row;
    for (auto* control : rowControls)
        control->setHighlighted (control->getRow() == row);
}

void BeatsEditorContainer::resizeGrid()
{
    grid.resizeToContent();
}

//==============================================================================
void BeatsEditorContainer::tick()
{
    if (engine == nullptr)
        return;
    // A dead engine stops the timer for good; setEngine or setActive starts it again once a live
    // one is present.
    if (!engineLive())
    {
        stopTimer();
        return;
    }
    const auto now = juce::Time::getMillisecondCounterHiRes();
    meter.setLevels (engine->getOutputPeak (0), engine->getOutputPeak (1), now);
    // The controls and the engine may briefly disagree on the number of rows, so only rows both
    // have are read.
    const int rows = std::min (rowControls.size(), engine->getNumRows());
    for (int i = 0; i < rows; ++i)
    {
        auto* control = rowControls[i];
        const int counter = engine->getHitCounter (i);
        // Any difference counts as a hit, so a counter that restarts is noticed too. Several hits
        // between two ticks make one flash.
        if (counter != lastHitCounters[(size_t)i])
        {
            lastHitCounters[(size_t)i] = counter;
            control->setLastHitTime (now);
        }
        // Zero means no flash is running. When the time is up it is reset first and the plate
        // repainted once more, which draws it without the flash.
        if (control->getLastHitTime() > 0.0)
        {
            if (now - control->getLastHitTime() >= flashMs)
                control->setLastHitTime (0.0);
            control->repaint (control->namePlateArea());
        }
    }
}

void BeatsEditorContainer::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().app.pluginWindow.background);
}

// Receives presses on the editor itself and, as a listener, those within the grid viewport.
// Presses on toolbar buttons do not come here, so the clear button still finds the selection.
// Scrolling keeps it as well.
void BeatsEditorContainer::mouseDown (const juce::MouseEvent& e)
{
    auto* target = e.originalComponent;
    const bool onGrid = target == &grid || grid.isParentOf (target);
    const bool onScrollBar = dynamic_cast<juce::ScrollBar*> (target) != nullptr ||
                             (target != nullptr && target->findParentComponentOfClass<juce::ScrollBar>() != nullptr);
    if (!onGrid && !onScrollBar && grid.hasSelectionOrRectangle())
        grid.clearSelection();
}

void BeatsEditorContainer::resized()
{
    auto area = getLocalBounds();
    toolbar.setBounds (area.removeFromTop (std::min (toolbarHeight, area.getHeight())));

    auto bar = toolbar.getLocalBounds().reduced (4);
    // Takes a slot from the left, no wider than what remains, so on a narrow bar later controls
    // shrink to nothing instead of overlapping. A null component just leaves space.
    const auto take = [&bar] (juce::Component* c, int width)
    {
        const int w = std::min (width, bar.getWidth());
        auto slot = bar.removeFromLeft (w);
        if (c != nullptr)
            c->setBounds (slot);
    };
    const auto gap = [&take] (int width) { take (nullptr, width); };
    // A divider uses 21 pixels in all: its one-pixel line and 10 on either side.
    const auto divider = [&] (ToolGroupDivider& d)
    {
        gap (10);
        const int w = std::min (1, bar.getWidth());
        d.setBounds (bar.getX(), bar.getY() + 3, w, std::max (bar.getHeight() - 6, 0));
        bar.removeFromLeft (w);
        gap (10);
    };
    take (&playButton, 24), gap (6), take (&newKitButton, 24), gap (2), take (&kitList, 140), gap (2);
    take (&saveKitButton, 24), gap (6), take (&newPatternButton, 24), gap (2), take (&patternList, 110), gap (2);
    take (&savePatternButton, 24);
    divider (dividerOne);
    take (&drawTool, 24), gap (2), take (&velocityTool, 24), gap (2), take (&panTool, 24), gap (2);
    take (&selectTool, 24);
    divider (dividerTwo);
    take (&removeSteps, 32), gap (2), take (&addSteps, 32), gap (6), take (&repeatList, 88), gap (6);
    take (&clearButton, 24), gap (4), take (&addDrum, 24);
    const auto fromRight = [&bar] (juce::Component* c, int width)
    {
        const int w = std::min (width, bar.getWidth());
        auto slot = bar.removeFromRight (w);
        if (c != nullptr)
            c->setBounds (slot);
    };
    // The right group gets what the left one leaves. The left needs 752 pixels, the right 74 and
    // the margins 8, so below 834 the gain knob is the first to be squeezed.
    fromRight (&settingsButton, 24), fromRight (nullptr, 4), fromRight (&meter, 12), fromRight (nullptr, 2);
    fromRight (&gainKnob, 32);

    auto headerRow = area.removeFromTop (std::min (headerHeight, area.getHeight()));
    header.setBounds (headerRow.withWidth (std::min (headerRow.getWidth(), rowColumnWidth)));
    auto strip = header.getLocalBounds().reduced (2);
    strip.removeFromLeft (70);
    // The strip is consumed from both ends, so from left to right the labels read NOTE, PIT, VOL,
    // PAN, M, S, which is not their index order.
    headerLabels[0]->setBounds (strip.removeFromLeft (36)); // NOTE
    strip.removeFromLeft (10);
    headerLabels[5]->setBounds (strip.removeFromRight (24)); // S
    headerLabels[4]->setBounds (strip.removeFromRight (24)); // M
    strip.removeFromRight (2);
    headerLabels[2]->setBounds (strip.removeFromRight (26)); // PAN
    headerLabels[3]->setBounds (strip.removeFromRight (26)); // VOL
    headerLabels[1]->setBounds (strip.removeFromRight (26)); // PIT

    // The rows take up to their fixed width and the grid gets the rest, then is sized again for
    // its new viewport.
    rowViewport.setBounds (area.removeFromLeft (std::min (area.getWidth(), rowColumnWidth)));
    gridViewport.setBounds (area);
    resizeGrid();
}
