/*
 * Draws the two shifted copies of a source as rows of fading ticks on either side of a centre
 * line. setTargets stores the wanted values, each clock tick runs advance to ease the shown values
 * toward them and turn the modulation phase, and paintPicture works from the shown values and that
 * phase, not from the targets. Width becomes sideways distance, delay becomes depth and detune
 * becomes lean, while echoCount decides how many repeats fit.
 */
#include "effecteditors/MicroShiftVisualizer.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

MicroShiftVisualizer::MicroShiftVisualizer() : EditorVisualizer (30, Virodad::UiClockedTimer::ownerBoundDivided)
{
    setTooltip ("The two shifted copies: sideways is where they sit in the stereo image, downwards is how far behind "
                "the source they are, and each tick leans by how far it is detuned.");
}

void MicroShiftVisualizer::setTargets (const Values& values, float modRateHz)
{
    // No repaint here: the clock eases toward the new targets.
    target = values;
    modRate = modRateHz;
}

bool MicroShiftVisualizer::advance()
{
    bool moved = false;
    // follow stands left of || so that it runs for every field; with moved first, one moving field
    // would short-circuit the call and hold the later fields still.
    for (auto field : {&Values::mix, &Values::detune, &Values::delay, &Values::width, &Values::mod, &Values::feedback,
                       &Values::tone})
        moved = follow (shown.*field, target.*field, 0.25f, 0.0005f) || moved;
    if (shown.mod > 0.004f)
    {
        // One tick is a thirtieth of a second, so 0.18 Hz adds 0.006 of a cycle. Dropping the
        // whole part keeps the phase within 0..1.
        phase += (double) modRate / 30.0;
        phase -= std::floor (phase);
        moved = true;
    }
    return moved;
}

int MicroShiftVisualizer::echoCount (float feedback, float step) noexcept
{
    // The first loop adds repeats, up to four, while the next one's size is above 0.08; the second
    // drops those that the deeper side, at 1.22 steps each, would push past the bottom. Feedback
    // 0.5 with step 0.28 counts 4, but 4 and 3 steps reach 1.37 and 1.02, so 2 remain. The result
    // is at least 1.
    int n = 1;
    while (std::pow (feedback, (float) n) > 0.08f && n < 4)
        ++n;
    while ((float) n * step * 1.22f > 1.0f && n > 1)
        --n;
    return n;
}

juce::Colour MicroShiftVisualizer::copyColour (juce::Colour accent, float hueDegrees, float tone)
{
    return accent.withRotatedHue (hueDegrees / 360.0f)
        .withMultipliedSaturation (tone * 0.6f + 0.55f)
        .withMultipliedBrightness (tone * 0.55f + 0.6f);
}

void MicroShiftVisualizer::drawCopyGlyph (juce::Graphics& g, float x, float y, float lean, float size, float alphaFactor,
                                          juce::Colour colour)
{
    const float q = juce::jlimit (0.0f, 1.0f, (0.65f * size + 0.35f) * alphaFactor);
    // Leans beyond 30 either way stop at 0.8 radian, about 46 degrees, so the multiplied lean of a
    // far repeat can't stand the tick upright.
    const float angle = juce::jlimit (-1.0f, 1.0f, lean / 30.0f) * 0.8f;
    const float halo = 3.0f * size + 4.0f;
    g.setColour (colour.withAlpha (0.22f * q));
    g.fillEllipse (x - halo, y - halo, 2.0f * halo, 2.0f * halo);
    const float dx = std::cos (angle) * (12.0f * size + 10.0f) * 0.5f;
    const float dy = std::sin (angle) * (12.0f * size + 10.0f) * 0.5f;
    g.setColour (colour.withAlpha (q));
    // Screen y grows downwards: a positive lean lifts the tick's right end.
    g.drawLine (x - dx, y + dy, x + dx, y - dy, 0.8f * size + 1.6f);
    g.fillEllipse (x - 1.7f, y - 1.7f, 3.4f, 3.4f);
}

