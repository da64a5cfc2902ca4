/*
 * Joins the note grid, loop bar, parameter lane, toolbar and scroll areas into one editor for a
 * single clip's notes. A clip enters by id through setContent(), is looked up and passed to
 * showContent(), which places it, loads its notes and brings the surrounding controls into line
 * through afterNotesReplaced(). Edits travel the other way: the grid or the lane changes the note
 * list, and hooks installed by wireSurface() and setOnNotesChanged() tell the owner and refresh
 * the other views. The grid holds that list and the lane works on it in place, so neither has a
 * copy to reconcile. The toolbar has to be built before the hooks are wired, because the selection
 * handler uses its buttons.
 */
#include "editors/PianoRollContainer.h"

#include "Common/EffectTypeIds.h"

#include "editors/pianoroll/PianoRollToolbarTables.h"
#include "editors/ToolbarIcons.h"
#include "engine/TrackContent.h"
#include "theme/ThemePalette.h"
#include "widgets/CommandShortcuts.h"

namespace Virodad
{
namespace T = PianoRollToolbar;

namespace
{
// An entry with a negative value becomes a separator and its id is not used, so a negative value
// cannot stand for a real choice.
void fillCombo (juce::ComboBox& combo, const std::vector<T::ComboEntry>& entries)
{
    combo.clear (juce::dontSendNotification);
    for (const auto& e : entries)
    {
        if (e.value < 0)
            combo.addSeparator();
        else
            combo.addItem (e.text, e.id);
    }
}
} // namespace

PianoRollContainer::PianoRollContainer (PianoRollEngineAccess access)
    : engine (std::move (access)), loopBar (engine, roll)
{
    ContentEditorBase::setActive (true);
    buildToolbar();

    // Has to come after buildToolbar(), which copies the snap combo's step into the same field.
    roll.gridStep = -1.0; // the step follows the zoom
    roll.setEngineAccess (engine);
    // The false argument leaves ownership here: the roll, loop bar and lane are members, and a
    // viewport that owned them would delete them a second time.
    viewport.setViewedComponent (&roll, false);
    viewport.setScrollBarsShown (false, false);
    addAndMakeVisible (viewport);
    loopBarViewport.setViewedComponent (&loopBar, false);
    loopBarViewport.setScrollBarsShown (false, false);
    loopBarViewport.setInterceptsMouseClicks (true, true);
    addAndMakeVisible (loopBarViewport);

    for (auto* bar : {&hScrollBar, &vScrollBar})
    {
        bar->addListener (this);
        bar->setAutoHide (false);
        addAndMakeVisible (*bar);
    }
    for (auto* slider : {&hZoomSlider, &vZoomSlider})
    {
        // An interval of 0 makes the slider continuous. It holds a position from 0 to 1, not a
        // zoom factor; the toolbar functions convert between the two.
        slider->setRange (0.0, 1.0, 0.0);
        slider->setLookAndFeel (&zoomLook);
        addAndMakeVisible (*slider);
    }
    hZoomSlider.setTooltip ("Horizontal zoom");
    vZoomSlider.setTooltip ("Vertical zoom");
    // With sliderGuard set, code can move the slider to show a zoom without that move coming back
    // as a request for a new zoom.
    hZoomSlider.onValueChange = [this] {
        if (!sliderGuard)
        {
            roll.setHorizontalZoom (T::horizontalZoomForSlider (hZoomSlider.getValue()));
            syncZoomSliders();
        }
    };
    vZoomSlider.onValueChange = [this] {
        if (!sliderGuard)
        {
            roll.setVerticalZoom (T::verticalZoomForSlider (vZoomSlider.getValue()));
            syncZoomSliders();
        }
    };
    zoomFitButton.onClick = [this] { toggleZoomFit(); };
    // The container also hears mouse events on the bars and sliders themselves; false leaves out
    // events from their child components.
    for (juce::Component* c : std::initializer_list<juce::Component*>{&hScrollBar, &vScrollBar, &hZoomSlider,
                                                                     &vZoomSlider})
        c->addMouseListener (this, false);
    addAndMakeVisible (zoomFitButton);

    addAndMakeVisible (resizerBar);
    laneViewport.setViewedComponent (&lane, false);
    laneViewport.setScrollBarsShown (false, false);
    addAndMakeVisible (laneViewport);
    laneSelector.setTooltip ("Which parameter the lane below the roll edits.");
    laneSelector.onClick = [this] { showClipAutomationParamPopup(); };
    addAndMakeVisible (laneSelector);
    setClipAutomationParameters ({}, {}, {});

    wireSurface();
    syncZoomSliders();
    clipboardWatch.startTimer (250);
    // Middle C in view, as a musician opens a clip.
    viewport.setViewPosition (0, roll.rowTop (84));
}

// Weak references are cleared first, so a scroll still queued by autoScrollToNotes() finds no
// object and does nothing.
PianoRollContainer::~PianoRollContainer()
{
    masterReference.clear();
    // The sliders must let go of zoomLook before it is destroyed, since JUCE asserts when a
    // LookAndFeel dies while a component still uses it.
    hZoomSlider.setLookAndFeel (nullptr);
    vZoomSlider.setLookAndFeel (nullptr);
    hScrollBar.removeListener (this);
    vScrollBar.removeListener (this);
}

void PianoRollContainer::buildToolbar()
{
    const auto& palette = ThemePalette::instance();
    updatePlayButton();
    playButton.onClick = [this] {
        if (onPlayClip)
            onPlayClip();
    };
    addAndMakeVisible (playButton);

    clipTitle.onRename = [this] (const juce::String& name) {
        if (onRenamed)
            onRenamed (name);
    };

    const auto& tools = T::toolEntries();
    // The position in the table is also the tool number given to the roll, so the entries must
    // stay in the order of PianoRollComponent::Tool and must not outnumber the slots in
    // toolButtons.
    for (int i = 0; i < (int)tools.size(); ++i)
    {
        const auto& entry = tools[(size_t)i];
        std::unique_ptr<juce::Button> button;
        if (auto icon = loadToolbarIcon (entry.iconResource, entry.iconFile); icon.isValid())
        {
            auto iconButton = std::make_unique<ThemedControls::ToolButton> (entry.text);
            setToolbarIconImages (*iconButton, icon, 0.6f);
            button = std::move (iconButton);
        }
        else
        {
            // No icon: the tool's name on a grey button.
            button = std::make_unique<ThemedControls::ToggleButton> (entry.text);
            button->setColour (juce::TextButton::buttonColourId, palette.button.backgroundIdle.withSaturation (0.0f));
            button->setColour (juce::TextButton::textColourOffId, palette.button.text);
        }
        button->setButtonText (entry.text);
        setCommandIdProperty (*button, entry.commandId);
        // The button flips its own state before onClick runs, so selectTool() sees the state after
        // the click.
        button->setClickingTogglesState (true);
        button->setTooltip (entry.tooltip);
        button->onClick = [this, i] { selectTool (i); };
        addAndMakeVisible (*button);
        toolButtons[(size_t)i] = std::move (button);
    }
    // Multi is also the tool the roll starts with, so only the button has to be set here.
    toolButtons[PianoRollComponent::multiTool]->setToggleState (true, juce::dontSendNotification);

    for (auto& d : dividers)
        addAndMakeVisible (d);

    // The four tables are read with one index. The order cut, copy, paste must hold, because
    // updateClipboardButtons() addresses the buttons by number.
    const char* const icons[][2] = {{"cut_png", "cut.png"}, {"copy_png", "copy.png"}, {"paste_png", "paste.png"}};
    const char* const tips[] = {"Cut selected notes", "Copy selected notes", "Paste notes"};
    const char* const commands[] = {"pianoroll.cut", "pianoroll.copy", "pianoroll.paste"};
    const juce::juce_wchar keys[] = {'x', 'c', 'v'};
    for (int i = 0; i < 3; ++i)
    {
        auto button = std::make_unique<ThemedControls::ToolButton> (tips[i]);
        // Faint at rest, brighter under the pointer, full while pressed.
        const auto icon = loadToolbarIcon (icons[i][0], icons[i][1]);
        button->setImages (false, true, true, icon, 0.22f, {}, icon, 0.6f, {}, icon, 1.0f, {});
        button->setTooltip (tips[i]);
        setCommandIdProperty (*button, commands[i]);
        button->setEnabled (false);
        auto key = keys[i];
        button->onClick = [this, key] { pressClipboardKey (key); };
        addAndMakeVisible (*button);
        clipboardButtons[(size_t)i] = std::move (button);
    }

    chordCombo.setTooltip ("Build a chord from every note you draw. The Scale entries take their quality from the key, "
                           "so each root gets the chord that belongs there; the rest build one fixed shape wherever "
                           "you draw.");
    fillCombo (chordCombo, T::chordComboEntries());
    chordCombo.setSelectedId (1, juce::dontSendNotification);
    chordCombo.onChange = [this] {
        roll.setChordKind (T::valueForComboId (T::chordComboEntries(), chordCombo.getSelectedId(), 0));
    };
    addAndMakeVisible (chordCombo);

    for (auto* label : {&harmonyLabel, &snapLabel})
    {
        label->setFont (juce::Font (13.0f));
        label->setColour (juce::Label::textColourId, palette.app.toolbar.labelText);
        addAndMakeVisible (*label);
    }
    harmonyCombo.setTooltip ("Which harmony the piano roll highlights: the project scale, the chords written in the "
                             "Harmony lane, or both.");
    fillCombo (harmonyCombo, T::harmonyComboEntries());
    harmonyCombo.onChange = [this] {
        // The fallback of -1 marks an id without a mode, which leaves the roll's guide as it is.
        auto mode = T::valueForComboId (T::harmonyComboEntries(), harmonyCombo.getSelectedId(), -1);
        if (mode < 0)
            return;
        roll.setGuideMode (mode);
        if (onHarmonyGuideChanged)
            onHarmonyGuideChanged();
    };
    // Goes through the setter to bring the combo to the roll's starting mode; the selection is
    // made silently, so onHarmonyGuideChanged does not fire during construction.
    setHarmonyGuide (roll.getGuideMode());
    addAndMakeVisible (harmonyCombo);

    snapCombo.setTooltip ("Snap resolution (Ctrl+1 finer / Ctrl+2 coarser)");
    // gridStep is a plain field and assigning it redraws nothing. The lane gets its snap from the
    // roll, so both need a repaint.
    snapCombo.onSnapChanged = [this] (double beats) {
        roll.gridStep = beats;
        roll.repaint();
        lane.repaint();
    };
    roll.gridStep = snapCombo.getSnapBeats();
    addAndMakeVisible (snapCombo);

    setCommandIdProperty (quantizeButton, "pianoroll.quantize");
    quantizeButton.onMainClick = [this] { roll.quantizeWithOptions(); };
    quantizeButton.onArrowClick = [this] { showQuantizeMenu(); };
    updateQuantizeButtonLabel();
    addAndMakeVisible (quantizeButton);
    stretchButton.onClick = [this] { showStretchDialog(); };
    stretchButton.onRightClick = [this] { showStretchMenu(); };
    stretchButton.setTooltip ("Time-stretch the selected notes (select 2 or more): note starts and lengths both scale "
                              "about an anchor. Right-click for common ratios. You can also drag the grips at either "
                              "end of the selection.");
    addAndMakeVisible (stretchButton);

    ThemedControls::setupInstrumentToggle (arpToggle, "Arp");
    arpToggle.setTooltip ("Turn the selected notes into an arpeggio.");
    arpToggle.setClickingTogglesState (true);
    arpToggle.onClick = [this] {
        if (arpToggle.getToggleState())
            openArp();
        else if (arpOpen)
            closeArp();
    };
    addAndMakeVisible (arpToggle);
    ThemedControls::setupInstrumentToggle (ghostToggle, "Ghost");
    ghostToggle.setTooltip ("Show notes from all other clips (faint, read-only) behind the one you're editing");
    ghostToggle.setToggleState (roll.areGhostNotesShown(), juce::dontSendNotification);
    ghostToggle.onClick = [this] { setGhostNotesEnabled (ghostToggle.getToggleState()); };
    addAndMakeVisible (ghostToggle);
    buildSingingControls();
}

// Connects the parts that must follow each other. Runs once from the constructor, after the
// toolbar buttons exist, because updateClipboardButtons() dereferences them without a check.
void PianoRollContainer::wireSurface()
{
    roll.onToolChanged = [this] (int tool) { onSurfaceToolChanged (tool); };
    roll.onGridStepRequest = [this] (bool coarser) { snapFinerOrCoarser (coarser); };
    roll.addMouseListener (this, false);
    setWantsKeyboardFocus (true);
    roll.onSelectionChanged = [this] (const std::set<int>& selected) {
        lane.setSelection ({selected.begin(), selected.end()});
        updateClipboardButtons();
        updateChordLine();
        updateZoomFitButton();
    };
    roll.onHoveredNoteChanged = [this] (int index) { lane.setHoveredNote (index); };
    // The loop and lyrics bars sit in their own viewports above the same beats, so they take the
    // roll's new width; otherwise their scroll range would no longer match the notes.
    roll.onHorizontalZoomChanged = [this] {
        lane.setClipLength (roll.getContentLength());
        loopBar.setSize (roll.getWidth(), loopBar.getHeight());
        if (lyricsViewport.isVisible())
        {
            lyricsBar.setSize (roll.getWidth(), lyricsBar.getHeight());
            // 50 is the roll's pixelsPerBeatAtZoom1: at zoom 2 a beat is 100 pixels wide in both
            // places.
            lyricsBar.setPixelsPerBeat (roll.getHorizontalZoom() * 50.0);
        }
        syncZoomSliders();
        updateScrollBars();
    };
    // This copies the handler as it is now. Assigning a different horizontal handler later would
    // leave the vertical one unchanged.
    roll.onVerticalZoomChanged = roll.onHorizontalZoomChanged;
    // Notes or a loop that grow the content widen the loop bar and the scroll range at once.
    roll.onContentLengthChanged = [this] {
        lane.setClipLength (roll.getContentLength());
        loopBar.setSize (roll.getWidth(), loopBar.getHeight());
        updateScrollBars();
    };
    roll.onTimelineMappingChanged = [this] { loopBar.repaint(); };
    roll.onLoopIterationChanged = [this] { loopBar.setLoopIterations (roll.getLoopIteration(), roll.loopRepeatCount()); };
    // Called with an empty hook to install the wrapper and give the lane its notes, so lane and
    // roll work together before an owner registers.
    setOnNotesChanged ({});

    lane.setNoteSurface (&roll);
    lane.setLaneColour (roll.getTrackColour());
    lane.getGridStep = [this] { return roll.getEffectiveSnapBeats(); };
    // Called when the lane names an edit. A label still waiting on the roll is dropped first, so
    // it cannot be attached to the lane's edit.
    lane.onEditLabel = [this] (const juce::String& label) {
        // The lane's edit is recorded as the surface's.
        roll.takePendingUndoLabel();
        // Kept here until the lane reports its change; the callback in setOnNotesChanged() then
        // hands it to the roll.
        pendingLaneLabel = label;
        if (roll.onBeginUndoTransaction)
            roll.onBeginUndoTransaction (label);
    };
    lane.onEditFinished = [this] {
        if (roll.onEndUndoTransaction)
            roll.onEndUndoTransaction();
    };

    loopBar.onChordStripChanged = [this] { resized(); };
    // Copies the roll's chord labels into the loop bar's own region type, replacing the whole set,
    // so an empty label list clears the strip.
    roll.onHarmonyContextChanged = [this] {
        std::vector<PlaybackLoopBarComponent::ChordRegion> regions;
        for (const auto& label : roll.getChordLabels())
            regions.push_back ({label.start, label.end, label.symbol, label.numeral});
        loopBar.setChordRegions (std::move (regions));
    };
    loopBar.onLoopChanged = [this] (double start, double end) {
        if (onLoopRangeChanged)
            onLoopRangeChanged (start, end);
    };
    viewport.onAreaChanged = [this] {
        syncHorizontalViewports();
        updateScrollBars();
    };
}

// Stores the owner's hook and wraps it, so replacing the hook does not cut the lane off from note
// changes. An empty function is allowed and is skipped when notes change.
void PianoRollContainer::setOnNotesChanged (std::function<void()> f)
{
    notesChangedHook = std::move (f);
    // The owner hears of the change first; the lane is then marked as changed, given the new
    // content length and redrawn.
    roll.onNotesChanged = [this] {
        if (notesChangedHook)
            notesChangedHook();
        lane.bumpChangeCounter();
        lane.setClipLength (roll.getContentLength());
        lane.repaint();
    };
    // The lane receives the address of the roll's own list. It stays valid as long as the roll
    // lives, because new notes are put into that list rather than into another one.
    lane.setNotes (&roll.notesForLane(), nullptr, [this] {
        // The label must be on the roll before onNotesChanged runs, since that is when the owner
        // can take it. The exchange empties the pending label, so it names one edit and not the
        // next.
        if (pendingLaneLabel.isNotEmpty())
            roll.setPendingUndoLabel (std::exchange (pendingLaneLabel, {}));
        // Calls the roll's hook instead of notesChangedHook, so a lane edit takes the same path as
        // a grid edit, including the lane's own refresh.
        if (roll.onNotesChanged)
            roll.onNotesChanged();
        refreshLyricDisplay();
        roll.repaint();
    });
    lane.setClipLength (roll.getContentLength());
}

// Keeps the buttons acting as a radio group. Clicking the chosen tool has just switched its button
// off, so it is switched on again and the roll is left alone. Clicking another tool passes it to
// the roll, whose onToolChanged hook then sets the whole row in onSurfaceToolChanged().
void PianoRollContainer::selectTool (int tool)
{
    auto& button = *toolButtons[(size_t)tool];
    if (!button.getToggleState())
    {
        button.setToggleState (true, juce::dontSendNotification); // one tool stays chosen
        return;
    }
    roll.setTool (tool);
}

void PianoRollContainer::onSurfaceToolChanged (int tool)
{
    for (int i = 0; i < (int)toolButtons.size(); ++i)
        toolButtons[(size_t)i]->setToggleState (i == tool, juce::dontSendNotification);
}

// Replays the shortcut into the roll, so button and keyboard share one code path. The command
// modifier is Cmd on macOS and Ctrl elsewhere. The buttons are updated afterwards because a copy
// can fill the clipboard without changing the selection.
void PianoRollContainer::pressClipboardKey (juce::juce_wchar key)
{
    roll.keyPressed (juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0));
    updateClipboardButtons();
}

