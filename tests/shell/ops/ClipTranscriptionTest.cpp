/*
 * Checks how an audio clip is turned into a new MIDI track, from the range and decoder rules
 * through the options form to the track that lands in the store. The fixture puts a real clip into
 * the shell's store and swaps the transcription back ends for lambdas, so no model runs and each
 * test picks the result. Jobs run on their own thread and their outcome is seen by pumping the
 * message loop, which is why tests wait on a store, message or engine change before they check.
 * The form is tested alone first, then inside the dialog the shell opens.
 */
#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/ClipTranscription.h"
#include "shell/ops/ClipToMidiOptionsContent.h"
#include "ml/transcription/DrumTranscription.h"
#include "ml/transcription/NoteTranscription.h"
#include "store/json/AutomationLaneJson.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogTestWindows.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "store/actions/ClipActions.h"
#include "shell/ShellControlServer.h"

#include <gtest/gtest.h>

namespace
{
class Transcription : public VirodadTest::OpsShellFixture
{
protected:
    // Texts in the order the shell showed them. Tests compare the whole list or its size, so an
    // extra message fails them just as a missing one does.
    std::vector<juce::String> messages;
    void SetUp() override
    {
        // The base set-up has to run first, because the hook is put on the shell it provides.
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String&, const juce::String& m) { messages.push_back (m); };
    }
    // A clip of the source track to transcribe (its kind does not matter once captured).
    Virodad::TranscriptionSource source (int track, double start, double length)
    {
        // The clip has to exist in the store and not just in the returned source: the source
        // refers to track and clip by ID, and the new track takes its place and start beat from
        // them.
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.startBeat = start;
        create.lengthBeats = length;
        create.name = "Take";
        // The ID is drawn before the dispatch so that it can be put into the source without
        // searching the track for the new clip.
        create.contentId = shell->getStore().nextEntityId();
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        shell->getStore().dispatch (create);
        Virodad::TranscriptionSource s;
        s.trackId = shell->getStore().getState().tracks[(size_t) track].trackId;
        s.clipId = create.contentId;
        s.clipName = "Take";
        // One second of mono silence. The buffer's memory is not initialised by its constructor,
        // hence the clear; the fake back ends never look at the samples.
        auto audio = std::make_shared<juce::AudioBuffer<float>> (1, 48000);
        audio->clear();
        s.audio = audio;
        s.sampleRate = 48000.0;
        // Set by hand to the whole buffer and not worked out from the length argument: an 8-beat
        // clip at 120 BPM would last 4 s, yet the back end still gets these 48000 samples.
        s.range = {0, 48000, true};
        return s;
    }
};
} // namespace

