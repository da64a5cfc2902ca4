/*
 * Runs the panel of a recorder slot: transport buttons, recording options, and a sample editor
 * that shows the take. The processor holds the audio; the panel keeps a copy of its settings in
 * state and presents the take to the editor as takeClip, a clip that is on no track. Edits go from
 * the editor into takeClip, then through pullTakeEdits to the processor, back into state and out
 * to the owner. In the other direction a 20 Hz timer polls the processor and rebuilds takeClip
 * when its counters have moved. Every path copes with having no processor bound.
 */
#include "effecteditors/RecorderInternalEffect.h"

#include "effecteditors/EditorPanelBase.h"
#include "effects/editors/PanelControlValues.h"
#include "theme/ResourceImages.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/StatusHint.h"

#include <cmath>

namespace
{
constexpr int titleRow = 20;

const char* const playTip = "Play the take through this slot, so you hear it through the rest of the chain. With a "
                            "selection, only the selection plays.";
const char* const pauseTip = "Pause the playback. Play again to carry on from here; Stop goes back to the start.";

// Embedded under the file's resource name, else the file in the resources folder's "icons", else nothing.
juce::Image iconImage (const char* fileName)
{
    return Virodad::loadResourceImage (juce::String ("icons/") + fileName);
}

void setIcon (Virodad::SharpIconButton& b, const juce::Image& image, float normal = 0.8f, float over = 1.0f)
{
    b.setSourceImage (image, {normal}, {over}, {1.0f});
    b.refreshIconImages();
}

// Rounds to the nearest frame and treats negative times as the start: 1.5 s at 44100 Hz is frame
// 66150.
int64_t framesAt (double seconds, double rate) { return std::llround (std::max (seconds, 0.0) * rate); }
} // namespace

// A choice's place in this list plus one is its id in lengthBox, while the state stores the
// seconds. Reordering the list therefore leaves stored limits intact. Zero seconds stands for no
// limit.
const std::array<RecorderInternalEffect::LengthChoice, 10>& RecorderInternalEffect::lengthChoices()
{
    static const std::array<LengthChoice, 10> choices{{{60, "1 min"},
                                                       {120, "2 min"},
                                                       {180, "3 min"},
                                                       {240, "4 min"},
                                                       {300, "5 min"},
                                                       {600, "10 min"},
                                                       {1200, "20 min"},
                                                       {1800, "30 min"},
                                                       {3600, "1 hour"},
                                                       {0, "Forever"}}};
    return choices;
}

