// The inputs panel's names, colours and trims through the shell.

#include "app/audio/TestAudioDevice.h"
#include "app/settings/SettingsFormat.h"
#include "shell/ops/AudioInputChannelSettings.h"
#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/InputSourceMenus.h"
#include "shell/ShellMixer.h"
#include "widgets/ToastNotification.h"

#include <gtest/gtest.h>

namespace
{
using InputChannelSettingsShell = VirodadTest::OpsShellFixture;

// The inputs panel's names, colours and trims of the test sound card: kept in
// the settings under the device, shown in the source menus, and published to
// the engine again when the device opens anew or the inputs are reset.
TEST_F (InputChannelSettingsShell, TheInputsPanelsNamesAndTrimsAreKeptPerDevice)
{
    auto bus = std::make_shared<Virodad::TestHostIo::AudioBus>();
    openTestSoundCard (bus);
    if (HasFatalFailure())
        return;

    auto& panel = shell->getMixer().getInputsPanel();
    auto& kept = shell->settingsValues().inputChannels;
    kept.push_back ({"Other Card", "In 1", "Keys", 1.0, 0});
    ASSERT_TRUE (panel.onInputRenamed && panel.onTrimChanged && panel.onResetInputs);
    panel.onInputRenamed ("In 1", " Vox ");
    panel.onInputColourChanged ("In 2", 0xff20c040u);
    EXPECT_EQ (panel.getInputName ("In 1"), "Vox");
    EXPECT_EQ (panel.getInputColour ("In 2"), 0xff20c040u);
    // The shell's own answers for the open card.
    EXPECT_EQ (shell->getCurrentAudioDeviceName(), Virodad::TestHostIo::testDeviceName);
    const auto table = shell->getAudioInputChannelTable();
    ASSERT_EQ (table.size(), 2u);
    EXPECT_EQ (table[1].channelIndex, 1);
    EXPECT_EQ (shell->getAudioInputChannelLabel (table[0].displayName), "Vox");
    EXPECT_EQ (shell->getAudioInputChannelUserLabel (table[1].displayName), "");
    EXPECT_EQ (shell->getAudioInputChannelLabel (table[1].displayName), table[1].displayName);
    EXPECT_EQ (shell->getAudioInputChannelColour (table[1].displayName), 0xff20c040u);
    EXPECT_EQ (shell->getAudioInputChannelColour (table[0].displayName), 0u);

    // The source menus show the name.
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    juce::StringArray labels;
    for (const auto& entry : shell->listModulatorSources (track))
        labels.add (entry.name);
    EXPECT_TRUE (labels.contains ("Vox")) << labels.joinIntoString (", ");

    // A trim dragged is kept; the device opened again gets it back from the settings.
    panel.onTrimChanged ("In 2", 6.0f, false);
    panel.onTrimChanged ("In 2", 7.5f, true);
    EXPECT_FLOAT_EQ (Virodad::findAudioInputChannelSettings (kept, Virodad::TestHostIo::testDeviceName, "In 2").trimDb, 7.5f);
    engine.publishInputTrimDb (1, 0.0f);
    const auto setup = devices.getAudioDeviceSetup();
    devices.closeAudioDevice();
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.inputTrimDb[1].load() == 7.5f; }));

    // A reset forgets this card's inputs only and sets their trims back to 0 dB.
    panel.onResetInputs();
    EXPECT_EQ (panel.getInputName ("In 1"), "");
    EXPECT_EQ (engine.inputTrimDb[1].load(), 0.0f);
    ASSERT_EQ (kept.size(), 1u);
    EXPECT_EQ (kept[0].device, "Other Card");
    devices.closeAudioDevice();
}
// A trim is forgotten only while it lies strictly inside +-0.005 dB: one set to
// the edge through the inputs panel stays, is saved with its "db" and reads back.
TEST_F (InputChannelSettingsShell, ATrimAtTheEdgeOfTheDeadBandIsKept)
{
    auto bus = std::make_shared<Virodad::TestHostIo::AudioBus>();
    openTestSoundCard (bus);
    if (HasFatalFailure())
        return;
    auto& panel = shell->getMixer().getInputsPanel();
    auto& kept = shell->settingsValues().inputChannels;
    ASSERT_TRUE (panel.onTrimChanged);

    struct Case
    {
        float trimDb;
        bool stays;
    };
    for (const auto& c : {Case{-0.005f, true}, Case{0.005f, true}, Case{0.004f, false}, Case{-0.0049f, false}})
    {
        kept.clear();
        panel.onTrimChanged ("In 1", c.trimDb, true);
        ASSERT_EQ (kept.size(), c.stays ? 1u : 0u) << c.trimDb;
        if (!c.stays)
            continue;
        EXPECT_FLOAT_EQ ((float) kept[0].trimDb, c.trimDb);

        Virodad::SettingsValues written;
        written.inputChannels = kept;
        Virodad::SettingsValues read;
        Virodad::readSettings (*Virodad::writeSettings (written, {}), read, {});
        ASSERT_EQ (read.inputChannels.size(), 1u) << c.trimDb;
        EXPECT_FLOAT_EQ ((float) read.inputChannels[0].trimDb, c.trimDb);
    }
    devices.closeAudioDevice();
}

