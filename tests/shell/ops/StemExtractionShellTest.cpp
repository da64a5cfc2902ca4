/*
 * Follows stem separation through the shell, from a clip in the store to the new tracks, and
 * checks the progress overlay and the settings that name the download sources. The separation test
 * writes its own interpreter and a short tone, asks the controller for the stems and pumps
 * messages until the tracks appear or an error message arrives. The overlay test calls the shell's
 * show and hide methods directly. The settings test writes the file before it makes a shell, then
 * destroys the shell and reads the file again.
 */
#include "shell/ops/OpsShellFixture.h"
#include "ml/stems/StemRuntimeSources.h"

#include "ml/stems/StemTestSupport.h"
#include "store/actions/ClipActions.h"
#include "ml/stems/StemSeparationController.h"
#include "shell/LoadingOverlay.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
class StemExtractionShell : public VirodadTest::OpsShellFixture
{
};

// As the user has it: an audio clip on the second track, the stems asked
// for, and four new tracks below it, each with its clip at the source's place.
TEST_F (StemExtractionShell, AClipSplitsIntoFourTracksBelowItsOwn)
{
    const auto folder = home.getChildFile ("stems");
    folder.createDirectory();
    VirodadTest::InterpreterChoice choice;
    choice.runtime = true;
    // The interpreter has to be set before the stems are requested below.
    shell->setPythonPathSetting (VirodadTest::writeInterpreter (folder, choice).getFullPathName());
    juce::StringArray messages;
    // Collects the shell's messages in a list, so a failure ends the wait further down and its
    // text can be printed.
    shell->shellMessageHook = [&] (const juce::String&, const juce::String& m) { messages.add (m); };

    addTrack (VirodadStore::TrackState::Type::Audio);
    const int source = addTrack (VirodadStore::TrackState::Type::Audio);
    const int below = addTrack (VirodadStore::TrackState::Type::Audio);
    auto& store = shell->getStore();
    // The id is kept because the index will not hold: four tracks inserted after the source push
    // this one from index 2 to index 6.
    const auto belowId = store.getState().tracks[(size_t)below].trackId;
    {
        VirodadStore::SetTrackNameAction name;
        name.trackIndex = source;
        // Becomes the first word of each new track's name, as the clip's name below does for the
        // new clips.
        name.name = "Band";
        name.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
        store.dispatch (name);
    }
    const auto wav = VirodadTest::writeToneWav (folder.getChildFile ("take.wav"), 1.0);
    VirodadStore::CreateContentAction clip;
    clip.trackIndex = source;
    clip.type = 1;
    // Beat 6 is where the stem clips must start too. The length of 2 beats matches the one-second
    // tone at 120 BPM.
    clip.startBeat = 6.0;
    clip.lengthBeats = 2.0;
    clip.name = "Take";
    // The same id later finds the engine's clip and names the clip to separate.
    clip.contentId = store.nextEntityId();
    clip.sampleFilePath = wav.getFullPathName();
    clip.sampleRate = 44100.0;
    clip.sampleLengthSeconds = 1.0;
    clip.sampleLoaded = true;
    clip.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    store.dispatch (clip);
    // The engine gets the clip through the message loop some time after the dispatch, so the
    // request waits until it is there.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->findEngineClip (clip.contentId) != nullptr; }, 5000));

    ASSERT_NE (shell->getStemController(), nullptr);
    shell->getStemController()->requestStemSeparation (source, clip.contentId, {});
    // Three tracks and four stems make seven. A message ends the wait as well, so a failed
    // separation is reported at once and not after the full minute.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store.getState().tracks.size() == 7u || !messages.isEmpty(); }, 60000));
    ASSERT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");

    const auto& tracks = store.getState().tracks;
    const char* names[] = {"Band Vocals", "Band Drums", "Band Bass", "Band Instruments"};
    const char* clips[] = {"Take Vocals", "Take Drums", "Take Bass", "Take Instruments"};
    for (int i = 0; i < 4; ++i)
    {
        // The source's index plus 1 to 4: the stems lie directly under it in the order of the name
        // lists.
        const auto& track = tracks[(size_t)(source + 1 + i)];
        EXPECT_EQ (track.name, names[i]);
        ASSERT_EQ (track.contentIds.size(), 1u);
        const auto* made = store.getState().findContent (track.contentIds[0]);
        ASSERT_NE (made, nullptr);
        EXPECT_EQ (made->name, clips[i]);
        EXPECT_DOUBLE_EQ (made->startBeat, 6.0);
        EXPECT_NEAR (made->lengthBeats, 2.0, 1e-3) << "one second at 120 BPM";
    }
    EXPECT_EQ (tracks.back().trackId, belowId) << "the track below stays below";
    const auto undo = store.getUndoLabels();
    // Each stem track is an undo step of its own, so the four newest entries carry the same label.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (undo[i], "Create stem track");
    EXPECT_EQ (shell->getStatusLabel().getText(), "Extracted 4 stems.");
    // The overlay object stays after the work is done and is only hidden.
    ASSERT_NE (shell->getProgressOverlay(), nullptr);
    EXPECT_FALSE (shell->getProgressOverlay()->isVisible());
    EXPECT_FALSE (shell->getStemController()->isStemExtractionRunning());
}
} // namespace

