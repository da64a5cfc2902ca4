#pragma once

#include "widgets/SectionSwitches.h"
#include "widgets/UiFrameClock.h"

// The animated picture of an effect editor: dimmed while any of its off flags
// is set, ticked on the UI frame clock only while showing (owner-bound), and
// a tick does no work at all while hidden or dimmed. Subclasses move their
// shown values in `advance` and answer whether anything moved; only then is
// the picture repainted. Message thread.
class EditorVisualizer : public Virodad::MutedVisualizerComponent, protected Virodad::UiClockedTimer
{
public:
    // Pictures that may be thinned under load ask for the divided mode.
    explicit EditorVisualizer (int tickHz = 0, int clockMode = Virodad::UiClockedTimer::ownerBound);

    // One frame: nothing while not showing or dimmed, else advance and repaint on change.
    void tick();

    // A shown value moves toward its target by the fraction k of the rest,
    // only while the difference exceeds the threshold; true when it moved.
    static bool follow (float& shown, float target, float k, float threshold) noexcept;

    // Visible up to a window on the desktop (not asking whether it is minimised).
    bool onShownWindow() const;

    int getTickWorkCount() const noexcept { return tickWork; }
    int getPaintCount() const noexcept { return paints; }

protected:
    virtual bool advance() { return false; }
    virtual void paintPicture (juce::Graphics& g) = 0;
    // Pictures that fill their whole area themselves skip the shared backdrop and frame.
    virtual bool paintsOwnBackground() const { return false; }

private:
    void timerCallback() override { tick(); }
    void paintContent (juce::Graphics& g) final;
    int tickWork = 0, paints = 0;
};
