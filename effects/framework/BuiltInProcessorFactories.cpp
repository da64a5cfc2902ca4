/*
 * Turns a type id into a function that creates the matching processor, with one lookup for audio
 * effects and one for MIDI effects. Each lookup compares the id with the known constants in turn
 * and returns the maker that the make template builds for the matching class. The lookup itself
 * constructs no processor; that happens on each call of the returned function, which hands its
 * caller a new object to own. An id that matches nothing gives an empty std::function, so the
 * result has to be tested before it is called.
 */
#include "effects/framework/BuiltInProcessorFactories.h"

#include "Common/EffectTypeIds.h"
#include "effects/processors/ArpeggiatorMidiProcessor.h"
#include "effects/processors/BitcrusherEffectProcessor.h"
#include "effects/processors/CompressorEffectProcessor.h"
#include "effects/processors/DelayEffectProcessor.h"
#include "effects/processors/EQCurve3EffectProcessor.h"
#include "effects/eqcurve/EQCurveEffectProcessor.h"
#include "effects/midirecorder/MidiRecorderMidiProcessor.h"
#include "effects/recorder/RecorderEffectProcessor.h"
#include "effects/processors/EchoEffectProcessor.h"
#include "effects/processors/ExciterEffectProcessor.h"
#include "effects/processors/FilterEffectProcessor.h"
#include "effects/processors/GainEffectProcessor.h"
#include "effects/processors/GateEffectProcessor.h"
#include "effects/processors/HumanizerMidiProcessor.h"
#include "effects/processors/IREffectProcessor.h"
#include "effects/processors/JChorusEffectProcessor.h"
#include "effects/processors/MaximizeEffectProcessor.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "effects/processors/MicroShiftEffectProcessor.h"
#include "effects/processors/MidiRouterMidiProcessor.h"
#include "effects/processors/MultibandEffectProcessor.h"
#include "effects/processors/OverdriveEffectProcessor.h"
#include "effects/processors/Pan2DEffectProcessor.h"
#include "effects/processors/Pan3DEffectProcessor.h"
#include "effects/processors/PhaserEffectProcessor.h"
#include "effects/processors/PitchMidiProcessor.h"
#include "effects/processors/Reverb2EffectProcessor.h"
#include "effects/processors/ReverbEffectProcessor.h"
#include "effects/processors/ScaleChordMidiProcessor.h"
#include "effects/processors/ScratchEffectProcessor.h"
#include "effects/processors/TapeEffectProcessor.h"
#include "effects/processors/TubeEffectProcessor.h"
#include "effects/processors/TunerEffectProcessor.h"
#include "effects/processors/UniVibeEffectProcessor.h"
#include "effects/processors/VelocityCurveMidiProcessor.h"
#include "effects/processors/VinylEffectProcessor.h"
#include "effects/processors/VisualizerEffectProcessor.h"

namespace
{
// Binds a concrete class to the factory signature of its base. Concrete needs a default
// constructor and must derive publicly from Base, or the conversion to a unique_ptr of Base does
// not compile.
template <typename Base, typename Concrete> std::function<std::unique_ptr<Base>()> make()
{
    // The lambda captures nothing, so a copied or stored factory depends on no outside state, and
    // two calls give two independent processors.
    return [] { return std::unique_ptr<Base> (std::make_unique<Concrete>()); };
}
} // namespace

