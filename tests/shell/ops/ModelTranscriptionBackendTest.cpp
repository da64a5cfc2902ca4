/*
 * Runs clip transcription from start to finish with the model back end: audio made in memory goes
 * in, a new track of notes comes out. Each conversion test puts a clip in the document, starts the
 * job and pumps messages until a track is added or the shell reports a message. The fixture then
 * reads the notes from the track after the source. The last test starts no job and checks when the
 * clip menu offers the conversion.
 */
#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/ModelTranscriptionBackend.h"
#include "instruments/synth/SynthEngine.h"
#include "store/actions/ClipActions.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// The program's back end over the embedded models, driven the way the clip
// menu drives it: a job with its progress window, then the new track.
class ModelTranscription : public VirodadTest::OpsShellFixture
{
protected:
    // Message texts without their titles. The waits also end when one arrives, so a failed job is
    // reported at once instead of running into the timeout.
    std::vector<juce::String> messages;
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String&, const juce::String& m) { messages.push_back (m); };
        // Set after the base SetUp has made the shell. The menu test empties it again to see the
        // menu item go.
        shell->transcriptionBackend = Virodad::modelTranscriptionBackend();
    }

    // Creates the clip in the document and describes the same clip to the transcriber. The id is
    // drawn before the dispatch so that both sides can name it. The audio travels by shared
    // pointer and is not attached to the clip. The start at beat 2 shows whether notes are placed
    // relative to the clip.
    Virodad::TranscriptionSource source (int track, std::shared_ptr<juce::AudioBuffer<float>> audio, double rate)
    {
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.startBeat = 2.0;
        create.lengthBeats = 8.0;
        create.name = "Take";
        create.contentId = shell->getStore().nextEntityId();
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        shell->getStore().dispatch (create);
        Virodad::TranscriptionSource s;
        s.trackId = shell->getStore().getState().tracks[(size_t) track].trackId;
        s.clipId = create.contentId;
        s.clipName = "Take";
        s.audio = audio;
        s.sampleRate = rate;
        s.range = {0, audio->getNumSamples(), true};
        return s;
    }

    // The new track's notes as (pitch, onset seconds from the clip start).
    std::vector<std::pair<int, double>> timedNotesOfNewTrack (int track)
    {
        std::vector<std::pair<int, double>> notes;
        const auto& state = shell->getStore().getState();
        const auto tempo = state.project.buildTempoMap();
        const auto clips = state.trackContents (track + 1);
        const auto sources = state.trackContents (track);
        if (clips.size() == 1 && sources.size() == 1)
        {
            const double b0 = sources[0]->startBeat;
            // Note starts are beats from the clip's start, and how long a beat lasts can depend on
            // the place in the song, so both ends are converted and subtracted. At a steady 120
            // BPM, start 0.5 in a clip at beat 2 gives 1.25 - 1.0 = 0.25 s.
            for (const auto& n : *clips[0]->notesData.getArray())
                notes.push_back ({(int) n["note"], tempo.beatToSeconds (b0 + (double) n["start"]) - tempo.beatToSeconds (b0)});
        }
        return notes;
    }

    // Pitches alone, without times or repeats: a note split in two still counts once.
    std::set<int> notesOfNewTrack (int track)
    {
        std::set<int> pitches;
        const auto clips = shell->getStore().getState().trackContents (track + 1);
        if (clips.size() == 1)
            for (const auto& n : *clips[0]->notesData.getArray())
                pitches.insert ((int) n["note"]);
        return pitches;
    }
};

// A stereo buffer of the given seconds, silent except between from and to, where the sines are
// summed. At 0.2 each, three of them stay within 0.6 and cannot clip. The end of the tone must not
// lie beyond the buffer, since samples are written without a range check.
std::shared_ptr<juce::AudioBuffer<float>> sines (std::vector<double> hz, double rate, double from, double to,
                                                double seconds)
{
    auto b = std::make_shared<juce::AudioBuffer<float>> (2, (int) (seconds * rate));
    b->clear();
    for (int i = (int) (from * rate); i < (int) (to * rate); ++i)
    {
        float v = 0.0f;
        for (double f : hz)
            v += (float) (0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * f * i / rate));
        b->setSample (0, i, v);
        b->setSample (1, i, v);
    }
    return b;
}
// One note to be played and later looked for; end is the moment of its note-off.
struct MelodyNote
{
    int pitch;
    double start, end; // seconds
};