TEST (TranscriptionRules, TheAudioRangeFollowsTheClipAtItsStartTempo)
{
    struct Case
    {
        double tempo, offset, length, rate;
        int samples, first, count;
        bool valid;
    };
    // At 120 BPM a beat is 0.5 s, so 4 beats are 2 s or 96000 samples at 48 kHz. An offset of 2
    // beats starts at sample 48000 and leaves 48000; one of 8 beats would be sample 192000 and is
    // held at 96000 with nothing left. Tempo 0 counts as 1 BPM, making one beat 60 s or 60000
    // samples at 1000 Hz. A negative offset starts at 0, and a zero length makes the range
    // invalid.
    const Case cases[] = {
        {120.0, 0.0, 4.0, 48000.0, 96000, 0, 96000, true},
        {120.0, 2.0, 4.0, 48000.0, 96000, 48000, 48000, true},  // the count stops at the buffer's end
        {120.0, 8.0, 4.0, 48000.0, 96000, 96000, 0, false},     // the offset lies beyond the audio
        {0.0, 0.0, 1.0, 1000.0, 100000, 0, 60000, true},        // the tempo is at least 1 BPM
        {120.0, -1.0, 0.0, 48000.0, 96000, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        const auto r = Virodad::transcriptionRangeForClip (c.tempo, c.offset, c.length, c.rate, c.samples);
        EXPECT_EQ (r.firstSample, c.first) << c.offset;
        EXPECT_EQ (r.sampleCount, c.count) << c.offset;
        EXPECT_EQ (r.valid, c.valid) << c.offset;
    }
    // 600 beats at 60 BPM are 600 s, which is 60000 samples at 100 Hz. The buffer holds far more,
    // so the count is not cut, and the limit has to let exactly ten minutes through.
    const auto tenMinutes = Virodad::transcriptionRangeForClip (60.0, 0.0, 600.0, 100.0, 1000000);
    EXPECT_FALSE ((double) tenMinutes.sampleCount / 100.0 > Virodad::maxTranscriptionSeconds);
}

TEST (TranscriptionRules, PresetsAndNoteMapsAreTheDecodersOwn)
{
    // The form's materials name the decoder's presets.
    const auto settings = [] (AudioToMidi::DecodePreset p, bool bends)
    { return Virodad::AudioToMidi::decodeSettingsForPreset ((int) p, bends); };
    // The bends flag is passed beside the preset and comes out unchanged, so switching it does not
    // depend on the material chosen.
    const auto vocals = settings (AudioToMidi::DecodePreset::vocals, false);
    EXPECT_FLOAT_EQ (vocals.onsetThreshold, 0.4f);
    EXPECT_EQ (vocals.minMidiPitch, 36);
    EXPECT_FALSE (vocals.includePitchBends);
    EXPECT_EQ (settings (AudioToMidi::DecodePreset::bass, true).maxMidiPitch, 67);
    const auto percussive = settings (AudioToMidi::DecodePreset::percussive, true);
    EXPECT_TRUE (percussive.inferOnsets);
    EXPECT_FALSE (percussive.sweepRemainingEnergy) << "short notes: no sweep of the remaining energy";
    EXPECT_EQ (percussive.minNoteLengthFrames, 5);
    // The dialog test further down reads this same threshold from the request to prove that the
    // low sensitivity reached the back end.
    EXPECT_FLOAT_EQ (DrumAudioToMidi::makeDetectionOptions (DrumAudioToMidi::SensitivityPreset::Low).thresholds[3],
                     0.65f);
    // Each kit has its own map from hit class to note: class 7 is 37 in one and 75 in another.
    // Notes built with one map would therefore play the wrong sounds on another kit.
    EXPECT_EQ (Virodad::DrumAudioToMidi::analogDrumsNoteForClass (2), 47);
    EXPECT_EQ (Virodad::DrumAudioToMidi::salamanderNoteForClass (7), 37);
    EXPECT_EQ (Virodad::DrumAudioToMidi::generalMidiNoteForClass (7), 75);
    EXPECT_EQ (Virodad::DrumAudioToMidi::generalMidiNoteForClass (9), 36);

    const Virodad::TempoMap tempo (120.0);
    // A hit is a time in seconds, a class and a strength. At 120 BPM the 4-beat clip lasts 2 s, so
    // the hit at 0.5 s stays and the one at 100 s goes. Class 1 becomes note 38 in this map, and
    // full strength 1.0 becomes velocity 127.
    const auto hits = DrumAudioToMidi::buildClipNotes ({{0.5, 1, 1.0f}, {100.0, 0, 0.5f}}, tempo, 0.0, 4.0,
                                                       &Virodad::DrumAudioToMidi::analogDrumsNoteForClass);
    ASSERT_EQ (hits.size(), 1) << "a hit after the clip's end is dropped";
    EXPECT_EQ ((int) hits[0]["note"], 38);
    EXPECT_EQ ((int) hits[0]["velocity"], 127);
}

TEST_F (Transcription, WithoutABackEndTheUserIsToldAndNothingStarts)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    TrackContent clip;
    clip.uniqueId = 1;
    clip.type = TrackContent::sampleKind;
    // The message loop is not pumped before the check, so the notice has to be given within the
    // call itself.
    shell->convertClipToNotesClip (track, &clip);
    EXPECT_EQ (messages, std::vector<juce::String>{"This build has no ONNX Runtime, so audio-to-MIDI conversion is unavailable."});
    clip.type = TrackContent::notesKind;
    shell->convertClipToNotesClip (track, &clip);
    // The list was not cleared, so a size of still 1 means that the clip of notes was turned away
    // without any message.
    EXPECT_EQ (messages.size(), 1u);
}

