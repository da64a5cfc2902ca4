/*
 * Checks how a TrackContent clip turns source audio into processed audio, and when that result is
 * shared, kept, emptied or replaced. The helpers build clips in memory with a constant level, so a
 * sample value of 0.5, 0.25 or -0.5 tells which steps ran. Comparing shared pointers shows whether
 * two clips hold the same buffer, not just equal samples. The processing signature links the
 * groups: pitch edits carry one, and they take effect only while it equals the clip's own. Two
 * tests write real WAV files to a temporary folder to cover decoding, sharing and failed loads.
 */
#include "engine/PitchRenderBackend.h"
#include "effects/SampleEditTestOps.h"
#include "engine/TrackContent.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    // The constructor leaves the samples uninitialised, so each channel has to be filled. With 0
    // channels the loop does nothing, which the unusable-audio cases rely on.
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);
    return b;
}

std::shared_ptr<const juce::AudioBuffer<float>> sharedConstant (int channels, int samples, float value)
{
    return std::make_shared<const juce::AudioBuffer<float>> (constant (channels, samples, value));
}

// A clip that needs no disk: the path is only a name that enters the signature, and the audio is
// handed over directly as mono 0.5 at 48000 Hz. The length can be varied because it is part of the
// signature too.
TrackContent sampleClip (int samples = 100)
{
    TrackContent clip;
    clip.type = TrackContent::sampleKind;
    clip.sampleFilePath = "/samples/a.wav";
    clip.setSourceAudio (constant (1, samples, 0.5f), 48000.0);
    return clip;
}

// FNV-1a 64 of a text, written out here on its own.
juce::String fnvHex (const juce::String& text)
{
    uint64_t h = 0xcbf29ce484222325ull;
    // The XOR comes before the multiplication, which is what makes this FNV-1a and not FNV-1. The
    // product wraps at 64 bits by design, and the cast to uint8_t stops bytes above 127 from being
    // sign-extended.
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        h = (h ^ (uint8_t)*p) * 0x100000001b3ull;
    return juce::String::toHexString ((juce::int64)h);
}

// Halves the audio; counts what it was asked.
struct HalvingBackend : Virodad::PitchRenderBackend
{
    std::shared_ptr<const void> contourFor (juce::int64, const juce::String&, const juce::AudioBuffer<float>&,
                                            double) override
    {
        ++contours;
        return std::make_shared<int> (1);
    }
    void apply (juce::AudioBuffer<float>& audio, double, const Virodad::PitchRenderPlan&,
                const std::shared_ptr<const void>&) override
    {
        // A plain gain makes the pitch step visible in a single sample: 0.5 going in comes out as
        // 0.25.
        audio.applyGain (0.5f);
    }
    int contours = 0;
};

// Registers the back end for the length of one scope. The member is built before the constructor
// body runs and destroyed after the destructor body, so the registered raw pointer does not
// outlive its object, and later tests start with no back end.
struct InstalledBackend
{
    InstalledBackend() { Virodad::setPitchRenderBackend (&backend); }
    ~InstalledBackend() { Virodad::setPitchRenderBackend (nullptr); }
    HalvingBackend backend;
};

