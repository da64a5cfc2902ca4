/*
 * Turns a track's MIDI, automation and modulation into instrument audio, then applies the
 * instrument's gain and pan and packs the buffer with its mix gains into a result. Within a block
 * applyInstrumentAutomation comes first and leaves gain and pan in the render state,
 * renderInstrument takes them from there, and applyInstrumentGainAndPan uses what it took and ends
 * the modulation. Quiet NaN in the two automation fields means no automation. The render state
 * also carries the last gain and pan from block to block, so changes are ramped.
 */
#include "engine/render/InstrumentStage.h"

#include "engine/Track.h"
#include "engine/mixing/MixingRoutines.h"
#include "plugins/PluginCrashGuard.h"
#include "plugins/PluginGestureUndo.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
float dbToGainWithFloor (float db, float silenceAtOrBelow) noexcept
{
    // The negated comparison also catches NaN, which would pass the first test and spread through
    // the buffer. With a floor of -59.9, -60 dB gives exactly 0 and -6 dB gives about 0.5.
    if (db <= silenceAtOrBelow || !(db > -100.0f))
        return 0.0f;
    return std::pow (10.0f, db * 0.05f);
}

bool isInstrumentMidiKind (int kind) noexcept
{
    return kind >= 7 && kind <= 11;
}

// The hosted instrument's bridge while the instrument can still be called.
VstModulationBridge* liveInstrumentBridge (Track& track) noexcept
{
    if (track.hostedInstrument == nullptr || track.instrumentCrashed.load (std::memory_order_relaxed))
        return nullptr;
    return track.instrumentBridge.get();
}
} // namespace

bool renderHostedPluginGuarded (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer,
                                juce::MidiBuffer& midi) noexcept
{
    return processBlockGuarded (plugin, buffer, midi);
}

void advanceModulators (ModulatorEngine& modulators, const BlockTransport& transport, const juce::MidiBuffer* midi,
                        int numSamples) noexcept
{
    // Tempo, beat and MIDI go in before processBlock, so the modulators react to this block's
    // notes in this block and not in the next. A null midi only advances them.
    modulators.tempo = (float)transport.bpm;
    modulators.beat = transport.startBeat;
    modulators.playing = transport.playing;
    if (midi != nullptr)
        modulators.scanMidi (*midi);
    modulators.processBlock (numSamples);
}

// Each entry is used by the first case that fits: MIDI message, built-in parameter, hosted
// parameter, then gain or pan. A parameter entry is used up even when no target matches its id or
// its index is past the plug-in's list. With a null track only the MIDI and the gain and pan cases
// remain.
void applyInstrumentAutomation (const AutomationValueList& values, int midiChannel, TrackRenderScratch& scratch,
                                TrackRenderState& state, Track* track) noexcept
{
    for (int i = 0; i < values.count; ++i)
    {
        const auto& entry = values.entries[(size_t)i];
        const int kind = (int)entry.target.kind;

        if (isInstrumentMidiKind (kind))
        {
            addAutomationMidiMessage (entry, midiChannel, scratch.instrumentMidi);
            continue;
        }

        // A built-in instrument's parameter by id: its live value, shown as modulated.
        if (auto* builtIn = track != nullptr ? track->builtInInstrument : nullptr;
            builtIn != nullptr && entry.target.instrumentParamNameStart >= 0 && entry.id != nullptr)
        {
            const auto& targets = builtIn->getModulationTargets();
            for (const auto& target : targets)
                if (target.value != nullptr
                    && automationTargetNameEquals (*entry.id, entry.target.instrumentParamNameStart, target.id))
                {
                    // The live value gets the number mapped into the target's own range, while
                    // setModulationValue gets the plain 0 to 1 value.
                    const float v = std::clamp (entry.value, 0.0f, 1.0f);
                    *target.value = target.mapNormalised (v);
                    builtIn->setModulationValue (target.id, v);
                    break;
                }
            continue;
        }

        // A hosted instrument's parameter, set without counting as the user's gesture.
        if (auto* hosted = track != nullptr ? track->hostedInstrument : nullptr;
            hosted != nullptr && entry.target.instrumentParamIndex >= 0
            && !track->instrumentCrashed.load (std::memory_order_relaxed))
        {
            const auto& parameters = hosted->getParameters();
            if (entry.target.instrumentParamIndex < parameters.size())
            {
                const PluginGestureUndo::ApplyingScope notTheUser;
                parameters[entry.target.instrumentParamIndex]->setValue (std::clamp (entry.value, 0.0f, 1.0f));
            }
            continue;
        }

        // The 0 to 1 value spans -60 to +20 dB: 0.75 gives 80 * 0.75 - 60 = 0 dB, and 0 gives -60
        // dB, which later becomes silence. Pan spans -1 to 1, so 0.5 is the centre.
        if (kind == 14)
            state.instrumentGainAutomation = std::clamp (80.0f * entry.value - 60.0f, -60.0f, 20.0f);
        else if (kind == 15)
            state.instrumentPanAutomation = std::clamp (2.0f * entry.value - 1.0f, -1.0f, 1.0f);
    }
}