// The callbacks are wired before the first layout and status refresh, and the timer starts last,
// when the controls it refreshes are set up. No processor is needed at this point: the panel
// starts with the look for an unbound recorder and catches up once one is bound.
RecorderInternalEffect::RecorderInternalEffect() : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound)
{
    titleRowHeight = titleRow;
    setAccentColour (juce::Colour (0xFFD35454));
    playImage = iconImage ("play.png");
    pauseImage = iconImage ("pause.png");
    recOff = iconImage ("rec_off.png");
    recOn = iconImage ("rec_on.png");
    toolsImage = iconImage ("panel_right.png");
    playButton.setIcon (playImage);
    stopButton.setIcon (iconImage ("stop.png"));
    recordButton.setIcon (recOff);
    loopButton.setIcon (iconImage ("loop.png"));
    setIcon (discardButton, iconImage ("delete.png"), 0.5f, 0.8f);
    setIcon (toolsButton, toolsImage, 0.35f, 0.6f);
    loopButton.toggleable = true;

    playButton.setTooltip (TRANS (playTip));
    stopButton.setTooltip (TRANS ("Stop recording or playback."));
    recordButton.setTooltip (TRANS ("Record the audio passing through this slot. Manual: from now until you stop. On "
                                    "play: while the song transport rolls. On signal: from the first sound above the "
                                    "threshold until you stop."));
    loopButton.setTooltip (TRANS ("Loop the playback. The selection repeats - or the whole take, when nothing is "
                                  "selected."));
    modeBox.addItem (TRANS ("Manual"), 1);
    modeBox.addItem (TRANS ("On play"), 2);
    modeBox.addItem (TRANS ("On signal"), 3);
    modeBox.setSelectedId (1, juce::dontSendNotification);
    modeBox.setTooltip (TRANS ("When an armed recorder captures: right away, only while the song transport plays (the "
                               "take then remembers where it began), or once the input rises above the signal "
                               "threshold."));
    // Ids start at 1 because a combo box uses 0 for "nothing selected".
    for (size_t i = 0; i < lengthChoices().size(); ++i)
        lengthBox.addItem (TRANS (lengthChoices()[i].label), (int) i + 1);
    lengthBox.setTooltip (TRANS ("How long an armed recording may run before it stops on its own. It is a LIMIT, not a "
                                 "countdown - a take normally ends when you stop it. The take is held in memory, so a "
                                 "long one costs a lot of it: Forever records until the machine runs out."));
    discardButton.setTooltip (TRANS ("Discard the take."));
    toolsButton.setTooltip (TRANS ("Show the editing tools beside the take (cut, fades, normalize, stretch, slices)."));
    resizeHandle.setTooltip (TRANS ("Drag to widen the recorder (double-click to reset)"));

    playButton.onClick = [this] { playClicked(); };
    stopButton.onClick = [this] { stopClicked(); };
    recordButton.onClick = [this] { recordClicked(); };
    loopButton.onClick = [this]
    {
        state.loopPlayback = loopButton.toggledOn;
        publishStateToOwner();
        refreshStatus();
    };
    modeBox.onChange = [this]
    {
        state.recordMode = PanelControlValues::modeFromComboId (modeBox.getSelectedId(), 2);
        publishStateToOwner();
    };
    lengthBox.onChange = [this]
    {
        const int id = lengthBox.getSelectedId();
        // The id is 0 while the box shows a limit that is not in the list, and the stored limit is
        // then left alone.
        if (id >= 1 && id <= (int) lengthChoices().size())
        {
            state.maxSeconds = lengthChoices()[(size_t) id - 1].seconds;
            publishStateToOwner();
        }
    };
    discardButton.onClick = [this] { discardClicked(); };
    toolsButton.onClick = [this] { showTools (!toolsShown); };
    takeGrip.onClick = [this] { takeGripClicked(); };
    resizeHandle.bindWidth ([this] { return state.extraWidth; }, [this] (int w) { setExtraWidth (w); }, 0);

    for (juce::Component* c : std::initializer_list<juce::Component*>{&playButton, &stopButton, &recordButton,
                                                                      &loopButton, &modeBox, &lengthBox, &takeGrip,
                                                                      &discardButton, &toolsButton, &sampleEditor})
        addAndMakeVisible (*c);
    // The tools are a child of this panel, not placed by the editor, because resized() gives them
    // bounds in the panel's coordinates. They are added hidden; refreshControlStates shows them
    // when they are wanted and fit.
    addChildComponent (sampleEditor.getSidebarHost());
    addAndMakeVisible (resizeHandle);
    wireEditor();

    takeClip.type = TrackContent::sampleKind;
    takeClip.name = "Take";
    setSize (getPreferredWidth(), panelHeight);
    syncCombosFromState();
    refreshStatus();
    startTimerHz (20);
}

// The timer stops before anything is taken apart, so no tick can run against a half-destroyed
// panel. The sidebar host is then taken out of this panel's children.
RecorderInternalEffect::~RecorderInternalEffect()
{
    stopTimer();
    removeChildComponent (&sampleEditor.getSidebarHost());
}

// Null both when nothing is bound and when the bound processor is of another type, so each caller
// tests the result. It is looked up anew each time, as the binding can change between two calls.
RecorderEffectProcessor* RecorderInternalEffect::bound() const noexcept
{
    return dynamic_cast<RecorderEffectProcessor*> (getLiveProcessor());
}

void RecorderInternalEffect::bindProcessor (RecorderEffectProcessor* processor)
{
    if (processor != bound())
        setBoundProcessor (processor);
    // lastBound is shared with timerCallback: whichever notices a change of processor first
    // records it and refreshes, and the other then finds nothing to do.
    if (bound() == lastBound)
        return;
    lastBound = bound();
    refreshTakeView();
    refreshStatus();
}

// ---- The sample editor -------------------------------------------------------------------------------------------

