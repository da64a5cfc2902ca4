/*
 * Runs a MIDI recorder's panel as a thin layer over a processor that may go away at any time.
 * Clicks call the processor through bound(), copy its state back where the take may have changed,
 * and end in refreshFromProcessor, which redraws buttons, cursor and texts from the processor's
 * answers. A 20 Hz timer does the same for changes that begin on the processor's side. The panel's
 * own state copy holds the settings, and notifyStateChanged merges the processor's take into it
 * before handing the whole to the owner.
 */
#include "effecteditors/MidiRecorderMidiEffect.h"

#include "effects/editors/PanelControlValues.h"
#include "theme/ResourceImages.h"
#include "theme/ThemePalette.h"

#include <cmath>
#include <utility>

namespace
{
const char* const recordTip = "Record the MIDI passing through this slot into a take. Manual: from now until you stop. "
                              "On play: while the song transport rolls. On first note: from the first note you play "
                              "until you stop.";
const char* const playTip = "Play the take back through the rest of the chain, so it reaches this track's instrument "
                            "exactly as the performance did.";
const char* const pauseTip = "Pause the playback. Play again to carry on from here; Stop goes back to the start.";

// Embedded under the file's resource name, else the file in the resources folder's "icons".
juce::Image iconImage (const char* fileName)
{
    return Virodad::loadResourceImage (juce::String ("icons/") + fileName);
}

void setIcon (Virodad::SharpIconButton& b, const juce::Image& image, float normal = 0.8f, float over = 1.0f)
{
    // The three numbers are the icon's opacities at rest, under the mouse and pressed.
    b.setSourceImage (image, {normal}, {over}, {1.0f});
    b.refreshIconImages();
}
} // namespace

const std::array<MidiRecorderMidiEffect::MaxLengthChoice, 10>& MidiRecorderMidiEffect::maxLengthChoices()
{
    // Ids start at 1 because a JUCE combo box uses 0 for no selection. Zero seconds means no
    // limit, which formatLimit turns into an empty text.
    static const std::array<MaxLengthChoice, 10> choices{{{1, "1 min", 60},
                                                          {2, "2 min", 120},
                                                          {3, "3 min", 180},
                                                          {4, "4 min", 240},
                                                          {5, "5 min", 300},
                                                          {6, "10 min", 600},
                                                          {7, "20 min", 1200},
                                                          {8, "30 min", 1800},
                                                          {9, "1 hour", 3600},
                                                          {10, "Forever", 0}}};
    return choices;
}

