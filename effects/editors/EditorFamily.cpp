/*
 * Answers questions about the built-in effect editors from two constant tables: one describes the
 * panels, the other holds a pair of functions per effect that make and normalise its state. A type
 * id together with the midi flag is the key into both. A state passes through the effect's own
 * record: the key picks a codec, the codec reads the var into the record, and the record is
 * written back as a new var. An unknown key gives a null pointer or a void var, not an error.
 */
#include "effects/editors/EditorFamily.h"

#include "effects/midirecorder/MidiRecorderState.h"
#include "effects/processors/ArpeggiatorMidiState.h"
#include "effects/processors/BitcrusherState.h"
#include "effects/processors/CompressorState.h"
#include "effects/processors/DelayState.h"
#include "effects/processors/EchoState.h"
#include "effects/processors/ExciterState.h"
#include "effects/processors/FilterState.h"
#include "effects/processors/GainState.h"
#include "effects/processors/GateState.h"
#include "effects/processors/HumanizerMidiState.h"
#include "effects/processors/JChorusState.h"
#include "effects/processors/LimiterEffectState.h"
#include "effects/processors/MaximizeState.h"
#include "effects/processors/MicroShiftState.h"
#include "effects/processors/MultibandState.h"
#include "effects/processors/OverdriveState.h"
#include "effects/processors/Pan2DState.h"
#include "effects/processors/Pan3DState.h"
#include "effects/processors/PhaserState.h"
#include "effects/processors/PitchMidiState.h"
#include "effects/processors/Reverb2State.h"
#include "effects/processors/ReverbState.h"
#include "effects/processors/ScaleChordMidiState.h"
#include "effects/processors/ScratchEffectProcessor.h"
#include "effects/processors/TapeState.h"
#include "effects/processors/ThreeBandEQState.h"
#include "effects/processors/TubeState.h"
#include "effects/processors/TunerState.h"
#include "effects/processors/UniVibeState.h"
#include "effects/processors/VelocityCurveMidiState.h"
#include "effects/processors/VinylState.h"
#include "effects/processors/VisualizerState.h"