// The built-in synthesiser (one saw, a quick attack, an open filter) playing the notes.
std::shared_ptr<juce::AudioBuffer<float>> synthTake (const std::vector<MelodyNote>& notes, double rate, double seconds)
{
    SynthEngine synth;
    synth.setState (juce::JSON::parse (
        R"({"oscillators":[{"waveform":1,"volume":0.8}],"attack":0.003,"decay":0.2,"sustain":0.8,"release":0.04,"filterCutoff":5000})"));
    constexpr int block = 256;
    // The take is rendered in blocks of at most this size, so the synthesiser is prepared for it
    // before the first render.
    synth.prepare (rate, block);
    synth.syncParameters();
    auto take = std::make_shared<juce::AudioBuffer<float>> (2, (int) (seconds * rate));
    juce::AudioBuffer<float> scratch (2, block);
    for (int at = 0; at < take->getNumSamples(); at += block)
    {
        const int count = std::min (block, take->getNumSamples() - at);
        juce::MidiBuffer midi;
        for (const auto& n : notes)
        {
            // Events are placed by rounded sample position, and the half-open test puts each in
            // exactly one block. A start of 0.25 s at 44100 Hz is sample 11025, which falls in the
            // block at 11008 with offset 17.
            const int on = (int) std::lround (n.start * rate), off = (int) std::lround (n.end * rate);
            if (on >= at && on < at + count)
                midi.addEvent (juce::MidiMessage::noteOn (1, n.pitch, (juce::uint8) 100), on - at);
            if (off >= at && off < at + count)
                midi.addEvent (juce::MidiMessage::noteOff (1, n.pitch), off - at);
        }
        // The last block can be shorter than 256. Clearing the buffer each time keeps the previous
        // block's sound out of this one.
        scratch.setSize (2, count, false, false, true);
        scratch.clear();
        synth.render (scratch, midi);
        for (int c = 0; c < 2; ++c)
            take->copyFrom (c, at, scratch, c, 0, count);
    }
    return take;
}
} // namespace

// The notes are compared by pitch and onset. A few errors are tolerated, since a model's result
// need not be perfect.
TEST_F (ModelTranscription, ASynthMelodyTakeGivesBackItsNotes)
{
    // Sixteen notes over two octaves, legato and detached, long and short.
    std::vector<MelodyNote> melody;
    const int pitches[] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 72, 69, 67, 64, 57, 55, 60};
    double t = 0.25;
    for (int i = 0; i < 16; ++i)
    {
        // Every fourth slot lasts 0.6 s, the others 0.3 s, and the note ends 0.02 s or 0.1 s
        // before the next one. The first runs from 0.25 to 0.53 s, the second from 0.55 to 0.75 s.
        // The slots end at 6.25 s, and the take adds 0.5 s for the last release.
        const double length = (i % 4 == 3) ? 0.6 : 0.3;
        melody.push_back ({pitches[i], t, t + length - (i % 2 == 0 ? 0.02 : 0.1)});
        t += length;
    }
    const double rate = 44100.0;
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    const auto src = source (track, synthTake (melody, rate, t + 0.5), rate);
    const auto tracksBefore = shell->getStore().getState().tracks.size();
    Virodad::TranscriptionChoice choice;
    shell->startClipTranscription (src, choice);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return shell->getStore().getState().tracks.size() > tracksBefore || ! messages.empty(); }, 60000));
    ASSERT_TRUE (messages.empty()) << messages[0];

    auto found = timedNotesOfNewTrack (track);
    int matched = 0;
    juce::String missing;
    for (const auto& n : melody)
    {
        // A match needs the exact pitch and an onset within 30 ms. Note lengths are not compared.
        const auto hit = std::find_if (found.begin(), found.end(), [&] (const auto& f)
                                       { return f.first == n.pitch && std::abs (f.second - n.start) <= 0.030; });
        if (hit == found.end())
        {
            missing << n.pitch << "@" << n.start << " ";
            continue;
        }
        ++matched;
        // Removing the match keeps one found note from serving two melody notes, as several
        // pitches repeat. What is left at the end is the surplus.
        found.erase (hit);
    }
    juce::String extra;
    for (const auto& f : found)
        extra << f.first << "@" << f.second << " ";
    // In whole numbers: 16 notes need matched * 10 >= 144, so at least 15 must be found, and
    // surplus * 10 <= 16 allows one extra.
    EXPECT_GE (matched * 10, (int) melody.size() * 9) << "missing: " << missing;
    EXPECT_LE ((int) found.size() * 10, (int) melody.size()) << "extra: " << extra;
}

