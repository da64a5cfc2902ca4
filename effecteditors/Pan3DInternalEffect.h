#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/Pan3DState.h"

#include <functional>

// "pan3d": the motion path, its rate free or synced, strength and mono
// input; "enabled" follows the slot's mute. Without the head-related data
// file the processor passes audio through, and the header says so, with the
// places it looked in the tooltip.
class Pan3DInternalEffect : public AudioRecordEditor<Pan3DState>
{
public:
    Pan3DInternalEffect();

    void setState (const juce::var& state) override;

    // Asks whether the data can be loaded and updates the notice.
    void checkHrtf();
    bool isHrtfAvailable() const noexcept { return hrtfAvailable; }
    juce::Label& getHrtfWarning() noexcept { return hrtfWarning; }

    // Where the answer comes from: the data set's own search unless a test
    // puts something else here. Message thread.
    struct HrtfLookup
    {
        std::function<bool()> available;
        std::function<juce::Array<juce::File>()> candidates;
    };
    static HrtfLookup& hrtfLookup();

protected:
    bool mirrorsEnabled() const override { return true; }
    void layoutBody (juce::Rectangle<int> body) override;
    void applyPanelRules() override;

private:
    // The sync switch: the rate knob and the division box trade places.
    void updateSyncVisibility() { resized(); }
    bool hrtfAvailable = false;
    juce::Label hrtfWarning;
};
