// Drags over the arrangement as the framework delivers them: the panel, the
// track-info column and the lanes as drag-and-drop targets, the lanes as a
// file-drop target. What each drop sends, what a hover shows and how it looks.

#include "arrangement/view/TracksArrangementPanel.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <variant>

namespace
{
namespace Arr = Virodad::Arrangement;

// The folder is built from the compile-time VIRODAD_SOURCE_DIR, so the golden image is found
// whatever directory the test program is started from.
juce::File goldenFolder() { return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden"); }

// Cuts after the last slash and works on plain text, so a made-up path such as "/lib/kick.wav"
// gives "kick.wav". A string without a slash comes back whole.
juce::String fileName (const juce::String& path) { return path.fromLastOccurrenceOf ("/", false, false); }

// Every drop intent the panel sent, as text.
struct DropRecorder
{
    // One entry per intent, in the order of sending. Entries pile up until take() empties them, so
    // a step that leaves its text behind would show up in the next comparison.
    juce::StringArray lines;
    // The expected strings rely on how JUCE prints a double: 13.0 becomes "13", while 0.5 stays
    // "0.5". Indexes, ids and beats go through here, so they read alike.
    static juce::String n (double v) { return juce::String (v); }
    void add (const juce::String& s) { lines.add (s); }

    void record (const Arr::InsertTrackWithSampleIntent& x) { add ("insertSample " + fileName (x.filePath) + " at " + n (x.insertIndex)); }
    void record (const Arr::InsertTrackWithCloudSampleIntent& x) { add ("insertCloud " + x.key + " at " + n (x.insertIndex)); }
    void record (const Arr::DropSampleAsTrackIntent& x) { add ("sampleAsTrack " + fileName (x.filePath) + " " + x.name); }
    void record (const Arr::DropSampleAsSamplerTrackIntent& x) { add ("sampleAsSamplerTrack " + fileName (x.filePath)); }
    void record (const Arr::DropCloudSampleAsTrackIntent& x) { add ("cloudAsTrack " + x.key); }
    void record (const Arr::DropCloudSampleAsSamplerTrackIntent& x) { add ("cloudAsSamplerTrack " + x.key); }
    // The content id shows that the clip under the pointer was found: 4242 is the one the fixture
    // puts on row 1. The plain track-and-beat variant below is what the same row sends beside the
    // clip.
    void record (const Arr::DropSampleOnClipIntent& x) { add ("sampleOnClip " + n (x.trackIndex) + " clip " + n ((double) x.contentId)); }
    void record (const Arr::DropCloudSampleOnClipIntent& x) { add ("cloudOnClip " + n (x.trackIndex) + " clip " + n ((double) x.contentId)); }
    void record (const Arr::DropSampleOnTrackIntent& x) { add ("sampleAtBeat " + n (x.trackIndex) + " at " + n (x.beat)); }
    void record (const Arr::DropCloudSampleAtBeatIntent& x) { add ("cloudAtBeat " + n (x.trackIndex) + " " + x.key + " at " + n (x.beat)); }
    void record (const Arr::DropSampleOnAudioTrackIntent& x) { add ("sampleOnAudioTrack " + n (x.trackIndex)); }
    void record (const Arr::DropSampleOnInstrumentIntent& x) { add ("sampleOnInstrument " + n (x.trackIndex)); }
    void record (const Arr::DropCloudSampleOnInstrumentIntent& x) { add ("cloudOnInstrument " + n (x.trackIndex)); }
    // The field is written as it comes, without fileName(). The cases expect the payload's display
    // name here: "kick" for the kick sample, "Take 1" for the recorder take.
    void record (const Arr::SampleDropRejectedIntent& x) { add ("sampleRefused " + x.filePath); }
    void record (const Arr::InstrumentDropRejectedIntent& x) { add ("instrumentRefused " + x.name); }
    void record (const Arr::InsertTrackWithInstrumentIntent& x) { add ("insertInstrument " + x.path + " at " + n (x.insertIndex) + " uid " + n (x.uid)); }
    void record (const Arr::DropInstrumentOnTrackIntent& x) { add ("replaceInstrument " + n (x.trackIndex) + " preset " + n (x.presetIndex)); }
    void record (const Arr::DropInstrumentAsTrackIntent& x) { add ("instrumentAsTrack " + x.path + " " + x.name); }
    void record (const Arr::DropEffectOnTrackIntent& x) { add ("effect " + n (x.trackIndex) + " " + x.name); }
    void record (const Arr::DropMidiEffectOnTrackIntent& x) { add ("midiEffect " + n (x.trackIndex)); }
    void record (const Arr::DropMidiFileOnTrackIntent& x) { add ("midiOnTrack " + n (x.trackIndex) + " at " + n (x.beat)); }
    // Names are joined in the order the intent holds them, so the comparison checks the order of
    // the files as well as the set. Folders are cut off because the scratch folder's path differs
    // between runs.
    void record (const Arr::DropMidiFilesAsTracksIntent& x)
    {
        juce::StringArray names;
        for (const auto& p : x.filePaths)
            names.add (fileName (p));
        add ("midiAsTracks " + names.joinIntoString (",") + " at " + n (x.beat));
    }
    void record (const Arr::DropClipPathOnTrackIntent& x) { add ("projectClip " + n (x.trackIndex) + " " + x.name + " at " + n (x.beat)); }
    void record (const Arr::DropTrackPresetIntent& x) { add ("preset " + n (x.trackIndex) + " id " + n ((double) x.trackId)); }
    void record (const Arr::AddTrackFromPresetIntent& x) { add ("presetAsTrack " + x.presetFile.getFileName()); }
    void record (const Arr::AddOrSelectTrackIntent& x) { add ("chatTrack " + n ((double) x.trackId) + " " + x.name + " " + x.trackType); }
    void record (const Arr::MoveProjectClipToTrackIntent& x) { add ("chatClip " + n ((double) x.contentId) + " to " + n (x.trackIndex) + " at " + n (x.beat)); }
    // The excerpt's two ends are recorded even when the payload names no excerpt. The cases expect
    // -1 -1 then, and also when the payload has a selStart but no selEnd.
    void record (const Arr::PlaceRecorderTakeIntent& x)
    {
        add ("take " + n ((double) x.takeId) + " on " + n (x.trackIndex) + " at " + n (x.beat) + " " + n (x.excerptStart) + " "
             + n (x.excerptEnd));
    }
    void record (const Arr::DropGeneratedMidiClipIntent& x) { add ("generated " + n (x.trackIndex) + " length " + n (x.lengthBeats)); }
    void record (const Arr::DropHarmonyChordClipIntent& x) { add ("chord " + n (x.trackIndex) + " length " + n (x.lengthBeats)); }
    void record (const Arr::DropSampleToNewTrackAtBeatIntent& x) { add ("audioFile " + fileName (x.filePath) + " at " + n (x.beat)); }
    void record (const Arr::DropSampleFilesAsTracksIntent& x)
    {
        juce::StringArray names;
        for (const auto& f : x.files)
            names.add (f.getFileName());
        add ("audioFiles " + names.joinIntoString (",") + " at " + n (x.beat));
    }
    void record (const Arr::DropClipFileAsTrackIntent& x) { add ("clipFile " + x.file.getFileName() + " at " + n (x.beat)); }
    // std::visit needs a call for each alternative of the intent variant. Overload resolution
    // prefers the exact non-template overloads above, so this one takes just the types without
    // their own. An unexpected intent then reads "other" and fails the comparison instead of
    // passing unseen.
    template <typename Other>
    void record (const Other&) { add ("other"); }

    // Reading also clears, so each call reports what was sent since the previous one. Nothing sent
    // gives an empty string, and several intents from one drop are joined, as in "audioFiles ... ;
    // midiAsTracks ... ; clipFile ...".
    juce::String take()
    {
        const auto s = lines.joinIntoString ("; ");
        lines.clear();
        return s;
    }
};

// Four rows unlike the program's own ids: an instrument, an audio track with
// a clip over beats 4..8, drums and a bus; the master row last. Rows are
// 45 px with 2 px gaps, so the rows end at y 235 (the master row's included).
struct DropPanel : public ::testing::Test
{
    TracksArrangementPanel panel;
    DropRecorder recorder;
    // The panel asks for this through a callback that reads the member at call time, so a test can
    // change the row's instrument between two drops without building the panel again.
    juce::String instrumentId = "sampler";
    // Named as the component the drags start from. SourceDetails refers to it without owning it,
    // so it lives in the fixture and outlasts the drags.
    juce::Component source;
    // TemporaryFile picks a unique path and creates nothing there. SetUp makes a directory of it,
    // and the test files go inside.
    juce::TemporaryFile scratch{"drops"};

    void SetUp() override
    {
        // The palette is shared by the whole process. Starting from its defaults keeps colours set
        // by an earlier test out of the pixel checks and the golden image.
        ThemePalette::resetToDefaultsForTesting();
        panel.setBounds (0, 0, 1000, 600);
        std::vector<TracksArrangementPanel::TrackRow> rows (4);
        const int kinds[]{0, 1, 2, 3};
        for (int i = 0; i < 4; ++i)
        {
            // Ids run 9001, 9018, 9035, 9052, far from the row indexes, so mixing up id and index
            // shows. The preset drop on row 2, for example, must report id 9035.
            rows[(size_t) i].trackId = 9001 + 17 * i;
            rows[(size_t) i].kind = kinds[i];
            rows[(size_t) i].name = "Row " + juce::String (i);
            rows[(size_t) i].colour = juce::Colours::slategrey;
        }
        panel.setTrackRows (rows);
        TrackLaneComponent::ClipVM clip;
        clip.contentId = clip.sourceContentId = 4242;
        clip.kind = TrackLaneComponent::audioKind;
        // At the 20 px per beat these tests use, the clip covers x 80 to 160 on row 1. A drop at x
        // 100 is beat 5 and hits it; x 250 lies well past its end.
        clip.startBeat = 4.0;
        clip.lengthBeats = 4.0;
        clip.name = "Loop";
        panel.setTrackClips (1, {clip}, 7);
        // With whole-beat snapping, x 130 is beat 6.5 and is expected as 7, and x 251 is beat
        // 12.55 and is expected as 13. The beats in the expected texts depend on this.
        panel.setGridSnapBeats (1.0);
        // The generic lambda hands the variant's current alternative to the matching record()
        // overload. It captures the fixture, which owns both the panel and the recorder.
        panel.onIntent = [this] (const Arr::ArrangementIntent& i) { std::visit ([this] (const auto& x) { recorder.record (x); }, i); };
        panel.getTrackInstrumentId = [this] (int) { return instrumentId; };
        scratch.getFile().createDirectory();
    }
    // The directory has to go before the TemporaryFile member is destroyed, because that
    // destructor uses a plain delete, which fails on a directory that still holds files.
    void TearDown() override { scratch.getFile().deleteRecursively(); }

    // The casts are to references, so content that stopped being a drop target would throw
    // std::bad_cast and fail the test at once instead of handing on a null pointer.
    juce::DragAndDropTarget& lanes() { return dynamic_cast<juce::DragAndDropTarget&> (panel.getLanesContent()); }
    juce::DragAndDropTarget& info() { return dynamic_cast<juce::DragAndDropTarget&> (panel.getInfoContent()); }
    juce::FileDragAndDropTarget& laneFiles() { return dynamic_cast<juce::FileDragAndDropTarget&> (panel.getLanesContent()); }
    // Builds what JUCE hands to a drop target: the parsed payload and a position in that target's
    // own coordinates. A point for lanes() therefore counts from the lanes' content, and one for
    // the panel from the panel's corner.
    juce::DragAndDropTarget::SourceDetails details (const juce::String& json, juce::Point<int> at)
    {
        return juce::DragAndDropTarget::SourceDetails (juce::JSON::parse (json), &source, at);
    }
    // Renders into a cleared off-screen image, so no window is needed and two paints of the same
    // state can be compared pixel by pixel.
    juce::Image paint()
    {
        juce::Image image (juce::Image::RGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        return image;
    }
    // One note from beat 0 to lastBeat, at 480 ticks per quarter note: 9.5 beats puts the note-off
    // at tick 4560. The output stream is closed on return, so the file is complete before a test
    // drags it.
    juce::File writeMidi (const juce::String& name, double lastBeat)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), lastBeat * 480.0);
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        const auto file = scratch.getFile().getChildFile (name);
        juce::FileOutputStream out (file);
        midi.writeTo (out);
        return file;
    }
    // Silent mono 16-bit audio at 8 kHz: 3 seconds are 24000 samples. The writer owns the stream
    // and finishes the WAV header when it is destroyed at the end of the function, so the length
    // can be read afterwards.
    juce::File writeWav (const juce::String& name, double seconds)
    {
        const auto file = scratch.getFile().getChildFile (name);
        juce::AudioBuffer<float> buffer (1, (int) (seconds * 8000.0));
        buffer.clear();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 8000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }
};

