#pragma once

#include "dialogs/Spatial3DView.h"
#include "mixer/panel/MixerMappedControl.h"
#include "widgets/LabeledKnob.h"
#include "widgets/ThemedButtons.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace VirodadStore
{
class StateStore;
}

namespace Virodad
{
// One track's place around the listener of a surround master: five knobs, a
// Reset button and the layout's speakers with the track's two sources in a 3D
// view. Every edit is dispatched to the store; a 20 Hz clock follows the store
// (undo, controller links) and the values automation plays. The track is
// looked up by index on every read, so a removed track only makes it idle.
// Message thread only.
class SurroundPanContext : public juce::Component, private UiClockedTimer
{
public:
    enum Param
    {
        azimuth = 0,
        width = 1,
        elevation = 2,
        lfe = 3,
        balance = 4
    };

    // What the engine uses for the track right now; below -999 (the first
    // four) or -1.5 (pan) means not available.
    struct EffectiveValues
    {
        float azimuthDeg = -1000.0f, elevationDeg = -1000.0f, widthDeg = -1000.0f, lfeSend = -1000.0f, pan = -2.0f;
    };

    std::function<void (int trackIndex, juce::String targetId, float normalisedValue)> onParameterChanged;
    std::function<EffectiveValues (int trackIndex)> getEffectiveValues;

    SurroundPanContext (VirodadStore::StateStore& store, int trackIndex);
    ~SurroundPanContext() override;

    void showSetValueDialog (Param p);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    LabeledKnob& getKnob (Param p) noexcept { return knobs[(size_t)p]; }
    MixerMappedControl& getMappedControl (Param p) noexcept { return mapped[(size_t)p]; }
    juce::Button& getResetButton() noexcept { return resetButton; }
    Spatial3DView& getView() noexcept { return view; }
    juce::String getTitle() const { return title.getText(); }
    // Runs one tick of the clock now.
    void tick() { timerCallback(); }

private:
    VirodadStore::StateStore& store;
    const int trackIndex;
    juce::Label title;
    Spatial3DView view;
    std::array<LabeledKnob, 5> knobs;
    ThemedControls::Button resetButton;
    std::array<MixerMappedControl, 5> mapped;

    float curAzimuth = 0.0f, curElevation = 0.0f, curWidth = 60.0f, curLfe = 0.0f, curPan = 0.0f;
    bool curSet = false;
    float shownAzimuth = 0.0f, shownElevation = 0.0f, shownWidth = 60.0f;
    bool shownSet = false;

    void knobChanged (Param p);
    void setFromMapping (Param p, float v);
    void refreshView();
    void syncFromStore (bool forced);
    void resetPosition();
    void runMenuItem (Param p, int item);
    void dispatchSurround (juce::String label);
    float readTrack (Param p) const;
    bool layoutHasHeight() const;
    void timerCallback() override;

};
} // namespace Virodad