juce::var pitchEditsFor (const juce::String& signature)
{
    // The var returned below takes a counted reference to this object, so it is not deleted by
    // hand.
    auto* o = new juce::DynamicObject();
    o->setProperty ("renderSignature", signature);
    o->setProperty ("correctAll", true);
    o->setProperty ("strength", 1.0);
    return juce::var (o);
}
TEST (ProcessedAudio, ClipsOfOneFileShareItsAudioUntilTheirProcessingDiffers)
{
    const auto dir = juce::File::createTempFile ("shared-audio");
    dir.createDirectory();
    const auto wav = dir.getChildFile ("loop.wav");
    auto writeFile = [&] (float value)
    {
        // juce::FileOutputStream appends to a file that exists, so without this the second version
        // would land behind the first one.
        wav.deleteFile();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        auto audio = constant (1, 441, value);
        // One odd sample at the start marks the direction of the audio; a constant signal would
        // look the same reversed.
        audio.setSample (0, 0, -0.5f);
        writer->writeFromAudioSampleBuffer (audio, 0, 441);
    };
    writeFile (0.25f);

    std::vector<TrackContent> clips (4);
    for (auto& clip : clips)
    {
        clip.type = TrackContent::sampleKind;
        clip.sampleFilePath = wav.getFullPathName();
    }
    // Clips 0 and 1 stay unprocessed while 2 and 3 are reversed, which gives two pairs to compare.
    // The flags are set before loading because loading also does the processing.
    clips[2].sampleReverse = clips[3].sampleReverse = true;
    for (auto& clip : clips)
        ASSERT_TRUE (clip.loadSampleFromFile());

    // One decode; unprocessed clips play it as it is; the same processing is done once.
    EXPECT_EQ (clips[0].sourceAudio, clips[3].sourceAudio);
    EXPECT_EQ (clips[0].processedAudio, clips[0].sourceAudio);
    EXPECT_EQ (clips[1].processedAudio, clips[0].processedAudio);
    EXPECT_NE (clips[2].processedAudio, clips[0].processedAudio);
    EXPECT_EQ (clips[3].processedAudio, clips[2].processedAudio);
    // Reversing 441 samples moves index 0 to 441 - 1 - 0 = 440, so the marker is expected at the
    // end.
    EXPECT_NEAR (clips[2].processedAudio->getSample (0, 440), -0.5f, 1e-6f);
    EXPECT_NEAR (clips[0].processedAudio->getSample (0, 0), -0.5f, 1e-6f) << "the shared source is never written";

    // A clip reprocessed on its own gets its own buffer; the others keep theirs.
    const auto sharedReversed = clips[3].processedAudio;
    clips[3].sampleReversePolarity = true;
    clips[3].rebuildProcessedAudio();
    EXPECT_NE (clips[3].processedAudio, sharedReversed);
    EXPECT_EQ (clips[2].processedAudio, sharedReversed);
    EXPECT_NEAR (sharedReversed->getSample (0, 440), -0.5f, 1e-6f);
    // Reversal and polarity both apply: the marker -0.5 sits at index 440 and has turned into 0.5.
    EXPECT_NEAR (clips[3].processedAudio->getSample (0, 440), 0.5f, 1e-6f);

    // A file changed on disk is read again.
    writeFile (0.125f);
    // Both versions have 441 samples in the same format, so the file size cannot tell them apart,
    // and two quick writes may get the same time stamp. Moving the time 10 seconds ahead makes the
    // change certain to show.
    ASSERT_TRUE (wav.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10)));
    TrackContent later;
    later.type = TrackContent::sampleKind;
    later.sampleFilePath = wav.getFullPathName();
    ASSERT_TRUE (later.loadSampleFromFile());
    EXPECT_NE (later.sourceAudio, clips[0].sourceAudio);
    EXPECT_NEAR (later.processedAudio->getSample (0, 100), 0.125f, 1e-6f);
    // The clip loaded earlier still owns the old decode, so reading the file again must not alter
    // what it plays.
    EXPECT_NEAR (clips[0].processedAudio->getSample (0, 100), 0.25f, 1e-6f);
    dir.deleteRecursively();
}
} // namespace

TEST (ProcessingSignature, ChangesWithEverythingThatShapesTheAudio)
{
    const auto base = sampleClip();
    EXPECT_EQ (base.processingSignature(), sampleClip().processingSignature());
    // Pins the exact text that is hashed, including the path and the sample count 100. Pitch edits
    // store a signature, so a change to this layout would stop edits made before it from matching
    // their audio.
    EXPECT_EQ (base.processingSignature(), fnvHex ("null|0000|/samples/a.wav|100"));

    auto twoOps = sampleClip();
    twoOps.sampleEditOps = {op (SampleEditOp::fadeIn, 0.0, 0.001), op (SampleEditOp::scale, 0.0, 0.0, 0.5f)};
    auto swapped = sampleClip();
    // The same two operations in the other order: a fade followed by a scale is a different edit
    // list, so order has to count.
    swapped.sampleEditOps = {twoOps.sampleEditOps[1], twoOps.sampleEditOps[0]};
    EXPECT_NE (twoOps.processingSignature(), swapped.processingSignature());

    auto flag = sampleClip();
    flag.sampleRemoveDc = true;
    auto path = sampleClip();
    path.sampleFilePath = "/samples/b.wav";
    // One sample more and everything else equal, so only the length can change the signature.
    auto longer = sampleClip (101);
    for (const auto* other : {&twoOps, &flag, &path, &longer})
        EXPECT_NE (other->processingSignature(), base.processingSignature());
}

TEST (ProcessedAudio, RebuildOfANoteClipGivesTheSharedEmptyBuffer)
{
    TrackContent clip;
    // Set beforehand so that the last check shows the rebuild clearing it, not merely leaving a
    // default.
    clip.sampleLoaded = true;
    EXPECT_FALSE (clip.rebuildProcessedAudio());
    EXPECT_EQ (clip.processedAudio, emptySharedAudioBuffer());
    EXPECT_FALSE (clip.sampleLoaded);
}