// Payloads shared by the tests. The sample leaves out presetIndex and uid, while the instrument's
// 3 and 11 come back in the intents as "preset 3" and "uid 11", which shows they are carried
// through.
const char* const sample = R"({"type":"browser_sample","path":"/lib/kick.wav","name":"kick"})";
const char* const cloud = R"({"type":"cloud_sample","key":"cloud/snare","name":"snare"})";
const char* const instrument = R"({"type":"instrument","path":"internal-instrument:synth","name":"Synth","presetIndex":3,"uid":11})";
} // namespace

TEST (PanelDragPayload, AcceptsTheKnownTypesWithWhatTheyNeed)
{
    struct Case
    {
        const char* json;
        bool accepted;
        const char* type, *path;
    };
    // Refusal has several causes here: a cloud sample without its key, an empty path, an unknown
    // type, an array where an object is needed, and no type at all. Takes, chat tracks and chord
    // clips are accepted without a path and report it as empty.
    const Case cases[]{
        {sample, true, "browser_sample", "/lib/kick.wav"},
        {cloud, true, "cloud_sample", "cloud/snare"},
        {R"({"type":"cloud_sample","path":"/lib/kick.wav"})", false, "", ""}, // a cloud sample is named by its key
        {R"({"type":"browser_midi","path":""})", false, "", ""},
        {R"({"type":"recorder_take","documentId":3})", true, "recorder_take", ""},
        {R"({"type":"chat_track","trackId":5})", true, "chat_track", ""},
        {R"({"type":"harmony_chord_clip"})", true, "harmony_chord_clip", ""},
        {R"({"type":"sample","path":"/lib/kick.wav"})", false, "", ""},
        {R"(["browser_sample"])", false, "", ""},
        {R"({"path":"/lib/kick.wav"})", false, "", ""},
    };
    for (const auto& c : cases)
    {
        // The outputs start with values no case would produce. A refused payload must leave type
        // and path at "unchanged", and an accepted one must overwrite 99 and 7 with the defaults
        // -1 and 0, so a field that is not written shows.
        juce::String path = "unchanged", name, type = "unchanged", presetName;
        int presetIndex = 99, uid = 7;
        EXPECT_EQ (TracksArrangementPanel::parseDragPayload (juce::JSON::parse (c.json), path, name, type, presetIndex,
                                                             presetName, &uid),
                   c.accepted)
            << c.json;
        EXPECT_EQ (type, c.accepted ? juce::String (c.type) : juce::String ("unchanged")) << c.json;
        EXPECT_EQ (path, c.accepted ? juce::String (c.path) : juce::String ("unchanged")) << c.json;
        if (c.accepted)
        {
            EXPECT_EQ (presetIndex, -1) << "the default";
            EXPECT_EQ (uid, 0);
        }
    }
    // The loop sees just the defaults for the two numbers, so a payload that does set them is
    // parsed separately.
    juce::String path, name, type, presetName;
    int presetIndex = 0, uid = 0;
    ASSERT_TRUE (TracksArrangementPanel::parseDragPayload (juce::JSON::parse (instrument), path, name, type, presetIndex,
                                                           presetName, &uid));
    EXPECT_EQ (name, juce::String ("Synth"));
    EXPECT_EQ (presetIndex, 3);
    EXPECT_EQ (uid, 11);
}