// A card opened with its default inputs after one of two was chosen keeps one
// input open: the source menus offer that one, not the card's other channel.
TEST_F (InputChannelSettingsShell, TheSourceMenusOfferOnlyTheInputsThatAreOpen)
{
    auto bus = std::make_shared<Virodad::TestHostIo::AudioBus>();
    openTestSoundCard (bus);
    if (HasFatalFailure())
        return;
    auto setup = devices.getAudioDeviceSetup();
    setup.inputChannels.clear();
    setup.inputChannels.setBit (0);
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    setup.useDefaultInputChannels = true;
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    VirodadTest::pumpMessages (20);
    ASSERT_TRUE (devices.getAudioDeviceSetup().useDefaultInputChannels);
    ASSERT_EQ (shell->getAudioInputChannelTable().size(), 1u);

    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    juce::StringArray labels;
    for (const auto& entry : shell->listModulatorSources (track))
        labels.add (entry.name);
    EXPECT_TRUE (labels.contains ("In 1")) << labels.joinIntoString (", ");
    EXPECT_FALSE (labels.contains ("In 2")) << labels.joinIntoString (", ");
    devices.closeAudioDevice();
}

// "+ Track" on an input: one undo step that adds an audio track recording
// from the channel pair, armed, monitoring and selected; undone in one go.
TEST_F (InputChannelSettingsShell, ATrackCreatedFromAnInputIsOneUndoStep)
{
    auto& panel = shell->getMixer().getInputsPanel();
    ASSERT_TRUE (panel.onCreateTrack && panel.onTrackMenuRequested && panel.onTrackClicked);
    auto& store = shell->getStore();
    const auto tracksBefore = store.getState().tracks.size();
    const auto undoBefore = store.getUndoCount();
    panel.onCreateTrack (3, true);
    const auto& state = store.getState();
    ASSERT_EQ (state.tracks.size(), tracksBefore + 1);
    const auto& track = state.tracks.back();
    EXPECT_EQ (track.type, VirodadStore::TrackState::Type::Audio);
    EXPECT_EQ (track.audioInputChannelIndex, 3);
    EXPECT_TRUE (track.audioInputStereo);
    EXPECT_TRUE (track.armed);
    EXPECT_TRUE (track.monitor);
    EXPECT_EQ (shell->getCurrentTrackIndex(), (int)state.tracks.size() - 1);
    EXPECT_EQ (store.getUndoCount(), undoBefore + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Create track from input") << store.getUndoLabels().joinIntoString ("|");
    shell->performUndo();
    EXPECT_EQ (store.getState().tracks.size(), tracksBefore);
}

// A full project gets no track from an input: the last track keeps its input,
// arm and monitor, nothing is undoable and the user is told why.
TEST_F (InputChannelSettingsShell, AFullProjectRefusesATrackFromAnInput)
{
    auto& store = shell->getStore();
    auto state = VirodadStore::makeDefaultAppState (128);
    for (int i = 0; i < 128; ++i)
        state.tracks[(size_t)i].type = VirodadStore::TrackState::Type::Audio;
    store.replaceState (state, true);
    std::vector<std::pair<juce::String, juce::String>> messages;
    shell->shellMessageHook = [&] (const juce::String& title, const juce::String& text) { messages.emplace_back (title, text); };
    const auto undoBefore = store.getUndoCount();
    const auto lastBefore = store.getState().tracks.back();
    shell->getMixer().getInputsPanel().onCreateTrack (1, false);
    const auto& last = store.getState().tracks.back();
    EXPECT_EQ (store.getState().tracks.size(), 128u);
    EXPECT_EQ (last.audioInputChannelIndex, lastBefore.audioInputChannelIndex);
    EXPECT_EQ (last.armed, lastBefore.armed);
    EXPECT_EQ (last.monitor, lastBefore.monitor);
    EXPECT_EQ (store.getUndoCount(), undoBefore);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].first, "Track limit reached");
    EXPECT_EQ (messages[0].second, "A project can contain at most 128 tracks.");
    shell->shellMessageHook = nullptr;
}

// With audio tracks filtered out of view the new track is announced as hidden.
TEST_F (InputChannelSettingsShell, ATrackFromAnInputHiddenByTheFilterIsAnnounced)
{
    auto& store = shell->getStore();
    auto state = VirodadStore::makeDefaultAppState (1);
    state.project.mixerTrackTypeFilter = 13; // every kind but audio
    store.replaceState (state, true);
    shell->getMixer().getInputsPanel().onCreateTrack (0, false);
    ASSERT_EQ (store.getState().tracks.size(), 2u);
    ASSERT_NE (shell->getToast(), nullptr);
    EXPECT_EQ (shell->getToast()->getMessage(), "New audio track is hidden by the track type filter");
}
} // namespace