// Each enabled aux bus's first pair, from where preparation found it in the
// plug-in's output; a mono bus goes to both channels.
void copyInstrumentAuxOutputs (const Track& track, const juce::AudioBuffer<float>& wide, TrackRenderScratch& scratch,
                               int numSamples) noexcept
{
    const int buses = std::clamp (track.auxBusCount.load (std::memory_order_relaxed), 0, std::min (Track::maxAuxBuses, TrackRenderScratch::maxAuxOutputs));
    for (int i = 0; i < buses; ++i)
    {
        const auto& bus = track.auxBusGeometry[(size_t)i];
        const int first = bus.firstChannel;
        // A stereo bus at channel 2 of a 4-channel buffer gives 2 and copies channels 2 and 3. A
        // mono bus gives 1, so first + count - 1 is channel 2 again. Zero or less means the bus
        // lies outside the buffer and is skipped.
        const int count = std::min ({bus.numChannels, 2, wide.getNumChannels() - first});
        auto& aux = scratch.auxOutputs[(size_t)i];
        // An earlier short block may have left aux with a small size, so the prepared length
        // counts as room too. Otherwise a longer block after it would be cut.
        const int n = std::min ({numSamples, wide.getNumSamples(), std::max (aux.getNumSamples(), scratch.auxPreparedSamples)});
        if (first < 0 || count <= 0 || n <= 0 || aux.getNumChannels() < 2)
            continue;

        aux.setSize (2, n, false, false, true);
        aux.copyFrom (0, 0, wide, first, 0, n);
        aux.copyFrom (1, 0, wide, first + count - 1, 0, n);
        scratch.auxWroteAudio[(size_t)i] = 1;
    }
}

