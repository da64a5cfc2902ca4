// The content the build puts beside the program: the starter kit rendered from
// the drum machine's models and the factory track presets, read the way the
// beats editor, the browser and the project loader read them.
#include "browser/TrackPresetManager.h"
#include "engine/beats/DrumPatterns.h"
#include "engine/beats/DrumkitLibrary.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "store/json/TrackJson.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>


namespace
{
// The tests read the content from beside the main program, not from beside the test executable.
const juce::File programFolder = juce::File (VIRODAD_MAIN_PROGRAM).getParentDirectory();

TEST (FactoryContent, TheStarterKitListsEveryDrumWithASoundOfItsOwnAndPatternsOverItsRows)
{
    const auto kits = DrumkitLibrary::listKits ({programFolder.getChildFile ("Resources").getChildFile ("BeatsDrumkits")});
    ASSERT_EQ (kits.size(), 1u);
    const auto& kit = kits.front();
    EXPECT_EQ (kit.name, "Analog Kit");
    // Names and notes are parallel lists, so their order counts: index 4 is "Low Tom" and its note
    // is 45. A drum added to the kit has to be added to both.
    EXPECT_EQ (kit.drumNames, juce::StringArray ({"Kick", "Snare", "Clap", "Rim", "Low Tom", "High Tom", "Closed Hat",
                                                  "Open Hat", "Shaker", "Crash", "Ride", "Cowbell"}));
    EXPECT_EQ (kit.midiNotes, (std::vector<int>{36, 38, 39, 37, 45, 50, 42, 46, 70, 49, 51, 56}));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Lengths by drum name, filled in the loop so that drums can be compared with each other after
    // it.
    std::map<juce::String, double> seconds;
    for (int i = 0; i < kit.drumNames.size(); ++i)
    {
        SCOPED_TRACE (kit.drumNames[i]);
        const auto file = DrumkitLibrary::resolveSamplePath (kit.folder, kit.drumFiles[i]);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        // An assertion rather than an expectation, because the next lines dereference the reader.
        ASSERT_NE (reader, nullptr) << file.getFullPathName();
        juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        seconds[kit.drumNames[i]] = (double)reader->lengthInSamples / reader->sampleRate;
        // Each sample peaks at -1 dB within 0.2 dB, that is between about 0.87 and 0.91 of full
        // scale.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (audio.getMagnitude (0, audio.getNumSamples())), -1.0f, 0.2f);
        // Below a thousandth of full scale (-60 dB); a sample cut off at a higher level would end
        // in a click.
        EXPECT_LT (std::abs (audio.getSample (0, audio.getNumSamples() - 1)), 1.0e-3f) << "ends in silence";
        EXPECT_GT (seconds[kit.drumNames[i]], 0.015);
        EXPECT_LE (seconds[kit.drumNames[i]], 4.0);
    }
    EXPECT_GT (seconds["Open Hat"], 2.0 * seconds["Closed Hat"]);
    EXPECT_GT (seconds["Crash"], seconds["Snare"]);

    std::vector<DrumPattern> patterns;
    DrumkitLibrary::loadPatternFile (juce::File (kit.folder).getChildFile ("patterns.json"), patterns, false);
    ASSERT_EQ (patterns.size(), 5u);
    EXPECT_EQ (patterns.front().name, "Basic Beat");
    for (const auto& p : patterns)
    {
        SCOPED_TRACE (p.name);
        EXPECT_EQ (p.length, 16);
        // A row is a string with one character per step, '1' being a hit. Its key must be one of
        // the kit's drum names, and a row without any hit fails.
        for (const auto& [drum, steps] : p.steps)
        {
            EXPECT_TRUE (kit.drumNames.contains (drum)) << drum;
            EXPECT_EQ (steps.length(), 16);
            EXPECT_TRUE (steps.containsChar ('1'));
        }
    }
}

TEST (FactoryContent, EveryFactoryTrackPresetLoadsAsATrackWithDevicesThisBuildHas)
{
    // The registries must be filled before the lookups below, or no instrument or effect would be
    // found.
    registerAllInternalInstruments();
    registerAllInternalEffects();
    const auto folder = programFolder.getChildFile ("presets").getChildFile ("tracks");
    const auto presets = Virodad::TrackPresetManager::listPresetsIn (folder, {});
    juce::StringArray names;
    for (const auto& p : presets)
    {
        SCOPED_TRACE (p.name);
        names.add (p.category + "/" + p.name);
        EXPECT_TRUE (p.isFactory);
        EXPECT_TRUE (p.description.isNotEmpty());
        const auto json = Virodad::TrackPresetManager::readTrackFromFile (p.file);
        // Stops the whole test at the first file that is not a JSON object, as no track could be
        // built from it.
        ASSERT_TRUE (json.isObject());
        const auto track = VirodadStore::trackStateFromVar (json);
        EXPECT_EQ (track.name, p.name);
        // Not every track has a built-in instrument; an empty id means there is nothing to look
        // up.
        if (track.internalInstrumentId.isNotEmpty())
        {
            const auto& registry = InternalInstrumentRegistry::instance();
            EXPECT_NE (registry.find (track.internalInstrumentId), registry.end()) << track.internalInstrumentId;
        }
        if (track.type == VirodadStore::TrackState::Type::Drums)
        {
            // The preset refers to its kit by name, so this must stay the same as the name the
            // starter kit test expects.
            EXPECT_EQ (track.beatsKitName, "Analog Kit");
        }
        for (const auto& slot : track.effects)
            EXPECT_NE (InternalEffectRegistry::instance().findByTypeId (slot.internalPluginId), nullptr) << slot.internalPluginId;
    }
    // The exact list in the order listPresetsIn returns it. Adding, renaming or moving a preset to
    // another category means changing this list as well.
    EXPECT_EQ (names, juce::StringArray ({"Audio/Vocal Track", "Bass/Sub Bass", "Busses/Reverb Bus", "Drums/Analog Kit Beats",
                                          "Drums/Drum Machine", "Pads/Ambient Pad", "Pads/Terrain Texture",
                                          "Synths/Dizu Lead", "Synths/Robot Voice"}));
}
} // namespace