namespace
{
// The overlay the runtime installation shows: title, status, bar and Cancel,
// Cancel wired to the controller only while an installation runs.
TEST_F (StemExtractionShell, TheInstallOverlayShowsItsStepAndHides)
{
    // The overlay is expected to cover the whole shell, so the shell needs a real size first.
    shell->setSize (1200, 800);
    shell->showDemucsInstallOverlay ("Downloading torchaudio (2.4 MB)...", 0.7);
    auto* overlay = shell->getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getBounds(), shell->getLocalBounds());
    EXPECT_EQ (overlay->getTitleText(), "Preparing Stem Separation");
    EXPECT_EQ (overlay->getStatusText(), "Downloading torchaudio (2.4 MB)...");
    EXPECT_DOUBLE_EQ (overlay->getProgress(), 0.7);
    EXPECT_FALSE (overlay->cancelButton.isVisible()) << "no installation runs";
    // The overlay fetched earlier is reused with a new title. Progress of 1.5 is limited to 1.0.
    shell->showDemucsSeparationOverlay ("Separating audio...", 1.5);
    EXPECT_EQ (overlay->getTitleText(), "Extracting Stems");
    EXPECT_DOUBLE_EQ (overlay->getProgress(), 1.0);

    // Rendering the snapshot also runs the overlay's painting code.
    const auto image = shell->createComponentSnapshot (shell->getLocalBounds());
    // A picture to look at.
    juce::FileOutputStream out (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("stemOverlay.png"));
    // The picture is optional: if the file cannot be opened, the test goes on without it.
    if (out.openedOk())
    {
        // A juce::FileOutputStream on an existing file starts at its end. Without the rewind and
        // the truncation, a new picture would be appended to the one from the last run.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    shell->hideLoadingOverlay();
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (overlay->cancelButton.getButtonText(), "Cancel");
}
} // namespace

namespace
{
// The download sources come from the settings file as the program reads it at
// start: an https mirror with its digests is taken, plain http elsewhere is
// refused and logged, and the built-in address stays.
class StemSourcesFromSettings : public VirodadTest::ShellHomeFixture
{
protected:
    // Passed to the shell when a test makes it. As fixture members they outlive the shell, which
    // is local to the test.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
};

TEST_F (StemSourcesFromSettings, TheSettingsFileNamesTheMirrorAndARefusedAddressIsLogged)
{
    // Two characters repeated 32 times give the 64 hex digits of a SHA-256 digest.
    const juce::String digest (juce::String::repeatedString ("0f", 32));
    // Must be written before the shell is made, since the sources are read at start. The first
    // digest is in upper case and is expected back in lower case below.
    ASSERT_TRUE (Virodad::settingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VirodadSettings>\n"
        "  <StemRuntimeSources bootstrapUrl=\"https://mirror.example/pip/get-pip.py\" bootstrapSha256=\""
        + digest.toUpperCase()
        + "\" torchIndexUrl=\"http://wheels.example/cpu\">\n"
          "    <PipBootstrap version=\"3.8\" sha256=\""
        + digest + "\"/>\n  </StemRuntimeSources>\n</VirodadSettings>\n"));
    // Made before the shell so that it catches the warning logged during start.
    VirodadTest::StemLog log;
    auto shell = VirodadTest::makeShell (engine, devices, true);
    ASSERT_NE (shell->getStemController(), nullptr);
    const auto sources = shell->getStemController()->getRuntimeSources();
    EXPECT_EQ (sources.bootstrapUrl, "https://mirror.example/pip/get-pip.py");
    EXPECT_EQ (sources.bootstrapSha256, digest);
    EXPECT_EQ (sources.perVersionDigest ("3.8"), digest);
    // A default StemRuntimeSources holds the built-in address, so the refusal of one attribute
    // leaves the mirror from the same element in use.
    EXPECT_EQ (sources.torchIndexUrl, Virodad::StemRuntimeSources{}.torchIndexUrl);
    EXPECT_TRUE (log.contains ("[WARN] DemucsInstall - Setting ignored: torchIndexUrl \"http://wheels.example/cpu\" is not an https address."));

    // Saved as read: the next start finds the same element.
    shell.reset();
    const auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr);
    const auto* element = saved->getChildByName ("StemRuntimeSources");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("torchIndexUrl"), "http://wheels.example/cpu") << "the file keeps what the user wrote";
    ASSERT_NE (element->getChildByName ("PipBootstrap"), nullptr);
    EXPECT_EQ (element->getChildByName ("PipBootstrap")->getStringAttribute ("sha256"), digest);
}
} // namespace