TEST_F (Transcription, AJobWithProgressMakesATrackBelowItsSourceInOneUndoStepAndACancelLeavesNothing)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    // A second track behind the source tells insertion below the source apart from appending at
    // the end; with one track both would give the same index.
    addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto src = source (track, 4.0, 8.0);
    // Atomic because the back end counts on the job's thread while the test reads the value on its
    // own.
    std::atomic<int> progressCalls{0};
    shell->transcriptionBackend.notes = [&] (const AudioToMidi::ConversionRequest& request, Virodad::ProgressFn progress,
                                             Virodad::CancelFn cancelled)
    {
        AudioToMidi::ConversionResult result;
        EXPECT_EQ (request.sampleCount, 48000);
        EXPECT_FALSE (request.options.includePitchBends);
        for (int i = 1; i <= 4; ++i)
        {
            progress (i / 4.0);
            ++progressCalls;
        }
        // Nobody cancels this job, so the callback answers false and the result counts as a
        // success.
        result.cancelled = cancelled();
        result.success = true;
        result.notes = {{60, 100, 0.0, 0.5, {}}, {67, 90, 1.0, 1.5, {}}};
        return result;
    };
    // Both counts are taken after the source clip was made, since that dispatch changes the undo
    // history too.
    const auto tracksBefore = shell->getStore().getState().tracks.size();
    const auto undoBefore = shell->getStore().getUndoLabels().size();
    Virodad::TranscriptionChoice choice;
    // Bends are on by default, so only a choice with them off can show below that the shell
    // remembered this one and did not just return the defaults.
    choice.includePitchBends = false;
    shell->startClipTranscription (src, choice);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() > tracksBefore; }, 5000));
    EXPECT_EQ (progressCalls.load(), 4);
    const auto& state = shell->getStore().getState();
    const auto& made = state.tracks[(size_t) track + 1];
    EXPECT_EQ (made.name, "Take (MIDI)");
    const auto& registry = InternalInstrumentRegistry::instance();
    const auto piano = registry.find ("piano");
    // The expected instrument depends on the machine: without a usable piano the track falls back
    // to the synth, and the test accepts just the one that fits.
    const bool pianoPlays = piano != registry.end() && piano->second.available; // it needs its sample set
    EXPECT_EQ (made.internalInstrumentId, pianoPlays ? juce::String ("piano") : juce::String ("synth"));
    const auto clips = state.trackContents (track + 1);
    ASSERT_EQ (clips.size(), 1u);
    EXPECT_DOUBLE_EQ (clips[0]->startBeat, 4.0);
    EXPECT_EQ (clips[0]->notesData.size(), 2);
    // One more label covers the track, its clip and the notes together. If they were separate
    // steps, a single undo would leave a half-made track behind.
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), undoBefore + 1);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create a pianoroll track");
    EXPECT_FALSE (shell->getRememberedTranscriptionChoice().includePitchBends);

    // Undo takes off the new track only. The source clip came from an earlier step and stays, so
    // the same source can be used for the next jobs.
    shell->performUndo();
    EXPECT_EQ (shell->getStore().getState().tracks.size(), tracksBefore);

    // A cancelled job and a failed one.
    shell->transcriptionBackend.notes = [] (const AudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    {
        AudioToMidi::ConversionResult result;
        result.cancelled = true;
        return result;
    };
    shell->startClipTranscription (src, choice);
    // The back end is swapped with no wait after the first start. This relies on the started job
    // keeping the function it was given; if it ran this one instead, it would fail as well and not
    // end as cancelled.
    shell->transcriptionBackend.notes = [] (const AudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    { return AudioToMidi::ConversionResult{}; };
    shell->startClipTranscription (src, choice);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! messages.empty(); }, 5000));
    // A cancelled job gives no sign to wait for. The extra time lets a wrong message or track from
    // it turn up before the exact comparison below.
    VirodadTest::pumpMessages (300);
    EXPECT_EQ (messages, std::vector<juce::String>{"Transcription failed."});
    EXPECT_EQ (shell->getStore().getState().tracks.size(), tracksBefore);
}