// One listener serves every container in the process. The reference lets a caller assign it, or
// assign an empty function to switch the reports off.
std::function<void (const juce::String&)>& PianoRollContainer::chordLineListener()
{
    static std::function<void (const juce::String&)> listener;
    return listener;
}

// Builds the text from the parts that exist. With symbol "Am", type name "minor", numeral "vi" and
// an empty fit name the result is "Am - minor  vi". An empty result means the selection forms no
// chord.
juce::String PianoRollContainer::chordLineFor (const PianoRollComponent::SelectedChord& chord)
{
    if (!chord.found)
        return {};
    auto* type = Harmony::findChordType (chord.quality);
    auto line = chord.symbol + " - " + (type != nullptr ? type->name : juce::String ("unnamed chord"));
    if (chord.numeral.isNotEmpty())
        line << "  " << chord.numeral;
    if (auto fit = Harmony::chordFitName ((int)chord.fit); fit.isNotEmpty())
        line << "  -  " << fit;
    return line;
}

// Chord detection is skipped when nobody listens. A line equal to the last one is not sent again,
// but a selection without a chord clears the memory, so picking the same chord after that reports
// it anew.
void PianoRollContainer::updateChordLine()
{
    auto& listener = chordLineListener();
    if (!listener)
        return;
    const auto line = chordLineFor (roll.detectSelectedChord());
    if (line.isEmpty())
    {
        lastChordLine = {};
        return;
    }
    if (line != lastChordLine)
        listener (lastChordLine = line);
}

