/*
 * Describes each built-in instrument to the shared registry: its id, names, category, panel height
 * and a factory that makes the processor. Sample-based entries go through sfzEntry, which also
 * looks for the sample set on disk, while the others go through addPlain. Registration builds no
 * engine; that happens when a factory is called. Nothing here runs by itself, so
 * registerAllInternalInstruments has to be called before the registry holds these entries.
 */
#include "instruments/InternalInstrumentRegistry.h"
#include "instruments/OrchestraInstrument.h"
#include "instruments/RobotEngine.h"
#include "instruments/SfzInstrumentConfig.h"
#include "instruments/SfzInstrumentProcessor.h"
#include "instruments/SubEngine.h"
#include "instruments/VocoderEngine.h"
#include "instruments/analogdrums/AnalogDrumsEngine.h"
#include "instruments/sampler/SamplerEngine.h"
#include "instruments/synth/SynthEngine.h"
#include "instruments/terrain/TerrainInstrumentEngine.h"
#include "instruments/water/WaterInstrumentEngine.h"
#include "instruments/durediv/DuRedivEngine.h"
#include "instruments/ambient/AmbientInstrumentEngine.h"
#include "instruments/slicer/SlicerEngine.h"
#include "instruments/zezarezozo/ZezarEzozoEngine.h"

namespace
{
using Entry = InternalInstrumentRegistry::Entry;

// An instrument whose engine this build does not have yet: the track stays
// without an instrument and the log says why.
std::function<std::unique_ptr<InternalInstrumentProcessor>()> missingEngine (const juce::String& id)
{
    // The id is captured by value, because the returned function is stored in the registry and
    // runs long after the caller's string is gone.
    return [id]() -> std::unique_ptr<InternalInstrumentProcessor>
    {
        juce::Logger::writeToLog ("[Instruments] Cannot create instrument '" + id
                                  + "': its engine is not part of this build; the track stays without an instrument.");
        return nullptr;
    };
}

// Builds an entry in the same field order as addPlain, with one name serving as both name and
// display name and an empty tag. The result of the file search takes the place of addPlain's
// constant true. An entry is made even when the file is missing.
Entry sfzEntry (const juce::String& id, const juce::String& name, const juce::String& category,
                const SfzInstrumentConfig& config, const juce::String& file, const juce::String& folder,
                const juce::String& logTag)
{
    // A set that is not installed is logged with every place it was looked for.
    const auto found = findSfzFile (file, folder, logTag, juce::File());
    // The factory keeps its own copy of the config, since the reference passed in may be to a
    // temporary, as it can be for a config returned by value.
    return {id,
            name,
            name,
            category,
            {},
            found.existsAsFile(),
            config.panelHeight,
            [config] { return std::make_unique<SfzInstrumentProcessor> (config); }};
}

// Registers an instrument that needs no file search, so its flag is simply true. An empty factory
// is replaced by missingEngine, so the entry still has something to call: that logs the id and
// returns null. The tag is optional and empty by default.
void addPlain (const juce::String& id, const juce::String& name, const juce::String& displayName,
               const juce::String& category, int height,
               std::function<std::unique_ptr<InternalInstrumentProcessor>()> factory, const juce::String& tag = {})
{
    InternalInstrumentRegistry::instance().add (
        {id, name, displayName, category, tag, true, height, factory ? std::move (factory) : missingEngine (id)});
}
} // namespace

namespace PianoInstrument
{
// The search for the SFZ file runs during this call, so the entry records whether the set was
// there at registration. Installing it later doesn't change the entry.
void registerPiano()
{
    InternalInstrumentRegistry::instance().add (sfzEntry ("piano", "Salamander Piano", "Samplers", SfzInstrumentConfig::piano(),
                                                          "SalamanderGrandPianoV3_44k.sfz", "piano", "Piano"));
}
} // namespace PianoInstrument

namespace DrumsInstrument
{
// Works like registerPiano, with its own file, folder and log tag.
void registerDrums()
{
    InternalInstrumentRegistry::instance().add (sfzEntry ("drums", "Salamander Drumkit", "Drums", SfzInstrumentConfig::drums(),
                                                          "salamander_drums.sfz", "drums", "Drums"));
}
} // namespace DrumsInstrument

namespace SynthInstrument
{
void registerSynth()
{
    addPlain ("synth", "Dizu", "Dizu (Synth)", "Synths", 544, [] { return std::make_unique<SynthEngine>(); });
}
} // namespace SynthInstrument