// Each drop through the target the framework would pick, in that target's coordinates.
TEST_F (DropPanel, EachDropSendsTheIntentOfItsTypeAndPlace)
{
    enum Where
    {
        lanesAt,
        infoAt,
        panelAt
    };
    // What is sent and whether the drop is taken are separate. A refusal that tells the user sends
    // a "Refused" intent and still counts as not taken; a payload the place has no use for sends
    // nothing and is not taken either.
    struct Case
    {
        Where where;
        int x, y;
        const char* json;
        const char* sent;
        bool taken;
    };
    // The rows end at y 235, so 260 lies 25 px into the free space below them.
    const int below = 260;
    // Row tops are at y 0, 47, 94, 141 and 188. So y 20, 67, 116 and 163 fall in the middle of
    // rows 0 to 3, and 205 in the master row. The 8 px at a row's edge insert instead: y 40 is 5
    // px above row 0's bottom and gives index 1, y 2 gives index 0, and y 90 gives index 2.
    const Case cases[]{
        // samples: an insertion zone first, then below the rows, a clip, the track, an instrument
        {lanesAt, 250, 40, sample, "insertSample kick.wav at 1", true},
        {lanesAt, 250, 2, sample, "insertSample kick.wav at 0", true},
        {lanesAt, 250, below, sample, "sampleAsTrack kick.wav kick", true},
        {infoAt, 50, below, sample, "sampleAsSamplerTrack kick.wav", true},
        {lanesAt, 100, 67, sample, "sampleOnClip 1 clip 4242", true},
        {lanesAt, 251, 67, sample, "sampleAtBeat 1 at 13", true},
        {infoAt, 50, 67, sample, "sampleOnAudioTrack 1", true},
        {lanesAt, 250, 20, sample, "sampleOnInstrument 0", true},
        {lanesAt, 250, 116, sample, "sampleRefused kick", false},
        {lanesAt, 250, 205, sample, "insertSample kick.wav at 4", true}, // a master row shown last inserts at the end
        {lanesAt, 100, 67, cloud, "cloudOnClip 1 clip 4242", true},
        {lanesAt, 250, 67, cloud, "cloudAtBeat 1 cloud/snare at 13", true},
        {lanesAt, 250, below, cloud, "cloudAsTrack cloud/snare", true},
        {infoAt, 50, below, cloud, "cloudAsSamplerTrack cloud/snare", true},
        // instruments
        {lanesAt, 250, 90, instrument, "insertInstrument internal-instrument:synth at 2 uid 11", true},
        {lanesAt, 250, 20, instrument, "replaceInstrument 0 preset 3", true},
        {lanesAt, 250, 116, instrument, "instrumentRefused Synth", false},
        {infoAt, 50, below, instrument, "instrumentAsTrack internal-instrument:synth Synth", true},
        // effects
        {lanesAt, 250, 163, R"({"type":"effect","path":"internal-effect:delay","name":"Delay"})", "effect 3 Delay", true},
        {lanesAt, 250, 205, R"({"type":"effect","path":"internal-effect:delay","name":"Delay"})", "", false},
        {lanesAt, 250, 67, R"({"type":"midi-effect","path":"internal-midi-effect:arp"})", "", false},
        {infoAt, 50, 20, R"({"type":"midi-effect","path":"internal-midi-effect:arp"})", "midiEffect 0", true},
        // MIDI files, project clips and presets
        {lanesAt, 130, below, R"({"type":"browser_midi","path":"/lib/riff.mid"})", "midiAsTracks riff.mid at 7", true},
        {lanesAt, 130, 20, R"({"type":"browser_midi","path":"/lib/riff.mid"})", "midiOnTrack 0 at 7", true},
        {lanesAt, 130, 116, R"({"type":"browser_midi","path":"/lib/riff.mid"})", "", false},
        {lanesAt, 130, 116, R"({"type":"project_clip","path":"/p/clips/beat.kelvclip","name":"Beat"})", "projectClip 2 Beat at 7", true},
        {lanesAt, 130, below, R"({"type":"project_clip","path":"/p/clips/beat.kelvclip","name":"Beat"})", "", false},
        {infoAt, 50, 116, R"({"type":"browser_track_preset","path":"/presets/Pad.kelvpreset"})", "preset 2 id 9035", true},
        {infoAt, 50, below, R"({"type":"browser_track_preset","path":"/presets/Pad.kelvpreset"})", "presetAsTrack Pad.kelvpreset", true},
        // recorder takes, chat and chord payloads
        {lanesAt, 130, 67, R"({"type":"recorder_take","documentId":31,"selStart":0.5})", "take 31 on 1 at 7 -1 -1", true},
        {lanesAt, 130, 67, R"({"type":"recorder_take","documentId":31,"selStart":0.5,"selEnd":1.5})", "take 31 on 1 at 7 0.5 1.5", true},
        {lanesAt, 130, 20, R"({"type":"recorder_take","documentId":31,"name":"Take 1"})", "sampleRefused Take 1", false},
        {lanesAt, 130, below, R"({"type":"recorder_take","documentId":31})", "take 31 on -1 at 7 -1 -1", true},
        {infoAt, 50, 67, R"({"type":"recorder_take","documentId":31})", "", false}, // no beat in the column
        {lanesAt, 130, 116, R"({"type":"chat_clip","contentId":77})", "chatClip 77 to 2 at 7", true},
        {lanesAt, 130, 116, R"({"type":"chat_clip","contentId":0})", "", false},
        {panelAt, 3, 3, R"({"type":"chat_track","trackId":55,"name":"Lead","trackType":"instrument"})", "chatTrack 55 Lead instrument", true},
        {panelAt, 3, 3, sample, "", false}, // outside both viewports
        {lanesAt, 130, 20, R"({"type":"chat_generated_midi_clip","notes":[],"lengthBeats":6})", "generated 0 length 6", true},
        {lanesAt, 130, 116, R"({"type":"harmony_chord_clip","notes":[]})", "", false}, // drums
    };
    for (const auto& c : cases)
    {
        // The same details serve both calls below, so the text sent and the returned flag describe
        // one and the same drop.
        const auto d = details (c.json, {c.x, c.y});
        if (c.where == lanesAt)
            lanes().itemDropped (d);
        else if (c.where == infoAt)
            info().itemDropped (d);
        else
            panel.itemDropped (d);
        EXPECT_EQ (recorder.take(), juce::String (c.sent)) << c.json << " at " << c.x << "," << c.y;
        const auto origin = c.where == lanesAt  ? TracksArrangementPanel::DropOrigin::Lanes
                            : c.where == infoAt ? TracksArrangementPanel::DropOrigin::TrackInfo
                                                : TracksArrangementPanel::DropOrigin::Panel;
        // itemDropped returns nothing, so the drop is run a second time through handleItemDrop to
        // read its result. The origin has to name the same place as the first call, since lanes
        // and column answer differently to the same payload.
        EXPECT_EQ (panel.handleItemDrop (d, origin), c.taken) << c.json << " at " << c.x << "," << c.y;
        // Throws away what the second run sent; otherwise it would be joined to the next case's
        // text.
        recorder.take();
    }

    // A sample over an instrument that is neither sampler nor slicer is refused.
    instrumentId = "synth";
    // The same point gave "sampleOnInstrument 0" while the row's instrument was "sampler", so the
    // instrument id alone decides between loading and refusing.
    lanes().itemDropped (details (sample, {250, 20}));
    EXPECT_EQ (recorder.take(), juce::String ("sampleRefused kick"));
}

