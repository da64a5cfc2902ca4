/*
 * Holds the text ids that name each built-in effect, audio and MIDI, as shared string constants.
 * Being inline, each constant is one object across the whole program, however many sources include
 * the header.
 */
#pragma once

#include <juce_core/juce_core.h>

// Type ids of the built-in effects, as slots store them.
namespace EffectTypeIds
{
// The constants use camel case but the texts are lower case, and juce::String compares with case:
// "eqCurve3" would not match. Since slots store the text, changing it would leave saved slots with
// an id that no longer matches.
inline const juce::String eqCurve3{"eqcurve3"};
inline const juce::String eqCurve{"eqcurve"};
inline const juce::String limiter{"limiter"};
inline const juce::String compressor{"compressor"};
inline const juce::String gate{"gate"};
inline const juce::String maximize{"maximize"};
inline const juce::String exciter{"exciter"};
inline const juce::String jChorus{"jchorus"};
inline const juce::String microShift{"microshift"};
inline const juce::String filter{"filter"};
inline const juce::String pan2d{"pan2d"};
inline const juce::String pan3d{"pan3d"};
inline const juce::String overdrive{"overdrive"};
inline const juce::String tape{"tape"};
inline const juce::String vinyl{"vinyl"};
inline const juce::String bitcrusher{"bitcrusher"};
inline const juce::String tube{"tube"};
inline const juce::String phaser{"phaser"};
inline const juce::String viber{"viber"};
inline const juce::String ir{"ir"};
inline const juce::String visualizer{"visualizer"};
inline const juce::String delay{"delay"};
inline const juce::String echo{"echo"};
inline const juce::String reverb{"reverb"};
inline const juce::String scratch{"scratch"};
inline const juce::String tuner{"tuner"};
inline const juce::String gain{"gain"};
inline const juce::String recorder{"recorder"};
inline const juce::String multiband{"multiband"};
// A distinct effect id, not a replacement for reverb; a slot holding either must keep its own
// text.
inline const juce::String reverb2{"reverb2"};
// Declared but never registered.
inline const juce::String audioRouter{"audio_router"};
inline const juce::String feedbacker{"feedbacker"};
// The hyphen is part of the id, unlike the underscore used in audio_router.
inline const juce::String ginEq{"gin-eq"};
inline const juce::String pitcher{"pitcher"};
inline const juce::String tapeEcho{"tapeecho"};
// Older projects name the IR effect so.
inline const juce::String legacyCabinet{"cabinet"};

// The MIDI ids all carry the midi_ prefix, which keeps pairs such as recorder and midi_recorder
// apart when only the text is at hand.
inline const juce::String midiPitch{"midi_pitch"};
inline const juce::String midiHumanizer{"midi_humanizer"};
inline const juce::String midiVelocityCurve{"midi_velocity_curve"};
inline const juce::String midiRandom{"midi_random"};
inline const juce::String midiArpeggiator{"midi_arpeggiator"};
inline const juce::String midiMonitor{"midi_monitor"};
inline const juce::String midiRouter{"midi_router"};
inline const juce::String midiRecorder{"midi_recorder"};
inline const juce::String midiScaleChord{"midi_scale_chord"};
} // namespace EffectTypeIds
