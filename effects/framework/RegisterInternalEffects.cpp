/*
 * Fills the two process-wide registries with the built-in audio and MIDI effects. Each of the two
 * functions walks a fixed table of rows, asks the built-in factory look-up for the row's processor
 * factory, falls back to a factory that logs and returns null when it gets none, and hands the
 * finished entry to the registry. Editor factories are left empty here for setEditorFactory to
 * fill, so registration has to come first: that call returns false for an id the registry does not
 * know.
 */
#include "Common/EffectTypeIds.h"
#include "effects/framework/BuiltInProcessorFactories.h"
#include "effects/framework/InternalEffectRegistry.h"

#include <mutex>

namespace
{
// A registered effect whose processor this build does not have yet: the
// slot stays empty and the log says why.
template <typename Processor>
std::function<std::unique_ptr<Processor>()> missingProcessor (const juce::String& typeId, const char* kind)
{
    // The id is captured by value because the factory outlives this call. The kind is captured as
    // a bare pointer, so callers must pass text that lives as long as the factory, such as the
    // literals below.
    return [typeId, kind]() -> std::unique_ptr<Processor>
    {
        juce::Logger::writeToLog ("[Effects] Cannot create " + juce::String (kind) + " '" + typeId +
                                  "': its processor is not part of this build; the slot stays empty.");
        // Null is a possible result of a processor factory, so its caller has to test for it
        // before using the processor.
        return nullptr;
    };
}

// One line of the audio table. It refers to the id and the texts without owning them, which is
// enough because the rows last only while the lambda runs; the registry entry makes its own
// strings from them.
struct AudioRow
{
    const juce::String& typeId;
    const char* displayName;
    const char* description;
    const char* category;
};

// The MIDI counterpart, one field shorter because MIDI entries carry no category.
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
    // Should the lambda throw, the flag stays unset and the next caller runs it again. Nothing
    // called inside may call this function, because call_once would then wait for itself.
    std::call_once (once,
                    []
                    {
                        namespace T = EffectTypeIds;
                        // Row order becomes registration order, so moving a row moves the effect
                        // in the listings. The display name need not resemble the id: Reverb2 is
                        // shown as "Aero".
                        const AudioRow rows[] = {
                            {T::EqCurve3, "EQ Curve 3", "EQ Curve (3-Band with Visualizer)", "EQ & Filter"},
                            {T::EqCurve, "EQ Curve N", "EQ Curve (N-Band Parametric)", "EQ & Filter"},
                            {T::Limiter, "Limiter", "Limiter", "Dynamics"},
                            {T::Compressor, "Compressor", "Compressor", "Dynamics"},
                            {T::Gate, "Noise Gate", "Noise Gate", "Dynamics"},
                            {T::Maximize, "Maximizer", "Maximizer", "Dynamics"},
                            {T::Exciter, "Exciter", "Exciter", "Drive"},
                            {T::JChorus, "J-Chorus", "J-Chorus", "Modulation"},
                            {T::MicroShift, "MicroShift", "MicroShift", "Modulation"},
                            {T::Filter, "Filter", "Filter", "EQ & Filter"},
                            {T::Pan2D, "Pan 2D", "Pan2D (Pan/Tremolo)", "Spatial"},
                            {T::Pan3D, "Pan 3D", "Pan3D (Binaural)", "Spatial"},
                            {T::Overdrive, "Overdrive", "Overdrive (Saturation/Distortion)", "Drive"},
                            {T::Tape, "Tape", "Tape (Wow/Flutter/Saturation)", "Drive"},
                            {T::Vinyl, "Vinyl", "Vinyl (Record Crackle/Wow)", "Drive"},
                            {T::Bitcrusher, "Bitcrusher", "Bitcrusher (Digital Crunch)", "Drive"},
                            {T::Tube, "Tube", "Tube (Saturation/Warmth)", "Drive"},
                            {T::Phaser, "Phaser", "Phaser/Flanger", "Modulation"},
                            {T::Viber, "Viber", "Viber (Photocell Phase Shifter)", "Modulation"},
                            {T::IR, "IR", "IR (Cabinet Simulator)", "Drive"},
                            {T::Visualizer, "Visualizer", "Audio Visualizer", "Tools"},
                            {T::Delay, "Delay (ADSR)", "Delay (ADSR)", "Time"},
                            {T::Echo, "Echo", "Echo", "Time"},
                            {T::Reverb, "Reverb", "Reverb (10 modes, Hall to Shimmer/Expanse)", "Time"},
                            {T::Scratch, "Scratch", "Scratch (Turntable)", "Tools"},
                            {T::Tuner, "Tuner", "Tuner", "Tools"},
                            {T::Gain, "Gain", "Gain (Trim / Channel Utility)", "Tools"},
                            {T::Recorder, "Recorder", "Recorder (Capture and edit a take)", "Tools"},
                            {T::Multiband, "Multiband", "Multiband Compressor", "Dynamics"},
                            {T::Reverb2, "Aero", "Aero (Reverb)", "Time"},
                        };

                        auto& registry = InternalEffectRegistry::instance();
                        for (const auto& row : rows)
                        {
                            auto factory = builtInEffectProcessorFactory (row.typeId);
                            // An empty std::function tests false, and calling one throws
                            // std::bad_function_call. With the replacement each row gets a
                            // callable factory, so an effect without a processor is still
                            // registered and listed, and the gap shows only when someone tries to
                            // create it.
                            if (!factory)
                                factory = missingProcessor<InternalEffectProcessor> (row.typeId, "effect");
                            // The values go by position: the {} is the editor factory, which Entry
                            // declares before the processor factory.
                            registry.registerEffect (
                                {row.typeId, row.displayName, row.description, row.category, {}, std::move (factory)});
                        }
                    });
}

void registerAllInternalMidiEffects()
{
    // A flag of its own lets the two registries be filled independently, in either order.
    static std::once_flag once;
    std::call_once (
        once,
        []
        {
            const MidiRow rows[] = {
                {MidiEffectTypeIds::Pitch, "Pitch", "Pitch (Transpose)"},
                {MidiEffectTypeIds::Humanizer, "Humanizer", "Humanizer (Timing/Velocity/Length)"},
                {MidiEffectTypeIds::VelocityCurve, "Velocity", "Velocity Curve"},
                {MidiEffectTypeIds::Random, "Random", "Random (Pitch)"},
                {MidiEffectTypeIds::Arpeggiator, "Arp", "Arpeggiator"},
                {MidiEffectTypeIds::Monitor, "MIDI Monitor", "MIDI Monitor"},
                {MidiEffectTypeIds::Router, "MIDI Router", "MIDI Router"},
                {MidiEffectTypeIds::Recorder, "MIDI Recorder", "MIDI Recorder"},
                {MidiEffectTypeIds::ScaleChord, "Scale & Chord", "Scale & Chord"},
            };

            auto& registry = InternalMidiEffectRegistry::instance();
            for (const auto& row : rows)
            {
                auto factory = builtInMidiEffectProcessorFactory (row.typeId);
                if (!factory)
                    factory = missingProcessor<InternalMidiEffectProcessor> (row.typeId, "MIDI effect");
                // Here the {} for the editor factory stands fourth instead of fifth, right after
                // the description.
                registry.registerEffect ({row.typeId, row.displayName, row.description, {}, std::move (factory)});
            }
        });
}
