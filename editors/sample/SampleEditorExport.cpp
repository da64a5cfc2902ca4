#include "editors/sample/SampleEditorContainer.h"

#include "editors/sample/SampleAudioClipboard.h"

#include "editors/sample/SampleReadouts.h"
#include "engine/TrackContent.h"
#include "engine/export/ClipAudioFileWriter.h"

#include <cmath>

namespace Virodad
{
namespace
{
constexpr int writtenBits = 24;

// The range of the processed audio as the clip plays it: clip gain and linear
// fades over their lengths in seconds. An empty range means the whole clip.
juce::AudioBuffer<float> renderClipRange (const TrackContent& clip, double startSec, double endSec,
                                          double secondsPerBeat)
{
    const auto& audio = *clip.processedAudio;
    const int n = audio.getNumSamples();
    int first = 0, last = n;
    if (endSec > startSec)
    {
        first = (int)juce::jlimit<juce::int64> (0, n, (juce::int64)std::llround (startSec * clip.sampleRate));
        last = (int)juce::jlimit<juce::int64> (0, n, (juce::int64)std::llround (endSec * clip.sampleRate));
    }
    juce::AudioBuffer<float> out (audio.getNumChannels(), juce::jmax (0, last - first));
    if (out.getNumSamples() == 0)
        return out;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        out.copyFrom (ch, 0, audio, ch, first, out.getNumSamples());
    out.applyGain (clip.sampleGain);

    // The clip's fades as playback applies them, by position in beats.
    if (clip.fadeInBeats > 0.0 || clip.fadeOutBeats > 0.0)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const double beats = (first + i) / clip.sampleRate / secondsPerBeat - clip.contentStartOffset;
            const float g = clipFadeGain (beats, clip.lengthBeats, clip.fadeInBeats, clip.fadeOutBeats,
                                          clip.fadeInCurveY, clip.fadeOutCurveY);
            if (g != 1.0f)
                for (int ch = 0; ch < out.getNumChannels(); ++ch)
                    out.setSample (ch, i, out.getSample (ch, i) * g);
        }
    return out;
}

} // namespace

juce::File SampleEditorContainer::correctAudioFileExtension (const juce::File& chosen)
{
    if (chosen.hasFileExtension ("wav;flac;ogg;mp3"))
        return chosen;
    return chosen.withFileExtension (".wav");
}

void SampleEditorContainer::writeAudio (WriteKind, const juce::File& target, const juce::AudioBuffer<float>& audio,
                                        double rate)
{
    // The writer goes through a temporary sibling: a failed write leaves an
    // existing file as it was.
    const auto result = writeAudioBufferToFile (target, audio, rate, writtenBits);
    if (result.code != 0 && showWriteError)
        showWriteError (result.code == 2 ? "MP3 Export Unavailable" : "Save Error", result.message);
}

void SampleEditorContainer::handleChosenFile (WriteKind kind, const juce::File& chosen, double startSec, double endSec)
{
    if (chosen == juce::File() || getShownClip() == nullptr)
        return;
    const auto target = correctAudioFileExtension (chosen);
    juce::Component::SafePointer<SampleEditorContainer> self (this);

    if (kind == WriteKind::saveSelection)
    {
        if (onSettlePitchRenders)
            onSettlePitchRenders();
        auto* clip = getShownClip();
        if (clip == nullptr)
            return;
        const int n = clip->processedAudio->getNumSamples();
        const auto first = (int)juce::jlimit<juce::int64> (0, n, (juce::int64)std::llround (startSec * clip->sampleRate));
        const auto last = (int)juce::jlimit<juce::int64> (0, n, (juce::int64)std::llround (endSec * clip->sampleRate));
        if (last <= first)
            return;
        // Copied before the question, so edits made while it is open are not written.
        auto copy = std::make_shared<juce::AudioBuffer<float>> (copySampleRange (*clip->processedAudio, first, last - first));
        const double rate = clip->sampleRate;
        confirmOverwrite (target, [self, target, copy, rate] (bool ok)
                          {
                              if (ok && self != nullptr)
                                  self->writeAudio (WriteKind::saveSelection, target, *copy, rate);
                          });
        return;
    }

    if (kind == WriteKind::exportSelection && !(endSec > startSec))
        return; // an empty range would mean the whole clip to the export routine

    confirmOverwrite (target, [self, kind, target, startSec, endSec] (bool ok)
    {
        if (!ok || self == nullptr)
            return;
        if (self->onSettlePitchRenders)
            self->onSettlePitchRenders();
        auto* clip = self->getShownClip();
        if (clip == nullptr)
            return;
        if (kind == WriteKind::saveSample)
        {
            self->writeAudio (kind, target, *clip->processedAudio, clip->sampleRate);
            return;
        }
        // The tempo at the clip's start places its fades; without the host's
        // answer the project tempo does.
        const double hostSpb = self->secondsPerBeatProvider ? self->secondsPerBeatProvider (clip->uniqueId) : 0.0;
        const double spb = hostSpb > 0.0 ? hostSpb
                                         : 60.0 / juce::jmax (1.0, self->projectTempoProvider ? self->projectTempoProvider()
                                                                                              : 120.0);
        const auto audio = kind == WriteKind::exportClip ? renderClipRange (*clip, 0.0, 0.0, spb)
                                                         : renderClipRange (*clip, startSec, endSec, spb);
        if (audio.getNumSamples() == 0 || audio.getNumChannels() == 0)
        {
            if (self->showWriteError)
                self->showWriteError ("Export", "There is no audio in the range to export.");
            return;
        }
        self->writeAudio (kind, target, audio, clip->sampleRate);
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
    const auto start = editor.resolveSamplePath (lastFolder);
    const auto folder = start == lastFolder || start.isDirectory() ? start : start.getParentDirectory();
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
    const auto name = clip != nullptr && clip->name.isNotEmpty() ? clip->name : juce::String ("clip");
    chooseFile (*this, "Export Clip As...", name, lastFolder,
                [this] (const juce::File& f) { handleChosenFile (WriteKind::exportClip, f, 0.0, 0.0); });
}

void SampleEditorContainer::exportSelection()
{
    auto* clip = getShownClip();
    const auto name = (clip != nullptr && clip->name.isNotEmpty() ? clip->name : juce::String ("selection")) + "_selection";
    chooseFile (*this, "Export Selection As...", name, lastFolder,
                [this, a = selectionStart, b = selectionEnd] (const juce::File& f)
                { handleChosenFile (WriteKind::exportSelection, f, a, b); });
}

void SampleEditorContainer::saveSample()
{
    auto* clip = getShownClip();
    const auto name = clip != nullptr && clip->name.isNotEmpty() ? clip->name : juce::String ("sample");
    chooseFile (*this, "Save Sample As...", name, lastFolder,
                [this] (const juce::File& f) { handleChosenFile (WriteKind::saveSample, f, 0.0, 0.0); });
}

void SampleEditorContainer::saveSelection()
{
    auto* clip = getShownClip();
    const auto name = (clip != nullptr && clip->name.isNotEmpty() ? clip->name : juce::String ("selection")) + "_selection";
    chooseFile (*this, "Save Selection As...", name, lastFolder,
                [this, a = selectionStart, b = selectionEnd] (const juce::File& f)
                { handleChosenFile (WriteKind::saveSelection, f, a, b); });
}
} // namespace Virodad