namespace EditorFamily
{
namespace
{
// Hides the record type behind plain function pointers, so that one array can hold effects with
// different records. To fit, a record needs a default constructor, toVar() and a static fromVar().
struct Codec
{
    const char* typeId;
    bool midi;
    juce::var (*makeDefault)();
    juce::var (*read) (const juce::var&);
};

// A specialisation for a single record has to stand before the codecs table, because the table's
// entry is what instantiates this template.
template <typename Record> juce::var defaultOf() { return Record{}.toVar(); }
// The velocity curve's default is the straight line under the name of its "Init" preset.
template <> juce::var defaultOf<VelocityCurveMidiState>()
{
    // Just the name is replaced here. The curve comes from the record's own defaults, so changing
    // those also changes what is labelled "Init".
    VelocityCurveMidiState record;
    record.presetName = "Init";
    return record.toVar();
}
// Goes through the record and back, so the answer is what the record made of v and not v itself.
template <typename Record> juce::var readOf (const juce::var& v) { return Record::fromVar (v).toVar(); }
template <typename Record> constexpr Codec codec (const char* id, bool midi)
{
    // Both addresses are constants, so the table is filled before any dynamic initialisation runs
    // and a lookup from a static initialiser elsewhere finds it ready.
    return {id, midi, &defaultOf<Record>, &readOf<Record>};
}

// Same order as rows(); the record of each type is the one its processor reads.
const Codec codecs[] = {
    codec<ArpeggiatorMidiState> ("midi_arpeggiator", true),
    codec<HumanizerMidiState> ("midi_humanizer", true),
    codec<MidiMonitorState> ("midi_monitor", true),
    codec<PitchMidiState> ("midi_pitch", true),
    codec<RandomMidiState> ("midi_random", true),
    codec<ScaleChordMidiState> ("midi_scale_chord", true),
    codec<VelocityCurveMidiState> ("midi_velocity_curve", true),
    codec<MidiRecorderMidiState> ("midi_recorder", true),
    codec<BitcrusherState> ("bitcrusher", false),
    codec<FilterState> ("filter", false),
    codec<LimiterEffectState> ("limiter", false),
    codec<MicroShiftState> ("microshift", false),
    codec<OverdriveState> ("overdrive", false),
    codec<Pan2DState> ("pan2d", false),
    codec<Pan3DState> ("pan3d", false),
    codec<Reverb2State> ("reverb2", false),
    codec<ReverbState> ("reverb", false),
    codec<ScratchState> ("scratch", false),
    codec<TapeState> ("tape", false),
    codec<TubeState> ("tube", false),
    codec<UniVibeState> ("viber", false),
    codec<VinylState> ("vinyl", false),
    // Dynamics and character editors.
    codec<GainState> ("gain", false),
    codec<MaximizeState> ("maximize", false),
    codec<ExciterState> ("exciter", false),
    codec<GateState> ("gate", false),
    codec<TunerState> ("tuner", false),
    codec<JChorusState> ("jchorus", false),
    codec<PhaserState> ("phaser", false),
    codec<ThreeBandEQState> ("eqcurve3", false),
    codec<CompressorState> ("compressor", false),
    codec<MultibandState> ("multiband", false),
    codec<EchoState> ("echo", false),
    codec<DelayState> ("delay", false),
    codec<VisualizerState> ("visualizer", false),
};

// Matches on id and midi flag, not on position, so a different order in the table would not mix up
// two effects, but a row without a codec would have no state. For example "tape" with midi true
// finds nothing, since its entry says false. The comparison is exact, including case.
const Codec* findCodec (const juce::String& typeId, bool midi)
{
    for (const auto& c : codecs)
        if (c.midi == midi && typeId == c.typeId)
            return &c;
    return nullptr;
}
} // namespace

const std::vector<Row>& rows()
{
    // Built on first use, which C++ guards against several threads arriving at once; the vector is
    // const afterwards, so reading needs no lock. A new effect needs a row here and a codec above
    // under the same type id and midi flag.
    static const std::vector<Row> table{
        {"ArpeggiatorMidiEffect", true, "midi_arpeggiator", "Arp", 200},
        {"HumanizerMidiEffect", true, "midi_humanizer", "Humanizer", 270},
        {"MidiMonitorMidiEffect", true, "midi_monitor", "MIDI Monitor", 380},
        {"PitchMidiEffect", true, "midi_pitch", "Pitch", 160},
        {"RandomMidiEffect", true, "midi_random", "Random", 116},
        {"ScaleChordMidiEffect", true, "midi_scale_chord", "Scale & Chord", 340},
        {"VelocityCurveMidiEffect", true, "midi_velocity_curve", "Velocity", 290},
        {"MidiRecorderMidiEffect", true, "midi_recorder", "MIDI Recorder", 420},
        {"BitcrusherInternalEffect", false, "bitcrusher", "Bitcrusher", 140},
        {"FilterInternalEffect", false, "filter", "Filter", 298},
        {"LimiterInternalEffect", false, "limiter", "Limiter", 210},
        {"MicroShiftInternalEffect", false, "microshift", "MicroShift", 280},
        {"OverdriveInternalEffect", false, "overdrive", "Overdrive", 186},
        {"Pan2DInternalEffect", false, "pan2d", "Pan2D", 213},
        {"Pan3DInternalEffect", false, "pan3d", "Pan3D", 365},
        {"Reverb2InternalEffect", false, "reverb2", "Aero", 280},
        {"ReverbInternalEffect", false, "reverb", "Reverb", 260},
        {"ScratchInternalEffect", false, "scratch", "Scratch", 320},
        {"TapeInternalEffect", false, "tape", "Tape", 228},
        {"TubeInternalEffect", false, "tube", "Tube", 210},
        {"ViberInternalEffect", false, "viber", "Viber", 166},
        {"VinylInternalEffect", false, "vinyl", "Vinyl", 228},
        // Dynamics and character editors.
        {"GainInternalEffect", false, "gain", "Gain", 78},
        {"MaximizeInternalEffect", false, "maximize", "Maximize", 100},
        {"ExciterInternalEffect", false, "exciter", "Exciter", 100},
        {"GateInternalEffect", false, "gate", "Noise Gate", 320},
        {"TunerInternalEffect", false, "tuner", "Tuner", 250},
        {"JChorusInternalEffect", false, "jchorus", "J-Chorus", 200},
        {"PhaserInternalEffect", false, "phaser", "Phaser", 200},
        {"EQCurve3InternalEffect", false, "eqcurve3", "EQ 3", 280},
        {"CompressorInternalEffect", false, "compressor", "Compressor", 180},
        {"MultibandInternalEffect", false, "multiband", "Multiband", 616},
        {"EchoInternalEffect", false, "echo", "Echo", 340},
        {"DelayInternalEffect", false, "delay", "Delay (ADSR)", 280},
        {"VisualizerInternalEffect", false, "visualizer", "Visualizer", 400},
    };
    return table;
}

// The pointer leads into the static table, so the caller may keep it and must not free it.
// "midi_pitch" with midi true gives the row of width 160; with midi false it gives null.
const Row* find (const juce::String& typeId, bool midi)
{
    for (const auto& r : rows())
        if (r.midi == midi && typeId == r.typeId)
            return &r;
    return nullptr;
}

juce::var defaultState (const juce::String& typeId, bool midi)
{
    const auto* c = findCodec (typeId, midi);
    return c != nullptr ? c->makeDefault() : juce::var();
}

juce::var readState (const juce::String& typeId, bool midi, const juce::var& state)
{
    // An unknown type is answered without looking at state. For a known one even a void state goes
    // to the record reader, which decides what it becomes.
    const auto* c = findCodec (typeId, midi);
    return c != nullptr ? c->read (state) : juce::var();
}
} // namespace EditorFamily