// Cut and copy depend on this roll's selection, while paste depends on the note clipboard shared
// across the process, which another editor may have filled.
void PianoRollContainer::updateClipboardButtons()
{
    const bool selection = !roll.getSelectedNotes().empty();
    clipboardButtons[0]->setEnabled (selection);
    clipboardButtons[1]->setEnabled (selection);
    clipboardButtons[2]->setEnabled (PianoRollComponent::clipboardHasNotes());
}

// The mode is read back from the roll, so the combo shows what the roll holds rather than what was
// asked for. A mode without an entry leaves the combo unchanged.
void PianoRollContainer::setHarmonyGuide (int mode)
{
    roll.setGuideMode (mode);
    auto id = T::comboIdForValue (T::harmonyComboEntries(), roll.getGuideMode());
    if (id > 0)
        harmonyCombo.setSelectedId (id, juce::dontSendNotification);
}

void PianoRollContainer::resetTools()
{
    if (arpOpen)
        closeArp();
    chordCombo.setSelectedId (1, juce::sendNotificationSync);
    // Needed although the combo's handler sets the kind too: a combo already on id 1 sends no
    // notification.
    roll.setChordKind (0);
    setLaneTarget (ClipAutomationTargetIds::NoteVelocity);
    roll.setTool (PianoRollComponent::multiTool);
}

