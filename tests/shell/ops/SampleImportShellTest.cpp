// Audio files onto new tracks through the shell: small imports decode at
// once, large ones behind the progress window; planned copies, unreadable
// files, cancels and the summary the user reads.

#include "Common/AudioFormats.h"
#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/SampleImportDecode.h"
#include "Common/AppLog.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// A short silent WAV padded with zeros to exactly `bytes` (readers stop at the RIFF length).
juce::File writeWav (const juce::File& file, juce::int64 bytes = 0)
{
    file.getParentDirectory().createDirectory();
    {
        // The inner scope destroys the writer, which completes the header and closes the file,
        // before the size is read below.
        juce::WavAudioFormat wav;
        // The writer owns the output stream from here on and deletes it.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 4410);
        buffer.clear();
        // 4410 frames at 44.1 kHz are 0.1 s of silence.
        w->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    // With the default of 0 the file is left at its natural size.
    if (bytes > file.getSize())
    {
        // Opening an existing file this way keeps its content, and the position is set to the end
        // so the zeros are appended. They lie past the length in the header, so the audio stays
        // 0.1 s however large the file gets.
        juce::FileOutputStream out (file);
        out.setPosition (file.getSize());
        juce::MemoryBlock zeros ((size_t) (bytes - file.getSize()), true);
        out.write (zeros.getData(), zeros.getSize());
    }
    return file;
}

constexpr juce::int64 mib = 1 << 20;

// Collects the shell's messages as title and text pairs, so no window opens and a test can compare
// exactly what the user would read.
class SampleImportShell : public VirodadTest::OpsShellFixture
{
protected:
    std::vector<std::pair<juce::String, juce::String>> messages;
    void SetUp() override
    {
        // The base call comes first because it sets up the shell that the hook is attached to.
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.emplace_back (t, m); };
    }
    size_t trackCount() const { return shell->getStore().getState().tracks.size(); }
    juce::String status() const { return shell->getStatusLabel().getText(); }
};

// The total size decides: two files of 4 MiB, 8 MiB together, still decode within the call, while
// three of 3 MiB, 9 MiB together, go behind the window.
TEST_F (SampleImportShell, SmallImportsDecodeAtOnceAndLargeOnesBehindTheWindow)
{
    const struct
    {
        std::vector<juce::int64> sizes;
        bool atOnce;
        const char* summary;
    } cases[] = {{{4 * mib, 4 * mib}, true, "Imported 2 stems"}, // exactly 8 MiB
                 {{3 * mib, 3 * mib, 3 * mib}, false, "Imported 3 stems"},
                 {{0}, true, "Imported 1 stem"}};
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.summary);
        juce::Array<juce::File> files;
        for (size_t i = 0; i < c.sizes.size(); ++i)
            files.add (writeWav (home.getChildFile ("in" + juce::String (round)).getChildFile ("0" + juce::String (i + 1) + " Stem "
                                                                                               + juce::String (i) + ".wav"),
                                 c.sizes[i]));
        ++round;
        const auto before = trackCount();
        shell->handleSampleFilesToNewTracks (files, 0.0);
        // Checked before any message is pumped: the tracks are there already exactly when the
        // import was done inside the call.
        EXPECT_EQ (trackCount() == before + c.sizes.size(), c.atOnce);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return trackCount() == before + c.sizes.size(); }));
        EXPECT_EQ (status(), c.summary);
        // Index 0 is the newest undo label.
        EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Import stems");
        const auto& state = shell->getStore().getState();
        for (size_t t = before; t < state.tracks.size(); ++t)
        {
            const auto clips = state.trackContents ((int) t);
            ASSERT_EQ (clips.size(), 1u);
            EXPECT_EQ (clips.front()->startBeat, 0.0);
            EXPECT_TRUE (juce::File (clips.front()->sampleFilePath).existsAsFile());
        }
    }
    EXPECT_TRUE (messages.empty());
    EXPECT_TRUE (shell->performUndo());
    // The rounds added 2, 3 and 1 tracks, 6 in all. One undo takes back just the last import,
    // leaving 5.
    EXPECT_EQ (trackCount(), 5u) << "one undo step per import";
}

