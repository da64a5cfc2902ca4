#pragma once

#include "effecteditors/EditorVisualizer.h"
#include "effects/processors/MicroShiftState.h"
#include "widgets/VisualizerPainters.h"

// The micro-shift's two detuned copies: sideways where they sit in the stereo
// image, downwards how far behind the source they are, each tick leaning by
// its detuning and repeated for the feedback. Shown values ease a quarter of
// the way to their targets at 30 Hz; the modulation phase runs only while
// there is modulation to show. Message thread.
class MicroShiftVisualizer : public EditorVisualizer, public juce::SettableTooltipClient
{
public:
    // Off the clock before any member goes.
    ~MicroShiftVisualizer() override { stopTimer(); }
    MicroShiftVisualizer();

    struct Values
    {
        float mix = 0.35f, detune = 9.0f, delay = 16.0f, width = 1.0f, mod = 0.15f, feedback = 0.1f, tone = 0.65f;
    };
    void setTargets (const Values& values, float modRateHz);

    const Values& getShown() const noexcept { return shown; }
    const Values& getTargets() const noexcept { return target; }
    double getPhase() const noexcept { return phase; }

    // The echo count drawn for a feedback and a delay step.
    static int echoCount (float feedback, float step) noexcept;
    // A copy's colour: the accent turned by `hueDegrees`, its tone setting the
    // saturation and brightness.
    static juce::Colour copyColour (juce::Colour accent, float hueDegrees, float tone);
    // One copy: halo, a tick leaning by `lean` (its right end higher for a
    // positive lean), and a dot; `size` scales it, `alphaFactor` fades it.
    static void drawCopyGlyph (juce::Graphics& g, float x, float y, float lean, float size, float alphaFactor,
                               juce::Colour colour);

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    Values target, shown;
    float modRate = 0.18f;
    double phase = 0.0; // cycles, 0..1
    Virodad::MicroShiftLabelCache labels;
};
