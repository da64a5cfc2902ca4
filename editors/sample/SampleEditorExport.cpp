/*
 * Saves and exports the shown clip or its selection as an audio file. The four menu actions
 * propose a name and folder through chooseFile, and the answer goes to handleChosenFile: exports
 * are rendered with the clip's gain, fades and length, while saves write the processed samples as
 * they stand. Each route asks about overwriting and lets pitch renders settle before it writes,
 * but saving a selection takes those two steps in the opposite order. Dialogs and settling can
 * finish later, so the callbacks hold a SafePointer and fetch the clip again after the wait.
 */
#include "editors/sample/SampleEditorContainer.h"

#include "editors/sample/ClipExport.h"

#include "editors/sample/SampleReadouts.h"
#include "engine/TrackContent.h"
#include "engine/export/ClipAudioFileWriter.h"

#include <cmath>

namespace Virodad
{
namespace
{
constexpr int writtenBits = 24;

// What is written hears the clip's pitch corrections: `then` runs once they
// are rendered (at once, or after the host's job; not after a cancel).
void afterPitchRendersSettle (SampleEditorContainer& editor, std::function<void()> then)
{
    if (editor.onSettlePitchRenders)
        editor.onSettlePitchRenders (std::move (then));
    else
        then();
}
} // namespace

// The extension picks the format later, so a name without one of the four known endings becomes
// WAV. The ending is replaced, not appended: "take.aiff" turns into "take.wav", while "take.FLAC"
// is kept because the comparison ignores case.
juce::File SampleEditorContainer::exportFileWithExtension (const juce::File& chosen)
{
    if (chosen.hasFileExtension ("wav;flac;ogg;mp3"))
        return chosen;
    return chosen.withFileExtension (".wav");
}

// Gathers the clip's timing, gain and fades in the form both computeClipExportRange and
// renderClipExport take. Positions and lengths stay in beats here; secondsPerBeat is what relates
// them to the samples.
ClipExportParams SampleEditorContainer::makeClipExportParams (const TrackContent& clip) const
{
    ClipExportParams params;
    params.sampleRate = clip.sampleRate > 0.0 ? clip.sampleRate : 44100.0;
    // The tempo at the clip's start places its fades; without the host's
    // answer the sample's own detected tempo, else half a second a beat.
    const double hostSpb = secondsPerBeatProvider ? secondsPerBeatProvider (clip.uniqueId) : 0.0;
    // The first usable tempo wins. With no host answer and a detected 100 BPM a beat lasts 60 /
    // 100 = 0.6 s; with neither it lasts 0.5 s, which is 120 BPM.
    params.secondsPerBeat = hostSpb > 0.0 ? hostSpb : clip.detectedBpm > 0.0 ? 60.0 / clip.detectedBpm : 0.5;
    params.startOffsetBeats = clip.contentStartOffset;
    params.lengthBeats = clip.lengthBeats;
    params.gain = clip.sampleGain;
    // Without a fade the envelope stays unset. The values are captured by copy, so the function
    // does not depend on the clip once the params are returned.
    if (clip.fadeInBeats > 0.0 || clip.fadeOutBeats > 0.0)
        params.fadeEnvelope = [length = clip.lengthBeats, in = clip.fadeInBeats, out = clip.fadeOutBeats,
                               inCurve = clip.fadeInCurveY, outCurve = clip.fadeOutCurveY] (double beats)
        { return clipFadeGain (beats, length, in, out, inCurve, outCurve); };
    return params;
}

void SampleEditorContainer::writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& audio,
                                            double rate)
{
    // The writer goes through a temporary sibling: a failed write leaves an
    // existing file as it was.
    const auto result = writeAudioBufferToFile (target, audio, rate, writtenBits);
    // Code 2 is the one result with its own title, and its message is shown alone; other failures
    // add the full path so the user sees which file was not written.
    if (result.code != 0 && showWriteError)
        showWriteError (result.code == 2 ? "MP3 Export Unavailable" : "Save Error",
                        result.code == 2 ? result.message : result.message + "\n" + target.getFullPathName());
}