// Copies go into one flat folder, so two sources both called "kick.wav" must not overwrite each
// other or share a file.
TEST_F (SampleImportShell, TwoFilesOfOneNameGetDistinctCopiesInTheProject)
{
    const auto a = writeWav (home.getChildFile ("a/kick.wav")), b = writeWav (home.getChildFile ("b/kick.wav"));
    shell->handleSampleFilesToNewTracks ({a, b}, 2.0);
    const auto& state = shell->getStore().getState();
    ASSERT_EQ (state.tracks.size(), 2u);
    const juce::File first (state.trackContents (0).front()->sampleFilePath), second (state.trackContents (1).front()->sampleFilePath);
    EXPECT_NE (first, second);
    EXPECT_EQ (first.getParentDirectory(), shell->getProjectStorage().getSamplesFolder());
    EXPECT_EQ (second.getParentDirectory(), first.getParentDirectory());
    EXPECT_TRUE (first.existsAsFile() && second.existsAsFile());
    EXPECT_EQ (state.trackContents (1).front()->startBeat, 2.0);

    // A later import of the same file reuses its copy.
    shell->handleSampleFilesToNewTracks ({a}, 0.0);
    // Copies are remembered by source, so the third track points at the first copy instead of a
    // new one.
    EXPECT_EQ (juce::File (shell->getStore().getState().trackContents (2).front()->sampleFilePath), first);
}

// With nothing decoded there is no track, and the same text goes to both the status line and a
// message, since the user has to be told.
TEST_F (SampleImportShell, UnreadableFilesAreCountedShownAndMakeNoTrack)
{
    const auto x = home.getChildFile ("x.wav"), y = home.getChildFile ("y.wav");
    x.replaceWithText ("not audio");
    y.replaceWithText ("nor this");
    shell->handleSampleFilesToNewTracks ({x, y}, 0.0);
    EXPECT_EQ (trackCount(), 0u);
    EXPECT_EQ (status(), "2 could not be read");
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages.front(), std::make_pair (juce::String ("Import Audio / Stems"), juce::String ("2 could not be read")));
    EXPECT_EQ (shell->getProjectStorage().getSamplesFolder().getNumberOfChildFiles (juce::File::findFiles), 0)
        << "copies that did not decode are deleted";
}

// The summary window has no parent: it opens centred on the screen, not over
// the main window.
TEST_F (SampleImportShell, TheUnreadableSummaryOpensOnItsOwnCentredOnTheScreen)
{
    // Without the hook the real window opens, which is what this test measures.
    shell->shellMessageHook = nullptr;
    shell->setBounds (0, 0, 1000, 700);
    const auto x = home.getChildFile ("x.wav");
    x.replaceWithText ("not audio");
    shell->handleSampleFilesToNewTracks ({x}, 0.0);
    juce::Component* summary = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    // The window has no parent, so it is looked for among the desktop's top-level components by
    // its title.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i)))
            if (window->getName() == "Import Audio / Stems" && window->isVisible())
                summary = window;
    ASSERT_NE (summary, nullptr);
    const auto screenCentre = desktop.getDisplays().getPrimaryDisplay()->userArea.getCentre();
    // 2 pixels allow for rounding when halving sizes. The next check needs the shell's centre to
    // be well away from the screen's, or the two placements could not be told apart.
    EXPECT_LE (summary->getBounds().getCentre().getDistanceFrom (screenCentre), 2);
    EXPECT_GT (summary->getBounds().getCentre().getDistanceFrom (shell->getScreenBounds().getCentre()), 50);
    // Ends the window's modal state, and the pumping lets the closing take effect before the
    // fixture goes.
    summary->exitModalState (0);
    VirodadTest::pumpMessages (10);
}