// The three frequencies are C4, E4 and G4, notes 60, 64 and 67. Comparing the whole set also fails
// on an added octave or overtone.
TEST_F (ModelTranscription, AChordClipBecomesATrackOfItsNotes)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    const auto src = source (track, sines ({261.63, 329.63, 392.0}, 44100.0, 0.5, 2.5, 4.0), 44100.0);
    const auto tracksBefore = shell->getStore().getState().tracks.size();
    Virodad::TranscriptionChoice choice;
    shell->startClipTranscription (src, choice);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return shell->getStore().getState().tracks.size() > tracksBefore || ! messages.empty(); }, 20000));
    EXPECT_TRUE (messages.empty()) << messages[0];
    EXPECT_EQ (notesOfNewTrack (track), (std::set<int>{60, 64, 67}));
}

TEST_F (ModelTranscription, ADrumClipBecomesATrackOfKitNotesAndSilenceIsReported)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    // Mono this time, while the other takes are stereo.
    auto audio = std::make_shared<juce::AudioBuffer<float>> (1, 44100 * 2);
    audio->clear();
    for (double at : {0.5, 1.5})
        for (int i = 0; i < 8000; ++i)
        {
            // Each hit is a 60 Hz sine with a 2 ms rise and a 100 ms decay, cut after 8000
            // samples, about 0.18 s. The second starts at sample 66150 and ends well inside the
            // 88200 samples.
            const double t = i / 44100.0;
            audio->setSample (0, (int) (at * 44100) + i,
                              (float) (0.6 * std::min (1.0, t / 0.002) * std::exp (-t / 0.1) * std::sin (2.0 * 3.14159265 * 60.0 * t)));
        }
    const auto src = source (track, audio, 44100.0);
    const auto tracksBefore = shell->getStore().getState().tracks.size();
    Virodad::TranscriptionChoice choice;
    choice.drums = true;
    choice.drumTarget = DrumAudioToMidi::DrumMidiTarget::GeneralMidi;
    shell->startClipTranscription (src, choice);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return shell->getStore().getState().tracks.size() > tracksBefore || ! messages.empty(); }, 20000));
    ASSERT_TRUE (messages.empty()) << messages[0];
    // 36 is the bass drum in the General MIDI kit chosen above. Other notes are allowed beside it.
    EXPECT_TRUE (notesOfNewTrack (track).count (36)) << "the kicks";

    auto silence = std::make_shared<juce::AudioBuffer<float>> (1, 44100);
    silence->clear();
    // No message had arrived up to here, so messages[0] below belongs to this second job. The
    // choice still asks for drums, which decides the wording.
    shell->startClipTranscription (source (track, silence, 44100.0), choice);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! messages.empty(); }, 20000));
    EXPECT_EQ (messages[0], "No drum hits were detected in this clip.");
}

TEST_F (ModelTranscription, AnAudioClipsMenuOffersTheConversionOnlyWithABackEnd)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    VirodadStore::CreateContentAction create;
    create.trackIndex = track;
    // The clip is given the audio type explicitly, because the menu is asked for an audio clip.
    create.type = (int) VirodadStore::ContentState::Type::Sample;
    create.startBeat = 0.0;
    create.lengthBeats = 4.0;
    create.name = "Take";
    create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    shell->getStore().dispatch (create);

    auto* lane = shell->getArrangementPanel().getLane (track);
    ASSERT_NE (lane, nullptr);
    // The lane's clip views follow the document later, so the first clip must be awaited before
    // its menu can be asked for.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return lane->getClips().size() == 1; }));
    // Builds the menu anew on each call, so the second call sees that the back end has been
    // removed.
    const auto offers = [&]
    {
        const auto& clip = lane->getClips()[0];
        for (const auto& item : lane->clipMenuItems (clip, lane->clipMenuContext (clip)))
            if (item.text == "Create a pianoroll track...")
                return true;
        return false;
    };
    EXPECT_TRUE (offers());
    shell->transcriptionBackend = {};
    EXPECT_FALSE (offers());
}
