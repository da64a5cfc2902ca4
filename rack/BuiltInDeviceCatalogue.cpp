/*
 * Keeps fixed category tables by type id and turns registered devices into browser entries. The
 * list functions walk the devices, put a prefix before the type id to form the drop id, and look
 * up the categories under the bare type id. A prefixed id would find nothing in the tables, so the
 * two forms must not be mixed.
 */
#include "rack/BuiltInDeviceCatalogue.h"

#include "effects/framework/InternalEffectRegistry.h"

namespace Virodad::Rack
{
namespace
{
// Copies the literal rows into a sorted map; the category names keep the order in which they are
// written.
DeviceCategories make (std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> rows)
{
    DeviceCategories out;
    for (const auto& [id, names] : rows)
    {
        juce::StringArray list;
        for (const auto* n : names)
            list.add (n);
        // Plain assignment: if an id stood in two rows, the later one would replace the earlier.
        out[id] = list;
    }
    return out;
}

// Uses find because operator[] would insert missing ids and cannot be called on a const map. An
// unknown id gives an empty array.
juce::StringArray categoriesOf (const DeviceCategories& table, const juce::String& id)
{
    const auto found = table.find (id);
    return found != table.end() ? found->second : juce::StringArray();
}
} // namespace

const DeviceCategories& builtInAudioEffects()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this first initialisation thread-safe.
    static const auto table = make ({
        {"eqcurve3", {"EQ", "Mixing"}},
        {"eqcurve", {"EQ", "Mixing"}},
        {"limiter", {"Dynamics", "Mastering"}},
        {"compressor", {"Dynamics", "Mixing"}},
        {"multiband", {"Dynamics", "Mixing", "Mastering"}},
        {"gate", {"Dynamics", "Noise Control"}},
        {"maximize", {"Dynamics", "Enhancement"}},
        {"exciter", {"Enhancement", "Harmonics"}},
        {"jchorus", {"Modulation", "Chorus"}},
        {"filter", {"Filter", "Synthesis"}},
        {"pan2d", {"Spatial", "Panning"}},
        {"pan3d", {"Spatial", "3D Audio"}},
        {"overdrive", {"Distortion", "Saturation"}},
        {"tape", {"Saturation", "Analog"}},
        {"tapeecho", {"Delay", "Analog"}},
        {"vinyl", {"Lo-Fi", "Analog"}},
        {"bitcrusher", {"Distortion", "Lo-Fi"}},
        {"tube", {"Saturation", "Analog"}},
        {"phaser", {"Modulation", "Phaser"}},
        {"ir", {"Amp Sim", "IR"}},
        {"visualizer", {"Utility", "Analyzer"}},
        {"delay", {"Delay", "Time"}},
        {"echo", {"Delay", "Time", "Spatial", "Modulation"}},
        {"reverb", {"Reverb", "Spatial"}},
        {"scratch", {"Creative", "DJ"}},
        {"tuner", {"Utility", "Tuning"}},
        {"gain", {"Utility", "Mixing", "Gain Staging"}},
        {"reverb2", {"Reverb", "Shimmer"}},
        {"recorder", {"Utility", "Recording", "Sampling"}},
    });
    return table;
}

const DeviceCategories& builtInInstruments()
{
    // Keys are compared exactly, including case and hyphens, so a renamed type id needs its row
    // renamed too or the device loses its categories.
    static const auto table = make ({
        {"piano", {"Keys", "Acoustic"}},
        {"drums", {"Percussion", "Drums"}},
        {"synth", {"Synthesis", "Polyphonic"}},
        {"robot", {"Synthesis", "Speech"}},
        {"ambient", {"Synthesis", "Pad"}},
        {"water", {"Synthesis", "Physical Modeling"}},
        {"sampler", {"Sampler", "Multi-Sample"}},
        {"orchestra", {"Orchestral", "Acoustic"}},
        {"terrain", {"Synthesis", "Experimental"}},
        {"vocoder", {"Synthesis", "Voice"}},
        {"zezar-ezozo", {"Synthesis", "Polyphonic", "Vintage"}},
    });
    return table;
}

const DeviceCategories& builtInMidiEffects()
{
    // Here "midi_" belongs to the type id itself: the pitch device gets the drop id
    // "internal-midi-effect:midi_pitch".
    static const auto table = make ({
        {"midi_pitch", {"Utility", "Transpose"}},
        {"midi_humanizer", {"Performance", "Humanize"}},
        {"midi_velocity_curve", {"Performance", "Velocity"}},
        {"midi_random", {"Generative", "Random"}},
        {"midi_arpeggiator", {"Sequencer", "Arpeggio"}},
        {"midi_monitor", {"Utility", "Debug"}},
        {"midi_router", {"Utility", "Routing"}},
        {"midi_scale_chord", {"Harmony", "Chord"}},
        {"midi_recorder", {"Utility", "Record"}},
    });
    return table;
}

std::vector<BuiltInDeviceInfo> listBuiltInAudioEffectDevices()
{
    // Registration comes before the listing, so the result does not depend on some other code
    // having registered the effects earlier.
    registerAllInternalEffects();
    std::vector<BuiltInDeviceInfo> out;
    // The type id "gain" gives the drop id "internal-effect:gain" with the categories Utility,
    // Mixing and Gain Staging. The presets stay empty and the index is 0.
    for (const auto* e : listInternalEffects())
        out.push_back ({e->displayName, "internal-effect:" + e->typeId, {}, categoriesOf (builtInAudioEffects(), e->typeId), 0});
    return out;
}

std::vector<BuiltInDeviceInfo> listBuiltInMidiEffectDevices()
{
    registerAllInternalMidiEffects();
    std::vector<BuiltInDeviceInfo> out;
    for (const auto* e : listInternalMidiEffects())
        out.push_back (
            {e->displayName, "internal-midi-effect:" + e->typeId, {}, categoriesOf (builtInMidiEffects(), e->typeId), 0});
    return out;
}

std::vector<BuiltInDeviceInfo>
listBuiltInInstrumentDevices (const std::vector<std::pair<juce::String, juce::String>>& available)
{
    std::vector<BuiltInDeviceInfo> out;
    // The pairs hold the id first and the name second, the reverse of the entry's first two
    // fields.
    for (const auto& [id, name] : available)
        out.push_back ({name, "internal-instrument:" + id, {}, categoriesOf (builtInInstruments(), id), 0});
    return out;
}
} // namespace Virodad::Rack