// The boxes get their items before syncControlsFromState selects among them, and the timer starts
// last, when the controls it refreshes are set up.
MidiRecorderMidiEffect::MidiRecorderMidiEffect()
    : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound)
{
    accentColour = juce::Colour (slotColour);
    noteView.setNoteColour (slotColour);
    recOff = iconImage ("rec_off.png");
    recOn = iconImage ("rec_on.png");
    playImage = iconImage ("play.png");
    pauseImage = iconImage ("pause.png");
    recordButton.setIcon (recOff);
    playButton.setIcon (playImage);
    stopButton.setIcon (iconImage ("stop.png"));
    loopButton.setIcon (iconImage ("loop.png"));
    setIcon (pianoRollButton, iconImage ("pianoroll.png"), 0.5f, 0.8f);
    setIcon (discardButton, iconImage ("delete.png"), 0.5f, 0.8f);
    const auto save = iconImage ("save.png");
    fileButton.setImages (false, true, true, save, 0.6f, {}, save, 0.8f, {}, save, 1.0f, {});
    loopButton.toggleable = true;

    recordButton.setTooltip (TRANS (recordTip));
    playButton.setTooltip (TRANS (playTip));
    stopButton.setTooltip (TRANS ("Stop recording or playback."));
    loopButton.setTooltip (TRANS ("Loop the playback. The take repeats from the end of its last bar - the length a clip "
                                  "made from it gets."));
    modeBox.setTooltip (TRANS ("When an armed recorder starts capturing: right away, only while the song transport "
                               "plays (the take then remembers where it began), or at the first note you play."));
    limitBox.setTooltip (TRANS ("How long an armed recording may run before it stops on its own. It is a LIMIT, not a "
                                "countdown - a take normally ends when you stop it."));
    fileButton.setTooltip (TRANS ("Open a MIDI file as the take, or save the take as one"));
    pianoRollButton.setTooltip (TRANS ("Create a new pianoroll track with the take as a clip."));
    discardButton.setTooltip (TRANS ("Discard the take."));
    resizeHandle.setTooltip (TRANS ("Drag to widen the recorder (double-click to reset)"));

    modeBox.addItem (TRANS ("Manual"), 1);
    modeBox.addItem (TRANS ("On play"), 2);
    modeBox.addItem (TRANS ("On first note"), 3);
    for (const auto& c : maxLengthChoices())
        limitBox.addItem (TRANS (c.label), c.id);

    recordButton.onClick = [this] { recordClicked(); };
    playButton.onClick = [this] { playClicked(); };
    stopButton.onClick = [this] { stopClicked(); };
    loopButton.onClick = [this]
    {
        state.loopPlayback = loopButton.toggledOn;
        notifyStateChanged();
        refreshFromProcessor();
    };
    modeBox.onChange = [this]
    {
        // Item ids are the mode plus one, the same offset syncControlsFromState uses the other way
        // round.
        state.recordMode = PanelControlValues::modeFromComboId (modeBox.getSelectedId(), 2);
        notifyStateChanged();
    };
    limitBox.onChange = [this]
    {
        // An id that matches no entry, such as 0 for no selection, leaves the limit as it was and
        // reports nothing.
        for (const auto& c : maxLengthChoices())
            if (c.id == limitBox.getSelectedId())
            {
                state.maxSeconds = c.seconds;
                notifyStateChanged();
            }
    };
    fileButton.onClick = [this] { showFileMenu(); };
    pianoRollButton.onClick = [this]
    {
        if (onSendTakeToTrack)
            onSendTakeToTrack();
    };
    discardButton.onClick = [this] { discardClicked(); };
    noteView.onSeek = [this] (double beat)
    {
        if (auto* p = bound())
        {
            p->seekPlayback (beat);
            refreshFromProcessor();
        }
    };
    // The handle reads and writes the extra width, not the full width, so its reset value of 0
    // stands for the base width.
    resizeHandle.bindWidth ([this] { return state.extraWidth; }, [this] (int w) { setExtraWidth (w); }, 0);

    for (juce::Component* c : std::initializer_list<juce::Component*>{&recordButton, &playButton, &stopButton, &loopButton,
                                                                      &modeBox, &limitBox, &fileButton, &pianoRollButton,
                                                                      &discardButton, &noteView, &resizeHandle})
        addAndMakeVisible (*c);
    syncControlsFromState();
    setSize (getPreferredWidth(), panelHeight);
    refreshFromProcessor();
    startTimerHz (20);
}

// Stops the clock while the members that a tick would touch still exist.
MidiRecorderMidiEffect::~MidiRecorderMidiEffect() { stopTimer(); }

// Gives the processor only while its alive flag is set. The flag is held through a shared pointer,
// so it can still be read after the processor itself is gone. Fetch the pointer here for each
// operation instead of using the raw member.
MidiRecorderMidiProcessor* MidiRecorderMidiEffect::bound() const noexcept
{
    return processor != nullptr && processorAlive != nullptr && processorAlive->load() ? processor : nullptr;
}

void MidiRecorderMidiEffect::setProcessor (MidiRecorderMidiProcessor* next)
{
    // Comparing the address alone isn't enough: a new processor may be allocated where a dead one
    // stood, and only its different token shows that it must be bound afresh.
    if (next == processor && (next == nullptr || processorAlive == next->aliveToken))
        return;
    processor = next;
    processorAlive = next != nullptr ? next->aliveToken : nullptr;
    // -1 differs from the -2 that marks an unbound view as already emptied, so the refresh below
    // clears the notes even when next is null.
    cachedTakeRevision = cachedViewRevision = -1;
    refreshFromProcessor();
}