void RecorderInternalEffect::wireEditor()
{
    auto& e = sampleEditor;
    e.setPitchViewAllowed (false);
    e.setCompactStyle (true);
    // The panel's own row plays the take; its fades and gain are the take's edits, not clip handles.
    e.setShowPlayButton (false);
    e.setShowClipHandles (false);
    // An empty recorder takes an opened or dropped file as its take.
    e.setOpeningWithoutClipAllowed (true);
    e.setEmptyStateText (TRANS ("Press the record button and play"));
    // The editor asks for its content by id and gets takeClip only while a processor is bound and
    // the id is the take's own. Zero is the id for no content, so it is refused even though
    // takeClip could hold it.
    e.contentProvider = [this] (juce::int64 id) -> TrackContent*
    { return bound() != nullptr && id != 0 && id == takeClip.uniqueId ? &takeClip : nullptr; };
    e.trackProvider = [] (juce::int64) -> Track* { return nullptr; }; // the take is on no track
    // These callbacks ignore their arguments. pullTakeEdits reads the whole set of edits from
    // takeClip, so one handler serves them all.
    e.onSampleBufferModified = [this] (juce::int64, const juce::var&, const juce::String&, double) { pullTakeEdits(); };
    e.onPlaybackFlagsChanged = [this] (juce::int64, bool, bool, bool, bool) { pullTakeEdits(); };
    e.onSliceMarkersChanged = [this] (juce::int64, const std::vector<int>&) { pullTakeEdits(); };
    e.onSampleGainCommitted = [this] (juce::int64, float) { pullTakeEdits(); };
    e.onPlaySample = [this] { playClicked(); };
    e.onClearRequested = [this] { discardClicked(); };
    // A gain-handle drag is heard at once; the edit itself arrives at mouse up.
    e.onLivePreviewGain = [this] (juce::int64, float gain)
    {
        if (auto* p = bound())
            p->setPlaybackGain (gain);
    };
    e.onToolsRequested = [this] { toolsRequested(); };
    e.onCreateSampleClip = [this] (juce::int64, const juce::AudioBuffer<float>& buffer, double rate, const juce::String& name)
    {
        // An exported selection goes to the track as an excerpt.
        auto* p = bound();
        // An empty excerpt is dropped here, before it can replace a pending one or trigger a send.
        if (p == nullptr || buffer.getNumSamples() <= 0)
            return;
        // The excerpt has to be pending before the callback runs, since the callback carries no
        // audio itself.
        p->setPendingExcerpt (buffer, rate, name.isNotEmpty() ? name : takeName() + " excerpt");
        if (onSendExcerptToTrack)
            onSendExcerptToTrack();
    };
    e.onLoopRangeChanged = [this] (double start, double end)
    {
        if (auto* p = bound())
        {
            const double rate = std::max (1.0, takeClip.sampleRate);
            // The editor works in seconds and the processor in frames. At 44100 Hz a loop from 0.5
            // to 1.5 s becomes 22050 to 66150; an empty loop sends -1 as its end. playClicked does
            // the same conversion.
            p->setAuditionSelection (framesAt (start, rate), end > start ? std::llround (end * rate) : -1);
        }
    };
    e.onRenamed = [this] (const juce::String& text)
    {
        if (bound() == nullptr)
            return;
        // Both copies of the name change together: state is what gets published, and takeClip is
        // where pullTakeEdits reads the name from. Changing one alone would let the next edit
        // bring the old name back.
        state.name = text;
        takeClip.name = text;
        publishStateToOwner();
    };
    e.projectTempoProvider = [this]
    {
        auto* p = bound();
        return p != nullptr ? p->getTempo() : fallbackTempo;
    };
    e.beatsPerBarProvider = [this]
    {
        auto* p = bound();
        return p != nullptr ? p->getBeatsPerBar() : 4;
    };
    // A previewed edit restarts the take's playback from its start.
    e.onPreviewAudioChanged = [this]
    {
        if (auto* p = bound())
            p->republishAudition();
    };
    // A paste over the take, or a file dropped or opened in the editor, becomes the take.
    e.onReplaceSampleSource = [this] (const Virodad::SampleReplaceRequest& r)
    {
        // A file request returns here whether or not the processor accepted the file. On failure
        // the present take and the panel stay as they were, and the audio buffer of the request is
        // not tried instead.
        if (r.fromFile)
        {
            if (auto* p = bound(); p != nullptr && p->adoptSourceFile (r.sourceFile, {}))
                takeAdopted();
            return;
        }
        if (auto* p = bound())
        {
            p->adoptSourceBuffer (r.audio, r.sampleRate, r.name);
            takeAdopted();
        }
    };
    e.onAudioFileDropped = [this] (juce::int64, const juce::File& file)
    {
        if (auto* p = bound(); p != nullptr && p->adoptSourceFile (file, {}))
            takeAdopted();
    };
    e.onStatusMessage = [this] (const juce::String& text)
    {
        if (bound() != nullptr && text.isNotEmpty())
            Virodad::showStatusHint (text);
    };
}

// The order matters. The processor's state is copied first because refreshTakeView builds the clip
// from state; with the old state, the new audio would be shown with the previous take's edits.
// Publishing comes after, so the owner receives the state that goes with the new take.
void RecorderInternalEffect::takeAdopted()
{
    copyProcessorState();
    refreshTakeView();
    publishStateToOwner();
    refreshStatus();
}

