/*
 * Checks what writeAudioBufferToFile leaves on disk, and which code and message it returns, for
 * WAV, AIFF, FLAC, Ogg and MP3 targets. The tests generate a sine in memory, write it into a
 * throwaway folder, then reopen the result or look at which files remain. The MP3 tests also lean
 * on process-wide state, the working directory and PATH, since the encoder is looked up from
 * there; both have to be put back before the next test runs.
 */
#include "Common/AudioFormats.h"
#include "engine/export/ClipAudioFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <cmath>

namespace
{
// The phase is shifted by the channel number, so the channels differ and a swapped or doubled
// channel would show when channel 1 is compared. Half amplitude stays clear of clipping in the
// integer formats.
juce::AudioBuffer<float> sine (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, 0.5f * (float) std::sin (i * 0.05 + c));
    return b;
}

// createTempFile just picks an unused name, so the constructor has to make the directory. Cleanup
// sits in the destructor because a failed ASSERT returns from the test early.
struct Folder
{
    juce::File dir = juce::File::createTempFile ("clip-writer");
    Folder() { dir.createDirectory(); }
    ~Folder() { dir.deleteRecursively(); }
};

// Null when no registered format recognises the bytes. The reader owns its stream, so it can
// outlive the local format manager.
std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& f)
{
    juce::AudioFormatManager m;
    Virodad::registerAudioFormats (m);
    // By content, whatever the extension.
    return std::unique_ptr<juce::AudioFormatReader> (m.createReaderFor (f.createInputStream()));
}
} // namespace

TEST (ClipAudioFileWriter, FormatsByExtension)
{
    Folder folder;
    struct Case
    {
        const char* name;
        int askedBits;
        const char* formatName;
        int bits;
    };
    // The rows cover upper-case extensions, a name without one (written as WAV under that same
    // name) and FLAC, which gives 24 bits even when 16 are asked for.
    const Case cases[] = {
        { "a.wav", 24, "WAV file", 24 },     { "b.WAVE", 16, "WAV file", 16 }, { "c", 32, "WAV file", 32 },
        { "d.aiff", 24, "AIFF file", 24 },   { "e.AIF", 16, "AIFF file", 16 }, { "f.flac", 16, "FLAC file", 24 },
        { "g.ogg", 24, "Ogg-Vorbis file", 16 },
    };
    const auto audio = sine (2, 4410);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Nothing creates "sub" here: the first case passes because the writer makes the missing
        // folder.
        const auto target = folder.dir.getChildFile ("sub").getChildFile (c.name);
        const auto result = writeAudioBufferToFile (target, audio, 44100.0, c.askedBits);
        ASSERT_EQ (result.code, 0) << result.message;
        EXPECT_TRUE (result.message.isEmpty());
        auto reader = readerFor (target);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), c.formatName);
        EXPECT_EQ ((int) reader->numChannels, 2);
        EXPECT_EQ ((int) reader->sampleRate, 44100);
        // Vorbis is lossy, so its row stops at format, channels and rate; the 16 given for it in
        // the table is not compared. The other formats must return the exact length.
        if (juce::String (c.formatName) != "Ogg-Vorbis file")
        {
            EXPECT_EQ ((int) reader->bitsPerSample, c.bits);
            EXPECT_EQ (reader->lengthInSamples, 4410);
            juce::AudioBuffer<float> back (2, 4410);
            reader->read (&back, 0, 4410, 0, true, true);
            // The tolerance is wide next to a 16-bit step (1/32768, about 0.00003), so it accepts
            // rounding in each of these formats but not a wrong sample or channel.
            EXPECT_NEAR (back.getSample (1, 1000), audio.getSample (1, 1000), 1.0e-3f);
        }
    }
    EXPECT_EQ (folder.dir.getChildFile ("sub").getNumberOfChildFiles (juce::File::findFiles), 7) << "no temporaries left";
}