// Takes a state from outside without reporting it back through onStateChanged. The parent is laid
// out again only when the extra width differs, so the old width has to be read before the state is
// replaced.
void MidiRecorderMidiEffect::setState (const juce::var& json)
{
    const int oldExtra = state.extraWidth;
    state = MidiRecorderMidiState::fromVar (json);
    syncControlsFromState();
    if (state.extraWidth != oldExtra)
    {
        // Keeps the current height, which may be that of a collapsed slot, and falls back to the
        // full height only when there is none yet.
        setSize (getPreferredWidth(), getHeight() > 0 ? getHeight() : panelHeight);
        if (auto* parent = getParentComponent())
            parent->resized();
        if (onLayoutChanged)
            onLayoutChanged();
    }
    refreshFromProcessor();
}

// Selections are made without notification; otherwise onChange would run, write the values into
// the state again and report a change nobody made.
void MidiRecorderMidiEffect::syncControlsFromState()
{
    loopButton.showOn (state.loopPlayback);
    modeBox.setSelectedId (state.recordMode + 1, juce::dontSendNotification);
    // A stored limit that isn't in the list, such as 90 seconds, shows no selection, while the
    // state keeps its 90.
    int limitId = 0;
    for (const auto& c : maxLengthChoices())
        if (c.seconds == state.maxSeconds)
            limitId = c.id;
    if (limitId == 0)
        limitBox.setSelectedId (0, juce::dontSendNotification);
    else
        limitBox.setSelectedId (limitId, juce::dontSendNotification);
}

// Replaces the panel's whole copy, settings included, with the processor's record. Without a live
// processor the copy stays and the controls are merely set from it again.
void MidiRecorderMidiEffect::copyProcessorState()
{
    if (auto* p = bound())
        state = p->getStateRecord();
    syncControlsFromState();
}

void MidiRecorderMidiEffect::notifyStateChanged()
{
    if (auto* p = bound())
    {
        // Name, take and start beat belong to the processor, so they are fetched just before the
        // report; a mode change would otherwise send out an older take. The panel's settings are
        // left as the user set them.
        const auto& s = p->getStateRecord();
        state.name = s.name;
        state.takeData = s.takeData;
        state.recordStartBeat = s.recordStartBeat;
    }
    if (onStateChanged)
        onStateChanged (getState());
}

void MidiRecorderMidiEffect::setExtraWidth (int width)
{
    // A drag to 1000 becomes 900, for a panel of 1320 px. Once the limit is reached, further
    // dragging returns early without another layout or report.
    width = juce::jlimit (0, 900, width);
    if (width == state.extraWidth)
        return;
    // Must come before setSize, because getPreferredWidth reads the extra width from the state.
    state.extraWidth = width;
    setSize (getPreferredWidth(), getHeight());
    if (auto* parent = getParentComponent())
        parent->resized();
    if (onLayoutChanged)
        onLayoutChanged();
    notifyStateChanged();
}

// ---- Controls ------------------------------------------------------------------------------------------------------

void MidiRecorderMidiEffect::recordClicked()
{
    auto* p = bound();
    if (p == nullptr)
    {
        recordButton.showOn (false);
        return;
    }
    // Armed covers waiting for the transport or the first note as well as capturing, so a second
    // click ends either.
    if (p->isArmed())
        p->finishRecording();
    else if (!p->beginRecording())
    {
        // A refused start leaves the button off instead of showing a recording that never began.
        recordButton.showOn (false);
        return;
    }
    copyProcessorState();
    refreshFromProcessor();
}

void MidiRecorderMidiEffect::playClicked()
{
    auto* p = bound();
    if (p == nullptr)
    {
        playButton.showOn (false);
        return;
    }
    // A click during playback pauses, which keeps a position to carry on from; stopClicked uses
    // setPlaying (false) instead.
    if (p->isPlaying())
        p->pausePlayback();
    else
        p->setPlaying (true);
    refreshFromProcessor();
}

