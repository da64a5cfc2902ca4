/*
 * Loads two real VST3 test bundles through the host's format manager and checks what comes out of
 * one 64-sample block at 48 kHz. Each test gets a fresh manager from the fixture; load() scans a
 * bundle, then lets that manager build the instance. The gain test goes on to carry saved state
 * into a second instance, while the synth test reads its MIDI output from the buffer it passed in.
 */
#include "plugins/clap/ClapPluginFormat.h"

#include <gtest/gtest.h>

namespace
{
struct Vst3Hosting : ::testing::Test
{
    juce::AudioPluginFormatManager manager;

    void SetUp() override
    {
        manager.addDefaultFormats();
        Virodad::Clap::registerFormat (manager);
    }

    // Fills description from the scan and returns the instance, or null when the bundle holds no
    // type or cannot be created. The checks in here are EXPECTs because a gtest ASSERT cannot be
    // used in a function that returns a value, so callers must ASSERT on the result before using
    // it.
    std::unique_ptr<juce::AudioPluginInstance> load (const char* bundle, juce::PluginDescription& description)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        juce::VST3PluginFormat format;
        format.findAllTypesForFile (types, bundle);
        EXPECT_EQ (types.size(), 1) << bundle;
        if (types.isEmpty())
            return nullptr;
        description = *types[0];
        juce::String error;
        auto instance = manager.createPluginInstance (description, 48000.0, 64, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};
} // namespace

TEST_F (Vst3Hosting, TheFormatManagerOffersVst3AndClap)
{
    juce::StringArray names;
    for (int i = 0; i < manager.getNumFormats(); ++i)
        names.add (manager.getFormat (i)->getName());
    EXPECT_TRUE (names.contains ("VST3"));
    EXPECT_TRUE (names.contains ("CLAP"));
}

TEST_F (Vst3Hosting, GainEffectProcessesAndKeepsItsState)
{
    juce::PluginDescription description;
    auto gain = load (VIRODAD_TEST_VST3_GAIN, description);
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (description.name, "VirodadTestVst3Gain");
    EXPECT_FALSE (description.isInstrument);

    auto* parameter = gain->getParameters()[0];
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getName (100), "Gain");
    parameter->setValueNotifyingHost (0.25f); // 0.5 of 0..2

    gain->prepareToPlay (48000.0, 64);
    EXPECT_EQ (gain->getLatencySamples(), 32); // known once the plug-in is set up for processing
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.8f, 64);
    gain->processBlock (buffer, midi);
    // A normalised 0.25 is a factor of 0.5, so 0.8 becomes 0.4. Sample 10 already has that level
    // although 32 samples of latency are reported.
    EXPECT_NEAR (buffer.getSample (0, 10), 0.4f, 1.0e-4f);
    EXPECT_NEAR (buffer.getSample (1, 63), 0.4f, 1.0e-4f);

    juce::MemoryBlock state;
    gain->getStateInformation (state);
    juce::PluginDescription again;
    auto restored = load (VIRODAD_TEST_VST3_GAIN, again);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_NEAR (restored->getParameters()[0]->getValue(), 0.25f, 1.0e-4f);
    gain->releaseResources();
}

TEST_F (Vst3Hosting, SynthPlaysNotesAndSendsMidi)
{
    juce::PluginDescription description;
    auto synth = load (VIRODAD_TEST_VST3_SYNTH, description);
    ASSERT_NE (synth, nullptr);
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (synth->acceptsMidi());

    synth->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 16);
    synth->processBlock (buffer, midi);
    // Covers samples 0 to 15, just before the note's offset of 16, so a synth that ignores event
    // offsets fails here.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 16), 0.0f);
    EXPECT_NEAR (buffer.getSample (0, 16), 0.25f, 1.0e-4f);
    EXPECT_NEAR (buffer.getSample (1, 63), 0.25f, 1.0e-4f);

    int echoed = 0;
    // processBlock leaves the plug-in's output in the same buffer. The input note was on channel
    // 1, so a count of one on channel 2 also shows that the input did not stay behind.
    for (const auto m : midi)
        if (m.getMessage().isNoteOn())
        {
            ++echoed;
            EXPECT_EQ (m.getMessage().getChannel(), 2);
            EXPECT_EQ (m.samplePosition, 16);
        }
    EXPECT_EQ (echoed, 1);
    synth->releaseResources();
}
