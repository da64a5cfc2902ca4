/*
 * Checks the export of device panel pictures at three depths: in this process on a made-up source
 * tree, on one small component, and through the main program run as a child. The first has no
 * panel factories to call, so it covers the folder search, the count and the error texts. The last
 * gives the child a home folder of its own and judges the run by its exit code, its summary line
 * and the PNG files read back from disk.
 */
#include "app/ManualScreenshots.h"
#include "app/ManualShotSettle.h"
#include "theme/ThemePalette.h"
#include "support/ChildRun.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST (ManualScreenshots, OutsideARepositoryNothingIsWritten)
{
    // TemporaryFile only picks an unused path here; the folder comes from createDirectory below.
    // Its destructor does not empty a folder, so the test deletes the tree itself.
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.getChildFile ("a/b").createDirectory();
    EXPECT_EQ (Virodad::findRepositoryRoot (folder.getChildFile ("a/b")), juce::File());

    // The documented layout is found from a file two folders below it.
    folder.getChildFile ("Documentation/embedded/DAW_USER_MANUAL.md").create();
    folder.getChildFile ("Source/Virodad/CMakeLists.txt").create();
    // The search may start at a file as well as at a folder.
    folder.getChildFile ("a/b/x.txt").create();
    EXPECT_EQ (Virodad::findRepositoryRoot (folder.getChildFile ("a/b/x.txt")), folder);

    const auto result = Virodad::exportManualScreenshots (folder);
    EXPECT_EQ (result.repositoryRoot, folder);
    // 13 instruments, 30 effects and 9 MIDI effects make 52 entries; each must end as either saved
    // or failed.
    EXPECT_EQ (result.saved + result.failed, 13 + 30 + 9);
    EXPECT_TRUE (folder.getChildFile ("Documentation/images/virodad/effects").isDirectory());
    // Without the panels' factories registered each entry is one failure with its key.
    EXPECT_EQ (result.failed, 52);
    // Errors keep the order of the entries, and one failure does not end the run: the MIDI effects
    // near the end are reported too.
    EXPECT_EQ (result.errors[0], "instrument/piano: component creation failed");
    EXPECT_TRUE (result.errors.contains ("midi-effect/midi_scale_chord: component creation failed"));
    folder.deleteRecursively();

    EXPECT_FALSE (Virodad::writePngFile ({}, folder.getChildFile ("x.png")));
}

// A panel that paints no background of its own is pictured on the plug-in
// window's colour, as it is seen in its window.
TEST (ManualScreenshots, APanelWithoutABackgroundStandsOnThePluginWindowColour)
{
    // Declared before the component, so that JUCE's message manager is there first and goes last.
    juce::ScopedJuceInitialiser_GUI gui;
    struct Dot final : juce::Component
    {
        // The square covers pixels 10 to 13 both ways: (11, 11) is inside it, the two corners read
        // below are ground.
        void paint (juce::Graphics& g) override { g.setColour (juce::Colours::red); g.fillRect (10, 10, 4, 4); }
    } dot;
    const auto image = Virodad::captureComponentForShot (dot, 40, 30, [] (int) {});
    const auto& palette = ThemePalette::instance();
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), palette.app.pluginWindow.background.getARGB());
    EXPECT_EQ (image.getPixelAt (39, 29).getARGB(), palette.app.pluginWindow.background.getARGB());
    EXPECT_EQ (image.getPixelAt (11, 11).getARGB(), juce::Colours::red.getARGB());
}