void MidiRecorderMidiEffect::stopClicked()
{
    auto* p = bound();
    if (p == nullptr)
        return;
    p->setPlaying (false);
    // One press ends playback and recording alike. The state is copied back only after a
    // recording, since stopping playback leaves the take alone.
    if (p->isArmed())
    {
        p->finishRecording();
        copyProcessorState();
    }
    refreshFromProcessor();
}

void MidiRecorderMidiEffect::discardClicked()
{
    auto* p = bound();
    if (p == nullptr)
        return;
    // The take is cleared before the copy, so that the panel's state and the report at the end
    // both describe the emptied recorder.
    p->clearTake();
    copyProcessorState();
    // The report below carries this change already; a flag left set would make the next tick copy
    // and report it again.
    p->setStateDirty (false);
    refreshFromProcessor();
    notifyStateChanged();
}

// Opening needs no take, just a handler and no armed recording. Saving also needs at least one
// note. Without a processor, Open can still be enabled, while Save can't.
std::vector<MidiRecorderMidiEffect::MenuRow> MidiRecorderMidiEffect::fileMenuRows() const
{
    auto* p = bound();
    const bool armed = p != nullptr && p->isArmed();
    const bool hasTake = p != nullptr && !p->getTake()->empty();
    return {{1, TRANS ("Open..."), !armed && onOpenTake != nullptr},
            {2, TRANS ("Save..."), hasTake && !armed && onSaveTake != nullptr}};
}

void MidiRecorderMidiEffect::chooseFileMenuItem (int id)
{
    // Ids match those in fileMenuRows. A menu closed without a choice gives 0, which matches
    // neither branch.
    if (id == 1 && onOpenTake)
        onOpenTake();
    else if (id == 2 && onSaveTake)
        onSaveTake();
}

void MidiRecorderMidiEffect::showFileMenu()
{
    juce::PopupMenu menu;
    for (const auto& row : fileMenuRows())
        menu.addItem (row.id, row.text, row.enabled);
    // The menu returns at once and answers later, when the panel may have been deleted; the safe
    // pointer is then null and the choice is dropped.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fileButton),
                        [safe = juce::Component::SafePointer<MidiRecorderMidiEffect> (this)] (int id)
                        {
                            if (safe != nullptr)
                                safe->chooseFileMenuItem (id);
                        });
}

// ---- Refresh -------------------------------------------------------------------------------------------------------

void MidiRecorderMidiEffect::timerCallback()
{
    auto* p = bound();
    if (p == nullptr)
        return;
    // A recording that ended on the processor's side is completed here, on the message thread, and
    // its take is then copied into the panel's state.
    if (p->finishRecordingIfPending())
        copyProcessorState();
    if (p->takePlaybackFinished())
        playButton.showOn (false);
    if (p->isStateDirty())
    {
        copyProcessorState();
        // Cleared before the callback, so that a change made while the owner handles the report is
        // still flagged for the next tick.
        p->setStateDirty (false);
        notifyStateChanged();
    }
    const double start = juce::Time::getMillisecondCounterHiRes();
    // The time test comes first, so a preview that isn't due costs nothing. One that takes 5 ms,
    // refresh included, puts the next at least 100 ms after its start; from 50 ms upward the gap
    // stays at one second.
    if (start >= nextPreviewMs && p->refreshLivePreview())
    {
        refreshFromProcessor();
        // Slower previews when they get costly: 20 times their own time, at most a second apart.
        nextPreviewMs = start + juce::jlimit (0.0, 1000.0, 20.0 * (juce::Time::getMillisecondCounterHiRes() - start));
        return;
    }
    refreshFromProcessor();
}

juce::String MidiRecorderMidiEffect::formatElapsed (double seconds)
{
    // Tenths are cut, not rounded, so the display never runs ahead: 75.26 s is 752 tenths and
    // reads 1:15.2. The tiny addition keeps a value that rounding left a hair under a tenth from
    // showing the one before. Negative times read 0:00.0.
    const int tenths = (int) std::floor (std::max (0.0, seconds) * 10.0 + 1.0e-9);
    return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "."
           + juce::String (tenths % 10);
}