// The roll's step is not written here. The combo is moved with a synchronous notification, and its
// handler stores the step and repaints. When there is no further step in that direction the
// difference is within 1e-9 and nothing happens.
void PianoRollContainer::snapFinerOrCoarser (bool coarser)
{
    auto next = T::nextSnapBeats (roll.gridStep, coarser);
    if (std::abs (next - roll.gridStep) > 1e-9)
        snapCombo.selectSnapBeats (next, juce::sendNotificationSync);
}

// Shared by the toggle and outside callers. The button is brought into line first, silently; the
// comparison uses the roll's state because a click has already flipped the button. The owner is
// told of real changes alone, so it may call back in without a loop.
void PianoRollContainer::setGhostNotesEnabled (bool enabled)
{
    ghostToggle.setToggleState (enabled, juce::dontSendNotification);
    if (roll.areGhostNotesShown() == enabled)
        return;
    roll.setShowGhostNotes (enabled);
    if (onGhostNotesChanged)
        onGhostNotesChanged (enabled);
}

void PianoRollContainer::replaceNotes (const PianoRollNoteList& notes, bool scrollToNotes)
{
    roll.setNotes (notes);
    roll.refresh();
    afterNotesReplaced (scrollToNotes);
}

// Loads a clip's JSON notes. The keep flag has to be set before each load, because the roll clears
// it while loading.
void PianoRollContainer::replaceNotesFromJson (const juce::var& notesValue, bool scrollToNotes)
{
    const double lengthBefore = roll.getContentLength();
    roll.keepSelectionOnReload = true; // the selected notes that are still there stay selected
    roll.setNotesFromJson (notesValue);
    roll.refresh();
    if (roll.getContentLength() != lengthBefore)
        updateScrollBars(); // the roll reports no length change for a reload
    afterNotesReplaced (scrollToNotes);
}