// Renders and writes a part of the clip given in seconds. Equal start and end stand for the whole
// clip, whose range then comes from its beat offset and length; callers with a real selection must
// rule out an empty one first.
void SampleEditorContainer::exportRange (const juce::File& target, double startSec, double endSec)
{
    auto* clip = getShownClip();
    if (clip == nullptr)
        return;
    const auto params = makeClipExportParams (*clip);
    const int count = clip->processedAudio->getNumSamples();
    auto range = computeClipExportRange (params, count);
    if (startSec != endSec)
    {
        // Rounded to the nearest sample and clamped to the buffer while still 64 bits wide, so the
        // cast to int cannot overflow. At 48000 Hz, 1.5 s to 2.0 s gives samples 72000 to 96000.
        const auto at = [&] (double s)
        { return (int)juce::jlimit<juce::int64> (0, count, (juce::int64)std::llround (s * params.sampleRate)); };
        // An end before the start is raised to the start, which leaves an empty range and leads to
        // the notice below instead of a negative length.
        range = {at (startSec), juce::jmax (at (startSec), at (endSec))};
    }
    const auto audio = renderClipExport (*clip->processedAudio, params, range);
    if (audio.getNumSamples() == 0 || audio.getNumChannels() == 0)
    {
        if (showWriteError)
            showWriteError ("Export", "There is no audio in the range to export.");
        return;
    }
    writeAudioFile (target, audio, params.sampleRate);
}

// Export asks first and renders last: the range travels as seconds and is turned into samples only
// in exportRange, so what is written is the audio as it stands after the pitch renders have
// settled.
void SampleEditorContainer::exportChosenFile (const juce::File& chosen, double startSec, double endSec)
{
    // A default-constructed File is how a dismissed chooser arrives here.
    if (chosen == juce::File() || getShownClip() == nullptr)
        return;
    const auto target = exportFileWithExtension (chosen);
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    confirmOverwrite (target, [self, target, startSec, endSec] (bool ok)
                      {
                          if (!ok || self == nullptr)
                              return;
                          // The editor can go away while the question is open and again while the
                          // renders settle, so the pointer is tested in both callbacks.
                          afterPitchRendersSettle (*self, [self, target, startSec, endSec]
                                                   {
                                                       if (self != nullptr)
                                                           self->exportRange (target, startSec, endSec);
                                                   });
                      });
}

// Sends the chosen file down the route for its kind. Whole-clip and selection exports share
// exportChosenFile, the selection save takes its own branch, and saveSample is what remains at the
// end. The seconds matter only to the two selection kinds.
void SampleEditorContainer::handleChosenFile (WriteKind kind, const juce::File& chosen, double startSec, double endSec)
{
    if (chosen == juce::File() || getShownClip() == nullptr)
        return;
    if (kind == WriteKind::exportClip)
        return exportChosenFile (chosen, 0.0, 0.0);
    if (kind == WriteKind::exportSelection)
    {
        if (endSec > startSec) // an empty range would mean the whole clip to exportRange
            exportChosenFile (chosen, startSec, endSec);
        return;
    }
    const auto target = exportFileWithExtension (chosen);
    juce::Component::SafePointer<SampleEditorContainer> self (this);

    if (kind == WriteKind::saveSelection)
    {
        // The renders settle before the samples are copied, so the copy already holds the
        // corrected pitch; asking about the overwrite comes after both.
        afterPitchRendersSettle (*this, [self, target, startSec, endSec]
        {
            auto* clip = self != nullptr ? self->getShownClip() : nullptr;
            if (clip == nullptr)
                return;
            const int n = clip->processedAudio->getNumSamples();
            const auto at = [&] (double s)
            { return (int)juce::jlimit<juce::int64> (0, n, (juce::int64)std::llround (s * clip->sampleRate)); };
            const int first = at (startSec), last = at (endSec);
            // A selection that was valid when the chooser opened can clamp to nothing if the clip
            // has become shorter since, and then nothing is asked or written.
            if (last <= first)
                return;
            // Copied before the question, so edits made while it is open are not written.
            auto copy =
                std::make_shared<juce::AudioBuffer<float>> (copySampleRange (*clip->processedAudio, first, last - first));
            // Kept beside the copy, since the clip may be changed or gone by the time the question
            // is answered.
            const double rate = clip->sampleRate;
            self->confirmOverwrite (target, [self, target, copy, rate] (bool ok)
                                    {
                                        if (ok && self != nullptr)
                                            self->writeAudioFile (target, *copy, rate);
                                    });
        });
        return;
    }

    confirmOverwrite (target, [self, target] (bool ok)
    {
        if (!ok || self == nullptr)
            return;
        // No copy is taken on this route: the clip is looked up after the wait, and whichever clip
        // is shown then supplies the samples and the rate.
        afterPitchRendersSettle (*self, [self, target]
        {
            if (auto* clip = self != nullptr ? self->getShownClip() : nullptr)
                self->writeAudioFile (target, *clip->processedAudio, clip->sampleRate);
        });
    });
}