TEST_F (SampleImportShell, ACancelledImportPlacesWhatWasDecodedAndSaysSoInTheLog)
{
    juce::Array<Virodad::PreparedSampleImport> entries;
    for (int i = 0; i < 5; ++i)
    {
        Virodad::PreparedSampleImport e;
        // Source and audio file are the same path here, as these entries skip the copying into the
        // project.
        e.sourceFile = e.audioFile = writeWav (home.getChildFile ("Take " + juce::String (i) + ".wav")).getFullPathName();
        entries.add (std::move (e));
    }
    int reached = 0;
    juce::StringArray statuses;
    // Cancelling is asked for between files. Progress for index 0 sets `reached` to 1 and index 1
    // sets it to 2, so the check before index 2 stops the run with two files decoded and three not
    // attempted.
    Virodad::decodeSampleImports (entries, [&] { return reached == 2; },
                                  [&] (int index, int count, const juce::String& path)
                                  {
                                      reached = index + 1;
                                      statuses.add (juce::String (index) + "/" + juce::String (count) + ":" + path);
                                  });
    juce::StringArray expected;
    expected.add ("0/5:" + entries[0].sourceFile);
    expected.add ("1/5:" + entries[1].sourceFile);
    // A closing report with the full count and no path comes after a cancel too.
    expected.add ("5/5:");
    EXPECT_EQ (statuses, expected);
    EXPECT_TRUE (entries[1].decoded);
    EXPECT_FALSE (entries[2].attempted);

    // A log of this test's own: every test process shares the default one,
    // and another's rotation can move the line away before it is read.
    const auto sharedLog = Virodad::AppLog::getLogFile();
    const auto ownLog = home.getChildFile ("import-test.log");
    Virodad::AppLog::setLogFile (ownLog);
    // The final `true` says the run was cancelled. The two decoded entries are still placed, and
    // the other three are counted as cancelled.
    shell->finishSampleFilesImport (std::move (entries), 0.0, true);
    // The log file is a process-wide setting, so it is put back as soon as the import has written
    // its line.
    Virodad::AppLog::setLogFile (sharedLog);
    EXPECT_EQ (trackCount(), 2u);
    EXPECT_EQ (status(), "Imported 2 stems; 3 cancelled");
    EXPECT_TRUE (messages.empty());
    EXPECT_TRUE (ownLog.loadFileAsString().contains ("Stem import: Imported 2 stems; 3 cancelled (cancelled by the user)"));
}

// The counts are imported, skipped, unreadable and cancelled. A count of zero leaves its part out,
// and four zeros give a sentence of their own.
TEST (StemImportSummary, PartsComeInOrderJoinedBySemicolons)
{
    EXPECT_EQ (Virodad::stemImportSummary (3, 1, 1, 0), "Imported 3 stems; 1 skipped (track limit reached); 1 could not be read");
    EXPECT_EQ (Virodad::stemImportSummary (0, 0, 0, 2), "2 cancelled");
    EXPECT_EQ (Virodad::stemImportSummary (0, 0, 0, 0), "No audio files were imported");
    EXPECT_EQ (Virodad::stemImportSummary (1, 0, 0, 0), "Imported 1 stem");
}
} // namespace

namespace
{
// A WAV cut short after a header that claims `claimedFrames` of 16-bit mono.
juce::File writeWavClaiming (const juce::File& file, juce::uint32 claimedFrames, int framesPresent)
{
    juce::MemoryOutputStream out;
    // Two bytes per mono 16-bit frame. The largest claim used here, 0x3ffffff0 frames, gives
    // 0x7fffffe0 bytes, which still fits 32 bits.
    const auto dataBytes = claimedFrames * 2u;
    out.write ("RIFF", 4);
    // The RIFF length counts what follows this field: 36 bytes of header plus the claimed data.
    out.writeInt ((int) (36u + dataBytes));
    out.write ("WAVEfmt ", 8);
    // A 16-byte format block for PCM: format 1, one channel, 44100 Hz, 88200 bytes per second, 2
    // bytes per frame, 16 bits.
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (44100);
    out.writeInt (88200);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    // Writes the frames really present, whatever the header claims.
    for (int i = 0; i < framesPresent; ++i)
        out.writeShort ((short) 1000);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}
} // namespace

// A damaged header must not turn a few bytes into gigabytes: a PCM file
// decodes at most what its bytes hold.
TEST (SampleImportDecode, AHeaderClaimingMoreThanTheFileHoldsDecodesOnlyWhatIsThere)
{
    const juce::TemporaryFile temp (".wav");
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    const struct
    {
        juce::uint32 claimed;
        int present;
        int expected;
    } cases[] = {{100, 100, 100}, {0x3ffffff0u, 50, 50}, {1000, 10, 10}};
    for (const auto& c : cases)
    {
        // Every case overwrites the same temporary file.
        writeWavClaiming (temp.getFile(), c.claimed, c.present);
        const auto loaded = Virodad::loadAudioFileIntoBuffer (formats, temp.getFile().getFullPathName());
        // At most the file's bytes as frames (its 44-byte header counts too).
        EXPECT_LE (loaded.buffer.getNumSamples(), (int) (temp.getFile().getSize() / 2)) << c.claimed;
        // With 50 frames present the file has 44 + 100 = 144 bytes, so any length from 50 to 72
        // frames passes, far from the billion or so the header claims.
        EXPECT_GE (loaded.buffer.getNumSamples(), c.expected) << c.claimed;
        if (loaded.buffer.getNumSamples() > 0)
        {
            // The stored 1000 read as a float is about 0.0305, which shows that real frames were
            // decoded and not just silence.
            EXPECT_NEAR (loaded.buffer.getSample (0, 0), 1000.0f / 32768.0f, 1.0e-4f);
        }
    }
}

