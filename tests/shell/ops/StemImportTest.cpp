/*
 * Covers the two ends of stem separation: finding the Python interpreter and the clip's audio
 * before it, and bringing the finished stems into the project after it. The search and text tests
 * call plain functions. The import tests hand a filled-in completion record or clip to a shell, so
 * no separation runs. Files are made in a TempFolder, which removes its whole tree when the test
 * ends.
 */
#include "platform/PythonInterpreter.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ops/StemImport.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// A folder that lives as long as the object. The member order matters: folder is initialised from
// name, so name has to be declared first.
struct TempFolder
{
    juce::TemporaryFile name;
    juce::File folder = name.getFile();
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    // Writes a small script at a relative path, making the folders above it, and returns the file
    // for comparison.
    juce::File plant (const juce::String& relative)
    {
        auto f = folder.getChildFile (relative);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("#!/bin/sh\n");
        return f;
    }
};

TEST (PythonInterpreter, TheWorkingFolderAndRelativePathEntriesAreNeverSearched)
{
    TempFolder t;
    const auto program = t.folder.getChildFile ("app/bin");
    program.createDirectory();
    const auto work = t.folder.getChildFile ("work");
    const auto planted = t.plant ("work/Python/python3");
    t.plant ("work/python3");
    // The working folder belongs to the whole process. It is put back at the end, before the
    // TempFolder that holds it is deleted.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    work.setAsCurrentWorkingDirectory();

    Virodad::Platform::PythonSearch s;
    s.programFolder = program;
    // Split at the colons this gives a dot, an empty entry, Python and relative/bin. Taken
    // relative to the working folder, the dot and Python would lead to the two planted files.
    s.pathVariable = ".::Python:relative/bin";
    EXPECT_EQ (Virodad::Platform::findPythonExecutable (s), juce::File()) << "planted files in the working folder are ignored";
    // The candidate list is checked as well, so a path in the working folder cannot hide behind an
    // earlier match.
    for (const auto& c : Virodad::Platform::pythonCandidates (s))
        EXPECT_FALSE (c.isAChildOf (work)) << c.getFullPathName();

    // Interpreters are now added one at a time, each in a place that ranks higher than the last,
    // and each new one must win over those already there.
    const auto beside = t.plant ("app/Python/python3"); // the program's parent folder
    EXPECT_EQ (Virodad::Platform::findPythonExecutable (s), beside);
    // The program's own folder goes before its parent.
    const auto own = t.plant ("app/bin/Python/python3");
    EXPECT_EQ (Virodad::Platform::findPythonExecutable (s), own);
    s.setting = t.folder.getChildFile ("missing/python3").getFullPathName(); // a missing setting falls through
    EXPECT_EQ (Virodad::Platform::findPythonExecutable (s), own);
    const auto chosen = t.plant ("chosen/python3");
    // The environment's interpreter wins over both program folders. The setting still names a
    // missing file here, so this does not compare the two.
    s.environment = chosen.getFullPathName();
    EXPECT_EQ (Virodad::Platform::findPythonExecutable (s), chosen);
    previous.setAsCurrentWorkingDirectory();
    (void)planted;
}

TEST (StemImportTexts, StatusAndFailureTexts)
{
    // One stem takes the singular.
    EXPECT_EQ (Virodad::stemsImportedStatus (1), "Extracted 1 stem.");
    EXPECT_EQ (Virodad::stemsImportedStatus (2), "Extracted 2 stems.");
    // Message and detail are joined by a blank line. With both empty, a general sentence takes
    // their place.
    EXPECT_EQ (Virodad::stemFailureMessage ("E", "D"), "E\n\nD");
    EXPECT_EQ (Virodad::stemFailureMessage ({}, {}), "Stem extraction failed.");
}

// Writes a 16-bit stereo file at 44.1 kHz with a quiet sine on the left and silence on the right.
// At 0.5 seconds that is 22050 samples.
juce::File writeWav (const juce::File& file, double seconds)
{
    juce::AudioBuffer<float> audio (2, (int)(44100 * seconds));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.25f * std::sin (i * 0.05f)), audio.setSample (1, i, 0.0f);
    juce::WavAudioFormat wav;
    // The output stream would append to an existing file, so an old one is removed first.
    file.deleteFile();
    // The writer takes over the stream. When it is destroyed on return it completes the file, so
    // callers get one that is ready to read.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

class StemImport : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
};
} // namespace

