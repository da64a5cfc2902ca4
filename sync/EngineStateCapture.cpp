/*
 * Builds a whole AppState by reading the live engine, from project settings and transport down to
 * tracks, slots and clips. captureEngineState starts from a default state and walks the engine's
 * track indices, skipping tracks that isCaptured turns down. For the others, trackStateFromEngine
 * lists the clips by id only, while contentStateFromEngine supplies the entry stored under that
 * same id in the state's content map. The two results are joined by uniqueId, so both have to be
 * taken from the same clip list.
 */
#include "sync/EngineStateCapture.h"

#include "Common/MasterLayout.h"
#include "Common/NotesJson.h"
#include "engine/beats/BeatsGridText.h"
#include "engine/beats/KitBeatsEngine.h"
#include "store/json/TrackJson.h"
#include "sync/StateStoreProjectPersistence.h"
#include "sync/StateStoreSync.h"

namespace VirodadStore
{
namespace
{
// Decides by what the track holds, not by its settings: a track on which only volume or pan was
// changed gives false and gets no TrackState.
bool isCaptured (const Track& t)
{
    return !t.contents.isEmpty() || t.hostedInstrument != nullptr || !t.effectSlots.isEmpty() ||
           !t.midiEffectSlots.isEmpty();
}

TrackState::Type typeOfKind (int32_t kind)
{
    switch (kind)
    {
    case 0:
        return TrackState::Type::Instrument;
    case 2:
        return TrackState::Type::Drums;
    case 3:
        return TrackState::Type::Bus;
    // Kind 1 and every number not listed above end here, so an unexpected kind still yields a
    // valid type.
    default:
        return TrackState::Type::Audio;
    }
}

EffectSlotState effectSlotStateFromEngine (EffectSlot& slot)
{
    // Has to run before the uid is copied below; otherwise the state would keep an empty uid while
    // the engine slot has the new one.
    if (slot.uid.isEmpty())
        slot.uid = juce::Uuid().toString();
    EffectSlotState s;
    s.uid = slot.uid;
    s.name = slot.name;
    s.pluginPath = slot.description.fileOrIdentifier;
    s.color = juce::Colour (slot.colour);
    s.mixLevel = slot.mix;
    s.pan = slot.pan;
    s.mute = slot.muted.load();
    s.solo = slot.soloed.load();
    s.iconFileName = slot.iconFileName;
    s.isInternal = slot.isBuiltIn;
    s.internalPluginId = slot.builtInTypeId;
    s.modulatorSlots = slot.modulatorState;
    s.modulatorsPanelOpen = slot.modulatorsPanelOpen;
    return s;
}

MidiEffectSlotState midiSlotStateFromEngine (MidiEffectSlot& slot)
{
    if (slot.uid.isEmpty())
        slot.uid = juce::Uuid().toString();
    MidiEffectSlotState s;
    s.uid = slot.uid;
    s.internalPluginId = slot.builtInTypeId;
    s.name = slot.name;
    s.color = juce::Colour ((juce::uint32)slot.colour);
    s.bypass = slot.muted;
    s.solo = slot.soloed;
    // Without a built-in processor there is nothing to ask, and s.state keeps its default.
    if (slot.builtInProcessor != nullptr)
        s.state = slot.builtInProcessor->getState();
    s.modulatorSlots = slot.modulatorState;
    s.modulatorsPanelOpen = slot.modulatorsPanelOpen;
    return s;
}
} // namespace

AutomationLaneState toStateAutomationLane (const AutomationLane& lane)
{
    AutomationLaneState s;
    s.parameterId = lane.parameterId;
    s.enabled = lane.enabled;
    // A lane without points leaves s.points at its default instead of allocating a shared list for
    // nothing.
    if (!lane.points.empty())
    {
        AutomationPointList points;
        points.reserve (lane.points.size());
        for (const auto& p : lane.points)
            points.push_back ({p.beatPosition, p.value, p.curve, (int)p.shape});
        s.points = makeSharedAutomationPoints (std::move (points));
    }
    return s;
}

ContentState StateStoreSync::contentStateFromEngine (const TrackContent& c, int slotIndex)
{
    ContentState s;
    s.id = c.uniqueId;
    // A source id of 0 means none is set, and the clip then counts as its own source: id 7 with
    // source 0 gives 7, id 7 with source 3 gives 3.
    s.sourceContentId = c.sourceContentId != 0 ? c.sourceContentId : c.uniqueId;
    s.trackIndex = slotIndex;
    // Any kind other than notes or beats is typed as Sample here, but the branches below test each
    // kind by itself, so an unlisted kind gets the type without the sample fields.
    s.type = c.type == TrackContent::notesKind   ? ContentState::Type::Notes
             : c.type == TrackContent::beatsKind ? ContentState::Type::Beats
                                                 : ContentState::Type::Sample;
    s.name = c.name;
    s.startBeat = c.startBeat;
    s.lengthBeats = c.lengthBeats;
    s.lengthIsManual = c.lengthIsManual;
    s.contentStartOffset = c.contentStartOffset;
    s.loopLengthBeats = c.loopLengthBeats;
    s.loopDisabled = c.loopDisabled;
    s.selected = c.selected;
    s.generatorType = c.generatorType;
    s.generatorMode = c.generatorMode;
    s.generatorState = c.generatorState;
    s.singerLyrics = c.singerLyrics;
    for (const auto& g : c.singerLyricGroups)
        s.singerLyricGroups.push_back ({g.noteStartIndex, g.noteCount, g.displayLyric});
    s.singerPhonemeOverrides = c.singerPhonemeOverrides;
    s.singerSubbank = c.singerSubbank;

    if (c.type == TrackContent::sampleKind)
    {
        s.sampleEditOpsData = c.sampleEditOpsToVar();
        s.pitchEditsData = c.pitchEdits;
        s.sampleFilePath = c.sampleFilePath;
        s.sampleRate = c.sampleRate;
        s.sampleLengthSeconds = c.sampleLengthSeconds;
        s.sampleGain = c.sampleGain;
        s.sampleLoaded = c.sampleLoaded;
        s.fadeInBeats = c.fadeInBeats;
        s.fadeOutBeats = c.fadeOutBeats;
        s.fadeInCurveY = c.fadeInCurveY;
        s.fadeOutCurveY = c.fadeOutCurveY;
        s.sampleReverse = c.sampleReverse;
        s.sampleRemoveDc = c.sampleRemoveDc;
        s.sampleReversePolarity = c.sampleReversePolarity;
        s.sampleNormalize = c.sampleNormalize;
        juce::Array<juce::var> slices;
        for (auto p : c.slicePoints)
            slices.add (p);
        // Assigned even when the clip has no slices, so the field then holds an empty list.
        s.slicePointsData = slices;
    }
    else if (c.type == TrackContent::beatsKind)
    {
        const auto texts = beatsGridToText (*c.beatsStepData, 2);
        // Limited to the range from 0 to maxSteps: a count of -3 is stored as 0, and one above
        // maxSteps as maxSteps.
        s.beatsNumSteps = juce::jlimit (0, TrackContent::BeatsStepData::maxSteps, c.beatsStepData->numSteps);
        s.beatsGridData = texts.steps;
        s.beatsVelocityData = texts.velocities;
        s.beatsPanData = texts.pans;
    }
    else if (c.type == TrackContent::notesKind)
    {
        if (c.notes.getNumEvents() > 0)
            s.notesData = Virodad::notesToJson (c.notes, {});
        juce::Array<juce::var> lanes;
        for (const auto& lane : c.clipAutomationLanes)
            lanes.add (::automationLaneToVar (lane));
        s.clipAutomationData = lanes;
    }
    return s;
}

// Takes the track by non-const reference because capturing a slot may write a uid into it. trackId
// is left for the caller to assign.
TrackState StateStoreSync::trackStateFromEngine (Track& t, int slotIndex)
{
    TrackState s;
    s.index = slotIndex;
    s.type = typeOfKind (t.kind);
    s.trackUid = t.uid;
    s.volume = t.volume;
    s.pan = t.pan;
    s.mute = t.muted;
    s.solo = t.soloed;
    s.armed = t.recordArmed;
    s.monitor = t.monitoring;
    s.effectChainBypassed = t.effectChainBypassed;
    s.audioInputChannelIndex = t.audioInputChannel;
    s.audioInputStereo = t.audioInputStereo;
    s.audioInputGainDb = t.audioInputGainDb;
    for (const auto& f : t.midiInputFilters)
        s.midiFilters.push_back ({f.deviceName, (int)f.channel});
    {
        // The block ends right after this read, so the spin lock is not held during the getState
        // and JSON calls further down, which could keep another thread spinning.
        const juce::SpinLock::ScopedLockType sl (t.contentsLock);
        s.midiPlaybackOffsetMs = t.midiPlaybackOffsetMs.load();
    }
    if (t.hostedInstrumentDescription.fileOrIdentifier.isNotEmpty())
        s.instrumentPluginPath = t.hostedInstrumentDescription.fileOrIdentifier;
    s.internalInstrumentId = t.builtInInstrumentId;
    if (t.builtInInstrument != nullptr)
        s.internalInstrumentState = t.builtInInstrument->getState();
    // Null when the track has no drum engine or one of another kind; both kit fields then keep
    // their defaults.
    if (const auto* beats = kitBeatsEngineOf (t))
    {
        s.beatsEngineState = beats->toKitJson();
        if (const auto* kit = beats->getActiveKitEntry())
            s.beatsKitName = kit->name;
    }
    // Null entries are dropped, so positions can shift: engine slots A, null, B become effects 0
    // and 1.
    for (auto* slot : t.effectSlots)
        if (slot != nullptr)
            s.effects.push_back (effectSlotStateFromEngine (*slot));
    s.instrumentModulatorSlots = t.modulatorState;
    s.instrumentModulatorsPanelOpen = t.instrumentModulatorsPanelOpen;
    for (auto* slot : t.midiEffectSlots)
        if (slot != nullptr)
            s.midiEffects.push_back (midiSlotStateFromEngine (*slot));
    for (auto* c : t.contents)
        if (c != nullptr)
            s.contentIds.push_back (c->uniqueId);
    {
        const juce::SpinLock::ScopedLockType sl (t.lanesLock);
        for (const auto& lane : t.automationLanes)
            s.automationLanes.push_back (toStateAutomationLane (lane));
    }
    s.effectChainOutputGainDb = t.effectChainOutputGainDb;
    s.instrumentOutputGainDb = t.instrumentOutputGainDb;
    s.instrumentOutputPan = t.instrumentOutputPan;
    return s;
}

void captureEngineState (HostAudioProcessor& engine, AppState& state)
{
    state = makeDefaultAppState (0);
    auto& project = state.project;
    const auto& tempo = engine.getTempoMap();
    project.bpm = engine.tempo.load();
    project.masterVolume = engine.masterVolume.load();
    project.masterPan = engine.masterPan.load();
    const double loopStart = engine.loopState.rangeStart.load();
    const double loopEnd = engine.loopState.rangeEnd.load();
    project.isLoopingEnabled = engine.loopEnabled.load();
    // An owner is recorded only for a midiPreview loop whose active value is exactly 1; otherwise
    // the default stays.
    if (engine.loopState.kind.load() == LoopStateManager::midiPreview && engine.loopState.active.load() == 1)
        project.loopOwnerContentId = engine.loopState.source.load();
    for (const auto& lane : engine.masterAutomationLanes)
        project.masterAutomationLanes.push_back (toStateAutomationLane (lane));
    project.loopStartBeat = tempo.secondsToBeat (loopStart);
    // The engine keeps the loop range in seconds, the state in beats. A negative end is not
    // converted but stored as -1.0: at a steady 120 quarter-note beats per minute, 4.0 seconds
    // becomes beat 8, while -0.5 becomes -1.0.
    project.loopEndBeat = loopEnd >= 0.0 ? tempo.secondsToBeat (loopEnd) : -1.0;
    project.masterLayout = Virodad::sanitizeMasterLayout (engine.masterLayoutId);
    // A map with fewer than two points is not copied; the tempo is then carried by project.bpm
    // alone.
    if (tempo.getPoints().size() >= 2)
        project.tempoPoints = tempo.getPoints();
    if (engine.getMeterMap().getPoints().size() >= 2)
        project.meterPoints = engine.getMeterMap().getPoints();

    state.transport.playing = engine.playing.load();
    // A captured state never starts out recording, whatever the tracks' armed flags say.
    state.transport.recording = false;
    // The fallback avoids a division by zero while the engine has no sample rate yet: 88200
    // samples then count as 2.0 seconds.
    const double rate = engine.getEngineSampleRate() > 0.0 ? engine.getEngineSampleRate() : 44100.0;
    state.transport.positionSeconds = (double)engine.positionSamples.load() / rate;
    state.transport.positionBeats = tempo.secondsToBeat (state.transport.positionSeconds);

    state.tracks.clear();
    state.contents.clear();
    juce::int64 highestContent = 0;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
    {
        auto* t = engine.getTrack (i);
        if (t == nullptr || !isCaptured (*t))
            continue;
        auto ts = StateStoreSync::trackStateFromEngine (*t, i);
        // Ids are handed out only to captured tracks, while index keeps the engine position: if
        // just tracks 0 and 3 are captured, their ids are consecutive but their indices stay 0 and
        // 3.
        ts.trackId = state.nextTrackId++;
        for (auto* c : t->contents)
            if (c != nullptr)
            {
                state.contents[c->uniqueId] = StateStoreSync::contentStateFromEngine (*c, i);
                highestContent = std::max (highestContent, c->uniqueId);
            }
        state.tracks.push_back (std::move (ts));
    }
    // Keeps new clips from reusing a captured id: with 12 as the highest, the next is at least 13.
    // Without clips it is at least 1, and a larger default wins.
    state.nextContentId = std::max (state.nextContentId, highestContent + 1);
}
} // namespace VirodadStore