namespace AmbientInstrument
{
void registerAmbient()
{
    addPlain ("ambient", "Ambient", "Ambient", "Atmospheric", 528, [] { return std::make_unique<AmbientInstrumentEngine>(); });
}
} // namespace AmbientInstrument

namespace WaterInstrument
{
void registerWater() { addPlain ("water", "Water", "Water", "Atmospheric", 555, [] { return std::make_unique<WaterInstrumentEngine>(); }); }
} // namespace WaterInstrument

namespace OrchestraInstrumentNs
{
// The namespace can't be called OrchestraInstrument, because the included header already declares
// a class of that name in the global scope.
void registerOrchestra()
{
    addPlain ("orchestra", "Orchestra", "Orchestra (SFZ)", "Other", 700,
              [] { return std::make_unique<OrchestraInstrument>(); });
}
} // namespace OrchestraInstrumentNs

namespace SamplerInstrument
{
void registerSampler()
{
    addPlain ("sampler", "Sampler", "Sampler", "Samplers", 720, [] { return std::make_unique<SamplerEngine>(); });
}
} // namespace SamplerInstrument

namespace RobotInstrument
{
void registerRobot()
{
    addPlain ("robot", "Robot", "Robot", "Other", 500, [] { return std::make_unique<RobotEngine>(); });
}
} // namespace RobotInstrument

namespace TerrainInstrument
{
void registerTerrain()
{
    addPlain ("terrain", "Terrain", "Terrain", "Atmospheric", 787, [] { return std::make_unique<TerrainInstrumentEngine>(); });
}
} // namespace TerrainInstrument

namespace AnalogDrumsInstrument
{
void registerAnalogDrums()
{
    addPlain ("analogdrums", "Analog Drums", "Analog Drums", "Drums", 900, [] { return std::make_unique<AnalogDrumsEngine>(); });
}
} // namespace AnalogDrumsInstrument

namespace VocoderInstrument
{
void registerVocoder()
{
    addPlain ("vocoder", "Vocoder", "Vocoder", "Synths", 560, [] { return std::make_unique<VocoderEngine>(); });
}
} // namespace VocoderInstrument

namespace SubInstrument
{
void registerSub()
{
    addPlain ("sub", "Sub", "Sub", "Synths", 420, [] { return std::make_unique<SubEngine>(); });
}
} // namespace SubInstrument

namespace Virodad::ZezarEzozo
{
void registerInstrument()
{
    // The names are translated once, at registration, so the language must be set before this
    // runs; a later change doesn't reach the entry. The id stays untranslated and is the same in
    // every language. Engine is found in the enclosing namespace.
    addPlain ("zezar-ezozo", juce::translate ("Verezureviv"), juce::translate ("Verezureviv"), "Synths", 777,
              [] { return std::make_unique<Engine>(); }, "verezureviv");
}
} // namespace Virodad::ZezarEzozo

namespace Virodad::DURediv
{
void registerInstrument()
{
    // Engine here is the one in Virodad::DURediv, a different type from the Engine that the
    // previous namespace registers.
    addPlain ("durediv", "DU Rediv", "DU Rediv", "Synths", 540, [] { return std::make_unique<Engine>(); });
}
} // namespace Virodad::DURediv

namespace SlicerInstrument
{
void registerSlicer()
{
    addPlain ("slicer", "Slicer", "Slicer", "Samplers", 560, [] { return std::make_unique<SlicerEngine>(); });
}
} // namespace SlicerInstrument

// A new instrument needs its own register function and a call in this list. The entries reach the
// registry in this order, and the piano and drums calls search the disk on the calling thread.
void registerAllInternalInstruments()
{
    PianoInstrument::registerPiano();
    DrumsInstrument::registerDrums();
    SynthInstrument::registerSynth();
    AmbientInstrument::registerAmbient();
    WaterInstrument::registerWater();
    OrchestraInstrumentNs::registerOrchestra();
    SamplerInstrument::registerSampler();
    RobotInstrument::registerRobot();
    TerrainInstrument::registerTerrain();
    AnalogDrumsInstrument::registerAnalogDrums();
    VocoderInstrument::registerVocoder();
    SubInstrument::registerSub();
    Virodad::ZezarEzozo::registerInstrument();
    Virodad::DURediv::registerInstrument();
    SlicerInstrument::registerSlicer();
}