void PianoRollContainer::replaceNotes (const juce::MidiMessageSequence& sequence, bool scrollToNotes)
{
    replaceNotes (notesFromSequence (sequence), scrollToNotes);
}

// Brings the rest of the editor into line after a load. The lane gets the selection explicitly
// because loading may keep some notes selected and lane indices must refer to the new list.
void PianoRollContainer::afterNotesReplaced (bool scrollToNotes)
{
    const auto& selected = roll.getSelectedNotes();
    lane.setSelection ({selected.begin(), selected.end()});
    updateClipboardButtons();
    resetLyricsRange();
    lane.setClipLength (roll.getContentLength());
    loopBar.setSize (roll.getWidth(), loopBar.hasChordStrip() ? 33 : 20);
    loopBar.repaint();
    if (lyricsViewport.isVisible())
    {
        lyricsBar.setSize (roll.getWidth(), 22);
        lyricsBar.setPixelsPerBeat (roll.getHorizontalZoom() * 50.0);
    }
    if (scrollToNotes)
        autoScrollToNotes();
}

// Aims at the median pitch, so a few very low or high notes do not pull the view away. For pitches
// 48, 60, 64 and 72 index 2 is taken, giving 64. The scroll is posted so that layout can finish
// first, and the weak reference covers an editor deleted in the meantime.
void PianoRollContainer::autoScrollToNotes()
{
    const auto& notes = roll.getNotes();
    if (notes.empty())
        return;
    std::vector<int> pitches;
    for (const auto& n : notes)
        pitches.push_back (n.pitch);
    std::sort (pitches.begin(), pitches.end());
    const int pitch = pitches[pitches.size() / 2];
    pendingScrollPitch = pitch;
    juce::WeakReference<PianoRollContainer> weak (this);
    juce::MessageManager::callAsync ([weak, pitch] {
        if (auto* self = weak.get())
            self->scrollToPitch (pitch);
    });
}