// Each conversion runs on a thread named after the command, whichever path it takes.
TEST_F (Transcription, BothPathsRunOnAThreadNamedAfterTheCommand)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    const auto src = source (track, 0.0, 4.0);
    // The two jobs are started back to back and may overlap, so both threads can add to the list
    // at once.
    juce::CriticalSection lock;
    juce::StringArray names;
    const auto note = [&]
    {
        const juce::ScopedLock held (lock);
        // JUCE returns null here for a thread it did not start itself, the message thread
        // included. The "?" then makes the comparison fail instead of crashing.
        names.add (juce::Thread::getCurrentThread() != nullptr ? juce::Thread::getCurrentThread()->getThreadName() : "?");
    };
    shell->transcriptionBackend.notes = [&] (const AudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    {
        note();
        return AudioToMidi::ConversionResult{};
    };
    shell->transcriptionBackend.drums = [&] (const DrumAudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    {
        note();
        return DrumAudioToMidi::ConversionResult{};
    };
    Virodad::TranscriptionChoice notes, drums;
    drums.drums = true;
    shell->startClipTranscription (src, notes);
    shell->startClipTranscription (src, drums);
    // The empty results count as failures, and each failure shows one message. Two messages thus
    // mean that both back ends have returned and the names can be read without the lock.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return messages.size() >= 2; }, 5000));
    EXPECT_EQ (names, juce::StringArray ({"Create a pianoroll track", "Create a pianoroll track"}));
}

// The job ran its back end beside the live engine: once it ends - with notes,
// with drum hits or cancelled - the next live block starts from silent voices
// and picks the song up as after a jump.
TEST_F (Transcription, TheEndedJobResetsTheNextLiveBlock)
{
    // The block size has to match the 512 samples that liveBlock hands over.
    engine.prepareToPlay (48000.0, 512);
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    const auto src = source (track, 0.0, 4.0);
    shell->transcriptionBackend.notes = [] (const AudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    {
        AudioToMidi::ConversionResult result;
        result.success = true;
        result.notes = {{60, 100, 0.0, 0.5, {}}};
        return result;
    };
    shell->transcriptionBackend.drums = [] (const DrumAudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    {
        DrumAudioToMidi::ConversionResult result;
        result.success = true;
        result.hits = {{0.25, 1, 0.8f}};
        return result;
    };
    const auto liveBlock = [this]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        engine.processBlock (buffer, midi);
    };

    struct Row
    {
        const char* what;
        bool drums;
        bool cancelled;
    };
    // The cancelled row has to stay last: it replaces the notes back end for good, and a notes row
    // after it would get no notes.
    for (const Row row : {Row{"notes", false, false}, Row{"drums", true, false}, Row{"cancelled", false, true}})
    {
        SCOPED_TRACE (row.what);
        // Uses up any request left from the set-up or the row before. Otherwise the wait below
        // could end at once on an old flag and prove nothing.
        liveBlock();
        ASSERT_FALSE (engine.voiceResetRequested.load());
        const auto tracksBefore = shell->getStore().getState().tracks.size();
        Virodad::TranscriptionChoice choice;
        choice.drums = row.drums;
        if (row.cancelled)
            shell->transcriptionBackend.notes = [] (const AudioToMidi::ConversionRequest&, Virodad::ProgressFn,
                                                    Virodad::CancelFn)
            {
                AudioToMidi::ConversionResult result;
                result.cancelled = true;
                return result;
            };
        shell->startClipTranscription (src, choice);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.voiceResetRequested.load(); }, 5000))
            << "no voice reset asked for";
        EXPECT_TRUE (engine.positionJumpRequested.load()) << "no resync asked for";
        // Gives a track that arrives after the reset request time to be counted, and a cancelled
        // job time to show one it should not have made.
        VirodadTest::pumpMessages (20);
        EXPECT_EQ (shell->getStore().getState().tracks.size(), tracksBefore + (row.cancelled ? 0u : 1u));
        // Taking a block is what clears both requests, so they act once and do not silence the
        // blocks that follow.
        liveBlock();
        EXPECT_FALSE (engine.voiceResetRequested.load()) << "the block did not take the reset";
        EXPECT_FALSE (engine.positionJumpRequested.load()) << "the block did not take the resync";
    }
}

