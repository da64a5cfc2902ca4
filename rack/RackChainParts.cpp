/*
 * Draws the small controls that sit between a rack's slots: the insert button, a stereo peak meter
 * and a note activity strip. Each meter takes new data through its setter, which compares it with
 * what it already holds and asks for a repaint only when the picture would change. The audio
 * meter's paint reads its ballistics again at paint time, while the note strip draws straight from
 * its stored copy. Both meters let mouse clicks fall through to what lies behind them.
 */
#include "rack/RackChainParts.h"

#include "theme/ThemePalette.h"
#include "widgets/GlyphButtons.h"

#include <cmath>

namespace Virodad::Rack
{
namespace
{
// Turns NaN and infinities into silence before they reach the meter ballistics. A NaN there would
// also make the 0.05 threshold test in setLevels false.
float finiteOrZero (float v) { return std::isfinite (v) ? v : 0.0f; }
} // namespace

void InsertPlusButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    // The jmax calls keep the sizes from going negative while the button is still tiny or has no
    // bounds.
    const juce::Rectangle<float> fill (b.getX() + 1, b.getY() + 1, juce::jmax (0.0f, b.getWidth() - 2),
                                       juce::jmax (0.0f, b.getHeight() - 2));
    g.setColour (down ? p.button.backgroundDown : highlighted ? p.button.backgroundHover : p.button.backgroundIdle);
    g.fillRoundedRectangle (fill, 4.0f);
    // The border sits half a pixel inside the fill, so its one-pixel stroke falls on whole pixels.
    g.setColour (highlighted ? p.button.borderHover : p.button.border);
    g.drawRoundedRectangle ({b.getX() + 1.5f, b.getY() + 1.5f, juce::jmax (0.0f, b.getWidth() - 3),
                             juce::jmax (0.0f, b.getHeight() - 3)},
                            4.0f, 1.0f);
    auto glyph = highlighted || down ? p.text.bright : p.button.text;
    drawPlusGlyph (g, fill, glyph, isEnabled());
}

InlineAudioMeter::InlineAudioMeter() : colour (ThemePalette::instance().accent.primary)
{
    setInterceptsMouseClicks (false, false);
}

void InlineAudioMeter::setLevels (float left, float right, juce::Colour c)
{
    const auto now = PeakMeterBallistics::nowMs();
    leftBallistics.update (finiteOrZero (left), now);
    rightBallistics.update (finiteOrZero (right), now);
    const float values[4] = {leftBallistics.decayedPeakDb (now), rightBallistics.decayedPeakDb (now),
                             leftBallistics.heldPeakDb (now), rightBallistics.heldPeakDb (now)};
    // Compares against the values at the last repaint request, not the last call. Slow drift
    // therefore adds up: steps of 0.03 dB repaint on the second call, when the difference reaches
    // 0.06.
    bool moved = c != colour;
    for (int i = 0; i < 4; ++i)
        moved = moved || std::abs (values[i] - drawn[i]) >= 0.05f;
    colour = c;
    if (!moved)
        return;
    std::copy (values, values + 4, drawn);
    ++repaintRequests;
    repaint();
}

void InlineAudioMeter::paint (juce::Graphics& g)
{
    const auto now = PeakMeterBallistics::nowMs();
    const auto b = getLocalBounds();
    const int w = juce::jmax (b.getWidth() - 4, 0), h = juce::jmax (b.getHeight() - 8, 0);
    MeterBarStyle style;
    style.accentMode = 1;
    style.backgroundColour = juce::Colour (0xff282828);
    style.peakHoldColour = juce::Colour (0xff9a9a9a);
    const PeakMeterBallistics* sides[2] = {&leftBallistics, &rightBallistics};
    for (int side = 0; side < 2; ++side)
    {
        // The left bar is darkened and the right one brightened so that the pair can be told
        // apart.
        style.barColour = colour.withMultipliedBrightness (side == 0 ? 0.75f : 1.15f);
        // Two 4-pixel bars with a 2-pixel gap: at width 20, w is 16 and the bars start at x 5 and
        // 11.
        const juce::Rectangle<int> bar (b.getX() + w / 2 - 3 + side * 6, b.getY() + 4, 4, h);
        drawPeakMeterBar (g, bar, sides[side]->decayedPeakDb (now), -200.0f, sides[side]->heldPeakDb (now), style);
    }
}

InlineMidiMeter::InlineMidiMeter() : colour (ThemePalette::instance().accent.primary)
{
    setInterceptsMouseClicks (false, false);
}

void InlineMidiMeter::setActivity (const MidiActivity& a, juce::Colour c)
{
    bool changed = c != colour;
    for (size_t n = 0; n < 128 && !changed; ++n)
    {
        // NaN never equals itself, so it is tested explicitly and counts as a change. Only the
        // first row of notes is compared, which is also the only one painted.
        const float x = activity.notes[0][n], y = a.notes[0][n];
        changed = std::isnan (x) || std::isnan (y) || x != y;
    }
    activity = a;
    colour = c;
    if (changed)
        repaint();
}

void InlineMidiMeter::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    // Below this size the strip inside the margins would have no width or no height.
    if (b.getWidth() < 5 || b.getHeight() < 9)
        return;
    g.setColour (juce::Colour (0xff181818));
    g.fillRect (b.getX() + 2, b.getY() + 4, b.getWidth() - 4, b.getHeight() - 8);
    const float r = (float) (b.getHeight() - 8) / 128.0f;
    for (int n = 0; n < 128; ++n)
    {
        float v = activity.notes[0][(size_t) n];
        // Written as a negated comparison so that NaN is skipped together with near-silent notes.
        if (!(v > 0.01f))
            continue;
        // Capping at 1 keeps the alpha within range: 0.5 gives 0.575 and anything from 1 up gives
        // 1.
        v = juce::jmin (v, 1.0f);
        auto c = colour.withAlpha (0.15f + 0.85f * v);
        // Every twelfth row from note 0, the Cs in MIDI numbering, is brighter as an octave guide.
        if (n % 12 == 0)
            c = c.withMultipliedBrightness (1.25f);
        g.setColour (c);
        // Note 0 is at the bottom. At height 136 a row is 1 pixel high and note 0 starts at y 131.
        // Shorter strips keep 1-pixel rows, which then overlap instead of fading away.
        g.fillRect (juce::Rectangle<float> ((float) b.getX() + 2.0f,
                                            (float) b.getY() + 4.0f + (float) (b.getHeight() - 8) - (float) (n + 1) * r,
                                            (float) b.getWidth() - 4.0f, juce::jmax (r, 1.0f)));
    }
}

void styleAppendButton (juce::Button& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff242424));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3b5f82));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.82f));
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}
} // namespace Virodad::Rack