// Centres a pitch vertically, if it is still the one being waited for. A queued call overtaken by
// a newer load no longer matches and is dropped, as is a second call for a pitch already handled.
void PianoRollContainer::scrollToPitch (int pitch)
{
    // A roll not laid out yet would put the pitch at its top edge: it waits for its size.
    const int height = viewport.getViewHeight();
    if (height <= 0 || pendingScrollPitch != pitch)
        return;
    pendingScrollPitch = -1;
    const auto row = std::max (1.0, roll.getVerticalZoom() * 8.0);
    // At zoom 1 a row is 8 pixels: pitch 60 in a view 400 high gives 67 * 8 - 200 = 336. The limit
    // below is 1024 - 400 = 624, or 0 when the 128 rows are shorter than the view.
    auto y = juce::roundToInt ((127 - pitch) * row) - height / 2;
    y = juce::jlimit (0, std::max (0, juce::roundToInt (row * 128) - height), y);
    viewport.setViewPosition (viewport.getViewPositionX(), y);
    updateScrollBars();
}

void PianoRollContainer::enterAlternateView()
{
    alternateView = true;
    refreshAlternateView();
}

// The exchange makes a second call harmless: the roll is refreshed only when the alternate view
// was really on.
void PianoRollContainer::leaveAlternateView()
{
    if (!std::exchange (alternateView, false))
        return;
    roll.refresh();
}