// Collects the edits from takeClip, gives them to the processor and takes the resulting values
// back into state. It expects the editor to have changed takeClip already, and does nothing
// without a processor.
void RecorderInternalEffect::pullTakeEdits()
{
    auto* p = bound();
    if (p == nullptr)
        return;
    RecorderEffectProcessor::TakeEdits edits;
    // No edits is passed as a void value, not as an empty list; the slice points below follow the
    // same rule.
    edits.sampleEditOps = takeClip.sampleEditOps.empty() ? juce::var() : takeClip.sampleEditOpsToVar();
    edits.reverse = takeClip.sampleReverse;
    edits.removeDc = takeClip.sampleRemoveDc;
    edits.reversePolarity = takeClip.sampleReversePolarity;
    edits.normalize = takeClip.sampleNormalize;
    edits.gain = takeClip.sampleGain;
    juce::Array<juce::var> slices;
    for (int s : takeClip.slicePoints)
        slices.add (s);
    edits.slicePoints = slices.isEmpty() ? juce::var() : juce::var (slices);
    edits.name = takeClip.name;
    // The processor hears the edits at once. Only the edits come back into
    // the panel's state: its other settings may be on their way to the
    // processor still, and the document gets them all.
    const auto pulled = RecorderState::fromVar (p->syncStateFromDocument (edits));
    state.sampleEditOps = pulled.sampleEditOps;
    state.reverse = pulled.reverse;
    state.removeDc = pulled.removeDc;
    state.reversePolarity = pulled.reversePolarity;
    state.normalize = pulled.normalize;
    state.gain = pulled.gain;
    state.slicePoints = pulled.slicePoints;
    state.name = pulled.name;
    publishStateToOwner();
    // The grip needs the audio with the edits applied, so it is handed the processed buffer again
    // after each edit.
    takeGrip.setTake (takeClip.processedAudio, takeClip.sampleRate, takeClip.uniqueId, takeName());
}

// Rebuilds takeClip from the processor's audio and the edits in state, then shows it in the editor
// and the grip. Callers that change the processor's state must copy it into state first. An armed
// recorder shows the live take so far; otherwise the finished source take is shown.
void RecorderInternalEffect::refreshTakeView()
{
    auto* p = bound();
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double rate = 44100.0;
    if (p != nullptr)
    {
        // Both counters are noted before the audio is fetched. Should either move after this, it
        // no longer matches and the next timer tick refreshes again, so a change is not lost.
        seenGeneration = p->getTakeGeneration();
        seenPublication = p->getPublicationCount();
        // The clip applies the edits itself, so it takes the take before them.
        audio = p->isArmed() ? p->getLiveTake() : p->getSourceTake();
        rate = p->isArmed() ? p->getCaptureRate() : p->getSourceTakeSampleRate();
    }
    else
    {
        // A generation of -1 marks that no processor is shown; timerCallback tests for it.
        seenGeneration = -1;
        seenPublication = 0;
    }
    // An armed recorder counts as something to show even before it has audio, so the editor
    // already holds the take's id when the first frames arrive.
    const bool show = p != nullptr && (p->hasTakeAudio() || p->isArmed());
    if (!show)
    {
        // Both buffers point at a shared empty one instead of null, which also lets go of the old
        // take's audio.
        takeClip.sourceAudio = takeClip.processedAudio = emptySharedAudioBuffer();
        takeClip.sampleLoaded = false;
        sampleEditor.setContent (0);
        takeGrip.clearTake();
        return;
    }
    takeClip.uniqueId = p->getTakeId();
    takeClip.name = takeName();
    if (audio != nullptr && audio->getNumSamples() > 0)
    {
        // The recorder's buffers are replaced, never written, so the clip shares them.
        takeClip.sourceAudio = audio;
        takeClip.sourceSampleRate = rate;
        // Frames divided by rate: 88200 frames at 44100 Hz last 2 seconds.
        takeClip.sourceSampleLengthSeconds = audio->getNumSamples() / rate;
    }
    else
    {
        takeClip.sourceAudio = emptySharedAudioBuffer();
    }
    // While recording, the edit operations in state are left out of the live view; state itself
    // keeps them. The switches, gain and slice points below are applied in both cases.
    takeClip.setSampleEditOpsFromVar (p->isArmed() ? juce::var() : state.sampleEditOps);
    takeClip.sampleReverse = state.reverse;
    takeClip.sampleRemoveDc = state.removeDc;
    takeClip.sampleReversePolarity = state.reversePolarity;
    takeClip.sampleNormalize = state.normalize;
    takeClip.sampleGain = state.gain;
    takeClip.slicePoints.clear();
    if (const auto* slices = state.slicePoints.getArray())
        for (const auto& s : *slices)
            takeClip.slicePoints.push_back ((int) s);
    // Has to follow the assignments above, since it derives the processed audio from them. The
    // length in beats and the grip use its result.
    takeClip.rebuildProcessedAudio();
    // Seconds times beats per minute over 60: 2 s at 120 bpm are 4 beats. The floor of 1 keeps a
    // zero tempo from giving the clip no length.
    takeClip.lengthBeats = takeClip.sampleLengthSeconds * std::max (1.0, p->getTempo()) / 60.0;

    applyEditorBackground();
    // Setting the content is kept for a take with a new id; the same take is reloaded in place,
    // which happens repeatedly while a recording grows.
    if (sampleEditor.getContent() != takeClip.uniqueId)
        sampleEditor.setContent (takeClip.uniqueId);
    else
    {
        // The live take is shown whole while it grows; a finished take fits
        // again while it is in view whole.
        sampleEditor.reloadContent();
        if (!p->isArmed())
            sampleEditor.markFitPending();
    }
    sampleEditor.setTitle (takeName());
    takeGrip.setTake (takeClip.processedAudio, takeClip.sampleRate, takeClip.uniqueId, takeName());
}

