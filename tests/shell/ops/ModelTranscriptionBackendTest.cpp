#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/ModelTranscriptionBackend.h"
#include "store/actions/ClipActions.h"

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
    std::vector<juce::String> messages;
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String&, const juce::String& m) { messages.push_back (m); };
        shell->transcriptionBackend = Virodad::modelTranscriptionBackend();
    }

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
} // namespace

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
    auto audio = std::make_shared<juce::AudioBuffer<float>> (1, 44100 * 2);
    audio->clear();
    for (double at : {0.5, 1.5})
        for (int i = 0; i < 8000; ++i)
        {
            const double t = i / 44100.0;
            audio->setSample (0, (int) (at * 44100) + i,
                              (float) (0.6 * std::min (1.0, t / 0.002) * std::exp (-t / 0.1) * std::sin (2.0 * 3.14159265 * 60.0 * t)));
        }
    const auto src = source (track, audio, 44100.0);
    const auto tracksBefore = shell->getStore().getState().tracks.size();
    Virodad::TranscriptionChoice choice;
    choice.drums = true;
    choice.drumTarget = DrumAudioToMidi::DrumMidiTarget::generalMidi;
    shell->startClipTranscription (src, choice);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return shell->getStore().getState().tracks.size() > tracksBefore || ! messages.empty(); }, 20000));
    ASSERT_TRUE (messages.empty()) << messages[0];
    EXPECT_TRUE (notesOfNewTrack (track).count (36)) << "the kicks";

    auto silence = std::make_shared<juce::AudioBuffer<float>> (1, 44100);
    silence->clear();
    shell->startClipTranscription (source (track, silence, 44100.0), choice);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! messages.empty(); }, 20000));
    EXPECT_EQ (messages[0], "No drum hits were detected in this clip.");
}

TEST_F (ModelTranscription, AnAudioClipsMenuOffersTheConversionOnlyWithABackEnd)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    VirodadStore::CreateContentAction create;
    create.trackIndex = track;
    create.type = (int) VirodadStore::ContentState::Type::Sample;
    create.startBeat = 0.0;
    create.lengthBeats = 4.0;
    create.name = "Take";
    create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    shell->getStore().dispatch (create);

    auto* lane = shell->getArrangementPanel().getLane (track);
    ASSERT_NE (lane, nullptr);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return lane->getClips().size() == 1; }));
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
