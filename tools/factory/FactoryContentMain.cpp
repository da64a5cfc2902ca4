// Writes the content that comes with the program, made from its own
// instruments so nothing recorded elsewhere is shipped: a starter drum kit of
// one-shots rendered from the drum machine's voice models, with patterns, and
// a set of factory track presets. Deterministic: the same files on every build.
//
//   virodad_factory_content <program folder>
//
// Kit: <program folder>/Resources/BeatsDrumkits/Analog Kit
// Track presets: <program folder>/presets/tracks/Factory/<category>/<name>.json
#include "instruments/analogdrums/DrumVoice.h"
#include "instruments/analogdrums/DrumVoiceCatalogue.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
// Used both to prepare the voices and in the WAV header; the two must agree, or the samples would
// play at the wrong pitch and speed.
constexpr double sampleRate = 44100.0;
// Names the kit's folder, the kit inside drumkit.json and the kit the beats preset refers to, so
// the three cannot drift apart.
const juce::String kitName = "Analog Kit";

// The name does three jobs: it is shown in the kit, becomes the WAV file name and is the key of
// the pattern rows, so renaming a drum means renaming its rows too. Decay, pitch and velocity
// shape the rendered sample, while pan is only written into the kit file.
struct Drum
{
    const char* name;
    const char* category; // the beats editor's row category
    int note;             // General MIDI
    int voiceCategory, model;
    float decaySeconds, pitch, velocity, pan;
};

// Models by the catalogue's order (DrumVoiceCatalogue.cpp).
constexpr Drum drums[] = {
    {"Kick", "kick", 36, AnalogDrums::kick, 0, 0.45f, 0.5f, 1.0f, 0.0f},
    {"Snare", "snare", 38, AnalogDrums::snare, 0, 0.25f, 0.5f, 1.0f, 0.0f},
    {"Clap", "clap", 39, AnalogDrums::snare, 2, 0.30f, 0.5f, 1.0f, 0.0f},
    {"Rim", "percussion", 37, AnalogDrums::snare, 3, 0.20f, 0.5f, 0.9f, 0.0f},
    {"Low Tom", "tom", 45, AnalogDrums::tom, 0, 0.40f, 0.30f, 0.9f, -0.2f},
    {"High Tom", "tom", 50, AnalogDrums::tom, 0, 0.30f, 0.65f, 0.9f, 0.2f},
    {"Closed Hat", "hihat", 42, AnalogDrums::hiHat, 0, 0.06f, 0.5f, 0.8f, 0.1f},
    {"Open Hat", "hihat", 46, AnalogDrums::hiHat, 0, 0.40f, 0.5f, 0.8f, 0.1f},
    {"Shaker", "percussion", 70, AnalogDrums::hiHat, 3, 0.12f, 0.5f, 0.8f, -0.1f},
    {"Crash", "cymbal", 49, AnalogDrums::cymbal, 2, 1.50f, 0.5f, 0.8f, -0.15f},
    {"Ride", "cymbal", 51, AnalogDrums::cymbal, 1, 1.20f, 0.5f, 0.8f, 0.15f},
    {"Cowbell", "percussion", 56, AnalogDrums::cymbal, 3, 0.30f, 0.5f, 0.8f, 0.0f},
};

// One hit of a voice model, to its end (at most four seconds), its peak at -1 dBFS.
juce::AudioBuffer<float> renderHit (const Drum& drum)
{
    auto voice = AnalogDrums::createVoice (drum.voiceCategory, drum.model);
    voice->prepare (sampleRate);
    // A fixed seed per drum keeps any random part of the sound the same on every run. The note
    // makes it differ between drums: the kick with note 36 gets 0x5eed1258.
    voice->setSeed (0x5eed1234u + (std::uint32_t)drum.note);
    voice->setBandLimited (true);
    voice->setDecay (drum.decaySeconds);
    voice->setPitch (drum.pitch);
    voice->setPitchRatio (1.0f);
    voice->setGain (1.0f);
    // The same for all drums; the drum's own pan goes into drumkit.json and is not rendered into
    // the sample.
    voice->setPan (0.5f);
    voice->trigger (drum.velocity);

    // Four seconds are 176400 samples. This bounds the loop for a voice that never falls quiet.
    const int maximum = (int)(4.0 * sampleRate);
    std::vector<float> samples;
    samples.reserve ((size_t)maximum);
    // Length of the current run of samples below 0.0001, which is -80 dB. The loop ends at 2048 in
    // a row, about 46 ms, so a brief dip or zero crossing does not cut the sound.
    int quiet = 0;
    for (int i = 0; i < maximum && quiet < 2048; ++i)
    {
        const float v = voice->renderSample();
        samples.push_back (v);
        // The first 442 samples, about 10 ms, never count as quiet, so a voice that starts slowly
        // is not ended before it sounds. A louder sample sets the run back to 0.
        quiet = std::abs (v) < 1.0e-4f && i > 441 ? quiet + 1 : 0;
    }
    // Drops the quiet run at the end. If the last loud sample is number 20000, the loop stops at
    // 22048 samples and 20000 remain.
    samples.resize (samples.size() - (size_t)std::min<int> (quiet, (int)samples.size()));
    // A short fade so the cut end never clicks.
    const auto fade = std::min<size_t> (samples.size(), 220);
    // Covers the last 220 samples, about 5 ms, or the whole sound if it is shorter. The factor
    // falls from 219/220 to exactly 0 on the last sample.
    for (size_t j = 0; j < fade; ++j)
        samples[samples.size() - fade + j] *= 1.0f - (float)(j + 1) / (float)fade;

    // Measured after the trim and the fade, so the peak is that of the samples really written.
    float peak = 0.0f;
    for (const float v : samples)
        peak = std::max (peak, std::abs (v));
    // -1 dB is a factor of about 0.891, so a peak of 0.5 gives a gain of about 1.78. Silence keeps
    // gain 1, which avoids a division by zero.
    const float gain = peak > 0.0f ? juce::Decibels::decibelsToGain (-1.0f) / peak : 1.0f;
    juce::AudioBuffer<float> buffer (1, (int)samples.size());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, samples[(size_t)i] * gain);
    return buffer;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    // A JUCE file stream opens an existing file at its end, so without this the new data would
    // follow the old.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    // The writer takes over the stream only when it is created successfully. Until then the unique
    // pointer keeps it, so the early return below still closes the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream from here on; keeping it here as well would delete it twice. The
    // WAV header is completed when the writer is destroyed on return.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Kit files are written as the program writes its own: CRLF, no byte-order mark.