TEST_F (StemImport, StemsOfTrackTwoLandBelowItAndAMissingOneLeavesNoGap)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    while (store.getState().tracks.size() < 4)
    {
        VirodadStore::AddTrackAction add;
        add.insertIndex = -1;
        add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
        store.dispatch (add);
    }
    TempFolder t;
    Virodad::StemSeparationCompletion done;
    // Counted from 0, so the stems belong at index 3 and onwards, and the track that was at 3
    // moves down.
    done.trackIndex = 2;
    done.trackName = "Band";
    done.clipName = "Take";
    done.startBeat = 4.0;
    done.success = true;
    // Two of the four entries can be imported. The unusable ones stand between drums and vocals,
    // so a skipped stem that still used up a position would show as a gap.
    done.stems = {{"drums", "Drums", writeWav (t.folder.getChildFile ("drums.wav"), 0.5).getFullPathName()},
                  {"bass", "Bass", t.folder.getChildFile ("bass.wav").getFullPathName()}, // deleted before the import
                  {"other", "Instruments", "other.wav"}, // not a full path: never read from the working folder
                  {"vocals", "Vocals", writeWav (t.folder.getChildFile ("vocals.wav"), 0.5).getFullPathName()}};
    shell->importSeparatedStems (done);

    const auto& tracks = store.getState().tracks;
    // Four tracks and two stems, with vocals directly after drums.
    ASSERT_EQ (tracks.size(), 6u);
    EXPECT_EQ (tracks[3].name, "Band Drums");
    EXPECT_EQ (tracks[4].name, "Band Vocals");
    EXPECT_EQ (tracks[3].type, VirodadStore::TrackState::Type::Audio);
    ASSERT_EQ (tracks[3].contentIds.size(), 1u);
    const auto* clip = store.getState().findContent (tracks[3].contentIds[0]);
    EXPECT_EQ (clip->name, "Take Drums");
    EXPECT_DOUBLE_EQ (clip->startBeat, 4.0);
    EXPECT_NEAR (clip->lengthBeats, 1.0, 1e-6) << "half a second at 120 BPM";
    // The status counts the stems that were imported, not the four that were listed.
    EXPECT_EQ (shell->getStatusLabel().getText(), "Extracted 2 stems.");
    EXPECT_EQ (store.getUndoLabels()[0], "Create stem track");
    // The first of the new tracks ends up selected.
    EXPECT_EQ (shell->getCurrentTrackIndex(), 3);
}

TEST_F (StemImport, TheSourceOfAClipIsItsFileElseItsAudioWrittenIntoTheProject)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    TempFolder t;
    const auto own = writeWav (t.folder.getChildFile ("own.wav"), 0.1);
    // 441 silent mono samples, a hundredth of a second at 44.1 kHz, which is enough for a file to
    // be written.
    auto audio = std::make_shared<juce::AudioBuffer<float>> (1, 441);
    audio->clear();

    TrackContent clip;
    clip.name = "Take";
    clip.uniqueId = 77;
    clip.sampleFilePath = own.getFullPathName();
    // An existing sample file is returned itself, without a copy.
    EXPECT_EQ (shell->resolveStemSourceFile (clip), own);

    // From here on the path names a missing file, so the audio held by the clip has to serve.
    clip.sampleFilePath = t.folder.getChildFile ("gone.wav").getFullPathName();
    EXPECT_EQ (shell->resolveStemSourceFile (clip), juce::File()) << "no audio at all";

    clip.processedAudio = audio;
    const auto rendered = shell->resolveStemSourceFile (clip);
    EXPECT_TRUE (rendered.existsAsFile());
    EXPECT_TRUE (rendered.getFileName().startsWith ("Take_Rendered")) << rendered.getFileName();

    clip.sourceAudio = audio; // the decoded source goes before the rendered audio
    // Decoded audio with a sample rate of 0 is passed over, and the rendered audio is written once
    // more.
    clip.sourceSampleRate = 0.0;
    EXPECT_TRUE (shell->resolveStemSourceFile (clip).getFileName().startsWith ("Take_Rendered"));
    clip.sourceSampleRate = 44100.0;
    const auto source = shell->resolveStemSourceFile (clip);
    EXPECT_TRUE (source.existsAsFile());
    EXPECT_TRUE (source.getFileName().startsWith ("Take_Source")) << source.getFileName();
    // Both kinds of copy go to the same folder and differ in the suffix of their names.
    EXPECT_EQ (source.getParentDirectory(), rendered.getParentDirectory());

    clip.name = {}; // an unnamed clip's copy is named by the suffix alone
    // The number is the clip's uniqueId, which still tells the file apart when there is no name.
    EXPECT_TRUE (shell->resolveStemSourceFile (clip).getFileName().startsWith ("_Source_77"));
}