// A drop on the panel itself comes in panel coordinates. It has to be moved into the viewport
// under the point, scroll offset included, before rows and beats are looked up.
TEST_F (DropPanel, PanelDropsReadTheViewportUnderThePoint)
{
    auto& viewport = panel.getLanesViewport();
    const auto origin = viewport.getPosition();
    panel.itemDropped (details (sample, origin + juce::Point<int> (251, 67)));
    EXPECT_EQ (recorder.take(), juce::String ("sampleAtBeat 1 at 13"));
    // Scrolled down by 47 px the audio row sits where the instrument row was.
    panel.getLanesContent().setSize (panel.getLanesContent().getWidth(), 1200);
    // A viewport limits its position to what its content leaves to scroll, so the content is made
    // 1200 px high first. Then y 20 in the view is y 47 + 20 = 67 in the content, which is row 1
    // again, and the same intent is expected.
    viewport.setViewPosition (0, 47);
    panel.itemDropped (details (sample, origin + juce::Point<int> (251, 20)));
    EXPECT_EQ (recorder.take(), juce::String ("sampleAtBeat 1 at 13"));
}

TEST_F (DropPanel, HoverShowsOneTargetAtATimeAndExitClearsIt)
{
    // A reference to the panel's live state, not a snapshot, so each check below reads what the
    // latest move left there. Lanes and column write to the same state.
    const auto& hover = panel.getDragHover();
    lanes().itemDragEnter (details (sample, {250, 20}));
    EXPECT_TRUE (hover.samplerLoadTargetVisible);
    EXPECT_EQ (hover.samplerLoadTargetTrack, 0);
    EXPECT_EQ (hover.samplerLoadTargetLabel, juce::String ("Load sample into Sampler"));
    EXPECT_FALSE (hover.insertLineVisible);

    // Row 0 ends at y 45, so y 40 is 5 px from its bottom and the insertion zone wins over the
    // instrument below the pointer. The line for index 1 is drawn at y 47, the top of row 1.
    lanes().itemDragMove (details (sample, {250, 40}));
    EXPECT_FALSE (hover.samplerLoadTargetVisible) << "within 8 px of the row's bottom: the insertion line instead";
    EXPECT_TRUE (hover.insertLineVisible);
    EXPECT_EQ (hover.insertLineIndex, 1);
    EXPECT_EQ (panel.insertionLineY (1), 47);

    lanes().itemDragMove (details (sample, {250, 260}));
    EXPECT_TRUE (hover.newTrackHintVisible);
    EXPECT_EQ (hover.newTrackHintType, juce::String ("browser_sample"));
    // The flag picks the column's wording. It agrees with the drops: a sample below the rows makes
    // a sampler track from the column and an audio track from the lanes.
    EXPECT_EQ (TracksArrangementPanel::newTrackDropHintText (hover.newTrackHintType, true), juce::String ("Drop to create SAMPLER track"));
    EXPECT_EQ (TracksArrangementPanel::newTrackDropHintText (hover.newTrackHintType, false), juce::String ("Drop to create Audio track"));

    // The payload changes with no exit in between, so the move itself has to take down the
    // new-track hint left by the sample.
    lanes().itemDragMove (details (R"({"type":"midi-effect","path":"internal-midi-effect:arp"})", {250, 67}));
    EXPECT_FALSE (hover.effectTargetVisible) << "a MIDI effect over an audio row";
    EXPECT_FALSE (hover.newTrackHintVisible);
    // Effects suit an audio row where MIDI effects do not. This move arrives through the column,
    // and the next one through the lanes has to clear the target it sets.
    info().itemDragMove (details (R"({"type":"effect","path":"internal-effect:eq"})", {50, 67}));
    EXPECT_TRUE (hover.effectTargetVisible);
    EXPECT_EQ (hover.effectTargetTrack, 1);

    lanes().itemDragMove (details (instrument, {250, 20}));
    EXPECT_FALSE (hover.effectTargetVisible);
    EXPECT_TRUE (hover.instrumentTargetVisible);
    lanes().itemDragExit (details (instrument, {250, 20}));
    EXPECT_FALSE (hover.showsPanelOverlay());
}

