/*
 * Shows what the exciter does to a steady tone, and links that picture to the amount knob. The
 * knob's effective value reaches the view as a fraction; a changed fraction marks the stored
 * result dirty, and a private kernel then processes the reference tone again. Painting reads 25
 * stored output samples and draws them over the computed dry sine. Rendering happens at once while
 * showing, otherwise when the view is next shown or painted.
 */
#include "effecteditors/ExciterInternalEffect.h"

#include "effecteditors/VisualizerLook.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

namespace
{
// 2400 samples for the kernel to settle plus the 25 that are drawn; the last one read, latency +
// 2424, is the buffer's last sample.
constexpr int settledTail = 2425;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

ExciterWaveformVisualizer::ExciterWaveformVisualizer()
{
    kernel.prepare (48000.0, 256, 1);
    latency = kernel.getLatencySamples();
    reference.setSize (1, latency + settledTail);
    work.setSize (1, latency + settledTail);
    // Twelve samples a cycle at 48000 Hz make 4 kHz, with a peak of 0.5.
    for (int i = 0; i < reference.getNumSamples(); ++i)
        reference.setSample (0, i, 0.5f * std::sin (twoPi * (float) i / 12.0f));
    setTooltip ("A reference tone before and after excitation. The bright curve shows the added high-frequency "
                "harmonics.");
}

bool ExciterWaveformVisualizer::setAmount (float a)
{
    if (a == amount)
        return false;
    // The initial -1 differs from any knob fraction, so the first call gets past the check above.
    amount = a;
    dirty = true;
    if (isShowing())
        renderReference();
    repaint();
    return true;
}

void ExciterWaveformVisualizer::renderReference()
{
    kernel.setAmount (0.75f * juce::jmax (amount, 0.0f));
    // Clears what the last run left in the kernel, so equal amounts give equal curves.
    kernel.reset();
    work.makeCopyOf (reference, true);
    kernel.process (work);
    // 2400 is 200 whole cycles, so after the latency is skipped the wet samples start at the same
    // phase as the dry sine.
    for (int i = 0; i < 25; ++i)
        wet[(size_t) i] = work.getSample (0, latency + 2400 + i);
    dirty = false;
    ++renders;
}

void ExciterWaveformVisualizer::visibilityChanged()
{
    if (isShowing() && dirty)
        renderReference();
}

void ExciterWaveformVisualizer::paintPicture (juce::Graphics& g)
{
    if (dirty)
        renderReference();
    const auto plot = VisualizerLook::paintBackground (g, getLocalBounds());
    if (plot.isEmpty())
        return;
    const float x0 = plot.getX(), y0 = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float mid = y0 + ph / 2.0f, bottom = y0 + ph;
    // A quarter of the width is 6 samples, half a cycle, so these lines meet the dry tone's zero
    // crossings.
    for (int i = 1; i <= 3; ++i)
        VisualizerLook::verticalLine (g, x0 + (float) i * pw / 4.0f, plot);
    // 0.225 is the 0.5 peak times the 0.45 scale: the two lines touch the dry tone's peaks.
    VisualizerLook::horizontalLine (g, mid - 0.225f * ph, plot);
    VisualizerLook::horizontalLine (g, mid + 0.225f * ph, plot);
    VisualizerLook::horizontalLine (g, mid, plot, true);

    juce::Path dry, wetPath, fill;
    fill.startNewSubPath (x0, mid);
    for (int i = 0; i <= 24; ++i)
    {
        const float px = (float) i * pw / 24.0f + x0;
        const float dy = mid - std::sin (twoPi * (float) i / 12.0f) * 0.5f * ph * 0.45f;
        const float wy = mid - wet[(size_t) i] * ph * 0.45f;
        if (i == 0)
        {
            dry.startNewSubPath (px, dy);
            wetPath.startNewSubPath (px, wy);
        }
        else
        {
            dry.lineTo (px, dy);
            wetPath.lineTo (px, wy);
        }
        fill.lineTo (px, wy);
    }
    fill.lineTo (x0 + pw, mid);
    fill.closeSubPath();
    const auto wetColour = VisualizerLook::amountColour (amount);
    const auto dryColour = ThemePalette::instance().text.label.withAlpha (0.35f);
    Virodad::fillPathWithLevelGradient (g, fill, plot, mid, wetColour);
    g.setColour (dryColour);
    g.strokePath (dry, juce::PathStrokeType (1.0f));
    Virodad::strokeGlowPath (g, wetPath, wetColour, 1.0f);

    if (!VisualizerLook::showsLabels (plot))
        return;
    const juce::Font font (VisualizerLook::labelHeight);
    const float dw = std::ceil (font.getStringWidthFloat ("Dry")), ww = std::ceil (font.getStringWidthFloat ("Wet"));
    // The 26 px cover both line samples with their gaps and leave at least 6 px between the two
    // legends.
    if (pw >= (dw + 1.0f) + 26.0f + (ww + 1.0f))
    {
        const float ly = std::trunc (y0 + 4.5f);
        g.setColour (dryColour);
        g.drawHorizontalLine ((int) ly, x0, x0 + 7.0f);
        VisualizerLook::label (g, "Dry", {x0 + 10.0f, y0, dw + 1.0f, 9.0f}, juce::Justification::centredLeft);
        const float wx = x0 + pw - (ww + 1.0f);
        VisualizerLook::label (g, "Wet", {wx, y0, ww + 1.0f, 9.0f}, juce::Justification::centredRight);
        g.setColour (wetColour);
        g.drawHorizontalLine ((int) ly, wx - 10.0f, wx - 3.0f);
    }
    VisualizerLook::label (g, "4 kHz", {x0 + pw - 28.0f, bottom - 9.0f, 28.0f, 9.0f}, juce::Justification::centredRight);
}

ExciterInternalEffect::ExciterInternalEffect() : SingleKnobEffectComponent ("exciter", "Exciter", 20.0, 10.0f, false)
{
    setView (waveformView);
    setState (getDefaultState());
}

void ExciterInternalEffect::syncExtraControls()
{
    const auto a = getKnob().getEffectiveValue() / 100.0;
    // A knob at 40 gives 0.4, which the kernel receives as 0.3; a value that is not finite counts
    // as 0.
    waveformView.setAmount (std::isfinite (a) ? (float) juce::jlimit (0.0, 1.0, a) : 0.0f);
}
