/*
 * Builds built-in device panels one after another from three fixed tables, captures each as an
 * image and saves it as a PNG below the repository root. The root is found first, as the output
 * folders hang from it; then the look and feel and the device registries are set up, since the
 * panels are made from them. Each table entry passes through one shared step that adds either to
 * the saved or to the failed count, so one bad panel does not stop the run. The default look and
 * feel and the image cache are global state, put back before returning.
 */
#include "app/ManualScreenshots.h"

#include "Common/AppLog.h"
#include "app/ManualShotSettle.h"
#include "app/ManualShotTargets.h"
#include "theme/ResourceImages.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "instruments/SfzInstrumentProcessor.h"
#include "theme/CustomLookAndFeel.h"

namespace Virodad
{
namespace
{
// One picture to take: the id is what the panel factory is asked for and what names the shot in
// the log, the stem is the PNG's name without its extension.
struct ShotEntry
{
    const char* id;
    const char* stem;
};

const ShotEntry instrumentShots[] = {{"piano", "piano"},       {"drums", "drums"},     {"synth", "synth"},
                                     {"ambient", "ambient"},   {"water", "water"},     {"orchestra", "orchestra"},
                                     {"sampler", "sampler"},   {"robot", "robot"},     {"terrain", "terrain"},
                                     {"analogdrums", "analogdrums"}, {"sub", "sub"},  {"vocoder", "vocoder"},
                                     {"zezar-ezozo", "zezar-ezozo"}};

// Stems may differ from ids, so "ir" is saved as cabinet.png. These pictures share a folder with
// the MIDI effects, so a stem must not equal one of their file names.
const ShotEntry effectShots[] = {
    {"eqcurve3", "eq-curve"}, {"eqcurve", "eq-curve-n"}, {"limiter", "limiter"},     {"compressor", "compressor"},
    {"gate", "gate"},         {"maximize", "maximize"},  {"exciter", "exciter"},     {"jchorus", "j-chorus"},
    {"microshift", "microshift"}, {"filter", "filter"},  {"pan2d", "pan2d"},         {"pan3d", "pan3d"},
    {"overdrive", "overdrive"}, {"tape", "tape"},        {"vinyl", "vinyl"},         {"bitcrusher", "bitcrusher"},
    {"tube", "tube"},         {"phaser", "phaser"},      {"viber", "viber"},         {"ir", "cabinet"},
    {"visualizer", "visualizer"}, {"delay", "delay"},    {"echo", "echo"},           {"reverb", "reverb"},
    {"scratch", "scratch"},   {"tuner", "tuner"},        {"gain", "gain"},           {"reverb2", "reverb2"},
    {"recorder", "recorder"}, {"multiband", "multiband"}};

// No stems here: the file name is the id with dashes for underscores, so "midi_pitch" becomes
// midi-pitch.png.
const char* midiEffectShots[] = {"midi_pitch",      "midi_humanizer",   "midi_velocity_curve",
                                 "midi_random",     "midi_arpeggiator", "midi_monitor",
                                 "midi_router",     "midi_scale_chord", "midi_recorder"};

// Each layout needs all of its markers, so a subfolder that merely has its own CMakeLists.txt is
// not taken for the root.
bool isRepositoryRoot (const juce::File& f)
{
    // The documented layout, or this source tree's own.
    return (f.getChildFile ("Documentation/embedded/DAW_USER_MANUAL.md").existsAsFile()
            && f.getChildFile ("Source/Virodad/CMakeLists.txt").existsAsFile())
           || (f.getChildFile ("CMakeLists.txt").existsAsFile() && f.getChildFile ("program").isDirectory()
               && f.getChildFile ("resources/docs").isDirectory());
}
} // namespace

juce::File findRepositoryRoot (const juce::File& start)
{
    // A start that is a file, such as the running executable, is searched from its folder.
    auto f = start.existsAsFile() ? start.getParentDirectory() : start;
    for (int i = 0; i < 10; ++i)
    {
        if (!f.exists())
            return {};
        if (isRepositoryRoot (f))
            return f;
        // JUCE gives the top folder of a file system as its own parent, so equality means there is
        // nothing further up.
        if (f.getParentDirectory() == f)
            return {};
        f = f.getParentDirectory();
    }
    return {};
}

bool writePngFile (const juce::Image& image, const juce::File& file)
{
    if (!image.isValid() || image.getWidth() < 1 || image.getHeight() < 1)
        return false;
    file.getParentDirectory().createDirectory();
    // A JUCE file stream opens an existing file at its end, so without the delete the new picture
    // would be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file, 16384);
    if (!out.openedOk())
        return false;
    return juce::PNGImageFormat().writeImageToStream (image, out);
}

ManualScreenshotExportResult exportManualScreenshots (const juce::File& folder)
{
    ManualScreenshotExportResult result;
    // Three starting points are tried in turn: the given folder, the working directory, then the
    // executable. A search that finds nothing leaves an empty File, which is not a directory and
    // so leads on to the next.
    auto root = folder.isDirectory() ? findRepositoryRoot (folder) : juce::File();
    if (!root.isDirectory())
        root = findRepositoryRoot (juce::File::getCurrentWorkingDirectory());
    if (!root.isDirectory())
        root = findRepositoryRoot (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    if (!root.isDirectory())
    {
        // Counts as a single failure for the whole run; no panel is tried and repositoryRoot stays
        // empty.
        result.failed = 1;
        result.errors.add ("Could not resolve repository root");
        return result;
    }
    result.repositoryRoot = root;

    CustomLookAndFeel lookAndFeel;
    // JUCE keeps only the pointer, so the default must be reset before this local object goes out
    // of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    clearResourceImageCaches();
    registerAllInternalInstruments();
    registerAllInternalEffects();
    registerAllInternalMidiEffects();

    const auto base = root.getChildFile ("Documentation").getChildFile ("images").getChildFile ("virodad");
    base.getChildFile ("instruments").createDirectory();
    base.getChildFile ("effects").createDirectory();
    AppLog::write ("[MANUAL_SHOTS] Exporting screenshots to " + base.getFullPathName());

    const auto fail = [&] (const juce::String& key, const juce::String& reason)
    {
        ++result.failed;
        result.errors.add (key + ": " + reason);
        AppLog::write ("[MANUAL_SHOTS] FAILED " + key + " - " + reason);
    };
    // Takes the target by reference: the caller's loop owns it and must keep it alive through
    // settling, painting and the last timer run.
    const auto shoot = [&] (const juce::String& key, ShotTarget& target, const ShotSettle& settle, const juce::File& file)
    {
        // Covers every early return of the target factories, which leave the panel null and the
        // width 0.
        if (target.panel == nullptr || target.width <= 0)
            return fail (key, "component creation failed");
        const auto image = captureComponentForShot (*target.panel, target.width, target.height, settle);
        if (!writePngFile (image, file))
            return fail (key, "failed to write PNG");
        ++result.saved;
        AppLog::write ("[MANUAL_SHOTS] Wrote " + file.getFullPathName());
        pumpTimersFor (40);
    };

    const auto instruments = base.getChildFile ("instruments");
    for (const auto& e : instrumentShots)
    {
        auto target = createInstrumentPanelForShot (e.id);
        ShotSettle settle;
        // The raw pointer stays valid because the target owns the instrument until the end of this
        // pass. The offered time is ignored, as loading sets its own limit.
        if (auto* sfz = dynamic_cast<SfzInstrumentProcessor*> (target.instrument.get()))
            settle = [sfz] (int) { waitForSfzReady (*sfz); };
        shoot (juce::String ("instrument/") + e.id, target, settle,
               instruments.getChildFile (juce::String (e.stem) + ".png"));
    }
    const auto effects = base.getChildFile ("effects");
    for (const auto& e : effectShots)
    {
        auto target = createEffectPanelForShot (e.id);
        shoot (juce::String ("effect/") + e.id, target, [&target] (int ms) { warmUpEffectForShot (target, ms); },
               effects.getChildFile (juce::String (e.stem) + ".png"));
    }
    for (const auto* id : midiEffectShots)
    {
        auto target = createMidiEffectPanelForShot (id);
        // An empty settle callback makes the capture fall back to plain timer pumping.
        shoot (juce::String ("midi-effect/") + id, target, {},
               effects.getChildFile (juce::String (id).replaceCharacter ('_', '-') + ".png"));
    }

    clearResourceImageCaches();
    // Must come before the return, or the default would point at a destroyed object.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}

void clearResourceImageCaches() { clearResourceImageCache(); }
} // namespace Virodad