// The ghost of a dragged file: 4 beats until the estimate lands, then the file's length.
TEST_F (DropPanel, GhostsStartAtFourBeatsAndGrowToTheFilesLength)
{
    const auto riff = writeMidi ("riff.mid", 9.5);
    const auto loop = writeWav ("loop.wav", 3.0);
    const auto& hover = panel.getDragHover();
    const auto midi = "{\"type\":\"browser_midi\",\"path\":\"" + riff.getFullPathName() + "\"}";
    lanes().itemDragEnter (details (midi, {130, 20}));
    ASSERT_TRUE (hover.midiDropPreview.active);
    EXPECT_EQ (hover.midiDropPreview.track, 0);
    EXPECT_DOUBLE_EQ (hover.midiDropPreview.startBeat, 7.0);
    EXPECT_DOUBLE_EQ (hover.midiDropPreview.lengthBeats, 4.0);
    // The length is estimated in the background and arrives while messages are pumped. The move is
    // repeated in each poll because the ghost takes up the estimate on a move. The file's last
    // event is at beat 9.5, and the ghost is expected to cover 12 beats.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&]
                                                 {
                                                     lanes().itemDragMove (details (midi, {130, 20}));
                                                     return hover.midiDropPreview.lengthBeats == 12.0;
                                                 },
                                                 3000));
    lanes().itemDragMove (details (midi, {130, 67}));
    EXPECT_FALSE (hover.midiDropPreview.active) << "MIDI needs an instrument row";

    const auto wav = "{\"type\":\"browser_sample\",\"path\":\"" + loop.getFullPathName() + "\"}";
    // x 300 is beat 15, past the clip's end at beat 8, so the ghost stands for a new clip. The
    // 3-second file is expected as 6 beats, which is two beats per second.
    lanes().itemDragMove (details (wav, {300, 67}));
    ASSERT_TRUE (hover.sampleDropPreview.active);
    EXPECT_FALSE (hover.sampleDropPreview.replacesClip);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&]
                                                 {
                                                     lanes().itemDragMove (details (wav, {300, 67}));
                                                     return hover.sampleDropPreview.lengthBeats == 6.0;
                                                 },
                                                 3000));
    // x 100 is beat 5, inside the clip over beats 4 to 8. The ghost then takes the clip's start at
    // 4 instead of the pointer's beat.
    lanes().itemDragMove (details (wav, {100, 67}));
    EXPECT_TRUE (hover.sampleDropPreview.replacesClip);
    EXPECT_DOUBLE_EQ (hover.sampleDropPreview.startBeat, 4.0) << "the clip's own place";

    // Painted over the lanes: the replace ghost's orange outline on the clip.
    auto& content = panel.getLanesContent();
    juce::Image image (juce::Image::RGB, content.getWidth(), content.getHeight(), true);
    {
        juce::Graphics g (image);
        content.paintEntireComponent (g, false);
    }
    const auto lane = panel.getLane (1)->getBounds();
    int orange = 0;
    // Beat 4 is 80 px into the lane. Five columns, 78 to 82, are searched so the outline may fall
    // a pixel or two to either side. Red minus blue is large for orange and negative for the row's
    // slate grey, so the row colour alone cannot pass.
    for (int x = lane.getX() + 4 * 20 - 2; x <= lane.getX() + 4 * 20 + 2; ++x)
    {
        const auto c = image.getPixelAt (x, lane.getY() + 20);
        orange = std::max (orange, (int) c.getRed() - (int) c.getBlue());
    }
    EXPECT_GT (orange, 100) << "the replace ghost's outline at the clip's start";
    // Writes the picture for viewing when the variable names a folder, and has no part in the
    // result. FileOutputStream opens an existing file at its end, so it is rewound and truncated
    // first; otherwise the new image would be appended to the old one.
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("lanes_replace_ghost.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    lanes().itemDropped (details (wav, {100, 67}));
    EXPECT_FALSE (hover.sampleDropPreview.active) << "a drop ends the ghost";
}