// Takes the rack colour so that the view blends with the panel, and greys and darkens it while the
// slot is muted. It runs on each take refresh and from updateEnabledStates, which is how a mute
// change reaches it.
void RecorderInternalEffect::applyEditorBackground()
{
    auto colour = ThemePalette::instance().rack.bottom;
    if (isMuted())
        colour = colour.withMultipliedSaturation (0.16f).withMultipliedBrightness (0.9f);
    sampleEditor.setViewBackground (colour);
}

void RecorderInternalEffect::toolsRequested()
{
    if (bound() != nullptr && !toolsShown)
        showTools (true);
}

// toolsShown records the wish to see the tools. Whether they appear also depends on the room,
// which resized() works out, so the layout has to run after the flag is set. The icon is drawn
// brighter while they are wanted, even if they do not fit.
void RecorderInternalEffect::showTools (bool shown)
{
    toolsShown = shown;
    setIcon (toolsButton, toolsImage, shown ? 0.5f : 0.35f, shown ? 0.8f : 0.6f);
    if (shown)
        sampleEditor.layoutSidePanel();
    resized();
}

// ---- State ---------------------------------------------------------------------------------------------------------

void RecorderInternalEffect::setState (const juce::var& json)
{
    // Kept before state is overwritten, so the panel and its parent are laid out again only when
    // the width really changed. Nothing is published from here: the new state is already the one
    // handed in.
    const int oldExtra = state.extraWidth;
    state = RecorderState::fromVar (json);
    syncCombosFromState();
    if (state.extraWidth != oldExtra)
    {
        // Before the first layout the height may be 0, and the standard panel height is used
        // instead.
        setSize (getPreferredWidth(), getHeight() > 0 ? getHeight() : panelHeight);
        if (auto* parent = getParentComponent())
            parent->resized();
        if (onLayoutChanged)
            onLayoutChanged();
    }
    sampleEditor.setTitle (takeName());
    if (sampleEditor.getContent() != 0)
        sampleEditor.reloadContent();
    refreshStatus();
}

// Used by the editor only while no processor is bound; otherwise the processor's own tempo counts.
// Zero and negative tempos are ignored, so the last usable one stays.
void RecorderInternalEffect::setTempo (double bpm)
{
    if (bpm > 0.0)
        fallbackTempo = bpm;
}

// Shows state in the controls. The combo boxes are set without a notification, because their
// onChange handlers would write state and publish it again.
void RecorderInternalEffect::syncCombosFromState()
{
    loopButton.showOn (state.loopPlayback);
    modeBox.setSelectedId (juce::jlimit (0, 2, state.recordMode) + 1, juce::dontSendNotification);
    int id = 0;
    for (size_t i = 0; i < lengthChoices().size(); ++i)
        if (lengthChoices()[i].seconds == state.maxSeconds)
            id = (int) i + 1;
    // A stored limit that is not in the list, such as 90 seconds, is shown as text and leaves
    // state.maxSeconds unchanged. Picking the nearest choice would misreport the limit in force.
    if (id != 0)
        lengthBox.setSelectedId (id, juce::dontSendNotification);
    else
        lengthBox.setText (formatRecorderLimit (state.maxSeconds), juce::dontSendNotification);
}

// Without a processor state is left as it is and the controls are still brought into line with it.
void RecorderInternalEffect::copyProcessorState()
{
    if (auto* p = bound())
        state = p->copyState();
    syncCombosFromState();
}