TEST_F (Transcription, DrumHitsBecomeATrackOfTheChosenKitAndNothingWhenNoHitFallsInside)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    const auto src = source (track, 0.0, 4.0);
    const auto tracksBefore = shell->getStore().getState().tracks.size();
    // The hit at 100 s lies far outside the 4-beat clip. With no note left no track is made, and
    // the check at the end shows that the user gets no message either.
    shell->createTrackFromTranscribedDrums (src.trackId, src.clipId, {{100.0, 0, 1.0f}},
                                            DrumAudioToMidi::DrumMidiTarget::AnalogDrums);
    EXPECT_EQ (shell->getStore().getState().tracks.size(), tracksBefore);
    // Called directly with no job around it, so the track is there on return without any pumping.
    // The first hit is class 0, which the analog map turns into note 36.
    shell->createTrackFromTranscribedDrums (src.trackId, src.clipId, {{0.5, 0, 1.0f}, {1.0, 1, 0.5f}},
                                            DrumAudioToMidi::DrumMidiTarget::AnalogDrums);
    ASSERT_EQ (shell->getStore().getState().tracks.size(), tracksBefore + 1);
    const auto& made = shell->getStore().getState().tracks[(size_t) track + 1];
    EXPECT_EQ (made.internalInstrumentId, "analogdrums");
    EXPECT_EQ ((int) shell->getStore().getState().trackContents (track + 1)[0]->notesData[0]["note"], 36);
    EXPECT_TRUE (messages.empty());
}