juce::String MidiRecorderMidiEffect::formatLimit (int seconds)
{
    if (seconds <= 0)
        return {};
    // Minutes aren't carried into hours: 3600 seconds read 60:00.
    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

void MidiRecorderMidiEffect::updateStatusTexts()
{
    auto* p = bound();
    const juce::String usual = TRANS ("Press the record button and play");
    if (p == nullptr)
    {
        noteView.setStatusText ({});
        noteView.setPlaceholderText (usual);
        return;
    }
    juce::String label;
    // The cases run from most to least specific: capturing, armed but waiting, then a finished
    // take. With no take and nothing armed the label stays empty and the placeholder speaks
    // instead.
    if (p->isArmed() && p->isCapturing())
    {
        label = TRANS ("Recording") + " " + formatElapsed (p->getSecondsCaptured());
        if (const auto limit = formatLimit (state.maxSeconds); limit.isNotEmpty())
            label << " / " << limit;
    }
    else if (p->isArmed())
    {
        label = state.recordMode == 1 ? TRANS ("Waiting for the transport") : TRANS ("Waiting for the first note");
    }
    else if (const auto take = p->getTake(); !take->empty())
    {
        label = juce::String ((int) take->size()) + " " + TRANS ("notes") + "  " + juce::String (p->getTakeEnd(), 2) + " "
                + TRANS ("beats");
        if (p->hasReachedLimit())
            label << " - " << TRANS ("stopped at the recording limit");
    }
    noteView.setStatusText (label);
    // The marker holds the take revision that came out empty, so the message goes away as soon as
    // the revision moves on.
    noteView.setPlaceholderText (p->getEmptyTakeMarker() == p->getTakeRevision()
                                     ? TRANS ("Nothing recorded - no notes came through this slot")
                                     : usual);
}

// Brings the view in line with the processor and is called from clicks, state changes and each
// bound tick. It must stay cheap to repeat, which is why notes and icons are replaced only on a
// difference.
void MidiRecorderMidiEffect::refreshFromProcessor()
{
    auto* p = bound();
    const bool armed = p != nullptr && p->isArmed();
    const bool playing = p != nullptr && p->isPlaying();
    const bool paused = p != nullptr && p->getPausedBeat() >= 0.0;

    if (recordButton.toggledOn != armed)
    {
        recordButton.showOn (armed);
        recordButton.setIcon (armed ? recOn : recOff);
    }
    if (playButton.toggledOn != playing)
    {
        playButton.showOn (playing);
        playButton.setIcon (playing ? pauseImage : playImage);
        playButton.setTooltip (TRANS (playing ? pauseTip : playTip));
    }
    loopButton.showOn (state.loopPlayback);

    if (p == nullptr)
    {
        // -2 records that the view has already been emptied for a missing processor, so repeated
        // calls don't set an empty take again.
        if (cachedTakeRevision != -2)
        {
            cachedTakeRevision = cachedViewRevision = -2;
            noteView.setTake (nullptr);
        }
    }
    else if (p->getTakeRevision() != cachedTakeRevision || p->getViewRevision() != cachedViewRevision)
    {
        cachedTakeRevision = p->getTakeRevision();
        cachedViewRevision = p->getViewRevision();
        noteView.setTake (p->getTake());
    }
    noteView.setRecording (armed);
    // An armed recorder shows the capture position even if it also reports playing, and playing
    // wins over paused. -1 means no cursor.
    noteView.setCursorBeat (p == nullptr ? -1.0
                            : armed      ? p->getBeatsCaptured()
                            : playing    ? p->getDisplayPosition()
                            : paused     ? p->getPausedBeat()
                                         : -1.0);
    noteView.setLoopEndBeat (p != nullptr && state.loopPlayback ? p->getLoopLength() : -1.0);
    noteView.seekEnabled = playing || paused;

    const bool hasTake = p != nullptr && !p->getTake()->empty();
    fileButton.setEnabled (!armed && (onOpenTake != nullptr || onSaveTake != nullptr));
    pianoRollButton.setEnabled (hasTake && !armed && onSendTakeToTrack != nullptr);
    // Discard is also open while armed, before any note has arrived, whereas playing, saving and
    // sending need a finished take.
    discardButton.setEnabled (hasTake || armed);
    playButton.setEnabled (hasTake && !armed);
    updateStatusTexts();
}

// ---- Layout --------------------------------------------------------------------------------------------------------

void MidiRecorderMidiEffect::paint (juce::Graphics& g) { paintBackground (g); }

// The resize handle is left out of this list; resized shows and hides it.
void MidiRecorderMidiEffect::setControlsVisible (bool shown)
{
    for (juce::Component* c : std::initializer_list<juce::Component*>{&recordButton, &playButton, &stopButton, &loopButton,
                                                                      &modeBox, &limitBox, &fileButton, &pianoRollButton,
                                                                      &discardButton, &noteView})
        c->setVisible (shown);
}

void MidiRecorderMidiEffect::refreshControlStates()
{
    InternalMidiEffectComponent::refreshControlStates();
    setControlsVisible (!collapsed);
}

void MidiRecorderMidiEffect::resized()
{
    // Visibility is settled before the collapsed branch returns, so a collapsed slot hides its
    // controls too.
    refreshControlStates();
    resizeHandle.setVisible (!collapsed);
    if (collapsed)
    {
        layoutCollapsedHeader();
        return;
    }
    auto content = getContentBounds();
    layoutHeader (content);
    layoutControls (content);
}

// Fills the row from both ends and gives the two boxes what is left. In a row 400 px wide starting
// at 0, the transport buttons and their gap end at 118, the right-hand buttons start at 313, and
// rest is 311 - 118 - 4 = 189, so each box gets 189 / 2 - 4 = 90 px. Too narrow a row shrinks
// widths to zero, never below.
void MidiRecorderMidiEffect::layoutControls (juce::Rectangle<int> area)
{
    const int r = std::min (area.getHeight(), 22);
    auto row = area.removeFromTop (r).withTrimmedRight (5);
    int x = row.getX();
    for (auto* b : std::initializer_list<juce::Component*>{&playButton, &stopButton, &recordButton, &loopButton})
    {
        const int w = std::min (26, std::max (0, row.getRight() - x));
        b->setBounds (x, row.getY(), w, r);
        x += w + 2;
    }
    // The loop has already added a 2-px gap, so taking 2 off makes the space before the boxes 8 px
    // in all.
    x += std::min (8, std::max (0, row.getRight() - x)) - 2;

    int right = row.getRight();
    const auto fromRight = [&] (juce::Component& c, int width)
    {
        const int w = std::min (width, std::max (0, right - x));
        c.setBounds (right - w, row.getY() + 1, w, r - 2);
        right -= w + 2;
    };
    // Placed from the right edge inward, so the call order is the reverse of what is seen.
    fromRight (discardButton, 24);
    fromRight (pianoRollButton, 24);
    fromRight (fileButton, 35);

    const int rest = std::max (0, right - x - 4);
    // Below 130 px of rest both boxes aim for 60 px; the std::min calls below cut them further
    // when even that doesn't fit.
    const int b = rest < 130 ? 60 : std::min (112, rest / 2 - 4);
    modeBox.setBounds (x, row.getY(), std::min (b, rest), r);
    limitBox.setBounds (modeBox.getRight() + 4, row.getY(), std::min (b, std::max (0, right - modeBox.getRight() - 4)), r);
    // The icons are made anew once the buttons have their final bounds.
    for (auto* button : {&pianoRollButton, &discardButton})
        button->refreshIconImages();

    area.removeFromTop (4);
    noteView.setBounds (area);
    resizeHandle.setBounds (Virodad::rightEdgeGripBounds (getContentBounds()));
    // The grip lies along the panel's right edge, where the note view could cover it; false keeps
    // the keyboard focus where it is.
    resizeHandle.toFront (false);
}