// Files from the file manager below the rows; a folder is opened one level.
TEST_F (DropPanel, FilesBelowTheRowsMakeTracksAndThoseOnARowAreLeftToItsLane)
{
    const auto folder = scratch.getFile().getChildFile ("kit");
    folder.createDirectory();
    // Created out of order, so the expected "a.wav,b.wav" also proves sorting. The contents are
    // just "x", so the files are told apart by extension; readme.txt must drop out.
    for (auto name : {"b.wav", "a.wav", "readme.txt", "d.kelvclip", "c.mid"})
        folder.getChildFile (name).replaceWithText ("x");
    folder.getChildFile ("deeper").createDirectory();
    // One level too deep: e.wav must be absent from the intents expected below.
    folder.getChildFile ("deeper/e.wav").replaceWithText ("x");
    const juce::StringArray dropped{folder.getFullPathName()};

    auto& files = laneFiles();
    EXPECT_TRUE (files.isInterestedInFileDrag (dropped));
    EXPECT_FALSE (files.isInterestedInFileDrag ({"/tmp/notes.txt"}));
    // The lanes' content accepts the files but sends nothing at y 20, since that point is on row
    // 0. An intent from here would make the drop count twice, once here and once in the lane.
    files.fileDragEnter (dropped, 130, 20);
    files.filesDropped (dropped, 130, 20);
    EXPECT_EQ (recorder.take(), juce::String()) << "on a row: the lane's";

    // Below the rows the strip says what the drop makes, in the theme's drop colours.
    auto& content = panel.getLanesContent();
    const auto paintLanes = [&content]
    {
        juce::Image image (juce::Image::RGB, content.getWidth(), content.getHeight(), true);
        juce::Graphics g (image);
        content.paintEntireComponent (g, false);
        return image;
    };
    // Taken after the drop on the row and before the strip appears, so it serves both as the
    // contrast for the tint and as the picture that must return after the exit.
    const auto before = paintLanes();
    files.fileDragEnter (dropped, 130, 300);
    const auto strip = paintLanes();
    const auto border = ThemePalette::instance().app.dragDrop.indicatorBorder;
    // The rows end at y 235, so 236 is on the strip's outline and 257, 22 px in, is inside it. The
    // outline must equal the theme colour exactly; the inside just has to differ from the
    // unhovered picture.
    EXPECT_EQ (strip.getPixelAt (600, 236), border) << "the strip's outline just below the rows";
    EXPECT_NE (strip.getPixelAt (600, 257), before.getPixelAt (600, 257)) << "tinted inside";
    files.fileDragExit (dropped);
    EXPECT_EQ (VirodadTest::differingPixels (paintLanes(), before), 0);
    files.fileDragEnter (dropped, 130, 300);
    files.filesDropped (dropped, 130, 300);
    // One intent per kind of file, with audio first, then MIDI, then clip files, all at beat 7
    // from x 130.
    EXPECT_EQ (recorder.take(), juce::String ("audioFiles a.wav,b.wav at 7; midiAsTracks c.mid at 7; clipFile d.kelvclip at 7"));

    // A single audio file uses the singular intent, and the text file beside it is dropped. x 131
    // is beat 6.55 and snaps to 7 as well.
    files.filesDropped ({folder.getChildFile ("a.wav").getFullPathName(), "/tmp/x.txt"}, 131, 300);
    EXPECT_EQ (recorder.take(), juce::String ("audioFile a.wav at 7"));
}