// Applies a width from the resize handle, held to 0..900. An unchanged width returns early, so a
// drag that stays at either end does not lay out and publish over and over. Unlike setState it
// publishes, since the change starts here.
void RecorderInternalEffect::setExtraWidth (int width)
{
    width = juce::jlimit (0, 900, width);
    if (width == state.extraWidth)
        return;
    state.extraWidth = width;
    setSize (getPreferredWidth(), getHeight());
    if (auto* parent = getParentComponent())
        parent->resized();
    if (onLayoutChanged)
        onLayoutChanged();
    publishStateToOwner();
}

// ---- Controls ------------------------------------------------------------------------------------------------------

void RecorderInternalEffect::playClicked()
{
    auto* p = bound();
    if (p == nullptr)
    {
        // With nothing to play, the button must not be left lit by the click.
        playButton.showOn (false);
        return;
    }
    if (p->isPlaying())
        p->pauseAudition();
    else
    {
        // The loop range is sent before playback starts, so the first pass already keeps to it.
        // With no range the end is -1 and the start is frame 0 if the editor reports 0.
        const auto [start, end] = sampleEditor.getLoopRange();
        const double rate = std::max (1.0, takeClip.sampleRate);
        p->setAuditionSelection (framesAt (start, rate), end > start ? std::llround (end * rate) : -1);
        p->setAuditionPlaying (true);
    }
    refreshStatus();
}

// Ends playback and, if armed, the recording as well. recordClicked acts as a toggle, so calling
// it while armed stops the recording, and it refreshes the status itself; hence the refresh here
// is for the other case.
void RecorderInternalEffect::stopClicked()
{
    auto* p = bound();
    if (p == nullptr)
        return;
    p->setAuditionPlaying (false);
    if (p->isArmed())
        recordClicked();
    else
        refreshStatus();
}

// Toggles on the processor's armed state, not on the button's light, so the two cannot drift
// apart. If recording cannot start, the light is switched off again.
void RecorderInternalEffect::recordClicked()
{
    auto* p = bound();
    if (p == nullptr)
    {
        recordButton.showOn (false);
        return;
    }
    if (p->isArmed())
        p->stopRecording();
    else if (!p->startRecording())
        recordButton.showOn (false);
    // The shell's service pass writes the take into the document.
    copyProcessorState();
    refreshTakeView();
    refreshStatus();
}

void RecorderInternalEffect::discardClicked()
{
    auto* p = bound();
    if (p == nullptr)
        return;
    // Recording is stopped before the take is cleared. The other way round, stopping could leave a
    // fresh take behind the cleared one.
    if (p->isArmed())
        p->stopRecording();
    p->clearTake();
    copyProcessorState();
    refreshTakeView();
    publishStateToOwner();
    refreshStatus();
}

// Sends the selected part of the take, or the whole take when nothing is selected. It does nothing
// while armed, as the take is still growing then.
void RecorderInternalEffect::takeGripClicked()
{
    auto* p = bound();
    if (p == nullptr || !p->hasTakeAudio() || p->isArmed())
        return;
    if (sampleEditor.hasValidSelection() && onSendExcerptToTrack)
    {
        const auto [start, end] = sampleEditor.getSelection();
        juce::AudioBuffer<float> excerpt;
        double rate = 0.0;
        if (p->renderTakeForPlacement (excerpt, rate, start, end))
        {
            p->setPendingExcerpt (excerpt, rate, takeName() + " excerpt");
            onSendExcerptToTrack();
        }
        // Returns even when rendering failed, so a failed excerpt does not turn into sending the
        // whole take.
        return;
    }
    if (onSendTakeToTrack)
        onSendTakeToTrack();
}

// ---- Refresh -------------------------------------------------------------------------------------------------------

void RecorderInternalEffect::timerCallback()
{
    // Runs 20 times a second and is where the panel learns of changes made elsewhere, such as a
    // processor swapped, a recording that ended by itself or a new take.
    auto* p = bound();
    if (p != lastBound)
    {
        // The rack binds through the base; a new or gone recorder shows at once.
        lastBound = p;
        refreshTakeView();
        refreshStatus();
    }
    if (p == nullptr)
    {
        // Once when the recorder went: its controls must not look live.
        if (seenGeneration != -1 || armedShown)
        {
            // These two calls reset seenGeneration to -1 and armedShown to false, so the following
            // ticks skip this block until a processor is bound again.
            refreshTakeView();
            refreshStatus();
        }
        return;
    }
    // The completed take is collected and the captured chunks are pumped before the counters are
    // compared below, so that what they bring in is shown on this same tick.
    p->collectCompletedTake();
    if (p->isArmed())
    {
        p->pumpCaptureChunks();
        p->publishLiveTake();
    }
    if (p->getTakeGeneration() != seenGeneration || p->getPublicationCount() != seenPublication)
        refreshTakeView();
    const double rate = std::max (1.0, p->getTakeSampleRate());
    const auto paused = p->getPausedPosition();
    // A paused position of 0 is valid, so the test is for 0 or more; -1 tells the editor that
    // there is no playhead. Frame 66150 at 44100 Hz is shown at 1.5 s.
    sampleEditor.setPlayheadPosition (p->isPlaying() ? (double) p->getPlaybackPosition() / rate
                                      : paused >= 0  ? (double) paused / rate
                                                     : -1.0);
    refreshStatus();
}

