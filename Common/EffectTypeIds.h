#pragma once

#include <juce_core/juce_core.h>

// Type ids of the built-in audio and MIDI effects, as slots store them.
// Namespace-scope constants: each including file holds its own copy;
// comparisons are by value.
namespace EffectTypeIds
{
const juce::String EqCurve3{"eqcurve3"};
const juce::String Limiter{"limiter"};
const juce::String Compressor{"compressor"};
const juce::String Gate{"gate"};
const juce::String Maximize{"maximize"};
const juce::String Exciter{"exciter"};
const juce::String JChorus{"jchorus"};
const juce::String Filter{"filter"};
const juce::String Pan2D{"pan2d"};
const juce::String Pan3D{"pan3d"};
const juce::String Overdrive{"overdrive"};
const juce::String Bitcrusher{"bitcrusher"};
const juce::String Tube{"tube"};
const juce::String Phaser{"phaser"};
const juce::String IR{"ir"};
const juce::String Visualizer{"visualizer"};
const juce::String Tape{"tape"};
const juce::String Vinyl{"vinyl"};
const juce::String Delay{"delay"};
const juce::String Echo{"echo"};
const juce::String TapeEcho{"tapeecho"};
const juce::String Reverb{"reverb"};
const juce::String EqCurve{"eqcurve"};
const juce::String Scratch{"scratch"};
const juce::String Tuner{"tuner"};
const juce::String GinEq{"gin-eq"};
const juce::String Reverb2{"reverb2"};
const juce::String Pitcher{"pitcher"};
const juce::String Viber{"viber"};
const juce::String Feedbacker{"feedbacker"};
const juce::String MicroShift{"microshift"};
const juce::String AudioRouter{"audio_router"};
const juce::String Gain{"gain"};
const juce::String Recorder{"recorder"};
const juce::String Multiband{"multiband"};
// Older projects name the IR effect so.
const juce::String LegacyCabinet{"cabinet"};
} // namespace EffectTypeIds

namespace MidiEffectTypeIds
{
const juce::String Pitch{"midi_pitch"};
const juce::String Humanizer{"midi_humanizer"};
const juce::String Random{"midi_random"};
const juce::String Arpeggiator{"midi_arpeggiator"};
const juce::String Monitor{"midi_monitor"};
const juce::String Router{"midi_router"};
const juce::String ScaleChord{"midi_scale_chord"};
const juce::String VelocityCurve{"midi_velocity_curve"};
const juce::String Recorder{"midi_recorder"};
} // namespace MidiEffectTypeIds

// Pseudo-targets of the piano roll's clip automation; defined once.
namespace ClipAutomationTargetIds
{
extern const juce::String NoteVelocity;
extern const juce::String NotePanning;
extern const juce::String MidiCcAdd;
} // namespace ClipAutomationTargetIds