// Adds the instrument's sound onto what the track buffer already holds. Returns true only in the
// block in which the hosted plug-in failed; later blocks skip the plug-in and return false.
bool renderInstrument (const TrackRenderJob& job, TrackRenderState& state,
                       const juce::AudioBuffer<float>* modulatorInput) noexcept
{
    auto& track = *job.track;
    auto& scratch = *job.scratch;
    const auto& t = *job.transport;
    auto& out = scratch.trackBuffer;
    const int n = out.getNumSamples();
    auto& inst = scratch.instrumentBuffer;
    // Reuses the allocated memory where it is large enough. The clear also sets the flag that lets
    // the mix at the end skip an instrument that wrote nothing.
    inst.setSize (out.getNumChannels(), n, false, false, true);
    inst.clear();

    const bool gainAutomated = !std::isnan (state.instrumentGainAutomation);
    const bool panAutomated = !std::isnan (state.instrumentPanAutomation);
    state.instrumentGainDbNow = gainAutomated ? state.instrumentGainAutomation : job.entry->instrumentOutputGainDb;
    state.instrumentPanNow = panAutomated ? state.instrumentPanAutomation : job.entry->instrumentOutputPan;
    // The rack marks the knobs with the automated values; -1 shows no marker.
    track.reportedInstrumentGain.store (
        gainAutomated ? std::clamp ((state.instrumentGainDbNow + 60.0f) / 80.0f, 0.0f, 1.0f) : -1.0f,
        std::memory_order_relaxed);
    track.reportedInstrumentPan.store (
        panAutomated ? std::clamp ((state.instrumentPanNow + 1.0f) * 0.5f, 0.0f, 1.0f) : -1.0f,
        std::memory_order_relaxed);
    // Automation counts for one block only. Without this reset, a block with no gain or pan entry
    // would keep the old automated value instead of returning to the track's own.
    state.instrumentGainAutomation = std::numeric_limits<float>::quiet_NaN();
    state.instrumentPanAutomation = std::numeric_limits<float>::quiet_NaN();

    // The modulators add onto the plug-in's own values of this block, and the
    // plug-in renders with the sum.
    auto* bridge = liveInstrumentBridge (track);
    if (bridge != nullptr)
        bridge->readBaseValues();
    // Has to read the MIDI before the render, because a hosted plug-in may replace the buffer's
    // contents with its own output.
    advanceModulators (track.modulators, t, &scratch.instrumentMidiCopy, n);
    track.modulators.applyToTargets();
    if (bridge != nullptr)
        bridge->applyValues();

    bool failed = false;
    const auto started = juce::Time::getHighResolutionTicks();

    if (auto* builtIn = track.builtInInstrument)
    {
        if (builtIn->usesModulatorInput())
            builtIn->setModulatorInput (modulatorInput);
        builtIn->render (inst, scratch.instrumentMidiCopy);
    }
    else if (auto* hosted = track.hostedInstrument;
             hosted != nullptr && !track.instrumentCrashed.load (std::memory_order_relaxed))
    {
        const int wanted = std::max (job.entry->outputChannelCount, inst.getNumChannels());
        juce::AudioBuffer<float>* target = &inst;
        auto& wide = scratch.instrumentScratchBuffer;
        // The wide buffer is used only if preparation made it large enough, so it need not grow
        // here. If not, the plug-in renders into the track-sized buffer and no aux bus is copied.
        if (wanted > inst.getNumChannels() && scratch.geometry.wideChannels >= wanted && scratch.wideSamples >= n)
        {
            wide.setSize (wanted, n, false, false, true);
            wide.clear();
            target = &wide;
        }

        if (renderHostedPluginGuarded (*hosted, *target, scratch.instrumentMidiCopy))
        {
            // A plug-in that declares fewer outputs than the buffer repeats its last one.
            const int declared = hosted->getTotalNumOutputChannels();
            // With one declared output and a stereo target, channel 1 becomes a copy of channel 0.
            if (declared >= 1)
                for (int ch = declared; ch < target->getNumChannels(); ++ch)
                    target->copyFrom (ch, 0, *target, declared - 1, 0, n);

            if (target != &inst)
            {
                for (int ch = 0; ch < inst.getNumChannels(); ++ch)
                    inst.copyFrom (ch, 0, *target, ch, 0, n);
                copyInstrumentAuxOutputs (track, *target, scratch, n);
            }

            if (hosted->producesMidi())
                scratch.queueMidiBufferOut (scratch.instrumentMidiCopy);
        }
        else
        {
            // From here on liveInstrumentBridge returns null as well, so the bridge is not called
            // at the end of this block either. Clearing inst keeps a half-written block out of the
            // track.
            track.instrumentCrashed.store (true, std::memory_order_release);
            inst.clear();
            failed = true;
        }
    }

    const double blockSeconds = t.sampleRate > 0.0 ? n / t.sampleRate : 0.0;
    const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - started);
    // Share of the block's real time spent in the instrument: 2.5 ms for 480 samples at 48 kHz (10
    // ms) gives 0.25. -1 means no load could be worked out.
    scratch.instrumentCpuLoad = blockSeconds > 0.0 ? (float)(elapsed / blockSeconds) : -1.0f;

    if (!inst.hasBeenCleared())
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            out.addFrom (ch, 0, inst, std::min (ch, inst.getNumChannels() - 1), 0, n);

    return failed;
}

