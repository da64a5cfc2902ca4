#pragma once

#include "editors/ContentEditorBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

struct TrackContent;

namespace Virodad
{
// The sample editor as the bottom panel hosts it: one audio clip's processed
// audio, its loop markers and its side panel. Message thread only.
class SampleEditorContainer : public ContentEditorBase
{
public:
    // Reads the shown clip again through the resolver (its processed audio,
    // rate and length); shows nothing when it no longer resolves.
    void reloadContent();
    int getReloadCount() const noexcept { return reloads; }

    // A pitch render of `contentId` was adopted into its engine clip: the
    // shown audio is the clip's new one when it is the shown clip.
    void handleAdoptedPitchRender (juce::int64 contentId);
    int getAdoptedRenderCount() const noexcept { return adoptedRenders; }

    // The container shows or hides the side panel; the editor makes room.
    void layoutSidePanel();
    int getSidePanelLayoutCount() const noexcept { return sidePanelLayouts; }

    const std::shared_ptr<const juce::AudioBuffer<float>>& getShownAudio() const noexcept { return shownAudio; }
    double getShownLengthSeconds() const noexcept { return shownLengthSeconds; }

    std::function<TrackContent*(juce::int64 contentId)> contentResolver;

    // IContentEditor. The loop setter takes seconds; an end of -1 means none,
    // a start of -1 as well.
    juce::String getEditorId() const override { return "sampleeditor"; }
    bool handlesKind (int kind) const override { return kind == 2; }
    void setContent (juce::int64 contentId) override;
    juce::int64 getContent() const override { return contentId; }
    void clearLoopRange() override;
    std::pair<double, double> getLoopRange() const override { return {loopStart, loopEnd}; }
    void setLoopRange (double startSeconds, double endSeconds) override;
    bool hasLoopRange() const override { return loopStart >= 0.0 && loopEnd > loopStart; }
    int getKindCode() const override { return 2; }
    void contentRemoved (juce::int64 removedId) override;

    void paint (juce::Graphics& g) override;

private:
    void readShownClip();

    juce::int64 contentId = 0;
    double loopStart = 0.0, loopEnd = -1.0;
    // The engine replaces a clip's processed buffer and never writes into
    // it, so holding the old one here is safe until the next read.
    std::shared_ptr<const juce::AudioBuffer<float>> shownAudio;
    double shownLengthSeconds = 0.0;
    int reloads = 0;
    int adoptedRenders = 0;
    int sidePanelLayouts = 0;
};
} // namespace Virodad