void PianoRollContainer::refreshAlternateView()
{
    if (!alternateView)
        return;
    ++alternateRefreshes;
    repaint();
}

// Looks the record up by id at each call, so callers get the resolver's current answer. They must
// handle null, which also stands for no clip or no resolver.
TrackContent* PianoRollContainer::resolveShownContent() const
{
    if (contentId == 0 || !findTrackContent)
        return nullptr;
    return findTrackContent (contentId);
}

void PianoRollContainer::lookAndFeelChanged()
{
    // Labels keep the colour they were given: a new theme gives it again.
    for (auto* label : {&harmonyLabel, &snapLabel})
        label->setColour (juce::Label::textColourId, ThemePalette::instance().app.toolbar.labelText);
    styleSingingControls();
    repaint();
}

// Asking for the id already held does nothing, so this cannot serve to reload a clip. That
// includes an id still waiting for its resolver; showContent() is what displays it then.
void PianoRollContainer::setContent (juce::int64 id)
{
    if (id == contentId)
        return;
    if (id != 0 && !findTrackContent)
    {
        // Nothing to look it up with yet: the id waits for the resolver.
        contentId = id;
        applyEmptyContent();
        return;
    }
    // A clip the lookup cannot find is shown as none: its id is not kept.
    showContent (id != 0 ? findTrackContent (id) : nullptr);
}

// Loads a record into the editor, or empties it for null. A record that is not of the notes kind
// keeps its id here but shows an empty roll. The arpeggiator is closed before the notes it works
// on are replaced.
void PianoRollContainer::showContent (TrackContent* record)
{
    if (arpOpen)
        closeArp();
    if (record == nullptr)
    {
        contentId = 0;
        applyEmptyContent();
        return;
    }
    contentId = record->uniqueId;
    if (record->type != TrackContent::notesKind)
    {
        applyEmptyContent();
        return;
    }
    const double length = record->lengthBeats;
    const double loop = record->loopLengthBeats;
    // The bracket covers one pass of a looped clip and the full length otherwise. With offset 2,
    // length 16 and loop 4 it runs from beat 2 to 6; with loop 0 it runs from 2 to 18. Loops under
    // a sixteenth of a beat count as none.
    const double shown = (loop >= 0.0625 && length > loop + 1e-9) ? loop : length;
    roll.setLoopRange (record->contentStartOffset, record->contentStartOffset + shown);
    roll.setClipPlacement (record->startBeat, record->contentStartOffset, length, loop);
    // Must come before the notes are loaded: a JSON reload keeps notes selected by pitch and
    // start, and would otherwise carry the previous clip's selection over.
    roll.setSelection ({});
    roll.setGhostClips ({});
    // Lyrics are not shown here; a reload leaves no sung overlay behind.
    roll.setLyrics ({});
    roll.clearSungPitchOverlay();
    pendingRefresh = false;

    // Notes from the property hook win when they form an array, even an empty one; without a hook
    // the var is void and the record's own notes are used.
    auto properties = getContentProperties ? getContentProperties (contentId) : juce::var();
    if (properties.isArray())
        replaceNotesFromJson (properties, true);
    else
        replaceNotes (record->notes, true);
    roll.contentId = contentId;
    selectSingerVoice (record->singerSubbank);
    lyricsEditor.setText (record->singerLyrics, juce::dontSendNotification);
    phonesEditor.setText (record->singerPhonemeOverrides, juce::dontSendNotification);
    refreshSingingControls();
    resetLyricsRange();
    refreshLyricDisplay();
    hideLyricsRow();
    // The host never activates the editor again after a removal: a shown clip does.
    setActive (true);
    resized();
    centreViewOnce();
    updateZoomFitButton();
}