// Zero samples and a zero sample rate both count as no audio. The check must come before the
// folder is made, which is why "new" must not exist at the end.
TEST (ClipAudioFileWriter, NoAudioTouchesNothing)
{
    Folder folder;
    const auto target = folder.dir.getChildFile ("new/clip.wav");
    EXPECT_EQ (writeAudioBufferToFile (target, juce::AudioBuffer<float> (2, 0), 44100.0, 24).code, 1);
    const auto r = writeAudioBufferToFile (target, sine (1, 10), 0.0, 24);
    EXPECT_EQ (r.code, 1);
    EXPECT_EQ (r.message, "Clip has no audio data to save.");
    EXPECT_FALSE (target.getParentDirectory().exists());
}

TEST (ClipAudioFileWriter, FailuresKeepTheOldFile)
{
    Folder folder;
    // A plain file stands where the destination folder would have to be, so creating that folder
    // cannot succeed.
    const auto blocker = folder.dir.getChildFile ("plain");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto r = writeAudioBufferToFile (blocker.getChildFile ("clip.wav"), sine (1, 100), 48000.0, 16);
    EXPECT_EQ (r.code, 3);
    EXPECT_EQ (r.message, "Could not create destination folder.");

    // 8-bit FLAC does not exist, but FLAC is always 24-bit: it succeeds. A WAV
    // writer refuses 12 bits: the old file stays.
    const auto old = folder.dir.getChildFile ("take.wav");
    ASSERT_TRUE (old.replaceWithText ("old take"));
    const auto refused = writeAudioBufferToFile (old, sine (1, 100), 48000.0, 12);
    EXPECT_EQ (refused.code, 4);
    EXPECT_EQ (old.loadFileAsString(), "old take");
    // The two files are "plain" and "take.wav"; a leftover from the refused write would make
    // three.
    EXPECT_EQ (folder.dir.getNumberOfChildFiles (juce::File::findFiles), 2) << "the temporary is gone";

    // The same target with a supported depth is replaced, so the refusal above came from the 12
    // bits and not from the file already being there.
    EXPECT_EQ (writeAudioBufferToFile (old, sine (1, 100), 48000.0, 24).code, 0);
    EXPECT_NE (old.loadFileAsString(), "old take");
}

namespace
{
// The working folder for one test, given back afterwards.
struct WorkingFolder
{
    // Member initialisers run before the constructor body, so this captures the old directory
    // before it is changed.
    juce::File before = juce::File::getCurrentWorkingDirectory();
    explicit WorkingFolder (const juce::File& f) { f.setAsCurrentWorkingDirectory(); }
    ~WorkingFolder() { before.setAsCurrentWorkingDirectory(); }
};

// Returns an empty File when neither path exists, and the tests that need a real encoder skip on
// that. It looks at these two fixed places, not at PATH.
juce::File installedLame()
{
    for (const auto* path : {"/usr/bin/lame", "/usr/local/bin/lame"})
        if (juce::File (path).existsAsFile())
            return juce::File (path);
    return {};
}
} // namespace

TEST (ClipAudioFileWriter, TheEncoderIsLameExeInToolsLameUpToFiveFoldersUp)
{
    Folder folder;
    // Counted from "f" as level 0, "a" is level 5 and folder.dir itself is level 6, one past the
    // limit.
    const auto start = folder.dir.getChildFile ("a/b/c/d/e/f");
    ASSERT_TRUE (start.createDirectory());
    struct Case
    {
        const char* where; // below folder.dir
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"a/b/c/d/e/f", "lame.exe", true}, // the starting folder
        {"a/b/c", "lame.exe", true},       // three levels above
        {"a", "lame.exe", true},           // five levels above: the last folder tried
        {"", "lame.exe", false},           // six levels above
        {"a/b/c", "lame", false},          // another name
    };
    for (const auto& c : cases)
    {
        const auto tools = (juce::String (c.where).isEmpty() ? folder.dir : folder.dir.getChildFile (c.where)).getChildFile ("Tools");
        const auto program = tools.getChildFile ("Lame").getChildFile (c.name);
        ASSERT_TRUE (program.getParentDirectory().createDirectory());
        ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\n"));
        EXPECT_EQ (findInToolsLameUpwards ("lame.exe", start), c.found ? program : juce::File()) << c.where << " " << c.name;
        // Each case must clear its own Tools folder: the lame.exe from the first row lies in the
        // starting folder and would otherwise be found by every later row.
        tools.deleteRecursively();
    }
}