// Works on the whole track buffer, so anything added before it is scaled along with the
// instrument. Without a rendered instrument the track's own settings apply, because the values in
// the state may come from an earlier block.
void applyInstrumentGainAndPan (const TrackRenderJob& job, TrackRenderState& state, bool instrumentRendered) noexcept
{
    auto& buffer = job.scratch->trackBuffer;
    const int n = buffer.getNumSamples();

    const float db = instrumentRendered ? state.instrumentGainDbNow : job.entry->instrumentOutputGainDb;
    const float gain = dbToGainWithFloor (db, -59.9f);
    // With no finite previous gain the block starts at its target, not with a fade. A steady gain
    // within 0.01 dB of unity leaves the samples untouched.
    const float previousGain = std::isfinite (state.instrumentGainRampFrom) ? state.instrumentGainRampFrom : gain;
    if (previousGain != gain)
        applyGainRamp (buffer, n, previousGain, gain);
    else if (gain == 0.0f)
        buffer.clear();
    else if (std::abs (db) > 0.01f)
        applyGainRamp (buffer, n, gain, gain);
    state.instrumentGainRampFrom = gain;

    const float pan =
        std::clamp (instrumentRendered ? state.instrumentPanNow : job.entry->instrumentOutputPan, -1.0f, 1.0f);
    const float previousPan = std::isfinite (state.instrumentPanRampFrom) ? state.instrumentPanRampFrom : pan;
    if (previousPan != pan)
    {
        // Both ends go through the pan law and each channel ramps between its own two gains, so a
        // moving pan does not step at the block edge.
        const auto [fromL, fromR] = equalPowerPanGains (previousPan, 1.0f);
        const auto [toL, toR] = equalPowerPanGains (pan, 1.0f);
        applyGainRamp (buffer, 0, n, fromL, toL);
        applyGainRamp (buffer, 1, n, fromR, toR);
    }
    else if (std::abs (pan) > 1e-4f)
    {
        const auto [left, right] = equalPowerPanGains (pan, 1.0f);
        applyGainRamp (buffer, 0, n, left, left);
        applyGainRamp (buffer, 1, n, right, right);
    }
    state.instrumentPanRampFrom = pan;

    if (instrumentRendered)
    {
        // Back to the unmodulated values, so the plug-in keeps its own.
        job.track->modulators.endBlock();
        if (auto* bridge = liveInstrumentBridge (*job.track))
            bridge->applyValues();
    }
}

void addDeviceInput (juce::AudioBuffer<float>& trackBuffer, const juce::AudioBuffer<float>& input, int numSamples,
                     int channelIndex, bool stereo, float gain) noexcept
{
    const int n = std::min ({numSamples, input.getNumSamples(), trackBuffer.getNumSamples()});
    const int inChannels = input.getNumChannels();
    const int trackChannels = trackBuffer.getNumChannels();
    if (n <= 0 || inChannels == 0 || trackChannels == 0 || input.hasBeenCleared())
        return;

    // An index outside the device's channels, such as -1, means no single channel was picked:
    // inputs go straight to the track channels of the same number, and a mono device feeds both
    // sides.
    if (channelIndex < 0 || channelIndex >= inChannels)
    {
        for (int ch = 0; ch < std::min (inChannels, trackChannels); ++ch)
            trackBuffer.addFrom (ch, 0, input, ch, 0, n, gain);
        if (inChannels == 1 && trackChannels >= 2)
            trackBuffer.addFrom (1, 0, input, 0, 0, n, gain);
        return;
    }

    trackBuffer.addFrom (0, 0, input, channelIndex, 0, n, gain);
    if (trackChannels >= 2)
    {
        // Stereo from channel 2 of 4 takes 2 and 3. From channel 3 there is no partner, so channel
        // 3 feeds both sides.
        const int second = stereo && channelIndex + 1 < inChannels ? channelIndex + 1 : channelIndex;
        trackBuffer.addFrom (1, 0, input, second, 0, n, gain);
    }
}

