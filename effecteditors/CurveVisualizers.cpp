/*
 * Draws the transfer curves of the overdrive and tube editors, with a dot at the live level.
 * Setters store targets; on each tick advance moves the shown values towards them and reports
 * whether anything moved, and paintPicture draws from the shown values. The model is not eased but
 * switches at once. Both pictures sample inputs from -1 to 1 in even steps and share one helper
 * for the line with its filled area and one rule for following the level.
 */
#include "effecteditors/CurveVisualizers.h"

#include "effects/processors/OverdriveEffectProcessor.h"
#include "effects/processors/OverdriveState.h"
#include "effects/processors/TubeState.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

namespace
{
// A transfer curve through `steps + 1` evenly spaced points across [left, right], and the
// area between it and the centre line yc; yAt (i) gives point i's height.
template <typename YAt>
void traceCurveWithArea (float left, float width, float yc, int steps, const YAt& yAt, juce::Path& curve, juce::Path& area)
{
    // Points are only added, so both paths must arrive empty, and steps must be above 0 because it
    // divides. yAt runs for 0 to steps inclusive, 51 calls for 50 steps. Only the area is closed;
    // the curve stays open for stroking.
    area.startNewSubPath (left, yc);
    for (int i = 0; i <= steps; ++i)
    {
        const juce::Point<float> pt (left + width * (float) i / (float) steps, yAt (i));
        if (i == 0)
            curve.startNewSubPath (pt);
        else
            curve.lineTo (pt);
        area.lineTo (pt);
    }
    area.lineTo (left + width, yc);
    area.closeSubPath();
}
} // namespace

TransferCurveVisualizer::TransferCurveVisualizer() : EditorVisualizer (30) {}

bool TransferCurveVisualizer::followLevel (bool hasLive, float live)
{
    // Without a live level the dot keeps its last place instead of dropping to zero.
    if (!hasLive)
        return false;
    // A NaN or infinite level counts as silence; the clamp alone would let a NaN through to the
    // drawing coordinates.
    live = std::isfinite (live) ? juce::jlimit (0.0f, 8.0f, live) : 0.0f;
    if (std::abs (live - shownLevel) <= 0.001f)
        return false;
    shownLevel = live;
    return true;
}

// Only a model change repaints here. Drive and gain wait as targets, and advance reports movement
// while they approach them.
void OverdriveCurveVisualizer::setTargets (int m, float drive, float gainDb)
{
    driveTarget = drive;
    gainTarget = gainDb;
    if (m != model)
    {
        model = m;
        repaint();
    }
}

void OverdriveCurveVisualizer::setProcessor (OverdriveEffectProcessor* p)
{
    processor = p;
    // Sharing ownership of the flag keeps it readable after the processor has gone, when the raw
    // pointer may no longer be followed.
    activeFlag = p != nullptr ? p->aliveToken : nullptr;
}

bool OverdriveCurveVisualizer::advance()
{
    const bool live = processor != nullptr && activeFlag != nullptr && activeFlag->load();
    bool moved = followLevel (live, live ? processor->getInputPeak() : 0.0f);
    // Uses |= rather than ||, so each value advances on every tick even when an earlier one has
    // already moved.
    moved |= follow (driveShown, driveTarget, 0.2f, 0.001f);
    moved |= follow (gainShown, gainTarget, 0.2f, 0.01f);
    // Above 0.3 the dots in paintPicture pulse, so movement is reported even with all targets
    // reached. Steps of 0.08 radians make a cycle of about 79 ticks, some 2.6 seconds at 30 Hz. At
    // lower drive the phase holds still.
    if (driveShown > 0.3f)
    {
        wobblePhase += 0.08f;
        if (wobblePhase > juce::MathConstants<float>::twoPi)
            wobblePhase -= juce::MathConstants<float>::twoPi;
        moved = true;
    }
    return moved;
}

void OverdriveCurveVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> p (b.getX() + 2.0f, b.getY() + 2.0f, std::max (b.getWidth() - 4.0f, 0.0f),
                                    std::max (b.getHeight() - 4.0f, 0.0f));
    const float w = p.getWidth(), h = p.getHeight();
    Virodad::fillThemedPanel (g, p, 3.0f);
    g.setColour (juce::Colour (0xff252528));
    for (int i = 1; i <= 3; ++i)
    {
        const float f = (float) i / 4.0f;
        g.drawLine (p.getX() + 2.0f, p.getY() + h * f, p.getRight() - 2.0f, p.getY() + h * f, 1.0f);
        g.drawLine (p.getX() + w * f, p.getY() + 2.0f, p.getX() + w * f, p.getBottom() - 2.0f, 1.0f);
    }
    // The vertical range always shows -v..v, so output gain shrinks the curve instead of clipping it.
    const float t = gainShown <= -60.0f ? 0.0f : std::pow (10.0f, gainShown / 20.0f);
    // At +6.02 dB t and v are both 2: an output of 2 reaches the edge and 1.0 lies a quarter of
    // the height from the centre. At 0 dB or less v stays 1, and the curve flattens as the gain
    // falls.
    const float v = std::max (t, 1.0f);
    const float yc = p.getY() + h / 2.0f;
    const auto yOf = [&] (float o) { return yc - juce::jlimit (-v, v, o) * (0.5f / v) * h; };
    const juce::Colour line (0xff3a3a3c);
    g.setColour (line);
    g.drawLine (p.getX(), yOf (-1.0f), p.getRight(), yOf (1.0f), 1.0f);
    if (v > 1.001f)
    {
        const float dashes[] = {3.0f, 3.0f};
        for (const float level : {1.0f, -1.0f})
            g.drawDashedLine (juce::Line<float> (p.getX() + 2.0f, yOf (level), p.getRight() - 2.0f, yOf (level)), dashes, 2,
                              1.0f);
    }
    juce::Path curve, area;
    // Steps 0, 25 and 50 stand for inputs of -1, 0 and 1. The gain t is applied after the curve,
    // as for the dots below, so those sit on the line.
    traceCurveWithArea (p.getX(), w, yc, 50,
                        [&] (int i) { return yOf (overdriveCurve (model, (float) i / 50.0f * 2.0f - 1.0f, driveShown) * t); },
                        curve, area);
    const auto accent = ThemePalette::instance().accent.primary;
    const float drive = juce::jlimit (0.0f, 1.0f, driveShown);
    // A harder-driven model draws in a fuller colour.
    const auto k = accent.withSaturation (accent.getSaturation() * (drive * 0.8f + 0.2f));
    Virodad::fillPathWithFadeGradient (g, area, p, k);
    Virodad::strokeGlowPath (g, curve, k, 1.5f);
    const auto circle = [&g] (juce::Point<float> centre, float size, juce::Colour colour) {
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (centre));
    };
    if (driveShown > 0.3f)
    {
        const auto pulse = k.withAlpha (juce::jlimit (0.0f, 1.0f, (0.2f * std::sin (wobblePhase) + 0.8f) * driveShown * 0.5f));
        for (int j = 1; j <= 5; ++j)
        {
            // a is the input that belongs to the dot's x position: j = 1 gives about -0.67 and j =
            // 3 gives 0.
            const float a = (float) j / 6.0f * 2.0f - 1.0f;
            circle ({p.getX() + w * (float) j / 6.0f, yOf (overdriveCurve (model, a, driveShown) * t)},
                    2.0f * driveShown + 2.0f, pulse);
        }
    }
    if (shownLevel > 0.005f)
    {
        // The clamp keeps the dot on the right half of the plot: 0.5 lands at three quarters of
        // the width. shownLevel can reach 8, but everything from 1 up stays at the right edge.
        const float a = juce::jlimit (0.0f, 1.0f, shownLevel);
        const float o = overdriveCurve (model, a, driveShown);
        const juce::Point<float> dot (p.getX() + (0.5f * a + 0.5f) * w, yOf (o * t));
        const auto c = k.interpolatedWith (
            juce::Colours::white,
            juce::jlimit (0.0f, 1.0f, std::abs (juce::jlimit (-1.0f, 1.0f, o)) + 0.5f * driveShown) * 0.3f + 0.2f);
        circle (dot, 12.0f, c.withAlpha (0.25f));
        circle (dot, 7.0f, c.withAlpha (0.5f));
        circle (dot, 4.0f, c.brighter (0.4f));
        circle (dot, 2.0f, juce::Colours::white.withAlpha (0.9f));
    }
    if (driveShown > 0.5f)
    {
        const float boxWidth = std::max (w - 8.0f, 0.0f);
        g.setColour (k.withAlpha (juce::jlimit (0.0f, 1.0f, 0.6f * driveShown)));
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        const float width = std::min (boxWidth, 30.0f);
        g.drawText (juce::String (juce::roundToInt (driveShown * 100.0f)) + "%",
                    juce::Rectangle<float> (p.getX() + 4.0f + boxWidth - width, p.getY() + 4.0f, width,
                                            std::min (std::max (h - 8.0f, 0.0f), 12.0f)),
                    juce::Justification::centredRight, false);
    }
}

void TubeWaveshaperVisualizer::setTargets (int m, float drive, float sag, float presence)
{
    if (m == model && drive == targetDrive && sag == targetSag && presence == targetPresence)
        return;
    model = m;
    targetDrive = drive;
    targetSag = sag;
    targetPresence = presence;
    repaint();
}