namespace
{
using Options = Virodad::ClipToMidiOptionsContent;

// The form for a remembered choice and what the build can do.
std::unique_ptr<Options> makeForm (const Virodad::TranscriptionChoice& last, bool notes = true, bool drums = true, bool kit = true)
{
    // The first three flags say what the build offers: note path, drum path and the sampled kit.
    // The rest is the remembered choice, which the form may have to bend to fit them.
    return std::make_unique<Options> (notes, drums, kit, last.drums, last.decodePreset, last.includePitchBends, last.sensitivity,
                                      last.drumTarget);
}

// The form as the user sets it: each row picks the three lists and the
// toggle and names the choice Convert hands back; the fields of the path not
// chosen keep their defaults (general, bends on; normal, AnalogDrums).
TEST (ClipToMidiOptions, ConvertHandsBackWhatTheFormShows)
{
    struct Case
    {
        int material, sensitivity, create;
        bool bends;
        bool drums;
        AudioToMidi::DecodePreset preset;
        DrumAudioToMidi::SensitivityPreset level;
        DrumAudioToMidi::DrumMidiTarget target;
    };
    using P = AudioToMidi::DecodePreset;
    using S = DrumAudioToMidi::SensitivityPreset;
    using T = DrumAudioToMidi::DrumMidiTarget;
    // Materials 1 to 4 are note presets and 5 is the drum path. In the third row the sensitivity
    // and kit lists are set to 3 and 2, yet Normal and AnalogDrums come back because the material
    // is a note one.
    const Case cases[] = {
        {1, 2, 1, true, false, P::general, S::Normal, T::AnalogDrums},
        {2, 1, 3, false, false, P::vocals, S::Normal, T::AnalogDrums},
        {3, 3, 2, true, false, P::bass, S::Normal, T::AnalogDrums},
        {4, 2, 1, false, false, P::percussive, S::Normal, T::AnalogDrums},
        {5, 3, 2, false, true, P::general, S::High, T::SalamanderDrumkit},
        {5, 1, 3, false, true, P::general, S::Low, T::GeneralMidi},
    };
    for (const auto& c : cases)
    {
        // A new form for each row, so no list or toggle carries over from the row before.
        const auto made = makeForm ({});
        auto& form = *made;
        form.material.setSelectedId (c.material);
        form.sensitivity.setSelectedId (c.sensitivity);
        form.create.setSelectedId (c.create);
        form.pitchBends.setToggleState (c.bends, juce::dontSendNotification);
        std::vector<Virodad::TranscriptionChoice> got;
        form.onConvert = [&got] (const Options::Result& choice) { got.push_back (choice); };
        form.convertButton.triggerClick();
        // A triggered click and a list change are both delivered through the message loop, so
        // neither the callback nor the switched options can be relied on before it has run.
        VirodadTest::pumpMessages (5);
        ASSERT_EQ (got.size(), 1u) << c.material;
        EXPECT_EQ (got[0].drums, c.drums) << c.material;
        EXPECT_EQ (got[0].decodePreset, c.preset) << c.material;
        // In the drum rows the toggle is off and the result still says on: a hidden control must
        // not change the other path's setting.
        EXPECT_EQ (got[0].includePitchBends, c.drums || c.bends) << c.material;
        EXPECT_EQ (got[0].sensitivity, c.level) << c.material;
        EXPECT_EQ (got[0].drumTarget, c.target) << c.material;
        // Only the options of the chosen path are shown.
        EXPECT_EQ (form.pitchBends.isVisible(), ! c.drums) << c.material;
        EXPECT_EQ (form.sensitivity.isVisible(), c.drums) << c.material;
        EXPECT_EQ (form.create.isVisible(), c.drums) << c.material;
    }
}

TEST (ClipToMidiOptions, TheRememberedChoiceStaysInsideWhatThisBuildCanDo)
{
    Virodad::TranscriptionChoice remembered;
    remembered.drums = false;
    // This field and the three below are set away from their defaults, so a form that ignored the
    // remembered choice would fail on each of them.
    remembered.decodePreset = AudioToMidi::DecodePreset::bass;
    remembered.includePitchBends = false;
    remembered.sensitivity = DrumAudioToMidi::SensitivityPreset::High;
    remembered.drumTarget = DrumAudioToMidi::DrumMidiTarget::SalamanderDrumkit;
    {
        const auto made = makeForm (remembered);
        const auto& form = *made;
        EXPECT_EQ (form.material.getSelectedId(), 3);
        EXPECT_FALSE (form.pitchBends.getToggleState());
        EXPECT_EQ (form.sensitivity.getSelectedId(), 3);
        EXPECT_EQ (form.create.getSelectedId(), 2);
        // Item texts are looked up by an index from 0, while selecting and enabling go by an ID
        // from 1. Index 4 is therefore the drum item with ID 5.
        EXPECT_EQ (form.material.getItemText (4), "Drums (kick, snare, cymbals)");
        EXPECT_EQ (form.create.getItemText (1), "Salamander Drumkit track");
    }
    {
        // Without the "drums" instrument its item is off and the analog kit stands in.
        const auto made = makeForm (remembered, true, true, false);
        const auto& form = *made;
        EXPECT_FALSE (form.create.isItemEnabled (2));
        EXPECT_EQ (form.create.getSelectedId(), 1);
    }
    {
        // Only the drum path: drums are chosen and the note materials cannot be.
        const auto made = makeForm (remembered, false, true, true);
        auto& form = *made;
        // The remembered bass material is overruled, because its path cannot run in this build.
        EXPECT_EQ (form.material.getSelectedId(), 5);
        EXPECT_FALSE (form.material.isItemEnabled (1));
        EXPECT_TRUE (form.currentChoice().drums);
        // Forced to a note material anyway, Convert does nothing.
        form.material.setSelectedId (1);
        int converted = 0;
        form.onConvert = [&converted] (const Virodad::TranscriptionChoice&) { ++converted; };
        // Called directly and not through the button, so the count can be read at once with no
        // pumping.
        form.convert();
        EXPECT_EQ (converted, 0);
    }
}

// The dialog the clip menu's entry opens, driven as the user drives it: it
// starts from the remembered choice, Convert runs the chosen path, and the
// next conversion starts from this one.
TEST_F (Transcription, TheOptionsDialogChoosesThePathAndIsRemembered)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    const auto src = source (track, 2.0, 4.0);
    TrackContent clip;
    // The shell gets the clip by pointer, but its ID has to match the stored one. No name is set
    // here, and the new track is still called after "Take", the stored clip's name.
    clip.uniqueId = src.clipId;
    clip.type = TrackContent::sampleKind;
    clip.processedAudio = src.audio;
    clip.sampleRate = 48000.0;
    std::atomic<int> noteRuns{0}, drumRuns{0};
    std::atomic<float> drumThreshold{0.0f};
    shell->transcriptionBackend.notes = [&] (const AudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    {
        ++noteRuns;
        return AudioToMidi::ConversionResult{};
    };
    shell->transcriptionBackend.drums = [&] (const DrumAudioToMidi::ConversionRequest& request, Virodad::ProgressFn,
                                             Virodad::CancelFn)
    {
        ++drumRuns;
        drumThreshold = request.options.thresholds[3];
        DrumAudioToMidi::ConversionResult result;
        result.success = true;
        result.hits = {{0.25, 1, 0.8f}};
        return result;
    };
    const auto tracksBefore = shell->getStore().getState().tracks.size();
    shell->convertClipToNotesClip (track, &clip);
    // The dialog needs the message loop to open. The call itself starts no job once a back end is
    // there; Convert does.
    VirodadTest::pumpMessages (20);
    auto* form = DialogTest::lastOpened<Options>();
    ASSERT_NE (form, nullptr);
    EXPECT_EQ (form->getTopLevelComponent()->getName(), "Create a pianoroll track");
    EXPECT_EQ (form->material.getSelectedId(), 1) << "a fresh run starts from General";
    EXPECT_EQ (noteRuns.load() + drumRuns.load(), 0) << "nothing runs before Convert";

    form->material.setSelectedId (5);
    form->sensitivity.setSelectedId (1);
    form->create.setSelectedId (3);
    form->convertButton.triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() > tracksBefore; }, 5000));
    EXPECT_EQ (drumRuns.load(), 1);
    EXPECT_EQ (noteRuns.load(), 0);
    EXPECT_FLOAT_EQ (drumThreshold.load(), 0.65f) << "the low sensitivity's snare threshold";
    const auto& made = shell->getStore().getState().tracks[(size_t) track + 1];
    EXPECT_EQ (made.name, "Take (Drums)");
    EXPECT_TRUE (made.internalInstrumentId.isEmpty()) << "General MIDI loads no instrument";
    // The first dialog has to be gone before the next one opens, or the lookup could return the
    // old form. The form pointer must not be used after this and is fetched again below.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<Options>() == nullptr; }, 3000));

    // The next conversion opens on the drum choice; Cancel runs nothing.
    shell->convertClipToNotesClip (track, &clip);
    VirodadTest::pumpMessages (20);
    form = DialogTest::lastOpened<Options>();
    ASSERT_NE (form, nullptr);
    EXPECT_EQ (form->material.getSelectedId(), 5);
    EXPECT_EQ (form->sensitivity.getSelectedId(), 1);
    EXPECT_EQ (form->create.getSelectedId(), 3);
    form->cancelButton.triggerClick();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<Options>() == nullptr; }, 3000));
    // Time for a job wrongly started by Cancel to show up in the two counts.
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (drumRuns.load(), 1);
    EXPECT_EQ (noteRuns.load(), 0);
}