// Another name in Tools/Lame is not the encoder; with no lame.exe there and no
// packaged lame on PATH the MP3 is refused and nothing is written.
TEST (ClipAudioFileWriter, Mp3NeedsLameExeInToolsLameOrThePackagedLame)
{
    Folder folder;
    const auto work = folder.dir.getChildFile ("x/y/z");
    ASSERT_TRUE (work.createDirectory());
    // Declared after folder and so destroyed before it: the process leaves the directory tree
    // before the tree is deleted.
    const WorkingFolder cwd (work);
    const auto lame = folder.dir.getChildFile ("Tools/Lame/lame");
    ASSERT_TRUE (lame.getParentDirectory().createDirectory());
    ASSERT_TRUE (lame.replaceWithText ("#!/bin/sh\nexit 1\n"));
    // PATH will point at this empty folder, so a lame installed on the machine cannot be picked up
    // and change the outcome.
    const auto emptyPath = folder.dir.getChildFile ("bin");
    ASSERT_TRUE (emptyPath.createDirectory());
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    const std::string savedPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
    setenv ("PATH", emptyPath.getFullPathName().toRawUTF8(), 1);
    const auto target = folder.dir.getChildFile ("clip.mp3");
    const auto r = writeAudioBufferToFile (target, sine (2, 4410), 44100.0, 24);
    // Put back straight after the call, ahead of the checks, so that nothing else runs with the
    // narrowed PATH.
    setenv ("PATH", savedPath.c_str(), 1);
    EXPECT_EQ (r.code, 2);
    EXPECT_EQ (r.message, "Could not find lame.exe. Place it in Tools/Lame/ next to the executable to enable MP3 export.");
    EXPECT_FALSE (target.exists());
}

// Here the system's packaged lame stands in for lame.exe.
TEST (ClipAudioFileWriter, Mp3ThroughThePackagedLameWhenToolsLameHasNone)
{
    if (installedLame() == juce::File())
        GTEST_SKIP() << "no MP3 encoder here";
    Folder folder;
    // Starting the upward search from the temporary folder keeps it away from a Tools/Lame that
    // may lie near the directory the tests were started in.
    const WorkingFolder cwd (folder.dir);
    const auto target = folder.dir.getChildFile ("clip.mp3");
    const auto r = writeAudioBufferToFile (target, sine (2, 44100), 44100.0, 24);
    ASSERT_EQ (r.code, 0) << r.message;
    EXPECT_NE (readerFor (target), nullptr);
}

// The real encoder is linked in under the expected name, so the whole path is exercised: the
// upward search, running the program and putting its output in place.
TEST (ClipAudioFileWriter, Mp3ThroughTheEncoderWhenPresent)
{
    const auto installed = installedLame();
    if (installed == juce::File())
        GTEST_SKIP() << "no MP3 encoder here";
    Folder folder;
    // lame.exe three folders above the working folder.
    const auto work = folder.dir.getChildFile ("p/q/r");
    ASSERT_TRUE (work.createDirectory());
    const auto program = folder.dir.getChildFile ("Tools/Lame/lame.exe");
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    ASSERT_TRUE (installed.createSymbolicLink (program, true));
    const WorkingFolder cwd (work);
    // The upper-case extension must still select MP3.
    const auto target = folder.dir.getChildFile ("clip.MP3");
    const auto r = writeAudioBufferToFile (target, sine (2, 44100), 44100.0, 24);
    ASSERT_EQ (r.code, 0) << r.message;
    auto reader = readerFor (target);
    ASSERT_NE (reader, nullptr);
    // MP3 works in frames of 1152 samples and encoders add padding, so the length is not exact;
    // 3000 samples is about 68 ms at 44.1 kHz.
    EXPECT_NEAR ((double) reader->lengthInSamples, 44100.0, 3000.0);
    // The count is not recursive and leaves out folders, so "p" and "Tools" do not add to it and
    // clip.MP3 is the one file expected.
    EXPECT_EQ (folder.dir.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary left beside it";
}