bool TubeWaveshaperVisualizer::advance()
{
    float level = 0.0f;
    // An unset function is not called; unset or returning false, the dot stays where it was.
    const bool live = readLiveLevel != nullptr && readLiveLevel (level);
    bool moved = followLevel (live, level);
    moved |= follow (shownDrive, targetDrive, 0.2f, 0.001f);
    moved |= follow (shownSag, targetSag, 0.2f, 0.001f);
    moved |= follow (shownPresence, targetPresence, 0.2f, 0.001f);
    return moved;
}

void TubeWaveshaperVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> r (b.getX() + 2.0f, b.getY() + 2.0f, std::max (b.getWidth() - 4.0f, 0.0f),
                                    std::max (b.getHeight() - 4.0f, 0.0f));
    if (r.getWidth() < 10.0f || r.getHeight() < 10.0f)
        return;
    Virodad::fillThemedPanel (g, r, 3.0f);
    g.setColour (juce::Colour (0xff252528));
    for (const float f : {0.25f, 0.5f, 0.75f})
    {
        g.drawLine (r.getX() + 2.0f, r.getY() + f * r.getHeight(), r.getRight() - 2.0f, r.getY() + f * r.getHeight(), 1.0f);
        g.drawLine (r.getX() + f * r.getWidth(), r.getY() + 2.0f, r.getX() + f * r.getWidth(), r.getBottom() - 2.0f, 1.0f);
    }
    g.setColour (juce::Colour (0xff3a3a3c));
    g.drawLine (r.getX(), r.getBottom(), r.getRight(), r.getY(), 1.0f);

    // The curve's shape, not its level: scaled so its largest of 61 samples fills the height.
    float ys[61];
    // The loop stores each sample while it looks for the largest magnitude, so drawing the curve
    // needs no second evaluation.
    float largest = 0.0f;
    for (int i = 0; i <= 60; ++i)
        largest = std::max (largest, std::abs (ys[i] = tubeTransferCurve (2.0f * (float) i / 60.0f - 1.0f, model,
                                                                           shownDrive, shownSag)));
    // A largest magnitude of 0.8 gives a scale of 1.25. A curve that is practically zero
    // throughout keeps a scale of 1 and avoids a division by zero.
    const float scale = largest > 1.0e-6f ? 1.0f / largest : 1.0f;
    const float yc = r.getY() + r.getHeight() / 2.0f;
    // The dot goes through the same scale, which keeps it on the curve. Its level can fall between
    // two samples and come out above the sampled maximum, so the clamp holds it inside the panel.
    const auto heightOf = [&] (float y) { return yc - juce::jlimit (-1.0f, 1.0f, y * scale) * r.getHeight() / 2.0f; };
    juce::Path curve, area;
    traceCurveWithArea (r.getX(), r.getWidth(), yc, 60, [&] (int i) { return heightOf (ys[i]); }, curve, area);
    const auto accent = ThemePalette::instance().accent.primary;
    // A harder-driven valve draws in a fuller colour.
    const auto c = accent.withSaturation (accent.getSaturation() * (juce::jlimit (0.0f, 1.0f, shownDrive) * 0.8f + 0.2f));
    Virodad::fillPathWithFadeGradient (g, area, r, c);
    Virodad::strokeGlowPath (g, curve, c, 1.0f);

    if (shownLevel > 0.005f)
    {
        const float l = juce::jlimit (0.0f, 1.0f, shownLevel);
        const juce::Point<float> dot (r.getX() + (0.5f * l + 0.5f) * r.getWidth(),
                                      heightOf (tubeTransferCurve (l, model, shownDrive, shownSag)));
        const auto circle = [&] (float size, juce::Colour colour) {
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (dot));
        };
        circle (12.0f, c.withAlpha (0.25f));
        circle (7.0f, c.withAlpha (0.5f));
        circle (4.0f, c.brighter (0.4f));
        circle (2.0f, juce::Colours::white.withAlpha (0.9f));
    }
    // Model 0 shows no name, and numbers past the table show "?" instead of reading beyond its
    // end.
    if (model > 0)
    {
        static const char* const names[] = {"", "Warm", "Crunch", "Air", "Hot"};
        g.setColour (juce::Colour (0xffaaaaaa));
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText (model <= 4 ? names[model] : "?",
                    juce::Rectangle<float> (r.getX() + 4.0f, r.getY() + 4.0f, std::min (std::max (r.getWidth() - 8.0f, 0.0f), 50.0f),
                                            std::min (std::max (r.getHeight() - 8.0f, 0.0f), 12.0f)),
                    juce::Justification::centredLeft, true);
    }
}