bool writeJson (const juce::File& file, const juce::var& value)
{
    file.getParentDirectory().createDirectory();
    // Line ends are first reduced to LF, then written as CRLF, so the result does not depend on
    // which of the two the JSON text uses.
    return file.replaceWithText (juce::JSON::toString (value, false, 15).replace ("\r\n", "\n"), false, false, "\r\n");
}

// The returned var holds the reference that keeps the new object alive. Properties stay in the
// order given, which keeps the written files identical from run to run.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}

// Each row has 16 characters, one per step, with 1 for a hit: the Basic Beat kick
// "1000000010100000" plays on steps 1, 9 and 11. Row names must equal names in the drums table;
// nothing here checks that.
juce::var patterns()
{
    struct Row
    {
        const char* drum;
        const char* steps;
    };
    struct Pattern
    {
        const char* name;
        std::vector<Row> rows;
    };
    const Pattern list[] = {
        {"Basic Beat", {{"Kick", "1000000010100000"}, {"Snare", "0000100000001000"}, {"Closed Hat", "1010101010101010"}}},
        {"Four on the Floor",
         {{"Kick", "1000100010001000"}, {"Clap", "0000100000001000"}, {"Closed Hat", "1000100010001000"},
          {"Open Hat", "0010001000100010"}}},
        {"Half Time", {{"Kick", "1000000000100000"}, {"Snare", "0000000010000000"}, {"Closed Hat", "1010101010101010"}}},
        {"Breakbeat",
         {{"Kick", "1000001000100000"}, {"Snare", "0000100000001001"}, {"Closed Hat", "1010101010101010"},
          {"Rim", "0001000000010000"}}},
        {"Latin Percussion",
         {{"Kick", "1000000010000000"}, {"Shaker", "1111111111111111"}, {"Cowbell", "1001001000101000"},
          {"Low Tom", "0000001000000010"}, {"High Tom", "0010000000100000"}}},
    };
    juce::Array<juce::var> out;
    for (const auto& p : list)
    {
        auto* steps = new juce::DynamicObject();
        for (const auto& r : p.rows)
            steps->setProperty (r.drum, juce::String (r.steps));
        // The length is written separately from the strings, so a pattern of another length needs
        // both changed.
        out.add (object ({{"name", juce::String (p.name)}, {"length", 16}, {"steps", juce::var (steps)}}));
    }
    return object ({{"patterns", out}});
}

// Writes the samples first and the two JSON files last, stopping at the first failure. A kit
// description therefore appears only after all its samples were written.
bool writeKit (const juce::File& folder)
{
    folder.createDirectory();
    juce::Array<juce::var> instruments;
    for (const auto& drum : drums)
    {
        // "Closed Hat" becomes "Closed_Hat.wav". The same string goes into the kit's "file" entry,
        // so the entry is relative to the kit folder.
        const auto fileName = juce::String (drum.name).replaceCharacter (' ', '_') + ".wav";
        if (!writeWav (folder.getChildFile (fileName), renderHit (drum)))
            return false;
        instruments.add (object ({{"name", juce::String (drum.name)},
                                  {"category", juce::String (drum.category)},
                                  {"note", drum.note},
                                  {"volume", 0.8},
                                  {"pan", (double)drum.pan},
                                  {"pitch", 0.0},
                                  {"file", fileName}}));
    }
    return writeJson (folder.getChildFile ("drumkit.json"), object ({{"kitName", kitName}, {"instruments", instruments}}))
           && writeJson (folder.getChildFile ("patterns.json"), patterns());
}

