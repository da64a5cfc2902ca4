#pragma once

#include "instrumentpanels/durediv/BalanceJoystick.h"
#include "instrumentpanels/durediv/RomLoadJob.h"
#include "instruments/InstrumentEngineRef.h"
#include "instruments/durediv/DuRedivEngine.h"
#include "instruments/durediv/PatchSummary.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/UiFrameClock.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <functional>
#include <vector>

namespace Virodad::DURediv
{
// The rack panel of the DU Rediv instrument: patch choice, ring-mod and
// oscillator modes, the balance joystick, partial switches and diagnostic
// gains with their level bars, comparison bypasses, the output fader, SysEx
// import, ROM loading in the background and the patch summary. Edits go
// straight into the engine and are reported through onParameterChanged; a
// drag reports once, at its end, or when it is cut off (panel destroyed,
// engine rebound, the control lost the mouse). Message thread; the chooser
// callbacks hold safe pointers, and the ROM load is a RomLoadJob.
class Panel : public juce::Component, public UiClockedTimer
{
public:
    static constexpr int panelWidth = 540;

    Panel();
    ~Panel() override;

    std::function<void()> onParameterChanged;
    // Where the outcome of imports and loads is shown: the themed dialogs unless replaced.
    std::function<void (const juce::String& title, const juce::String& message, const juce::String& details)> showNotice;

    void setEngine (Engine* engine);
    Engine* liveEngine() const noexcept { return engineRef.get(); }
    void refreshFromEngine();
    void chooseSysExFile();
    void chooseDevelopmentRomDirectory();
    // The chooser's results; an empty file means cancelled.
    void handleSysExFileChosen (const juce::File& file);
    void startRomLoad (const juce::File& folder);
    bool isRomLoadRunning() const noexcept { return romLoad.isRunning(); }
    void tickNow() { timerCallback(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label patchLabel, ringModLabel, oscLabel, statusLabel;
    ThemedControls::ComboBox patchBox, ringModBox, oscBox;
    juce::TextButton importButton, loadRomsButton;
    BalanceJoystick joystick;
    ThemedControls::Button upperPartialButton, lowerPartialButton;
    std::array<ThemedControls::Button, 4> partialButtons;
    std::array<juce::Slider, 4> gainKnobs;
    juce::TextButton resetGainsButton, copyDebugButton;
    ThemedControls::Button chorusBypassButton, reverbBypassButton;
    std::array<juce::Rectangle<int>, 4> levelBarBounds;
    std::array<float, 4> partialLevels{};
    VerticalDbVolumeSlider masterFader;
    juce::Label masterLabel;
    std::vector<SummaryLine> summaryLines;
    // The selected patch's lines; none without a live engine.
    void rebuildSummary() { summaryLines = buildSummary (liveEngine()); }
    juce::Rectangle<int> summaryBounds;
    bool isMasterDragging = false, isGainDragging = false, joystickMoved = false;
    int statusHoldTicks = 0;

private:
    void timerCallback() override;
    void report();
    void endDrag (bool& flag);
    void finishCutOffDrags();
    void finishRomLoad (RomLoadJob::Result result);
    void notice (const juce::String& message, const juce::String& details);
    void showTransient (const juce::String& text, int ticks);

    InstrumentEngineRef<Engine> engineRef;
    bool isUpdating = false;
    RomLoadJob romLoad;
    JUCE_DECLARE_WEAK_REFERENCEABLE (Panel)
};
} // namespace Virodad::DURediv