// The strip below the rows and the column's hint, as a user sees them while
// a sample hovers below the last row.
TEST_F (DropPanel, NewTrackHintBelowTheRowsLooksAsDrawn)
{
    // Painted before the drag starts, because the later checks compare against it: the strip and
    // the column must differ from it, the header bar must not, and after the exit the whole
    // picture must match it again.
    const auto plain = paint();
    lanes().itemDragEnter (details (sample, {250, 260}));
    const auto drawn = paint();
    const auto lanesArea = panel.getLanesViewport().getBounds();
    // The strip is one 45 px row high below y 235. If the viewport were too short to show it, the
    // pixel checks below would read something else, so the test stops here.
    ASSERT_GT (lanesArea.getBottom(), lanesArea.getY() + 235 + 45) << "the strip in view";
    // The middle of the strip, in panel coordinates: the lanes' top, plus 235 px of rows, plus 22.
    const int stripY = lanesArea.getY() + 235 + 22;
    const auto inStrip = drawn.getPixelAt (lanesArea.getX() + 300, stripY);
    EXPECT_NE (inStrip, plain.getPixelAt (lanesArea.getX() + 300, stripY));
    EXPECT_GT (inStrip.getBlue(), inStrip.getRed()) << "the blue hint box";
    const auto inColumn = drawn.getPixelAt (100, stripY);
    EXPECT_NE (inColumn, plain.getPixelAt (100, stripY)) << "the column's hint too";
    EXPECT_EQ (drawn.getPixelAt (300, 10), plain.getPixelAt (300, 10)) << "the header bar untouched";
    EXPECT_TRUE (VirodadTest::matchesGolden (drawn, goldenFolder().getChildFile ("panelNewTrackDropHint.png")));

    lanes().itemDragExit (details (sample, {250, 260}));
    EXPECT_EQ (VirodadTest::differingPixels (paint(), plain), 0) << "gone after the drag";
}

// The master row shown last stays last when a drop below it makes a track.
TEST_F (DropPanel, ATrackDroppedBelowTheMasterRowComesAboveIt)
{
    // The drop comes first because the panel has to know of it when the new rows arrive. No track
    // is made by the test's intent handler, so the longer row list below plays the program's
    // answer.
    lanes().itemDropped (details (sample, {250, 260}));
    std::vector<TracksArrangementPanel::TrackRow> rows (5);
    for (int i = 0; i < 5; ++i)
        rows[(size_t) i].kind = i == 4 ? 1 : i;
    // The added row is index 4, an audio track. In the display order -1 is the master row, and it
    // has to stay behind the new one.
    panel.setTrackRows (rows);
    EXPECT_EQ (panel.getRows().displayOrder(), (std::vector<int>{0, 1, 2, 3, 4, -1}));
}
