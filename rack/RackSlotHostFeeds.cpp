// The slot host's live feeds: after each view model has filled a built-in
// panel, the engine's readings of the slot go to it. Message thread; the
// readings are values the audio thread wrote (atomics or copies made by the
// runtime provider), so a stale one shows for one refresh only.
#include "rack/RackSlotHost.h"

#include "effecteditors/CompressorInternalEffect.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/GateInternalEffect.h"
#include "effecteditors/LimiterInternalEffect.h"
#include "effecteditors/MidiRecorderMidiEffect.h"
#include "effecteditors/MidiRouterMidiEffect.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effecteditors/PhaserInternalEffect.h"
#include "effecteditors/PitchMidiEffect.h"
#include "effecteditors/TunerInternalEffect.h"
#include "effecteditors/VelocityCurveMidiEffect.h"
#include "effecteditors/VisualizerInternalEffect.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/CompressorEffectProcessor.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "effects/processors/PhaserEffectProcessor.h"
#include "effects/processors/VelocityCurveMidiProcessor.h"
#include "effects/processors/VisualizerEffectProcessor.h"
#include "rack/SlotGateMeter.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/MappedKnob.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/MidiEffectPanels.h"
#include "widgets/MidiMonitorMidiEffect.h"

namespace Virodad::Rack
{
namespace
{
// The monitor's view of a slot's activity: notes as velocity, aftertouch and
// channel (the second to fourth arrays), channels as bend, mod wheel, slide
// and the slide switch.
MidiMonitorMidiEffect::LiveState monitorLiveState (const MidiActivity& a)
{
    MidiMonitorMidiEffect::LiveState live;
    for (size_t n = 0; n < 128; ++n)
    {
        live.velocity[n] = a.notes[1][n];
        live.aftertouch[n] = a.notes[2][n];
        live.channel[n] = (int) a.notes[3][n];
    }
    for (size_t c = 0; c < 16; ++c)
    {
        live.pitchBend[c] = a.channels[0][c];
        live.modWheel[c] = a.channels[1][c];
        live.slide[c] = a.channels[2][c];
        live.slideActive[c] = (int) a.channels[3][c];
    }
    return live;
}

// Preview notes of MIDI-effect slots are held under sources of their own,
// apart from the piano roll's and the keyboard's (source 0).
constexpr int monitorPreviewSourceBase = 1000;

// The monitor's keyboard and wheel strips play the track's instrument live.
void wireMonitorPreview (MidiMonitorMidiEffect& monitor, std::function<void (const juce::MidiMessage&)> send)
{
    monitor.onPreviewNote = [send] (int note, bool on, int channel)
    {
        const int c = juce::jlimit (1, 16, channel), n = juce::jlimit (0, 127, note);
        send (on ? juce::MidiMessage::noteOn (c, n, (juce::uint8) 100) : juce::MidiMessage::noteOff (c, n));
    };
    monitor.onPitchBend = [send] (int channel, float value)
    {
        const int position = juce::jlimit (0, 16383, juce::roundToInt ((value * 0.5f + 0.5f) * 16383.0f));
        send (juce::MidiMessage::pitchWheel (juce::jlimit (1, 16, channel), position));
    };
    monitor.onModWheel = [send] (int channel, float value)
    {
        send (juce::MidiMessage::controllerEvent (juce::jlimit (1, 16, channel), 1,
                                                  juce::jlimit (0, 127, juce::roundToInt (value * 127.0f))));
    };
}
} // namespace

void RackSlotHost::bindAudioEditor (InternalEffectComponent& editor, const AudioEffectSlotViewModel& v)
{
    // The processor goes in with its alive flag (taken from the processor
    // itself), so every panel that follows live values (limiter, overdrive,
    // tube, vinyl, scratch, viber, 2D pan) reads its own class through it and
    // never touches one the rack removed; a null processor binds nothing.
    if (v.processor != boundProcessor)
    {
        boundProcessor = v.processor;
        editor.setBoundProcessor (v.processor);
    }
    auto* live = editor.getLiveProcessor();
    syncMappedKnobsFromEffect (panelKnobs, live);
    if (live != nullptr)
        editor.setTempo (live->getTempo());
    editor.setMixPanModulation (v.engineValueA, v.engineValueB);
    editor.setSidechainActive (v.hasSidechainSource);
    editor.setSidechainSourceName (v.sidechainSourceLabel);

    // The limiter's bar and dot follow the slot's readings, not the processor.
    if (auto* limiter = dynamic_cast<LimiterInternalEffect*> (&editor))
    {
        limiter->curve.showCurrentGain (v.currentGain);
        limiter->curve.showInputLevel (v.dynamicsInputDb, v.dynamicsExtra.flag);
    }
    // The level match of either dynamics editor reads every channel the input uses.
    if (auto* processor = dynamic_cast<LimiterEffectProcessor*> (live))
        processor->inputHistory().allocateExtraChannels();
    else if (auto* compressor = dynamic_cast<CompressorEffectProcessor*> (live))
        compressor->inputHistory().allocateExtraChannels();

    // The panels that show the slot's meters and readings have no clock of
    // their own: each refresh of the rack hands them the latest values.
    if (auto* compressor = dynamic_cast<CompressorInternalEffect*> (&editor))
        compressor->updateMeters (v.dynamicsInputDb, v.dynamicsOutputDb, v.dynamicsExtra.value, v.dynamicsExtra.flag);
    else if (auto* gate = dynamic_cast<GateInternalEffect*> (&editor))
        gate->pushGateMeter (gateMeterOf (v));
    else if (auto* tuner = dynamic_cast<TunerInternalEffect*> (&editor))
        tuner->setReading (v.tunerReading[0], v.tunerReading[1], v.tunerReading[2], v.tunerNote, v.tunerValid);
    else if (auto* visualizer = dynamic_cast<VisualizerInternalEffect*> (&editor))
        visualizer->setProcessor (dynamic_cast<VisualizerEffectProcessor*> (v.processor));
    else if (auto* phaser = dynamic_cast<PhaserInternalEffect*> (&editor))
        phaser->setProcessor (dynamic_cast<PhaserEffectProcessor*> (v.processor));

    // The curve EQ's and the multiband's analyser frame and rate come with
    // each update from the slot's readings (the shell's read keeps the
    // analyser running); the live dynamic gains as in the detail view.
    if (dynamic_cast<EQCurveInternalEffect*> (&editor) != nullptr || dynamic_cast<MultibandInternalEffect*> (&editor) != nullptr)
    {
        if (v.hasSpectrum)
            editor.setSpectrumSampleRate (v.spectrumSampleRate);
        editor.updateSpectrum (v.spectrum.data(), v.hasSpectrum);
    }
}

void RackSlotHost::bindMidiEditor (InternalMidiEffectComponent& editor, const MidiEffectSlotViewModel& v)
{
    syncMappedKnobsFromMidiEffect (panelKnobs, v.engineHandles.processor);
    // What the processor played since the last refresh.
    const auto& velocities = v.activity.notes[1];
    if (auto* monitor = dynamic_cast<MidiMonitorMidiEffect*> (&editor))
    {
        monitor->setLiveState (monitorLiveState (v.activity));
        monitor->appendRawEvents (v.monitorEvents);
        // The slot names the sender, so its note-offs end its own note-ons.
        if (!monitor->onPreviewNote)
            wireMonitorPreview (*monitor, [this] (const juce::MidiMessage& message)
                                {
                                    auto intent = makeSlotIntent<PreviewMidiNoteIntent> (getSlotRef());
                                    intent.sourceId = monitorPreviewSourceBase + juce::jmax (0, slotIndex);
                                    intent.message = message;
                                    sendIntent (intent);
                                });
    }
    else if (auto* scaleChord = dynamic_cast<ScaleChordMidiEffect*> (&editor))
    {
        scaleChord->setNoteLevels (velocities.data());
    }
    else if (auto* pitch = dynamic_cast<PitchMidiEffect*> (&editor))
    {
        // A bypassed slot transposes nothing, so its preview shows no notes.
        static const std::array<float, 128> silence{};
        pitch->getPreview().setNoteLevels (editor.isSlotMuted() ? silence : velocities);
    }
    else if (auto* velocity = dynamic_cast<VelocityCurveMidiEffect*> (&editor))
    {
        velocity->pollProcessorHits (dynamic_cast<const VelocityCurveMidiProcessor*> (v.engineHandles.processor),
                                   juce::Time::getMillisecondCounter());
    }
    // The router offers the tracks and MIDI outputs the shell lists for this track.
    else if (auto* router = dynamic_cast<MidiRouterMidiEffect*> (&editor))
    {
        router->setAvailableTargets (v.routerTrackTargets, v.routerDeviceTargets);
    }
    else if (auto* recorder = dynamic_cast<MidiRecorderMidiEffect*> (&editor))
    {
        // The panel holds the processor with its alive token, so a processor
        // the engine retired is never read.
        recorder->setProcessor (dynamic_cast<MidiRecorderMidiProcessor*> (v.engineHandles.processor));
        // The take is drawn in the rack's colour.
        if (getRackColour)
            recorder->setNoteColour (getRackColour().getARGB());
        if (!recorder->onOpenTake)
        {
            recorder->onOpenTake = [this] { sendIntent (makeSlotIntent<OpenMidiRecorderTakeIntent> (getSlotRef())); };
            recorder->onSaveTake = [this] { sendIntent (makeSlotIntent<SaveMidiRecorderTakeIntent> (getSlotRef())); };
            recorder->onSendTakeToTrack = [this]
            { sendIntent (makeSlotIntent<SendMidiRecorderTakeToTrackIntent> (getSlotRef())); };
        }
    }
}
} // namespace Virodad::Rack