TEST (ProcessedAudio, SourceWithoutRateIsEmptied)
{
    auto clip = sampleClip();
    // Unlike setSourceAudioAndRender, tested below, this call does not keep the earlier 100
    // samples: a rate of 0 leaves the clip with an empty source, and the rate falls back to 44100.
    clip.setSourceAudio (constant (2, 10, 1.0f), 0.0);
    EXPECT_EQ (clip.sourceAudio->getNumSamples(), 0);
    EXPECT_DOUBLE_EQ (clip.sourceSampleRate, 44100.0);
    EXPECT_DOUBLE_EQ (clip.sourceSampleLengthSeconds, 0.0);
}

// Audio handed in without channels, samples or a rate: the clip keeps its
// source, and an adopted take is not a loaded sample.
TEST (ProcessedAudio, UnusableAudioIsNeitherRenderedNorLoaded)
{
    struct Case
    {
        int channels, samples;
        double rate;
    };
    // Each case breaks one thing only: a zero rate, no channels, no samples, a negative rate. A
    // failure therefore names the check that is missing.
    for (const auto& c : {Case{2, 10, 0.0}, Case{0, 10, 48000.0}, Case{2, 0, 48000.0}, Case{1, 10, -1.0}})
    {
        SCOPED_TRACE (juce::String (c.channels) + "/" + juce::String (c.samples) + "/" + juce::String (c.rate));
        auto clip = sampleClip();
        const auto source = clip.sourceAudio;
        const auto result = clip.setSourceAudioAndRender (constant (c.channels, c.samples, 1.0f), c.rate, false);
        EXPECT_FALSE (result.hasAudio);
        // The result reports the fallback rate of 44100, while the clip itself stays at the 48000
        // it had.
        EXPECT_DOUBLE_EQ (result.sampleRate, 44100.0);
        EXPECT_EQ (clip.sourceAudio, source);
        EXPECT_DOUBLE_EQ (clip.sourceSampleRate, 48000.0);

        // Differs from the 44100 fallback, so the check below can tell a rate left alone from one
        // that was reset.
        clip.sampleRate = 48000.0;
        clip.adoptLoadedSample (sharedConstant (c.channels, c.samples, 1.0f), c.rate);
        EXPECT_FALSE (clip.sampleLoaded);
        EXPECT_DOUBLE_EQ (clip.sampleLengthSeconds, 0.0);
        EXPECT_DOUBLE_EQ (clip.sampleRate, 48000.0);
    }

    // The audio is usable this time; the clip's kind alone must prevent the render.
    auto note = sampleClip();
    note.type = TrackContent::notesKind;
    EXPECT_FALSE (note.setSourceAudioAndRender (constant (1, 10, 1.0f), 48000.0, false).hasAudio);

    auto take = sampleClip();
    take.adoptLoadedSample (sharedConstant (2, 4800, 0.25f), 48000.0);
    EXPECT_TRUE (take.sampleLoaded);
    // 4800 samples at 48000 Hz last 0.1 seconds.
    EXPECT_DOUBLE_EQ (take.sampleLengthSeconds, 0.1);
    EXPECT_EQ (take.processedAudio->getNumSamples(), 4800);
}

TEST (ProcessedAudio, PitchEditsApplyOnlyToTheAudioTheyWereMadeOn)
{
    InstalledBackend installed;
    auto clip = sampleClip();

    clip.pitchEdits = pitchEditsFor ("not-this-audio");
    EXPECT_TRUE (clip.rebuildProcessedAudio());
    EXPECT_FLOAT_EQ (clip.processedAudio->getSample (0, 10), 0.5f);
    EXPECT_EQ (clip.unpitchedProcessedAudio, nullptr);
    EXPECT_FALSE (clip.renderProcessedAudio (true).pitchApplied);

    // The signature is taken before the new edits are assigned and still matches afterwards, so
    // pitch edits are not themselves part of it. If they were, no edit could ever match its clip.
    clip.pitchEdits = pitchEditsFor (clip.processingSignature());
    EXPECT_TRUE (clip.rebuildProcessedAudio());
    EXPECT_FLOAT_EQ (clip.processedAudio->getSample (0, 10), 0.25f);
    // Once pitch is applied the clip holds both versions, pitched at 0.25 and unpitched at 0.5.
    // Without applied pitch this pointer stays null, as checked above.
    ASSERT_NE (clip.unpitchedProcessedAudio, nullptr);
    EXPECT_FLOAT_EQ (clip.unpitchedProcessedAudio->getSample (0, 10), 0.5f);

    // The edits match and a back end is installed, yet passing false leaves the pitch step out.
    const auto result = clip.renderProcessedAudio (false);
    EXPECT_FALSE (result.pitchApplied);
    EXPECT_FLOAT_EQ (result.audio->getSample (0, 10), 0.5f);
}