// juce::String compares whole strings and minds case, so an id has to equal its constant exactly.
// A new effect needs both its header above and a branch here; without the branch its id falls
// through to the empty result.
std::function<std::unique_ptr<InternalEffectProcessor>()> builtInEffectProcessorFactory (const juce::String& typeId)
{
    namespace T = EffectTypeIds;
    if (typeId == T::Limiter)
        return make<InternalEffectProcessor, LimiterEffectProcessor>();
    if (typeId == T::Delay)
        return make<InternalEffectProcessor, DelayEffectProcessor>();
    // Reverb2 and Reverb are separate ids with separate classes, so neither may be swapped for the
    // other.
    if (typeId == T::Reverb2)
        return make<InternalEffectProcessor, Reverb2EffectProcessor>();
    if (typeId == T::JChorus)
        return make<InternalEffectProcessor, JChorusEffectProcessor>();
    if (typeId == T::Phaser)
        return make<InternalEffectProcessor, PhaserEffectProcessor>();
    // The class is not named after the id here: Viber is served by UniVibeEffectProcessor.
    if (typeId == T::Viber)
        return make<InternalEffectProcessor, UniVibeEffectProcessor>();
    if (typeId == T::MicroShift)
        return make<InternalEffectProcessor, MicroShiftEffectProcessor>();
    if (typeId == T::Pan2D)
        return make<InternalEffectProcessor, Pan2DEffectProcessor>();
    if (typeId == T::Scratch)
        return make<InternalEffectProcessor, ScratchEffectProcessor>();
    if (typeId == T::Pan3D)
        return make<InternalEffectProcessor, Pan3DEffectProcessor>();
    if (typeId == T::Bitcrusher)
        return make<InternalEffectProcessor, BitcrusherEffectProcessor>();
    if (typeId == T::Overdrive)
        return make<InternalEffectProcessor, OverdriveEffectProcessor>();
    if (typeId == T::Gate)
        return make<InternalEffectProcessor, GateEffectProcessor>();
    if (typeId == T::Tuner)
        return make<InternalEffectProcessor, TunerEffectProcessor>();
    if (typeId == T::Filter)
        return make<InternalEffectProcessor, FilterEffectProcessor>();
    if (typeId == T::Tube)
        return make<InternalEffectProcessor, TubeEffectProcessor>();
    // EqCurve3 and EqCurve are compared as whole ids, so their common beginning cannot cause a
    // wrong match, whichever is tested first.
    if (typeId == T::EqCurve3)
        return make<InternalEffectProcessor, EQCurve3EffectProcessor>();
    if (typeId == T::EqCurve)
        return make<InternalEffectProcessor, EQCurveEffectProcessor>();
    if (typeId == T::Recorder)
        return make<InternalEffectProcessor, RecorderEffectProcessor>();
    if (typeId == T::Visualizer)
        return make<InternalEffectProcessor, VisualizerEffectProcessor>();
    if (typeId == T::Gain)
        return make<InternalEffectProcessor, GainEffectProcessor>();
    if (typeId == T::Compressor)
        return make<InternalEffectProcessor, CompressorEffectProcessor>();
    if (typeId == T::Reverb)
        return make<InternalEffectProcessor, ReverbEffectProcessor>();
    if (typeId == T::Multiband)
        return make<InternalEffectProcessor, MultibandEffectProcessor>();
    if (typeId == T::Exciter)
        return make<InternalEffectProcessor, ExciterEffectProcessor>();
    if (typeId == T::Maximize)
        return make<InternalEffectProcessor, MaximizeEffectProcessor>();
    if (typeId == T::Tape)
        return make<InternalEffectProcessor, TapeEffectProcessor>();
    if (typeId == T::Echo)
        return make<InternalEffectProcessor, EchoEffectProcessor>();
    if (typeId == T::Vinyl)
        return make<InternalEffectProcessor, VinylEffectProcessor>();
    // The older cabinet id has no branch here; InternalEffectRegistry::findByTypeId maps it to IR
    // when it looks up an entry.
    if (typeId == T::IR)
        return make<InternalEffectProcessor, IREffectProcessor>();
    // An empty std::function converts to false; calling it would throw std::bad_function_call.
    return {};
}

// The same lookup over the MIDI ids and the MIDI base class. Audio ids are not tested here, so the
// caller has to know which kind of effect it wants before it picks a function.
std::function<std::unique_ptr<InternalMidiEffectProcessor>()>
builtInMidiEffectProcessorFactory (const juce::String& typeId)
{
    namespace T = MidiEffectTypeIds;
    using Base = InternalMidiEffectProcessor;
    if (typeId == T::Pitch)
        return make<Base, PitchMidiProcessor>();
    // RandomMidiProcessor and MidiMonitorMidiProcessor have no header of their own in the list
    // above; their definitions arrive through one of the other includes, so dropping an include
    // that looks unneeded can break these branches.
    if (typeId == T::Random)
        return make<Base, RandomMidiProcessor>();
    if (typeId == T::Humanizer)
        return make<Base, HumanizerMidiProcessor>();
    if (typeId == T::VelocityCurve)
        return make<Base, VelocityCurveMidiProcessor>();
    if (typeId == T::Arpeggiator)
        return make<Base, ArpeggiatorMidiProcessor>();
    if (typeId == T::ScaleChord)
        return make<Base, ScaleChordMidiProcessor>();
    if (typeId == T::Router)
        return make<Base, MidiRouterMidiProcessor>();
    // T means MidiEffectTypeIds in this function, so this is a different constant from the
    // T::Recorder tested for audio effects.
    if (typeId == T::Recorder)
        return make<Base, MidiRecorderMidiProcessor>();
    if (typeId == T::Monitor)
        return make<Base, MidiMonitorMidiProcessor>();
    return {};
}
