#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/GainState.h"
#include "widgets/SharpIconButton.h"
#include "widgets/VerticalDbVolumeSlider.h"

// "gain": one vertical fader (-60..+20 dB, "-inf" at the bottom), its read-out,
// the channel options menu and small badges naming the utilities that are on.
class GainInternalEffect : public AudioRecordEditor<GainState>
{
public:
    GainInternalEffect();

    void setState (const juce::var& state) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    // Opens the options menu at the button; the chosen entry goes to applyOption.
    void showOptionsMenu();
    // 1 swap, 2 block DC, 3 invert left, 4 invert right; anything else does nothing.
    void applyOption (int id);

    // "SWAP", "DC", "INV L", "INV R" for the flags that are on, in this order.
    const juce::StringArray& getBadges() const noexcept { return badges; }
    juce::Rectangle<int> getBadgeArea() const noexcept { return badgeArea; }

    VerticalDbVolumeSlider fader;
    Virodad::SharpIconButton optionsButton;
    juce::Label valueLabel;

    static constexpr float silenceDb = -60.0f;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void applyPanelRules() override;

private:
    void faderMoved (double db);
    void refreshValueText();
    void rebuildBadges();

    juce::StringArray badges;
    juce::Rectangle<int> badgeArea;
};