namespace
{
// The default file sits beside the clip's sample file when there is one.
void chooseFile (SampleEditorContainer& editor, const juce::String& title, const juce::String& name,
                 const juce::File& lastFolder, std::function<void (const juce::File&)> onChosen)
{
    if (!editor.chooseFileToSave)
        return;
    // Without a folder used before, the dialogs start in the user's Documents.
    const auto fallback = lastFolder != juce::File() ? lastFolder
                                                     : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto start = editor.resolveSamplePath (fallback);
    // resolveSamplePath may return the sample file itself, in which case its parent is the folder
    // wanted. The fallback and any directory are used as they are.
    const auto folder = start == fallback || start.isDirectory() ? start : start.getParentDirectory();
    // The callers' callbacks capture a bare `this`, so the check made below before onChosen runs
    // is what keeps them off a deleted editor.
    juce::Component::SafePointer<SampleEditorContainer> self (&editor);
    editor.chooseFileToSave (title, folder.getChildFile (name + ".wav"),
                             [self, onChosen = std::move (onChosen)] (const juce::File& chosen)
                             {
                                 if (self != nullptr)
                                     onChosen (chosen);
                             });
}
} // namespace

void SampleEditorContainer::exportClip()
{
    auto* clip = getShownClip();
    if (clip == nullptr)
        return;
    const auto name = prefixedFileName (clip != nullptr && clip->name.isNotEmpty() ? clip->name : juce::String ("clip"));
    chooseFile (*this, "Export Clip As...", name, lastFolder,
                [this] (const juce::File& f) { handleChosenFile (WriteKind::exportClip, f, 0.0, 0.0); });
}

void SampleEditorContainer::exportSelection()
{
    auto* clip = getShownClip();
    if (clip == nullptr || !hasValidSelection())
        return;
    const auto name = prefixedFileName (clip != nullptr && clip->name.isNotEmpty() ? clip->name + "_selection" : juce::String ("selection"));
    // The selection is captured now, so changing it while the chooser is open does not change what
    // gets exported.
    chooseFile (*this, "Export Selection As...", name, lastFolder,
                [this, a = selectionStart, b = selectionEnd] (const juce::File& f)
                { handleChosenFile (WriteKind::exportSelection, f, a, b); });
}

void SampleEditorContainer::saveSample()
{
    auto* clip = getShownClip();
    if (clip == nullptr)
        return;
    const auto name = prefixedFileName (clip != nullptr && clip->name.isNotEmpty() ? clip->name : juce::String ("sample"));
    chooseFile (*this, "Save Sample As...", name, lastFolder,
                [this] (const juce::File& f) { handleChosenFile (WriteKind::saveSample, f, 0.0, 0.0); });
}

// Like exportSelection, it fixes the range before the chooser opens, but the kind it passes leads
// to a plain copy of the processed samples, without the clip's gain or fades.
void SampleEditorContainer::saveSelection()
{
    auto* clip = getShownClip();
    if (clip == nullptr || !hasValidSelection())
        return;
    const auto name = prefixedFileName (clip != nullptr && clip->name.isNotEmpty() ? clip->name + "_selection" : juce::String ("selection"));
    chooseFile (*this, "Save Selection As...", name, lastFolder,
                [this, a = selectionStart, b = selectionEnd] (const juce::File& f)
                { handleChosenFile (WriteKind::saveSelection, f, a, b); });
}
} // namespace Virodad