// Gathers the processor's condition into plain facts, lets decideRecorderPanel choose the look,
// and applies it to the controls. A rule about what is enabled or which text appears thus belongs
// in that function. Without a processor the facts keep their defaults.
void RecorderInternalEffect::refreshStatus()
{
    auto* p = bound();
    RecorderPanelFacts facts;
    if (p != nullptr)
    {
        const auto s = p->copyState();
        facts.bound = true;
        facts.muted = isMuted();
        facts.armed = p->isArmed();
        facts.capturing = p->isCapturing();
        facts.hasAudio = p->hasTakeAudio();
        facts.unsaved = p->isTakeUnsaved();
        facts.outOfMemory = p->endedOutOfMemory();
        facts.atLimit = p->endedAtLimit();
        facts.modeAtArm = p->getRecordModeAtArm();
        facts.capturedFrames = p->getCapturedFrames();
        facts.captureRate = p->getCaptureRate();
        facts.maxSeconds = s.maxSeconds;
        if (const auto take = p->getTake(); take != nullptr)
            facts.takeSeconds = take->getNumSamples() / std::max (1.0, p->getTakeSampleRate());
        // True only while the generation of the last silent discard is still the current one, so
        // the flag lapses by itself once the take generation moves on.
        facts.silentDiscarded = p->getSilentDiscardGeneration() == p->getTakeGeneration();
        facts.sourcePathSet = s.sampleFilePath.isNotEmpty();
    }
    look = decideRecorderPanel (facts);
    recordButton.setEnabled (look.record);
    takeGrip.setEnabled (look.takeHandle);
    discardButton.setEnabled (look.discard);
    playButton.setEnabled (look.play);
    stopButton.setEnabled (look.stop);
    sampleEditor.setEnabled (look.editorEnabled);
    sampleEditor.getSidebarHost().setEnabled (look.editorEnabled);
    modeBox.setEnabled (look.editorEnabled);
    lengthBox.setEnabled (look.editorEnabled);
    // The empty text is the editor's own (said while no take is shown); the view carries the status.
    sampleEditor.setEmptyStateText (look.emptyText);
    const auto trackName = trackNameProvider ? trackNameProvider() : juce::String();
    sampleEditor.setOverlayTexts ({}, look.status, trackName);
    // A saved take is named after its track ("Vox - Take 1.wav").
    sampleEditor.setFileNamePrefix (trackName);
    if (p == nullptr)
        takeGrip.clearTake();

    const bool playing = p != nullptr && p->isPlaying();
    // This method runs on every timer tick, so the icon and tooltip are replaced only when
    // playback starts or stops.
    if (playing != pauseShown)
    {
        pauseShown = playing;
        playButton.setIcon (playing ? pauseImage : playImage);
        playButton.setTooltip (TRANS (playing ? pauseTip : playTip));
    }
    loopButton.showOn (state.loopPlayback);
    const auto [selStart, selEnd] = sampleEditor.getSelection();
    takeGrip.setHighlight (selStart, selEnd);

    const bool armed = p != nullptr && p->isArmed();
    if (armed != recordButton.toggledOn)
    {
        recordButton.showOn (armed);
        recordButton.setIcon (armed ? recOn : recOff);
    }
    armedShown = armed;
}

// Brings the mute look to each place that draws it: the grip, the editor's background and the
// panel's own overlay through repaint.
void RecorderInternalEffect::updateEnabledStates()
{
    takeGrip.setMutedLook (isDrawnMuted());
    applyEditorBackground();
    repaint();
    refreshStatus();
}

void RecorderInternalEffect::layoutFlagChanged()
{
    // showTools lays the panel out itself, so both branches end in one resized(). That is needed
    // because the flag also decides whether the resize handle is visible.
    if (getLayoutFlag() && !toolsShown)
        showTools (true);
    else
        resized();
}

// ---- Painting and layout -------------------------------------------------------------------------------------------