TrackRenderResult buildTrackRenderResult (const TrackRenderJob& job, bool meteringSuspended) noexcept
{
    TrackRenderResult result;
    if (!job.valid())
        return result;

    const auto& e = *job.entry;
    const auto& values = job.scratch->automationValues;
    // Automation below replaces the track's volume but keeps volumeScale: a value of 0.5 gives 2 *
    // 0.5 = 1.0 times the scale. If a kind occurs twice, the last entry wins.
    float volume = e.volume * e.volumeScale;
    float pan = e.pan;
    float azimuth = e.surroundAzimuthDeg, elevation = e.surroundElevationDeg, width = e.surroundWidthDeg,
          lfe = e.surroundLfeSend;

    for (int i = 0; i < values.count; ++i)
    {
        const auto& entry = values.entries[(size_t)i];
        const int kind = (int)entry.target.kind;
        if (kind == 1)
            volume = 2.0f * entry.value * e.volumeScale;
        else if (kind == 2)
            pan = 2.0f * entry.value - 1.0f;
        else if (kind == 3)
            azimuth = 360.0f * entry.value - 180.0f;
        else if (kind == 4)
            elevation = 90.0f * entry.value;
        else if (kind == 5)
            width = 180.0f * entry.value;
        else if (kind == 6)
            lfe = entry.value;
    }

    // Returns -1000 when the value equals the track's own setting, a number that no angle or send
    // computed from 0 to 1 automation reaches. Volume and pan use -1 and -2 in the same way
    // further down.
    auto display = [] (float value, float own) { return std::abs (value - own) > 1e-5f ? value : -1000.0f; };
    result.surroundAzimuth = azimuth;
    result.surroundElevation = elevation;
    result.surroundWidth = width;
    result.surroundLfe = lfe;
    result.surroundAzimuthValue = display (azimuth, e.surroundAzimuthDeg);
    result.surroundElevationValue = display (elevation, e.surroundElevationDeg);
    result.surroundWidthValue = display (width, e.surroundWidthDeg);
    result.surroundLfeValue = display (lfe, e.surroundLfeSend);

    const auto [left, right] = equalPowerPanGains (pan, volume);
    result.trackIndex = job.trackIndex;
    result.track = job.track;
    // The result points into the scratch and copies no audio, so it has to be used before the
    // scratch renders another block.
    result.trackBuffer = &job.scratch->trackBuffer;
    result.scratch = job.scratch;
    result.numSamples = job.transport->numSamples;
    result.panGainLeft = left;
    result.panGainRight = right;
    result.volumeGain = volume;
    result.volumeAutomationValue = std::abs (volume - e.volume * e.volumeScale) > 1e-5f ? volume : -1.0f;
    result.panAutomationValue = std::abs (pan - e.pan) > 1e-5f ? pan : -2.0f;
    result.previewActive = job.transport->previewActive;
    result.meteringSuspended = meteringSuspended;
    result.inputOffset = job.transport->inputOffset;
    result.graphTrackValue = e.graphTrackValue;
    result.soloFeeder = e.soloFeeder;

    // Comes after the automation values were set, so these still report the real volume and pan
    // while the track itself goes to zero gain.
    if (e.fading || e.soloFeeder)
    {
        result.panGainLeft = result.panGainRight = result.volumeGain = 0.0f;
        result.muteRampToZero = true;
    }
    return result;
}
} // namespace Virodad