// Through the options form: the new clip's pitch-bend lane has a note's
// bends spread from its start to its end, one point per beat position and
// the end back at rest (120 BPM, clip at beat 2 = 1 s).
TEST_F (Transcription, TheBendsOfATranscribedNoteSpanItFromStartToEnd)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    const auto src = source (track, 2.0, 4.0);
    TrackContent clip;
    clip.uniqueId = src.clipId;
    clip.type = TrackContent::sampleKind;
    clip.processedAudio = src.audio;
    clip.sampleRate = 48000.0;
    std::atomic<bool> bendsAsked{false};
    shell->transcriptionBackend.notes = [&] (const AudioToMidi::ConversionRequest& request, Virodad::ProgressFn, Virodad::CancelFn)
    {
        bendsAsked = request.options.includePitchBends;
        AudioToMidi::ConversionResult result;
        result.success = true;
        // Two bends over 0..0.5 s; three over 1..2 s, the last two at rest.
        result.notes = {{64, 90, 0.0, 0.5, {1.0f, 0.0f}}, {67, 80, 1.0, 2.0, {-2.0f, 0.0f, 0.0f}}};
        return result;
    };
    const auto tracksBefore = shell->getStore().getState().tracks.size();
    shell->convertClipToNotesClip (track, &clip);
    VirodadTest::pumpMessages (20);
    auto* form = DialogTest::lastOpened<Options>();
    ASSERT_NE (form, nullptr);
    // The back end is only asked for bends when this is on, so the rest of the test would mean
    // nothing without it.
    ASSERT_TRUE (form->pitchBends.getToggleState()) << "bends are on unless turned off";
    form->convertButton.triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() > tracksBefore; }, 5000));
    EXPECT_TRUE (bendsAsked.load());
    const auto& state = shell->getStore().getState();
    const auto clips = state.trackContents (track + 1);
    ASSERT_EQ (clips.size(), 1u);
    ASSERT_EQ (clips[0]->notesData.size(), 2);
    // Note times count from the clip's start, not the song's: 1.0 s at 120 BPM is beat 2 even
    // though the clip itself sits at beat 2. The length of 1 s is again 2 beats.
    EXPECT_DOUBLE_EQ ((double) clips[0]->notesData[1]["start"], 2.0);
    EXPECT_DOUBLE_EQ ((double) clips[0]->notesData[1]["duration"], 2.0);
    const auto lanes = VirodadStore::automationLanesFromVar (clips[0]->clipAutomationData);
    // The bends of both notes share one lane.
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].parameterId, "instrument:midi:pitch");
    // A lane value is 0.5 plus a quarter of the bend: 1 gives 0.75, -2 gives 0 and rest gives 0.5.
    // Three decimals keep the text comparison free of rounding noise.
    juce::StringArray points;
    for (const auto& p : lanes[0].points)
        points.add (juce::String (p.beatPosition, 3) + ":" + juce::String (p.value, 3));
    // 0:0.75 1:0.5 2:0 3:0.5 4:0.5 before thinning, which drops the least telling point
    // (1:0.5, 0.125 off the line) as no point lies within 0.01 of it.
    EXPECT_EQ (points.joinIntoString (" "), "0.000:0.750 2.000:0.000 3.000:0.500 4.000:0.500");
}

