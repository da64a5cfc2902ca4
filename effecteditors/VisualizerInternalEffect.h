#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/EffectResizeHandle.h"
#include "effecteditors/VisualizerCanvas.h"
#include "effecteditors/VisualizerScopeParts.h"
#include "effects/processors/VisualizerState.h"
#include "widgets/TriggeredScope.h"

// "visualizer": six display modes picked by buttons (a combo box below 300
// px), the mono switch, a click to pause and the grip that widens the display.
// Scope mode is the oscilloscope (made per bound processor, fed from its
// stereo history) over the scope backdrop; the other modes are the canvas.
class VisualizerInternalEffect : public AudioRecordEditor<VisualizerState>
{
public:
    using VisualizationCanvas = VisualizerCanvas;
    using ScopeBackdrop = VisualizerScopeBackdrop;
    using PauseOverlay = VisualizerPauseOverlay;
    using ScopeClickPause = VisualizerScopeClickPause;

    VisualizerInternalEffect();
    ~VisualizerInternalEffect() override;
    int getPanelWidth() const override { return 210 + juce::jlimit (0, 600, record.extraWidth.load()); }
    void setState (const juce::var& state) override;
    void setExtraWidth (int width);
    void togglePause();
    // The mode buttons' "Reset": back to Scope, reported once.
    void resetDisplayMode();
    // One clock step: the bound processor's buffers copied (when its flag is free) and the canvas repainted.
    void onClockTick();

    VisualizerCanvas canvas;
    ScopeBackdrop backdrop;
    PauseOverlay overlay;
    Virodad::EffectResizeHandle resizeHandle;
    // The oscilloscope of the bound processor (none without one).
    TriggeredScope* getScope() const noexcept { return scope.get(); }
    // The rack hands over the slot's processor (or none) on each refresh: the
    // same live one again changes nothing; another resets every copy and
    // makes a new oscilloscope at once.
    void setProcessor (VisualizerEffectProcessor* processor);
    // Listens to the oscilloscope: a click on the trace toggles pause.
    ScopeClickPause clickPause;

    juce::TextButton& modeButton (int mode) const;
    juce::ComboBox& modeBox() const;
    juce::Button& monoToggle() const;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override;
    void applyPanelRules() override;

private:
    bool wide() const noexcept { return getWidth() >= 300; }
    void updateTabLabels();
    void sizeToState();
    void applyVisibility();
    void applyScopeColours();
    void paintOverChildren (juce::Graphics& g) override;
    // Any binding of the panel (the rack, a detail view) takes effect here.
    void boundProcessorChanged() override;
    void dropScope();

    struct Clock : Virodad::UiClockedTimer
    {
        explicit Clock (VisualizerInternalEffect& o) : UiClockedTimer (&o, ownerBound), owner (o) {}
        void timerCallback() override { owner.onClockTick(); }
        VisualizerInternalEffect& owner;
    } clock{*this};
    int dragStartWidth = 0;
    int lastGeneration = -1;
    std::unique_ptr<TriggeredScope> scope;
    const void* processorSeen = nullptr;
    double scopeRate = 0.0;
    juce::uint64 scopeColoursGeneration = 0;
    int ticks = 0;
};