void MicroShiftVisualizer::paintPicture (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float W = juce::jmax (bounds.getWidth() - 2.0f, 0.0f), H = juce::jmax (bounds.getHeight() - 2.0f, 0.0f);
    Virodad::fillThemedPanel (g, {bounds.getX() + 1.0f, bounds.getY() + 1.0f, W, H}, 3.0f);

    const float E = juce::jmax (W - 14.0f, 0.0f), F = juce::jmax (H - 12.0f, 0.0f);
    if (E < 40.0f || F < 40.0f)
        return;
    const float XL = bounds.getX() + 8.0f, HW = E * 0.5f, X0 = XL + HW;
    const float T0 = bounds.getY() + 7.0f, S = T0 + 6.0f, B = T0 + F, D = B - 3.0f - S;
    if (D <= 4.0f)
        return;

    const juce::Colour grid (0xff252528);
    g.setColour (grid);
    g.fillRect (X0 - 0.47f * HW, S, 1.0f, B - S);
    g.fillRect (X0 + 0.47f * HW, S, 1.0f, B - S);
    g.fillRect (XL, S, E, 1.0f);
    g.setColour (grid.brighter (0.07f));
    g.fillRect (X0, S, 1.0f, B - S);
    Virodad::microShiftLabels (g, {XL, T0, E, F}, labels);

    const float mix = juce::jlimit (0.0f, 1.0f, shown.mix), mod = juce::jlimit (0.0f, 1.0f, shown.mod);
    const float tone = juce::jlimit (0.0f, 1.0f, shown.tone), detune = juce::jlimit (0.0f, 50.0f, shown.detune);
    const float feedback = juce::jlimit (0.0f, 0.6f, shown.feedback);
    const float u = juce::jlimit (0.0f, 1.0f, shown.width / 1.5f) * 0.92f;
    const float XLc = X0 - u * HW * 0.94f, XRc = X0 + u * HW * 0.94f;
    // Delays of 1 to 40 map to steps of 0.11 to 0.28 of the depth; 16 gives about 0.175.
    const float s = juce::jlimit (0.0f, 1.0f, (shown.delay - 1.0f) / 39.0f) * 0.17f + 0.11f;
    const float v = mod * (float) std::sin (juce::MathConstants<double>::twoPi * phase);
    // The modulation sways the lean by up to 3 and the depth by up to 0.018. The two sides take a
    // and e with opposite signs, so they move against each other.
    const float a = 3.0f * v - detune, e = 0.018f * v, A = mix * 0.7f + 0.3f;
    const int n = echoCount (feedback, s);
    auto leftY = [&] (int i) { return S + juce::jlimit (0.0f, 1.0f, (float) i * s * 0.78f + e) * D; };
    auto rightY = [&] (int i) { return S + juce::jlimit (0.0f, 1.0f, (float) i * s * 1.22f - e) * D; };

    const auto accent = ThemePalette::instance().accent.primary;
    juce::Path spread;
    // The outline runs from the source down the left copies and back up the right ones, which
    // keeps the polygon from crossing itself.
    spread.startNewSubPath (X0, S);
    for (int i = 1; i <= n; ++i)
        spread.lineTo (XLc, leftY (i));
    for (int i = n; i >= 1; --i)
        spread.lineTo (XRc, rightY (i));
    spread.closeSubPath();
    g.setColour (accent.withMultipliedSaturation (tone * 0.55f + 0.35f).withAlpha (A * 0.1f));
    g.fillPath (spread);

    const auto leftColour = copyColour (accent, -18.0f, tone), rightColour = copyColour (accent, 18.0f, tone);
    // Farthest repeat first, so that nearer and larger glyphs end up on top. The first copy has
    // size 1 even at zero feedback, since its exponent is 0.
    for (int i = n; i >= 1; --i)
    {
        const float size = std::pow (feedback, (float) (i - 1));
        drawCopyGlyph (g, XLc, leftY (i), (float) i * a, size, A, leftColour);
        drawCopyGlyph (g, XRc, rightY (i), -(float) i * a, size, A, rightColour);
    }

    // The source mark fades as the copies strengthen: opaque at mix 0, 0.3 at mix 1.
    g.setColour (accent.withMultipliedSaturation (0.12f).withAlpha ((1.0f - mix) * 0.7f + 0.3f));
    g.fillRoundedRectangle (X0 - 9.0f, S - 2.0f, 18.0f, 4.0f, 2.0f);
}