juce::var effect (const char* id, const char* name)
{
    return object ({{"name", juce::String (name)}, {"isInternal", true}, {"internalPluginId", juce::String (id)}});
}

// The track kind is given twice and both must agree: trackType goes into the preset's meta part
// and type into the track itself. The pairs used are instrument 0, sample 1, beats 2 and bus 3. An
// empty instrument means the track gets no instrument entries.
struct Preset
{
    const char* category;
    const char* name;
    const char* description;
    const char* trackType; // as the mixer's save gives it
    int type;              // the project's track type
    const char* instrument;
    const char* instrumentName;
    // Pairs of internal plugin id and shown name, in chain order.
    std::vector<std::pair<const char*, const char*>> effects;
};

bool writeTrackPresets (const juce::File& folder)
{
    const Preset presets[] = {
        {"Drums", "Analog Kit Beats", "A drum-step track with the starter kit and its patterns.", "beats", 2, "", "", {}},
        {"Drums", "Drum Machine", "The analog drum machine played from notes.", "instrument", 0, "analogdrums",
         "Analog Drums", {{"compressor", "Compressor"}}},
        {"Bass", "Sub Bass", "A deep sine-based bass.", "instrument", 0, "sub", "Sub", {}},
        {"Synths", "Dizu Lead", "The synthesiser with a delay behind it.", "instrument", 0, "synth", "Dizu",
         {{"delay", "Delay"}}},
        {"Synths", "Robot Voice", "The talking robot for vocal hooks.", "instrument", 0, "robot", "Robot",
         {{"reverb", "Reverb"}}},
        {"Pads", "Ambient Pad", "Slow evolving textures in a wide reverb.", "instrument", 0, "ambient", "Ambient",
         {{"reverb", "Reverb"}}},
        {"Pads", "Terrain Texture", "Wavetable terrain for drones and motion.", "instrument", 0, "terrain", "Terrain", {}},
        {"Audio", "Vocal Track", "An audio track for a voice: compressed, with some room.", "sample", 1, "", "",
         {{"compressor", "Compressor"}, {"reverb", "Reverb"}}},
        {"Busses", "Reverb Bus", "A bus to send tracks into a shared reverb.", "bus", 3, "", "", {{"reverb", "Reverb"}}},
    };
    for (const auto& p : presets)
    {
        juce::Array<juce::var> chain;
        for (const auto& [id, name] : p.effects)
            chain.add (effect (id, name));
        auto track = object ({{"type", p.type}, {"name", juce::String (p.name)}, {"volume", 0.8}, {"pan", 0.0}});
        if (juce::String (p.instrument).isNotEmpty())
        {
            track.getDynamicObject()->setProperty ("internalInstrumentId", juce::String (p.instrument));
            track.getDynamicObject()->setProperty ("instrumentName", juce::String (p.instrumentName));
        }
        // Ties the beats preset to the kit written by writeKit, through the shared kit name.
        if (p.type == 2)
            track.getDynamicObject()->setProperty ("beatsKitName", kitName);
        // A track without effects has no "effects" entry at all, rather than an empty list.
        if (!chain.isEmpty())
            track.getDynamicObject()->setProperty ("effects", chain);
        // The category becomes a path for the preset's group and, in lower case, its only tag:
        // "Drums" gives "Factory/Drums" and "drums".
        const auto meta = object ({{"name", juce::String (p.name)},
                                   {"category", "Factory/" + juce::String (p.category)},
                                   {"tags", juce::Array<juce::var> {juce::String (p.category).toLowerCase()}},
                                   {"description", juce::String (p.description)},
                                   {"trackType", juce::String (p.trackType)}});
        const auto root = object ({{"format", "virodad-track-preset"}, {"version", 1}, {"meta", meta}, {"track", track}});
        const auto file = folder.getChildFile (p.category).getChildFile (juce::String (p.name) + ".json");
        file.getParentDirectory().createDirectory();
        // Presets are written with LF line ends, unlike the kit files, so this does not go through
        // writeJson.
        if (!file.replaceWithText (juce::JSON::toString (root, false, 15), false, false, "\n"))
            return false;
    }
    return true;
}
} // namespace

// Exit code 2 means wrong usage and 1 a failed write, so a build step can stop on either. Files
// written before a failure stay on disk.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: virodad_factory_content <program folder>\n";
        return 2;
    }
    // A relative argument is resolved against the working directory; an absolute one is taken as
    // it is.
    const juce::File program (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto kit = program.getChildFile ("Resources").getChildFile ("BeatsDrumkits").getChildFile (kitName);
    const auto presets = program.getChildFile ("presets").getChildFile ("tracks").getChildFile ("Factory");
    // Both output folders are emptied first, so a drum or preset taken out of the tables leaves no
    // old file behind. Anything else put into these two folders is lost as well.
    kit.deleteRecursively();
    presets.deleteRecursively();
    if (!writeKit (kit))
    {
        std::cerr << "could not write the kit into " << kit.getFullPathName() << "\n";
        return 1;
    }
    if (!writeTrackPresets (presets))
    {
        std::cerr << "could not write the track presets into " << presets.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
