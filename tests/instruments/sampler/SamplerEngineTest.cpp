/*
 * Checks the sampler from state and file loading to the rendered voices. Short WAV files with
 * known contents are written to a temporary folder and loaded through setState or loadSampleFile,
 * then timed MIDI runs through renderEngine and the voices' position, gate and note are read
 * directly. Flat files make gain measurable, and ramps make position readable from the level.
 * Further cases cover threads: loading while blocks render, and MIDI that arrives while the layer
 * lock is held.
 */
#include "../EngineRenderHelpers.h"
#include "support/CapturingLogger.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/sampler/SamplerEngine.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadTest;

namespace
{
juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

// Small WAV files in a temporary folder; a ramp makes positions readable from samples.
struct SampleFolder
{
    // Used as a folder, although the class manages a file: it supplies a unique path. The
    // destructor below empties the folder before this member is destroyed.
    juce::TemporaryFile dir;
    SampleFolder() { dir.getFile().createDirectory(); }
    ~SampleFolder() { dir.getFile().deleteRecursively(); }

    // value maps a frame index to the first channel's sample; further channels get it negated, so
    // the sides can be told apart.
    juce::File write (const juce::String& name, int frames, double rate, std::function<float (int)> value, int channels = 1)
    {
        auto f = dir.getFile().getChildFile (name);
        juce::WavAudioFormat wav;
        // The writer takes over the raw stream. Both are closed when the function returns, which
        // completes the header before a caller opens the file.
        std::unique_ptr<juce::AudioFormatWriter> w (
            wav.createWriterFor (new juce::FileOutputStream (f), rate, (unsigned)channels, 32, {}, 0));
        juce::AudioBuffer<float> b (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                b.setSample (c, i, value (i) * (c == 0 ? 1.0f : -1.0f));
        w->writeFromAudioSampleBuffer (b, 0, frames);
        return f;
    }
};

// Encodes the path as a quoted JSON string, so that backslashes and quotes in it survive being
// pasted into a larger JSON text.
juce::String pathJson (const juce::File& f) { return juce::JSON::toString (f.getFullPathName()); }

// Attack and release of 1 ms and full sustain make the level constant after about 48 samples.
// extra must start with a comma and may repeat a key such as release: it comes last, and the JUCE
// parser keeps the later value.
std::unique_ptr<SamplerEngine> samplerWith (const juce::File& file, const juce::String& extra = {})
{
    auto e = std::make_unique<SamplerEngine>();
    e->prepare (48000.0, 128);
    e->setState (json ("{\"samplePath\":" + pathJson (file)
                       + ",\"attack\":0.001,\"release\":0.001,\"sustain\":1,\"masterLevel\":1" + extra + "}"));
    return e;
}
} // namespace

TEST (SamplerEngine, NewEngineSoundsTheBuiltInSampleAndSavesItAsDefault)
{
    SamplerEngine e;
    EXPECT_EQ (e.getName(), "Sampler");
    e.prepare (48000.0, 128);
    ASSERT_TRUE (e.getLayer (0).loaded);
    const auto out = renderEngine (e, 4800, {{0, noteOnAt (60)}});
    EXPECT_GT (out.getMagnitude (0, 0, 4800), 0.01f);
    const auto s = e.getState();
    EXPECT_EQ (s["samplePath"].toString(), "");
    // The built-in sample is saved as a marker instead of a path, so that a restored state can
    // tell it from an empty layer.
    EXPECT_EQ (s["layers"][0]["samplePath"].toString(), "<default>");
    EXPECT_EQ (e.getModulationTargets().size(), 28u);
    EXPECT_EQ (e.getModulationTargets()[7].id, "filterQ");
}

TEST (SamplerEngine, StateEdgeCasesAsATable)
{
    struct Case
    {
        const char* state;
        std::function<void (const SamplerEngine&)> check;
    };
    const std::vector<Case> cases = {
        {R"({"loopEnabled":true})", [] (const SamplerEngine& e) { EXPECT_EQ (e.fixed.loopMode, 1); }},
        {R"({"loopMode":7})", [] (const SamplerEngine& e) { EXPECT_EQ (e.fixed.loopMode, 3); }},
        {R"({"loopMode":-5,"loopEnabled":true})", [] (const SamplerEngine& e) { EXPECT_EQ (e.fixed.loopMode, 1); }},
        {R"({"filterResonance":20,"pitchBendRange":48,"rootNote":200,"velocityCurve":-1})",
         [] (const SamplerEngine& e)
         {
             // Settings beyond their range stop at the limit: resonance at 10, bend range at 24,
             // root note at 127 and the velocity curve at 0.
             EXPECT_FLOAT_EQ (e.stored.filterResonance, 10.0f);
             EXPECT_FLOAT_EQ (e.stored.pitchBendRange, 24.0f);
             EXPECT_EQ (e.fixed.rootNote, 127);
             EXPECT_EQ (e.fixed.velocityCurve, 0);
         }},
        {R"({"layers":[{"samplePath":"<default>","minVelocity":0.8},{"minVelocity":0.2},{"samplePath":"<default>","minVelocity":0.2}],"activeLayerIndex":9})",
         [] (const SamplerEngine& e)
         {
             // Layers are sorted by minVelocity, so the 0.8 layer moves from first to last. The
             // sort must be stable, or the empty and the loaded 0.2 layer could swap. The active
             // index is clamped to the list: 9 becomes 2.
             ASSERT_EQ (e.getNumLayers(), 3);
             EXPECT_FLOAT_EQ (e.getLayer (0).minVelocity, 0.2f);
             EXPECT_FALSE (e.getLayer (0).loaded); // the given order of the two 0.2 layers is kept
             EXPECT_TRUE (e.getLayer (1).loaded);
             EXPECT_FLOAT_EQ (e.getLayer (2).minVelocity, 0.8f);
             EXPECT_EQ (e.activeLayerIndex, 2);
         }},
        {R"({"layers":[{"samplePath":""}]})", [] (const SamplerEngine& e) { EXPECT_TRUE (e.getLayer (0).loaded); }},
        {R"({"layers":[{"samplePath":""},{"samplePath":""}]})",
         [] (const SamplerEngine& e) { EXPECT_FALSE (e.getLayer (0).loaded || e.getLayer (1).loaded); }},
        {R"({"layers":[{"samplePath":"/"}, {"samplePath":"relative.wav"}]})",
         [] (const SamplerEngine& e) { EXPECT_FALSE (e.getLayer (0).loaded || e.getLayer (1).loaded); }},
    };
    for (const auto& c : cases)
    {
        // No prepare here: state, including the built-in sample, has to load before the audio
        // settings are known.
        SamplerEngine e;
        e.setState (json (c.state));
        SCOPED_TRACE (c.state);
        c.check (e);
    }
}

TEST (SamplerEngine, StateRoundTripsAndLayerListIsCapped)
{
    SampleFolder folder;
    const auto file = folder.write ("a.wav", 1000, 44100.0, [] (int i) { return i / 1000.0f; });
    SamplerEngine a, b;
    a.setState (json ("{\"layers\":[{\"samplePath\":" + pathJson (file)
                      + ",\"minVelocity\":0.5,\"sampleEditOps\":[{\"type\":\"fadeIn\",\"startSec\":0,\"endSec\":0.01}]},{\"samplePath\":\"<default>\"}],"
                        "\"loopMode\":3,\"filterMode\":2,\"tuneCents\":-12,\"ampEnvBypass\":true,\"activeLayerIndex\":1}"));
    const auto first = a.getState();
    EXPECT_EQ (first["samplePath"].toString(), file.getFullPathName());
    // The saved form is compared with itself after a second pass, not with the input text, since
    // saving may add defaults and reorder layers.
    b.setState (first);
    EXPECT_EQ (juce::JSON::toString (b.getState()), juce::JSON::toString (first));

    CapturingLogger log;
    juce::String many = "{\"layers\":[";
    // Two layers more than the limit of 128: the surplus is dropped, and one log line reports the
    // number given.
    for (int i = 0; i < 130; ++i)
        many << (i ? "," : "") << "{\"minVelocity\":0}";
    many << "]}";
    SamplerEngine c;
    c.setState (json (many));
    EXPECT_EQ (c.getNumLayers(), 128);
    EXPECT_EQ (log.linesContaining ("[Sampler] The state lists 130 layers").size(), 1u);
}

TEST (SamplerEngine, DamagedOrHugeFilesLeaveTheLayerEmpty)
{
    SampleFolder folder;
    const auto good = folder.write ("g.wav", 100, 44100.0, [] (int) { return 0.5f; });
    // A header that claims 2^31 frames: the data chunk size patched to the largest value.
    juce::MemoryBlock bytes;
    good.loadFileAsData (bytes);
    auto* data = static_cast<char*> (bytes.getData());
    // Looks for the data chunk's tag; its size field is the four bytes after it. The bound i + 8
    // keeps both inside the block.
    for (size_t i = 0; i + 8 < bytes.getSize(); ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            // At four bytes per mono frame this size claims 1,073,741,820 frames, while the file
            // really holds 100.
            const juce::uint32 huge = 0xFFFFFFF0u;
            std::memcpy (data + i + 4, &huge, 4);
            break;
        }
    const auto damaged = folder.dir.getFile().getChildFile ("d.wav");
    damaged.replaceWithData (bytes.getData(), bytes.getSize());
    const auto garbage = folder.dir.getFile().getChildFile ("x.wav");
    garbage.replaceWithText ("RIFF not really");

    CapturingLogger log;
    SamplerEngine e;
    EXPECT_FALSE (e.loadSampleFile (garbage, 0));
    EXPECT_TRUE (e.getLayer (0).loaded); // the built-in sample stays
    // The header claims about 2^30 frames of 32-bit audio: refused with a reason, no allocation.
    EXPECT_FALSE (e.loadSampleFile (damaged, 1));
    EXPECT_EQ (log.linesContaining ("[Sampler] Sample '" + damaged.getFullPathName() + "' is refused").size(), 1u);
    // A refused load must not grow the list, although it asked for the new index 1.
    EXPECT_EQ (e.getNumLayers(), 1);
    EXPECT_TRUE (e.loadSampleFile (good, 5));
    // Loading into index 5 extends the list to six layers; those in between exist but stay empty.
    EXPECT_EQ (e.getNumLayers(), 6);
    EXPECT_FALSE (e.getLayer (3).loaded);
    EXPECT_TRUE (e.getLayer (5).loaded);
}

TEST (SamplerEngine, PlaybackEdgeCasesAsATable)
{
    SampleFolder folder;
    const auto ramp = folder.write ("ramp.wav", 1000, 44100.0, [] (int i) { return (float)i / 1000.0f; });
    const auto flat = folder.write ("flat.wav", 48000, 48000.0, [] (int) { return 0.5f; });

    // 0.91875 frames per output sample at the root note.
    auto e = samplerWith (ramp);
    renderEngine (*e, 128, {{0, noteOnAt (60)}});
    // 44100 / 48000 = 0.91875, and after 128 samples the position is 117.6.
    EXPECT_DOUBLE_EQ (e->getVoice (0).increment, 0.91875);
    EXPECT_NEAR (e->getVoice (0).position, 128 * 0.91875, 1e-9);

    // Forward loop from the middle: positions stay in 500..999, crossfade of 64 frames.
    auto looped = samplerWith (ramp, ",\"loopMode\":1,\"loopStart\":0.5");
    const auto out = renderEngine (*looped, 4000, {{0, noteOnAt (60, 127)}});
    EXPECT_GE (looped->getVoice (0).position, 500.0);
    EXPECT_LT (looped->getVoice (0).position, 1000.0);
    float lowest = 1.0f;
    // By sample 2000 the voice has moved about 1837 frames, more than the file holds, so
    // everything measured here comes after the first wrap.
    for (int i = 2000; i < 4000; ++i)
        lowest = std::min (lowest, out.getSample (0, i));
    EXPECT_GT (lowest, 0.43f); // never back near the ramp's start: loop region only (~0.44 after the fade)

    // Ping-pong: to the end, then between le - 1 and ls.
    auto pingPong = samplerWith (ramp, ",\"loopMode\":3,\"loopStart\":0.25,\"loopEnd\":0.75");
    // 1200 samples cover 1102.5 frames, more than the 1000 in the file, so the voice must have
    // turned round by now.
    renderEngine (*pingPong, 1200, {{0, noteOnAt (60)}});
    EXPECT_EQ (pingPong->getVoice (0).direction, -1);
    EXPECT_TRUE (pingPong->getVoice (0).loopEntered);

    // No loop: the voice ends at the play region's end.
    auto once = samplerWith (ramp);
    renderEngine (*once, 1200, {{0, noteOnAt (60)}});
    // The same 1102.5 frames without a loop run past the end; note -1 marks the voice as free.
    EXPECT_EQ (once->getVoice (0).note, -1);

    // Velocity curve 1, velocity 0.5: gain 0.25 with one layer.
    auto curved = samplerWith (flat, ",\"velocityCurve\":1");
    const auto c = renderEngine (*curved, 2400, {{0, juce::MidiMessage::noteOn (1, 60, 0.5f)}});
    // Velocity 0.5 travels as the MIDI value 64, so the squared gain is really (64/127)^2 = 0.254.
    // The tolerance covers the difference from 0.25.
    EXPECT_NEAR (c.getSample (0, 2000), 0.5f * 0.25f, 0.003f);

    // Drive saturates with the filter off; a mono buffer gets the average of the sides.
    auto driven = samplerWith (flat, ",\"filterDrive\":0.5");
    const auto d = renderEngine (*driven, 2400, {{0, noteOnAt (60, 127)}}, 128, 1);
    // The sample value 0.5 gives tanh (2 * 0.5) / tanh (2), about 0.790; dividing by tanh (2)
    // keeps full scale at 1.
    EXPECT_NEAR (d.getSample (0, 2000), std::tanh (1.0f) / std::tanh (2.0f), 0.003f);
    EXPECT_NE (driven->getVoice (0).note, -1);
}

TEST (SamplerEngine, StealingPedalAndRepeatedKeys)
{
    SampleFolder folder;
    const auto flat = folder.write ("flat.wav", 96000, 48000.0, [] (int) { return 0.5f; });
    auto e = samplerWith (flat, ",\"release\":2");
    std::vector<EngineEvent> events;
    // Fills the voices in order, so note 40 + i sits in voice i. The 2 s release keeps voices 5
    // and 6 sounding when note 100 arrives and has to take one.
    for (int i = 0; i < 32; ++i)
        events.push_back ({0, noteOnAt (40 + i)});
    events.push_back ({128, noteOffAt (45)});
    events.push_back ({128, noteOffAt (46)});
    events.push_back ({4800, noteOnAt (100)});
    renderEngine (*e, 4928, events);
    // Both releasing voices are at the same level: the first of them is taken.
    EXPECT_EQ (e->getVoice (5).note, 100);

    auto p = samplerWith (flat);
    // With the pedal down the note-off must not start the release. The release lasts only 1 ms, so
    // a voice still holding note 60 after the next 4800 samples really was sustained.
    renderEngine (*p, 256, {{0, controllerAt (64, 127)}, {0, noteOnAt (60)}, {128, noteOffAt (60)}});
    renderEngine (*p, 4800, {});
    EXPECT_EQ (p->getVoice (0).note, 60);
    EXPECT_TRUE (p->getVoice (0).ampEnv.getStage() != AdsrEnvelope::release);
    // Lifting the pedal releases the note that was waiting, and the short release frees the voice
    // within this render.
    renderEngine (*p, 4800, {{0, controllerAt (64, 0)}});
    EXPECT_EQ (p->getVoice (0).note, -1);

    // Repeating a held key restarts the same voice; a key in release takes another.
    auto r = samplerWith (flat, ",\"release\":1");
    renderEngine (*r, 256, {{0, noteOnAt (60)}, {128, noteOnAt (60)}});
    EXPECT_EQ (r->getVoice (1).note, -1);
    // The key goes up before it is struck again, and the 1 s release still occupies voice 0, so
    // the new note goes to voice 1.
    renderEngine (*r, 256, {{0, noteOffAt (60)}, {128, noteOnAt (60)}});
    EXPECT_EQ (r->getVoice (1).note, 60);
}

TEST (SamplerEngine, LoadWhilePlayingKeepsMidiAndReleasesAndRendersWithoutAllocating)
{
    SampleFolder folder;
    const auto flat = folder.write ("flat.wav", 480000, 48000.0, [] (int) { return 0.5f; });
    const auto other = folder.write ("other.wav", 480000, 48000.0, [] (int) { return 0.25f; });
    auto e = samplerWith (flat);
    std::atomic<bool> done {false};
    std::thread loader ([&] {
        // Loads the other file, the first one and the other again, so each load replaces audio
        // that voices may be playing.
        for (int i = 0; i < 3; ++i)
            e->loadSampleFile (i % 2 ? flat : other, 0);
        done = true;
    });
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    int sentOn = 0;
    {
        RealtimeChecker checker;
        for (int block = 0; block < 4000 && !done.load(); ++block)
        {
            buffer.clear();
            midi.clear();
            if (block % 8 == 0)
            {
                midi.addEvent (noteOnAt (60 + (block / 8) % 12), 0);
                // Releases the note started eight blocks earlier: + 11 modulo 12 is one step back
                // in the cycle, so the first key after a wrap releases the twelfth.
                midi.addEvent (noteOffAt (60 + (block / 8 + 11) % 12), 64);
                ++sentOn;
            }
            e->syncParameters();
            e->render (buffer, midi);
        }
        EXPECT_TRUE (checker.counts().clean()) << describe (checker.counts());
    }
    // The note queue is checked only after the loader has ended, so nothing is still loading at
    // that point.
    loader.join();
    EXPECT_GT (sentOn, 0);
    // Every note was logged on the activity queue, whether rendered or replayed.
    EXPECT_GT (e->getNoteActivity().getNumReady(), 0);

    // A release kept while the lock was busy is replayed at the next block.
    auto held = samplerWith (flat);
    renderEngine (*held, 128, {{0, noteOnAt (64)}});
    juce::MidiBuffer release;
    release.addEvent (noteOffAt (64), 0);
    {
        // Holds the layer lock for this scope, as a running load would. render must not wait for
        // it: it returns silence and keeps the note-off. The scope has to end before the next
        // render, which applies the release.
        SamplerEngine::LayerLockForTests busy (*held);
        juce::AudioBuffer<float> b (2, 128);
        b.clear();
        held->render (b, release);
        EXPECT_EQ (b.getMagnitude (0, 128), 0.0f);
    }
    renderEngine (*held, 128, {});
    EXPECT_FALSE (held->getVoice (0).gate);
}

TEST (SamplerEngine, ReprocessingFollowsTheSwitchesAndKeepsTheDecodedAudio)
{
    SampleFolder folder;
    const auto file = folder.write ("r.wav", 100, 44100.0, [] (int i) { return i < 50 ? 0.5f : 0.25f; });
    SamplerEngine e;
    ASSERT_TRUE (e.loadSampleFile (file, 0));
    juce::StringArray announced;
    // Set after the first load, so only reprocessing is counted. The two invalid indices must not
    // announce anything.
    e.onSampleLoaded = [&] (const juce::String& p) { announced.add (p); };
    e.reprocessLayer (-1);
    e.reprocessLayer (1);
    EXPECT_TRUE (announced.isEmpty());

    e.fixed.normalizeEnabled = true;
    e.reprocessLayer (0);
    // The peak of 0.5 is raised to 0.99, a gain of 1.98.
    EXPECT_NEAR (e.getLayer (0).processed.getSample (0, 0), 0.99f, 1e-5f);
    e.fixed.normalizeEnabled = false;
    e.fixed.reverseEnabled = e.fixed.reversePolarity = true;
    e.reprocessLayer (0);
    // Reversing brings the last frame, 0.25, to the front, and the polarity switch negates it.
    // 0.25 instead of 0.495 also shows that the earlier normalizing did not stick, because each
    // pass starts from the decoded audio.
    EXPECT_FLOAT_EQ (e.getLayer (0).processed.getSample (0, 0), -0.25f);
    e.fixed.reverseEnabled = e.fixed.reversePolarity = false;
    e.reprocessLayer (0);
    EXPECT_FLOAT_EQ (e.getLayer (0).processed.getSample (0, 99), 0.25f);
    // One announcement for each valid call.
    EXPECT_EQ (announced.size(), 3);
    EXPECT_EQ (announced[0], file.getFullPathName());
    // 100 frames: buckets 0..9 are empty, bucket 10 holds frame 0.
    EXPECT_EQ (e.getLayer (0).overviewMax[9], 0.0f);
    EXPECT_FLOAT_EQ (e.getLayer (0).overviewMax[10], 0.5f);
}

TEST (SamplerEngine, PreviewsRequestNotesAndTheTimedOneEnds)
{
    SampleFolder folder;
    const auto flat = folder.write ("flat.wav", 96000, 48000.0, [] (int) { return 0.5f; });
    auto e = samplerWith (flat, ",\"release\":1");
    e->startPreviewNote();
    renderEngine (*e, 128, {});
    EXPECT_EQ (e->getVoice (0).note, 60);
    e->startPreviewNote();
    // The 1 s release keeps voice 0 busy after the first preview ends, which is why the second one
    // appears in voice 1.
    renderEngine (*e, 128, {});
    EXPECT_FALSE (e->getVoice (0).gate); // the first preview was released before the second started
    EXPECT_TRUE (e->getVoice (1).gate);
    // The timed note lasts 24000 samples. This render ends at 128 + 23680 = 23808, just before
    // that, and the next at 24064, just after.
    renderEngine (*e, 23680, {});
    EXPECT_TRUE (e->getVoice (1).gate);
    renderEngine (*e, 256, {});
    EXPECT_FALSE (e->getVoice (1).gate); // half a second on
    EXPECT_EQ (e->getVoice (1).note, 60);
    e->previewNoteOn (72);
    // On and off arrive with no block in between, so the request must disappear instead of leaving
    // a note that nothing will end.
    e->previewNoteOff (72); // cancelled before any block took it
    renderEngine (*e, 128, {});
    for (int v = 0; v < SamplerEngine::voiceCount; ++v)
        EXPECT_NE (e->getVoice (v).note, 72);
}

// A block with a loaded layer marks the host's buffer as written even when no
// voice sounds, so a later stage never skips it as silent-and-cleared.
TEST (SamplerEngine, ARenderedBlockMarksTheBufferNotClearWithoutSoundingVoices)
{
    SamplerEngine e;
    e.prepare (48000.0, 128);
    ASSERT_TRUE (e.getLayer (0).loaded);
    // Covers both a mono and a stereo output buffer.
    for (const int channels : {1, 2})
    {
        juce::AudioBuffer<float> out (channels, 128);
        out.clear();
        // Confirms that the flag is set before the render, otherwise the check after it would
        // prove nothing.
        ASSERT_TRUE (out.hasBeenCleared());
        juce::MidiBuffer midi;
        e.render (out, midi);
        EXPECT_FALSE (out.hasBeenCleared()) << channels << " channel(s)";
        // The flag changes but the contents do not: the block is still silent.
        EXPECT_EQ (out.getMagnitude (0, 128), 0.0f);
    }
}
