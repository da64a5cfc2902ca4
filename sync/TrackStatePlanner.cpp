/*
 * Brings one engine track in line with one track state. planTrack loads frozen audio first, sends
 * the mixer values through a command sink, then compares the automation lanes and the routing with
 * the track and writes only the groups that differ. The sink decides whether the commands are
 * queued on the engine or applied directly to a track. The comparison helpers must cover every
 * field the matching copy step writes, or a change to that field would go unnoticed.
 */
#include "sync/TrackStatePlanner.h"

#include "Common/AudioFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace VirodadStore
{
namespace
{
// The most samples read per channel; a longer file is cut there. It equals 2 to the power of 29
// and so fits an int, and at 48000 Hz it is about 3.1 hours.
constexpr juce::int64 maxFrozenSamples = 536870912;

bool sameFloats (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) // NaN counts as different
            return false;
    return true;
}

// Order counts: the same filters in another order are a difference and get copied again.
bool sameFilters (const juce::Array<Track::MidiInputFilter>& engine, const std::vector<MidiDeviceFilter>& state)
{
    if ((size_t)engine.size() != state.size())
        return false;
    for (size_t i = 0; i < state.size(); ++i)
        if (engine.getReference ((int)i).deviceName != state[i].name ||
            engine.getReference ((int)i).channel != state[i].channel)
            return false;
    return true;
}

bool sameAuxTargets (const std::vector<std::vector<int64_t>>& engine,
                     const std::vector<std::vector<juce::int64>>& state)
{
    if (engine.size() != state.size())
        return false;
    // The form of std::equal with both end iterators also compares the lengths, so a shorter inner
    // list neither matches nor is read past its end.
    for (size_t i = 0; i < state.size(); ++i)
        if (!std::equal (engine[i].begin(), engine[i].end(), state[i].begin(), state[i].end()))
            return false;
    return true;
}

// Works from the path alone: a state that is not frozen counts as an empty path, so unfreezing is
// just another path change. New contents under the same path are not picked up.
void syncFrozenAudio (const TrackState& state, Track& track)
{
    const auto wanted = state.frozen && state.freezeFilePath.isNotEmpty() ? state.freezeFilePath : juce::String();
    if (wanted == track.freezeFilePath)
        return;

    // The path is remembered also when the file failed, so it is not read
    // again until the path changes.
    track.freezeFilePath = wanted;
    if (wanted.isEmpty())
    {
        track.frozen = false;
        track.publishFrozenAudio (nullptr, 0.0);
        return;
    }

    auto file = loadFrozenAudioFile (wanted);
    // The flag tells whether audio was really loaded, not what the state asked for. A state that
    // is frozen but whose file cannot be read leaves the track unfrozen.
    track.frozen = file.buffer != nullptr;
    track.publishFrozenAudio (file.buffer, 0.0, file.sampleRate);
}
} // namespace