// The form as the shell opens it, in its dialog's look: notes chosen, then
// drums (their options take the pitch bends' row).
TEST_F (Transcription, TheOptionsFormLooksItsPart)
{
    // The golden images are drawn with the default colours, so a palette changed by an earlier
    // test would make them differ.
    ThemePalette::resetToDefaultsForTesting();
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/golden");
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    const auto src = source (track, 0.0, 4.0);
    TrackContent clip;
    clip.uniqueId = src.clipId;
    clip.type = TrackContent::sampleKind;
    clip.processedAudio = src.audio;
    clip.sampleRate = 48000.0;
    // Both back ends are set so that the dialog opens and offers both paths. Their results do not
    // matter, since the test ends with Cancel.
    shell->transcriptionBackend.notes = [] (const AudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    { return AudioToMidi::ConversionResult{}; };
    shell->transcriptionBackend.drums = [] (const DrumAudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    { return DrumAudioToMidi::ConversionResult{}; };
    shell->convertClipToNotesClip (track, &clip);
    VirodadTest::pumpMessages (20);
    auto* form = DialogTest::lastOpened<Options>();
    ASSERT_NE (form, nullptr);
    // Takes the form alone at scale 1.0, so neither the window frame nor the display's scaling
    // affects the image size.
    const auto snapshot = [form] { return form->createComponentSnapshot (form->getLocalBounds(), true, 1.0f); };
    const auto notes = snapshot();
    EXPECT_EQ (notes.getPixelAt (4, 4), ThemePalette::instance().dialog.background) << "the theme's dialog colour";
    EXPECT_TRUE (VirodadTest::matchesGolden (notes, folder.getChildFile ("clip_to_midi_notes.png")));
    // The synchronous notification swaps the options before the call returns. With the default one
    // the picture could still show the note options.
    form->material.setSelectedId (5, juce::sendNotificationSync);
    DialogTest::saveScreenshot (*form->getTopLevelComponent(), "clip_to_midi_drums");
    EXPECT_TRUE (VirodadTest::matchesGolden (snapshot(), folder.getChildFile ("clip_to_midi_drums.png")));
    // Closes the dialog and waits until it is gone, so that it does not outlive the shell that
    // opened it.
    form->cancelButton.triggerClick();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<Options>() == nullptr; }, 3000));
}
} // namespace
