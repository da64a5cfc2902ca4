#include "effects/framework/BuiltInProcessorFactories.h"
#include "effects/framework/EffectTypeIds.h"
#include "effects/framework/InternalEffectRegistry.h"

#include <mutex>

namespace
{
// A registered effect whose processor this build does not have yet: the
// slot stays empty and the log says why.
template <typename Processor>
std::function<std::unique_ptr<Processor>()> missingProcessor (const juce::String& typeId, const char* kind)
{
    return [typeId, kind]() -> std::unique_ptr<Processor>
    {
        juce::Logger::writeToLog ("[Effects] Cannot create " + juce::String (kind) + " '" + typeId +
                                  "': its processor is not part of this build; the slot stays empty.");
        return nullptr;
    };
}

struct AudioRow
{
    const juce::String& typeId;
    const char* displayName;
    const char* description;
    const char* category;
};

struct MidiRow
{
    const juce::String& typeId;
    const char* displayName;
    const char* description;
};
} // namespace

void registerAllInternalEffects()
{
    static std::once_flag once;
    std::call_once (once,
                    []
                    {
                        namespace T = EffectTypeIds;
                        const AudioRow rows[] = {
                            {T::eqCurve3, "EQ Curve 3", "EQ Curve (3-Band with Visualizer)", "EQ & Filter"},
                            {T::eqCurve, "EQ Curve N", "EQ Curve (N-Band Parametric)", "EQ & Filter"},
                            {T::limiter, "Limiter", "Limiter", "Dynamics"},
                            {T::compressor, "Compressor", "Compressor", "Dynamics"},
                            {T::gate, "Noise Gate", "Noise Gate", "Dynamics"},
                            {T::maximize, "Maximizer", "Maximizer", "Dynamics"},
                            {T::exciter, "Exciter", "Exciter", "Drive"},
                            {T::jChorus, "J-Chorus", "J-Chorus", "Modulation"},
                            {T::microShift, "MicroShift", "MicroShift", "Modulation"},
                            {T::filter, "Filter", "Filter", "EQ & Filter"},
                            {T::pan2d, "Pan 2D", "Pan2D (Pan/Tremolo)", "Spatial"},
                            {T::pan3d, "Pan 3D", "Pan3D (Binaural)", "Spatial"},
                            {T::overdrive, "Overdrive", "Overdrive (Saturation/Distortion)", "Drive"},
                            {T::tape, "Tape", "Tape (Wow/Flutter/Saturation)", "Drive"},
                            {T::vinyl, "Vinyl", "Vinyl (Record Crackle/Wow)", "Drive"},
                            {T::bitcrusher, "Bitcrusher", "Bitcrusher (Digital Crunch)", "Drive"},
                            {T::tube, "Tube", "Tube (Saturation/Warmth)", "Drive"},
                            {T::phaser, "Phaser", "Phaser/Flanger", "Modulation"},
                            {T::viber, "Viber", "Viber (Photocell Phase Shifter)", "Modulation"},
                            {T::ir, "IR", "IR (Cabinet Simulator)", "Drive"},
                            {T::visualizer, "Visualizer", "Audio Visualizer", "Tools"},
                            {T::delay, "Delay (ADSR)", "Delay (ADSR)", "Time"},
                            {T::echo, "Echo", "Echo", "Time"},
                            {T::reverb, "Reverb", "Reverb (10 modes, Hall to Shimmer/Expanse)", "Time"},
                            {T::scratch, "Scratch", "Scratch (Turntable)", "Tools"},
                            {T::tuner, "Tuner", "Tuner", "Tools"},
                            {T::gain, "Gain", "Gain (Trim / Channel Utility)", "Tools"},
                            {T::recorder, "Recorder", "Recorder (Capture and edit a take)", "Tools"},
                            {T::multiband, "Multiband", "Multiband Compressor", "Dynamics"},
                            {T::reverb2, "Aero", "Aero (Reverb)", "Time"},
                        };

                        auto& registry = InternalEffectRegistry::instance();
                        for (const auto& row : rows)
                        {
                            auto factory = builtInEffectProcessorFactory (row.typeId);
                            if (!factory)
                                factory = missingProcessor<InternalEffectProcessor> (row.typeId, "effect");
                            registry.registerEffect (
                                {row.typeId, row.displayName, row.description, row.category, {}, std::move (factory)});
                        }
                    });
}

void registerAllInternalMidiEffects()
{
    static std::once_flag once;
    std::call_once (
        once,
        []
        {
            namespace T = EffectTypeIds;
            const MidiRow rows[] = {
                {T::midiPitch, "Pitch", "Pitch (Transpose)"},
                {T::midiHumanizer, "Humanizer", "Humanizer (Timing/Velocity/Length)"},
                {T::midiVelocityCurve, "Velocity", "Velocity Curve"},
                {T::midiRandom, "Random", "Random (Pitch)"},
                {T::midiArpeggiator, "Arp", "Arpeggiator"},
                {T::midiMonitor, "MIDI Monitor", "MIDI Monitor"},
                {T::midiRouter, "MIDI Router", "MIDI Router"},
                {T::midiRecorder, "MIDI Recorder", "MIDI Recorder"},
                {T::midiScaleChord, "Scale & Chord", "Scale & Chord"},
            };

            auto& registry = InternalMidiEffectRegistry::instance();
            for (const auto& row : rows)
            {
                auto factory = builtInMidiEffectProcessorFactory (row.typeId);
                if (!factory)
                    factory = missingProcessor<InternalMidiEffectProcessor> (row.typeId, "MIDI effect");
                registry.registerEffect ({row.typeId, row.displayName, row.description, {}, std::move (factory)});
            }
        });
}