void RecorderInternalEffect::paint (juce::Graphics& g)
{
    if (collapsed)
        paintBackground (g);
    else
        paintOverlay (g);
    paintTitle (g, getDisplayName());
}

void RecorderInternalEffect::paintOverChildren (juce::Graphics& g)
{
    if (collapsed || !isDrawnMuted())
        return;
    // The muted look over the row and the take view.
    g.setColour (ThemePalette::instance().rack.bottom.withAlpha (0.35f));
    // The take grip is not in this list: it gets its own muted look in updateEnabledStates and
    // would be dimmed twice.
    for (juce::Component* c : std::initializer_list<juce::Component*>{&playButton, &stopButton, &recordButton,
                                                                      &loopButton, &modeBox, &lengthBox,
                                                                      &discardButton, &toolsButton, &sampleEditor})
        if (c->isVisible())
            g.fillRect (c->getBounds());
}

void RecorderInternalEffect::resized()
{
    auto& tools = sampleEditor.getSidebarHost();
    // Cleared first, so the tools count as not fitting when the collapsed branch returns early.
    toolsFit = false;
    if (collapsed)
    {
        layoutSidebar();
        return;
    }
    auto area = getLocalBounds().withTrimmedLeft (modStripWidth()).reduced (4);
    layoutSidebarAndGetContentArea (area);
    const int h = std::min (area.getHeight(), 22);
    auto row = area.removeFromTop (h).withTrimmedRight (std::min (area.getWidth(), 5));

    int x = row.getX();
    // Places a control at x and moves x past it and its gap, both cut to the room left. A narrow
    // row therefore shrinks the last controls to zero width instead of running over its end. With
    // enough room the six controls and gaps take 302 px.
    const auto fromLeft = [&] (juce::Component& c, int width, int gap)
    {
        const int w = std::min (width, std::max (0, row.getRight() - x));
        c.setBounds (x, row.getY(), w, h);
        x += w + std::min (gap, std::max (0, row.getRight() - x - w));
    };
    fromLeft (playButton, 26, 2);
    fromLeft (stopButton, 26, 2);
    fromLeft (recordButton, 26, 2);
    fromLeft (loopButton, 26, 8);
    fromLeft (modeBox, 92, 4);
    fromLeft (lengthBox, 84, 4);

    int right = row.getRight();
    // Works inwards from the right end and stops at x. The gap is not cut here, so right can fall
    // below x; the widths that follow are floored at 0 for that reason.
    const auto fromRight = [&] (juce::Component& c, int width, int gap)
    {
        const int w = std::min (width, std::max (0, right - x));
        c.setBounds (right - w, row.getY() + 1, w, std::max (0, h - 2));
        right -= w + gap;
    };
    fromRight (toolsButton, 24, 4);
    fromRight (discardButton, 24, 4);
    // The grip gets what remains. The left group uses 302 px and the right one 56, so a row of 500
    // px leaves it 142.
    takeGrip.setBounds (x, row.getY() + 1, std::max (0, right - x), std::max (0, h - 2));
    for (auto* b : {&discardButton, &toolsButton})
        b->refreshIconImages();

    area.removeFromTop (std::min (4, area.getHeight()));
    // Strictly more than 360 after the 5 px are taken off, so the tools need an area at least 366
    // px wide. Below that they stay hidden and toolsShown is kept, so they return when the panel
    // is widened.
    toolsFit = toolsShown && area.getWidth() - 5 > 360;
    if (toolsFit)
    {
        tools.setBounds (area.removeFromRight (Virodad::SampleEditorContainer::sidePanelWidth));
        area.removeFromRight (2);
    }
    sampleEditor.setBounds (area);
    // Starts under the title row, so the handle does not cover the title.
    resizeHandle.setBounds (Virodad::rightEdgeGripBounds (getLocalBounds().withTrimmedTop (titleRow)));
    // Runs after toolsFit is known, since the visibility of the tools depends on it. The handle is
    // then raised above the controls it may overlap, so it can still be grabbed.
    refreshControlStates();
    resizeHandle.toFront (false);
}

void RecorderInternalEffect::refreshControlStates()
{
    for (auto* c : std::initializer_list<juce::Component*>{&playButton, &stopButton, &recordButton, &loopButton,
                                                           &modeBox, &lengthBox, &takeGrip, &discardButton,
                                                           &toolsButton, &sampleEditor})
        c->setVisible (!collapsed);
    // The tools need all three: an open panel, the wish to see them and the room for them.
    sampleEditor.getSidebarHost().setVisible (!collapsed && toolsShown && toolsFit);
    resizeHandle.setVisible (!collapsed && !getLayoutFlag());
}