#include "arrangement/view/TracksArrangementPanel.h"

namespace
{
// The arrangement's gesture for several files at a beat reaches the same import.
TEST_F (SampleImportShell, TheArrangementsFilesAtABeatBecomeNewTracksThroughTheImport)
{
    const auto a = writeWav (home.getChildFile ("bass.wav")), b = writeWav (home.getChildFile ("keys.wav"));
    // Sent as the panel's own intent, so the route from the arrangement to the shell's import is
    // tested too.
    shell->getArrangementPanel().sendIntent (Virodad::Arrangement::DropSampleFilesAsTracksIntent{{a, b}, 4.0});
    const auto& state = shell->getStore().getState();
    ASSERT_EQ (state.tracks.size(), 2u);
    for (int t = 0; t < 2; ++t)
    {
        ASSERT_EQ (state.trackContents (t).size(), 1u);
        EXPECT_EQ (state.trackContents (t).front()->startBeat, 4.0);
    }
    EXPECT_EQ (status(), "Imported 2 stems");
}
} // namespace

#include "shell/ProjectLifecycleController.h"
#include "store/actions/ClipActions.h"
#include "sync/StateStoreProjectPersistence.h"

namespace
{
// The browser's project samples are this project's: written takes show at
// once, a new project starts empty (its copies forgotten), and an opened
// project's clip files are copied in and listed.
TEST_F (SampleImportShell, TheBrowsersProjectSamplesFollowTheProject)
{
    const auto listed = [this] { return shell->getBrowserPanel().getProjectSamplesModel()->samples; };
    const auto outside = writeWav (home.getChildFile ("elsewhere/loop.wav"));
    addTrack (VirodadStore::TrackState::Type::Audio);
    VirodadStore::CreateContentAction create;
    create.type = 1;
    create.lengthBeats = 4.0;
    create.sampleFilePath = outside.getFullPathName();
    create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    shell->getStore().dispatch (create);
    // Saved while the clip still points at the outside file, so opening it later has to copy that
    // file in.
    const auto saved = home.getChildFile ("with-loop.kelv");
    ASSERT_TRUE (VirodadStore::StateStoreProjectPersistence::saveProject (saved, shell->getStore().getState(), engine,
                                                                         nullptr).wasOk());

    juce::AudioBuffer<float> take (1, 480);
    take.clear();
    const auto written = shell->getProjectSampleFiles().writeProjectSampleFile ("Take", take, 48000.0, 16);
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (listed(), std::vector<juce::File> ({written}));
    // The written file was listed already, so registering it again must not add a second entry.
    shell->getProjectSampleFiles().registerProjectSampleFile (written);
    EXPECT_EQ (listed().size(), 1u) << "a file is listed once";
    // The away path is used only as a key for the lookup after the new project and need not exist.
    shell->getProjectSampleFiles().rememberCopy ("/away/kick.wav", written);

    shell->getProjectController().newProject();
    VirodadTest::pumpMessages (5);
    EXPECT_TRUE (listed().empty());
    EXPECT_EQ (shell->getProjectSampleFiles().knownCopyOf ("/away/kick.wav"), juce::File());

    shell->getProjectController().startProjectLoad (Virodad::ProjectLifecycleController::openRequestFor (saved));
    // Loading goes on after the call returns, so this waits for both the end of the load and a
    // filled list, for up to 20 s.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return !shell->getProjectController().isLoading() && !listed().empty(); }, 20000));
    ASSERT_EQ (listed().size(), 1u);
    const auto copy = listed().front();
    EXPECT_EQ (copy.getParentDirectory(), shell->getProjectStorage().getSamplesFolder());
    EXPECT_TRUE (copy.getFileName().startsWith ("loop")) << copy.getFullPathName();
    // The load also records which outside file the copy came from, so importing that file later
    // can reuse it.
    EXPECT_EQ (shell->getProjectSampleFiles().knownCopyOf (outside.getFullPathName()), copy);
}

// A replacement brings either a file or audio in memory. Both end as a file in the samples folder
// that the clip points at.
TEST_F (SampleImportShell, AClipsSourceIsReplacedFromAnOutsideFileOrFromAudioAsOneStep)
{
    addTrack (VirodadStore::TrackState::Type::Audio);
    auto& store = shell->getStore();
    const auto original = writeWav (home.getChildFile ("first.wav"));
    VirodadStore::CreateContentAction create;
    create.type = 1;
    create.lengthBeats = 4.0;
    create.sampleFilePath = original.getFullPathName();
    // The id is reserved before the dispatch so the test can find this clip afterwards.
    create.contentId = store.nextEntityId();
    create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    store.dispatch (create);
    const auto id = create.contentId;
    // Looks the clip up at each call, since the source changes with every replacement.
    const auto source = [&] { return store.getState().findContent (id)->sampleFilePath; };
    const auto listed = [this] { return shell->getBrowserPanel().getProjectSamplesModel()->samples; };

    // An outside file is copied into "Samples" and becomes the source, renamed with the clip.
    const auto outside = writeWav (home.getChildFile ("elsewhere/vocal take.wav"));
    const auto steps = store.getUndoLabels().size();
    Virodad::SampleSourceReplacement fromFile;
    fromFile.contentId = id;
    fromFile.sourceFile = outside.getFullPathName();
    fromFile.sampleRate = 44100.0;
    fromFile.lengthSeconds = 0.1;
    fromFile.clipName = "Vocal";
    fromFile.renameClip = true;
    shell->replaceSampleSource (fromFile);
    const juce::File copy (source());
    EXPECT_EQ (copy.getParentDirectory(), shell->getProjectStorage().getSamplesFolder());
    EXPECT_EQ (store.getState().findContent (id)->name, "Vocal");
    ASSERT_EQ (store.getUndoLabels().size(), steps + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Replace sample source");
    EXPECT_EQ (listed(), std::vector<juce::File> ({copy}));
    EXPECT_EQ (shell->importSampleIntoProject (outside), copy) << "the copy is made once";

    // Audio without a file is written into "Samples" as the clip's source.
    auto audio = std::make_shared<juce::AudioBuffer<float>> (1, 4800);
    audio->clear();
    Virodad::SampleSourceReplacement fromAudio;
    fromAudio.contentId = id;
    fromAudio.audio = audio;
    fromAudio.sampleRate = 48000.0;
    fromAudio.clipName = "Pasted";
    shell->replaceSampleSource (fromAudio);
    const juce::File written (source());
    // The file name is built from the clip name, the clip id and the counter. Without a rename
    // request the clip keeps the name it had.
    EXPECT_TRUE (written.getFileName().startsWith ("Pasted_" + juce::String (id) + "_r")) << written.getFileName();
    EXPECT_EQ (store.getState().findContent (id)->name, "Vocal") << "no rename asked";

    // Void requests change nothing.
    const auto before = store.getUndoLabels().size();
    // Each valid request is spoiled in two ways: its source is made unusable, by a file that does
    // not exist or a sample rate of 0, and its clip id is set to 0, which matches no clip.
    for (auto request : {fromFile, fromAudio})
    {
        auto missing = request;
        missing.sourceFile = request.sourceFile.isNotEmpty() ? home.getChildFile ("gone.wav").getFullPathName() : juce::String();
        missing.sampleRate = request.sourceFile.isNotEmpty() ? 44100.0 : 0.0;
        shell->replaceSampleSource (missing);
        auto noClip = request;
        noClip.contentId = 0;
        shell->replaceSampleSource (noClip);
    }
    // Neither a new undo step nor a changed source may remain from the four requests.
    EXPECT_EQ (store.getUndoLabels().size(), before);
    EXPECT_EQ (juce::File (source()), written);

    // The maps go with the project: no copy is known and the browser lists none.
    shell->clearProjectSampleMaps();
    EXPECT_TRUE (listed().empty());
    EXPECT_EQ (shell->getProjectSampleFiles().knownCopyOf (outside.getFullPathName()), juce::File());
    // The list is rebuilt from the files that clips use. The earlier copy of the outside file is
    // no longer any clip's source, so just the written one returns.
    shell->refreshProjectBrowserLists();
    EXPECT_EQ (listed(), std::vector<juce::File> ({written})) << "the clip's file is listed again";
}
} // namespace