// Clears what belongs to a clip but leaves contentId to the caller, which sets it to 0 for no clip
// or keeps it for a waiting id or a clip of another kind.
void PianoRollContainer::applyEmptyContent()
{
    roll.clearLoopRange();
    roll.setSelection ({});
    roll.setGhostClips ({});
    roll.setLyrics ({});
    roll.clearSungPitchOverlay();
    pendingRefresh = false;
    replaceNotes (PianoRollNoteList{}, true);
    roll.contentId = 0;
    selectSingerVoice ({});
    lyricsEditor.clear();
    phonesEditor.clear();
    lyricsRange = {-1, 0};
    singingToggle.setToggleState (false, juce::dontSendNotification);
    refreshSingingControls();
    hideLyricsRow();
    resized();
    centreViewOnce();
}

void PianoRollContainer::setTitle (const juce::String& title)
{
    ContentEditorBase::setTitle (title);
    clipTitle.getLabel().setText (title, juce::dontSendNotification);
}

// Reads the label rather than the base class, so the result is empty after contentRemoved() has
// cleared the label.
juce::String PianoRollContainer::getTitle() const
{
    return clipTitle.getLabel().getText();
}

void PianoRollContainer::setTrackColour (juce::Colour colour)
{
    ContentEditorBase::setTrackColour (colour);
    roll.setTrackColour (colour);
    lane.setLaneColour (colour);
}

// Converts seconds to beats at the engine's tempo: 3 seconds at 120 BPM is beat 6. A negative time
// becomes -1, which hides the playhead.
void PianoRollContainer::setPlayheadPosition (double seconds)
{
    ContentEditorBase::setPlayheadPosition (seconds);
    roll.setPlayheadBeat (seconds < 0.0 ? -1.0 : seconds * engine.tempoOr120() / 60.0);
}

// Hides the loop in both views and leaves the engine's range as it is. The last call stands
// outside the test because the band must go even if the loop bar already shows no loop.
void PianoRollContainer::clearLoopRange()
{
    if (loopBar.isLoopShown())
    {
        loopBar.setShowLoop (false);
        roll.setPlaybackLoopBandVisible (false);
        loopBar.repaint();
        roll.repaint();
    }
    roll.setPlaybackLoopBandVisible (false);
}

// The engine takes the range in seconds and the roll takes it in beats: 1 to 3 seconds at 120 BPM
// becomes beats 2 to 6. An end of 0 or less gives the band no end and hides it, though the loop
// bar is still switched on.
void PianoRollContainer::setLoopRange (double startSeconds, double endSeconds)
{
    if (engine.setRangeStart)
        engine.setRangeStart (startSeconds);
    if (engine.setRangeEnd)
        engine.setRangeEnd (endSeconds);
    if (!loopBar.isLoopShown())
    {
        loopBar.setShowLoop (true);
        roll.repaint();
    }
    loopBar.repaint();
    const auto bps = engine.tempoOr120() / 60.0;
    roll.setPlaybackLoopBand (startSeconds * bps, endSeconds <= 0.0 ? -1.0 : endSeconds * bps);
    roll.setPlaybackLoopBandVisible (endSeconds > 0.0 && endSeconds > startSeconds);
}

// The loop bar is asked first because clearLoopRange() leaves the engine's range in place, so that
// range alone does not prove a loop is wanted.
bool PianoRollContainer::hasLoopRange() const
{
    if (!loopBar.isLoopShown())
        return false;
    auto [start, end] = engine.engineRange();
    return end >= 0.0 && end > start;
}

// Empties the editor if the removed clip is the one on show; other ids and 0 are ignored. The
// editor is left inactive until showContent() activates it for another clip.
void PianoRollContainer::contentRemoved (juce::int64 removedId)
{
    if (removedId == 0 || removedId != contentId)
        return;
    replaceNotes (PianoRollNoteList{}, true);
    roll.setSelection ({});
    roll.contentId = 0;
    clipTitle.getLabel().setText ({}, juce::dontSendNotification);
    clearLoopRange();
    contentId = 0;
    pendingRefresh = false;
    ContentEditorBase::setActive (false);
    repaint();
}
} // namespace Virodad