// Every failure returns an empty result, and the caller recognises it by the null buffer. Nothing
// is thrown for a missing or unreadable file.
FrozenAudioFile loadFrozenAudioFile (const juce::String& path)
{
    const juce::File file (path);
    // A relative path is refused because it would depend on the current working directory.
    if (!juce::File::isAbsolutePath (path) || !file.existsAsFile())
        return {};

    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->numChannels < 1 || reader->sampleRate <= 0.0)
        return {};

    // The limit is applied in 64 bits before the cast. A length of 3000000000 would not fit an
    // int, but becomes 536870912 here.
    const auto length = (int)std::min (reader->lengthInSamples, maxFrozenSamples);
    // A long file can need more memory than there is: two channels at the full limit take 4 GiB of
    // floats. A failed allocation then counts as a failed load.
    try
    {
        auto buffer = std::make_shared<juce::AudioBuffer<float>> ((int)reader->numChannels, length);
        if (!reader->read (buffer.get(), 0, length, 0, true, true))
            return {};
        return {buffer, reader->sampleRate};
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

AutomationLane toEngineAutomationLane (const AutomationLaneState& lane)
{
    AutomationLane out;
    out.parameterId = lane.parameterId;
    out.enabled = lane.enabled;
    if (lane.points != nullptr)
    {
        out.points.reserve (lane.points->size());
        for (const auto& p : *lane.points)
            out.points.push_back ({p.beatPosition, p.value, p.curve, (std::uint8_t)p.shape});
    }
    return out;
}

// Compares against what toEngineAutomationLane would produce: a null point list equals an empty
// one, and the shape goes through the same cast. A lane that was just copied therefore compares
// equal at the next sync, and a field added to the conversion must be added here too.
bool automationLanesEqual (const std::vector<AutomationLane>& engine, const std::vector<AutomationLaneState>& state)
{
    if (engine.size() != state.size())
        return false;

    static const AutomationPointList noPoints;
    for (size_t i = 0; i < state.size(); ++i)
    {
        const auto& e = engine[i];
        const auto& s = state[i];
        const auto& points = s.points != nullptr ? *s.points : noPoints;
        if (e.parameterId != s.parameterId || e.enabled != s.enabled || e.points.size() != points.size())
            return false;
        for (size_t p = 0; p < points.size(); ++p)
            if (!(e.points[p].beatPosition == points[p].beatPosition) || !(e.points[p].value == points[p].value) ||
                !(e.points[p].curve == points[p].curve) || e.points[p].shape != (std::uint8_t)points[p].shape)
                return false;
    }
    return true;
}

// The sink keeps a reference to the engine, so it must not outlive it. The result of the enqueue
// is dropped.
TrackCommandSink TrackStatePlanner::enqueueingSink (HostAudioProcessor& engine)
{
    return [&engine] (const Virodad::TrackCommand& command) { (void)enqueueTrackCommand (engine, command); };
}

// Applies each command within the call itself, without the queue. The track must outlive the sink.
TrackCommandSink TrackStatePlanner::directApplySink (Track& track)
{
    return [&track] (const Virodad::TrackCommand& command) { applyTrackCommandToTrack (command, track); };
}

// Anything not above zero maps to 0. A plain cast would turn -1 into 18446744073709551615, which
// looks like a real id.
uint64_t TrackStatePlanner::routeIdOf (const TrackState& s) noexcept
{
    return s.trackId > 0 ? (uint64_t)s.trackId : 0;
}

// Audio leaves the switch and shares the final return with any value outside the enum. With no
// default, compilers can warn when a new type is not handled.
int32_t TrackStatePlanner::engineKindOf (TrackState::Type type) noexcept
{
    switch (type)
    {
    case TrackState::Type::Instrument:
        return 0;
    case TrackState::Type::Drums:
        return 2;
    case TrackState::Type::Bus:
        return 3;
    case TrackState::Type::Audio:
        break;
    }
    return 1;
}

// Sends every value, changed or not. The id is the one passed in, and planTrack passes the
// engine's own track id rather than the state's.
void TrackStatePlanner::emitTrackCommands (const TrackState& s, uint64_t id, const TrackCommandSink& sink)
{
    using namespace Virodad;
    sink (SetTrackVolume{id, s.volume});
    sink (SetTrackPan{id, s.pan});
    sink (SetTrackMute{id, s.mute});
    sink (SetTrackSolo{id, s.solo});
    sink (SetTrackRecordArmed{id, s.armed});
    sink (SetTrackMonitor{id, s.monitor});
    sink (SetTrackEffectChainBypassed{id, s.effectChainBypassed});
    sink (SetTrackAudioInputChannelIndex{id, (int32_t)s.audioInputChannelIndex});
    sink (SetTrackAudioInputStereo{id, s.audioInputStereo});
    sink (SetTrackAudioInputGainDb{id, s.audioInputGainDb});
    sink (SetTrackEffectChainOutputGainDb{id, s.effectChainOutputGainDb});
    sink (SetTrackInstrumentOutputGainDb{id, s.instrumentOutputGainDb});
    sink (SetTrackInstrumentOutputPan{id, s.instrumentOutputPan});
    sink (SetTrackSurroundPan{id, s.surroundAzimuthDeg, s.surroundElevationDeg, s.surroundWidthDeg, s.surroundLfeSend});
}

// While an export is busy, frozen audio, identity and routing are left alone, but commands and
// automation lanes still go through. Nothing has to be remembered for later: the next call without
// an export finds the same differences again.
void TrackStatePlanner::planTrack (const TrackState& s, Track* track, juce::CriticalSection& engineLock,
                                   const TrackCommandSink& sink, bool exportBusy)
{
    if (track == nullptr)
        return;
    auto& t = *track;

    // Runs before the engine lock is taken further down, so this function does not hold that lock
    // itself while it reads the file.
    if (!exportBusy)
        syncFrozenAudio (s, t);

    emitTrackCommands (s, t.engineId, sink);

    if (!exportBusy)
    {
        // A state without a uid gets a newly made one, so the track's uid is not empty after this
        // step.
        t.uid = s.trackUid.isNotEmpty() ? s.trackUid : juce::Uuid().toString();
        t.stateTrackId = routeIdOf (s);
        t.stateKind = (int32_t)s.type;
    }

    // Carries the result out of the lock scope, so that the publication runs after the spin lock
    // is released.
    bool lanesChanged = false;
    {
        const juce::SpinLock::ScopedLockType lanes (t.lanesLock);
        if (!automationLanesEqual (t.automationLanes, s.automationLanes))
        {
            t.automationLanes.clear();
            for (const auto& lane : s.automationLanes)
                t.automationLanes.push_back (toEngineAutomationLane (lane));
            lanesChanged = true;
        }
    }
    if (lanesChanged)
        t.publishAutomationLanes();

    // All comparisons come before the lock, so a sync that changes no routing never takes it here.
    // For example, a Drums state on a track of kind 0 wants kind 2, and that alone is enough to
    // take it.
    const auto kind = engineKindOf (s.type);
    const bool delayDiffers = t.delayOffsetSamples.load() != s.delayOffsetSamples;
    const bool filtersDiffer = !sameFilters (t.midiInputFilters, s.midiFilters);
    const bool kindDiffers = t.kind != kind;
    const bool targetsDiffer = !std::equal (t.outputTargets.begin(), t.outputTargets.end(),
                                            s.effectOutputBusTargets.begin(), s.effectOutputBusTargets.end());
    const bool levelsDiffer = !sameFloats (t.outputTargetLevels, s.effectOutputBusSendLevels);
    const bool auxDiffers = !sameAuxTargets (t.instrumentAuxTargets, s.instrumentAuxOutputTargets);
    const bool sidechainDiffers = t.instrumentSidechainSourceId != s.instrumentSidechainSourceTrackId ||
                                  t.instrumentSidechainSourceName != s.instrumentSidechainInputName;

    if (!exportBusy && (delayDiffers || filtersDiffer || kindDiffers || targetsDiffer || levelsDiffer || auxDiffers ||
                        sidechainDiffers))
    {
        const juce::ScopedLock sl (engineLock);
        if (delayDiffers)
            t.setDelayOffsetSamples (s.delayOffsetSamples);
        if (filtersDiffer)
        {
            t.midiInputFilters.clearQuick();
            for (const auto& f : s.midiFilters)
                t.midiInputFilters.add ({f.name, (int32_t)f.channel});
        }
        if (kindDiffers)
            t.kind = kind;
        if (targetsDiffer)
            t.outputTargets.assign (s.effectOutputBusTargets.begin(), s.effectOutputBusTargets.end());
        if (levelsDiffer)
            t.outputTargetLevels = s.effectOutputBusSendLevels;
        if (auxDiffers)
        {
            t.instrumentAuxTargets.clear();
            for (const auto& list : s.instrumentAuxOutputTargets)
                t.instrumentAuxTargets.emplace_back (list.begin(), list.end());
        }
        // Source and name belong together: a difference in either rewrites both.
        if (sidechainDiffers)
        {
            t.instrumentSidechainSourceId = s.instrumentSidechainSourceTrackId;
            t.instrumentSidechainSourceName = s.instrumentSidechainInputName;
        }
    }

    t.instrumentModulatorsPanelOpen = s.instrumentModulatorsPanelOpen;
}
} // namespace VirodadStore
