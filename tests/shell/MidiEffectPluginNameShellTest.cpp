#include "ShellMaker.h"

#include "plugins/PluginCatalog.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
class MidiEffectPluginName : public VirodadTest::ShellWindowFixture
{
protected:
    juce::TemporaryFile catalogueFolder;

    void SetUp() override
    {
        openShellWindow (1200, 800);
        if (shell->getStore().getState().tracks.empty())
        {
            ASSERT_TRUE (ok (run ("track.create")));
        }
        ASSERT_TRUE (catalogueFolder.getFile().createDirectory());
        Virodad::PluginCatalog::setFolder (catalogueFolder.getFile());
        // One file holding an audio effect and two MIDI effects, listed audio first.
        ASSERT_TRUE (Virodad::PluginCatalog::writeDatabaseText (
            R"({"dbVersion": 3, "plugins": [
                {"path": "/p/Duo.vst3", "name": "Duo Delay", "type": "Effect", "uid": 11},
                {"path": "/p/Duo.vst3", "name": "Duo Arp", "type": "MidiEffect", "uid": 22},
                {"path": "/p/Duo.vst3", "name": "Duo Chords", "type": "MidiEffect", "uid": 33},
                {"path": "/p/Echo Box.vst3", "name": "Echo Box Stereo", "type": "Effect", "format": "VST3", "uid": 44}]})"));
    }

    void TearDown() override
    {
        Virodad::PluginCatalog::setFolder ({});
        ShellWindowFixture::TearDown();
    }
};

// Without a name the slot takes the first MIDI-effect entry of the file (and
// uid), never the audio effect that shares its path.
TEST_F (MidiEffectPluginName, TheSlotIsNamedAfterTheFilesFirstMidiEffectEntry)
{
    struct Case
    {
        const char* params;
        const char* name;
    };
    for (const auto& c : {Case {R"({"trackIndex": 0, "pluginPath": "/p/Duo.vst3"})", "Duo Arp"},
                          Case {R"({"trackIndex": 0, "pluginPath": "/p/Duo.vst3", "uid": 33})", "Duo Chords"},
                          Case {R"({"trackIndex": 0, "pluginPath": "/p/Duo.vst3", "uid": 22, "name": "  Mine "})", "Mine"}})
    {
        const auto reply = run ("midiEffect.vst.load", c.params);
        ASSERT_TRUE (ok (reply)) << c.params << " " << juce::JSON::toString (reply).toStdString();
        const auto& slots = shell->getStore().getState().tracks[0].midiEffects;
        ASSERT_FALSE (slots.empty());
        EXPECT_EQ (slots.back().name, juce::String (c.name)) << c.params;
    }
}

// A file the catalogue lists with no MIDI-effect entry names the slot after
// its file name without the extension, not after another kind's entry.
TEST_F (MidiEffectPluginName, WithoutAMidiEffectEntryTheSlotIsNamedAfterTheFile)
{
    const auto reply = run ("midiEffect.vst.load", R"({"trackIndex": 0, "pluginPath": "/p/Echo Box.vst3"})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply).toStdString();
    const auto& slots = shell->getStore().getState().tracks[0].midiEffects;
    ASSERT_FALSE (slots.empty());
    EXPECT_EQ (slots.back().name, juce::String ("Echo Box"));
}
} // namespace