// The program's own door: "--export-manual-shots" started inside a source
// tree writes a picture of every built-in device panel and exits with 0.
TEST (ManualScreenshotsProgram, TheCommandLineWritesEveryPanelsPicture)
{
    juce::TemporaryFile folderName;
    const auto repository = folderName.getFile();
    // The home folder lies inside the repository, so deleting the repository at the end removes
    // both.
    const auto home = repository.getChildFile ("home");
    home.getChildFile (".config").createDirectory();
    ASSERT_TRUE (repository.getChildFile ("Documentation/embedded/DAW_USER_MANUAL.md").create());
    ASSERT_TRUE (repository.getChildFile ("Source/Virodad/CMakeLists.txt").create());
    juce::StringPairArray environment;
    // The child takes its home and configuration folders from these variables, which keeps the
    // real user's samples and settings out of the result.
    environment.set ("HOME", home.getFullPathName());
    environment.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
    // The piano and drum sample sets are not part of the source tree: a
    // one-region set of each in the user's sample folder loads at once, where
    // a missing set holds its picture for the whole 30 s load wait.
    for (const auto& [folder, name] : {std::pair{"piano", "SalamanderGrandPianoV3_44k.sfz"},
                                       std::pair{"drums", "salamander_drums.sfz"}})
    {
        const auto set = home.getChildFile ("Documents/Virodad/Samples").getChildFile (folder);
        ASSERT_TRUE (set.createDirectory());
        ASSERT_TRUE (set.getChildFile (name).replaceWithText ("<region> sample=tick.wav lokey=0 hikey=127\n"));
        // 4410 frames at 44.1 kHz are 0.1 s of a tone near 420 Hz (0.06 radians a frame).
        juce::AudioBuffer<float> tick (1, 4410);
        for (int i = 0; i < tick.getNumSamples(); ++i)
            tick.setSample (0, i, 0.5f * (float) std::sin (0.06 * i));
        // The writer owns the released stream. It closes the file when it goes out of scope at the
        // end of each pass, so both samples are complete before the child starts.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            set.getChildFile ("tick.wav").createOutputStream().release(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tick, 0, tick.getNumSamples()));
    }

    // The child inherits the working directory, and that is what places it inside the source tree.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (repository.setAsCurrentWorkingDirectory());
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "--export-manual-shots"}, 280000, environment);
    // Set back before the checks: a failed ASSERT returns at once and would leave the rest of this
    // process in a folder about to go.
    previous.setAsCurrentWorkingDirectory();

    // A child that was killed or ran out of time has no exit code worth comparing, so this comes
    // first.
    ASSERT_TRUE (result.exited) << (result.timedOut ? "timed out" : "signal " + juce::String (result.signal)) << "\n"
                                << result.error << "\n" << result.output;
    EXPECT_EQ (result.code, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("[MANUAL_SHOTS] Saved 52, failed 0")) << result.output;
    const auto images = repository.getChildFile ("Documentation/images/virodad");
    const juce::StringArray expected{
        "instruments/piano",   "instruments/drums",     "instruments/synth",     "instruments/ambient",
        "instruments/water",   "instruments/orchestra", "instruments/sampler",   "instruments/robot",
        "instruments/terrain", "instruments/analogdrums", "instruments/sub",     "instruments/vocoder",
        "instruments/zezar-ezozo", "effects/eq-curve", "effects/eq-curve-n",     "effects/limiter",
        "effects/compressor",  "effects/gate",          "effects/maximize",      "effects/exciter",
        "effects/j-chorus",    "effects/microshift",    "effects/filter",        "effects/pan2d",
        "effects/pan3d",       "effects/overdrive",     "effects/tape",          "effects/vinyl",
        "effects/bitcrusher",  "effects/tube",          "effects/phaser",        "effects/viber",
        "effects/cabinet",     "effects/visualizer",    "effects/delay",         "effects/echo",
        "effects/reverb",      "effects/scratch",       "effects/tuner",         "effects/gain",
        "effects/reverb2",     "effects/recorder",      "effects/multiband",     "effects/midi-pitch",
        "effects/midi-humanizer", "effects/midi-velocity-curve", "effects/midi-random", "effects/midi-arpeggiator",
        "effects/midi-monitor", "effects/midi-router",  "effects/midi-scale-chord", "effects/midi-recorder"};
    ASSERT_EQ (expected.size(), 52);
    for (const auto& name : expected)
    {
        const auto image = juce::ImageFileFormat::loadFrom (images.getChildFile (name + ".png"));
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getHeight(), 320) << name;
        EXPECT_GT (image.getWidth(), 60) << name; // wider than a collapsed slot
        // Drawn, not an empty ground: the panel's own pixels vary.
        std::set<juce::uint32> colours;
        // Every 7th pixel both ways is enough: 320 rows give 46 sampled lines. A flat ground would
        // give one colour, where at least 21 are asked for.
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 20u) << name;
    }
    repository.deleteRecursively();
}
} // namespace