// A pitch render is adopted only if its ticket is still current and its base is the very buffer
// the clip plays now. Three attempts cover an outdated ticket, a wrong base and a valid render.
TEST (ProcessedAudio, StalePitchRenderIsDropped)
{
    auto clip = sampleClip();
    clip.pitchEdits = pitchEditsFor (clip.processingSignature());
    clip.rebuildProcessedAudio(); // no back end: unpitched
    const auto base = clip.processedAudio;
    const auto pitched = std::make_shared<const juce::AudioBuffer<float>> (constant (1, 100, 0.1f));

    const auto ticket = clip.beginPitchRender();
    // The edit comes after the ticket was issued and makes it stale, although signature and base
    // still match.
    clip.markEdited();
    EXPECT_FALSE (clip.adoptPitchRender (ticket, clip.processingSignature(), base, pitched));
    EXPECT_EQ (clip.processedAudio, base);

    // A current ticket but another base: dropped, and the render is over.
    const auto second = clip.beginPitchRender();
    // A copy with identical samples but another address: the base is matched by identity, not by
    // content.
    const auto otherBase = std::make_shared<const juce::AudioBuffer<float>> (*base);
    EXPECT_FALSE (clip.adoptPitchRender (second, clip.processingSignature(), otherBase, pitched));
    EXPECT_FALSE (clip.pitchRenderPending);
    EXPECT_EQ (clip.processedAudio, base);

    const auto third = clip.beginPitchRender();
    EXPECT_TRUE (clip.adoptPitchRender (third, clip.processingSignature(), base, pitched));
    EXPECT_EQ (clip.processedAudio, pitched);
    // Adoption moves the base to the unpitched slot, so the clip can still reach the audio without
    // pitch.
    EXPECT_EQ (clip.unpitchedProcessedAudio, base);
    EXPECT_FALSE (clip.pitchRenderPending);
}

TEST (ProcessedAudio, LoadsItsFileAndKeepsTheClipWhenItCannot)
{
    const auto dir = juce::File::createTempFile ("processed-audio");
    dir.createDirectory();
    const auto wav = dir.getChildFile ("take.wav");
    {
        // The inner scope destroys the writer, which completes the WAV header and closes the file
        // before the clip reads it.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        auto audio = constant (2, 441, 0.25f);
        // Only the second channel gets the marker, so swapped or merged channels would be noticed.
        audio.setSample (1, 0, -0.5f);
        writer->writeFromAudioSampleBuffer (audio, 0, 441);
    }

    TrackContent clip;
    clip.type = TrackContent::sampleKind;
    clip.sampleFilePath = wav.getFullPathName();
    ASSERT_TRUE (clip.loadSampleFromFile());
    EXPECT_DOUBLE_EQ (clip.sampleRate, 44100.0);
    // 441 samples at 44100 Hz make 0.01 seconds.
    EXPECT_NEAR (clip.sampleLengthSeconds, 0.01, 1e-9);
    ASSERT_EQ (clip.processedAudio->getNumChannels(), 2);
    EXPECT_NEAR (clip.processedAudio->getSample (0, 100), 0.25f, 1e-6f);
    EXPECT_NEAR (clip.processedAudio->getSample (1, 0), -0.5f, 1e-6f);

    // Nothing there, a folder, a pipe (which would block a reader for ever): the clip keeps what it had.
    const auto loaded = clip.processedAudio;
    ASSERT_TRUE (dir.getChildFile ("folder.wav").createDirectory());
    ASSERT_EQ (::mkfifo (dir.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto* name : {"missing.wav", "folder.wav", "pipe.wav"})
    {
        // The path changes even though the load fails, so the checks show that the clip's audio
        // does not depend on its path once loaded.
        clip.sampleFilePath = dir.getChildFile (name).getFullPathName();
        EXPECT_FALSE (clip.loadSampleFromFile()) << name;
        EXPECT_EQ (clip.processedAudio, loaded) << name;
        EXPECT_EQ (clip.sourceAudio->getNumSamples(), 441) << name;
    }
    dir.deleteRecursively();
}
