/*
 * Draws and hit-tests a two-ring circle of fifths, and paints a small keyboard with marked keys.
 * In the circle, a ring position 0..11 and a pitch class are two ways to name a key: painting goes
 * from position to pitch class, markers go the other way, and a mouse point becomes a position in
 * keyAtPoint, then the pitch class handed to onKeyClicked. Selection and highlights are plain
 * fields that the owner fills before calling repaint. parseCircleKeyName reads key names such as
 * "Am" for anchor lookups.
 */
#include "arrangement/lanes/HarmonyKeyViews.h"

#include "store/HarmonyTables.h"
#include "theme/ThemePalette.h"
#include "widgets/PianoKeyboardPainter.h"
#include "widgets/gestures/SyntheticMouseDispatch.h"

#include <algorithm>
#include <cmath>

namespace Virodad::HarmonyEditors
{
namespace
{
// Fractions of the radius: minor keys lie between 0.3 and 0.62, major keys from 0.62 outward, and
// the middle belongs to no key.
constexpr float innerEdge = 0.3f, ringSplit = 0.62f;

bool listHas (const std::vector<int>& v, int x)
{
    return std::find (v.begin(), v.end(), x) != v.end();
}

float degreesToRadians (float d) noexcept
{
    return d * juce::MathConstants<float>::pi / 180.0f;
}
} // namespace

CircleOfFifths::CircleOfFifths() = default;

float CircleOfFifths::radius() const noexcept
{
    // Leaves one pixel for the segment outlines; without a size the result is -1, which callers
    // must guard against.
    return (float)juce::jmin (getWidth(), getHeight()) / 2.0f - 1.0f;
}

int CircleOfFifths::pitchClassAt (int position, bool minor) noexcept
{
    // Each step clockwise is a fifth, 7 semitones, and the minor ring holds the relative minor, 9
    // above: position 1 is 7 on the major ring and (7 + 9) % 12 = 4 on the minor.
    return (7 * position + (minor ? 9 : 0)) % 12;
}

int CircleOfFifths::positionOf (int pitchClass, bool minor) noexcept
{
    // 7 is its own inverse modulo 12.
    const int pc = ((pitchClass % 12) + 12) % 12;
    // For pitch class 4 minor, 4 - 9 is -5, wrapped to 7; times 7 is 49, so position 1, beside
    // major 7. The + 12 is needed because % keeps a negative sign in C++.
    return (7 * (((minor ? pc - 9 : pc) % 12 + 12) % 12)) % 12;
}

CircleOfFifths::Key CircleOfFifths::keyAtPoint (juce::Point<float> p) const
{
    const float r = radius();
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float d = p.getDistanceFrom (centre);
    // A default Key means no key; the mouse handlers accept a key only at position 0 or above.
    if (r <= 0.0f || d > r || d < innerEdge * r)
        return {};
    // Clockwise from the top, 0..360.
    float angle = std::atan2 (p.x - centre.x, centre.y - p.y) * 180.0f / juce::MathConstants<float>::pi;
    if (angle < 0.0f)
        angle += 360.0f;
    // The 15 added centres each 30 degree segment on its position, and % 12 closes the circle: 350
    // gives 365 / 30, floored to 12, so position 0.
    return {(int)std::floor ((angle + 15.0f) / 30.0f) % 12, d < ringSplit * r};
}

juce::Point<float> CircleOfFifths::labelCentre (int position, bool minor) const
{
    // Mid-ring radii: halfway between 0.3 and 0.62, and between 0.62 and 1.
    const float r = radius() * (minor ? 0.46f : 0.81f);
    const float a = degreesToRadians ((float)position * 30.0f);
    const auto centre = getLocalBounds().toFloat().getCentre();
    return {centre.x + r * std::sin (a), centre.y - r * std::cos (a)};
}

juce::Rectangle<int> CircleOfFifths::keyMarkerBounds (int pitchClass, bool minor) const
{
    // The same limit as in paint, so a circle too small to be drawn has no marker.
    if (radius() <= 8.0f)
        return {};
    return juce::Rectangle<float> (12.0f, 12.0f)
        .withCentre (labelCentre (positionOf (pitchClass, minor), minor))
        .toNearestInt();
}

void CircleOfFifths::paint (juce::Graphics& g)
{
    const float r = radius();
    if (r <= 8.0f)
        return;
    const auto accent = ThemePalette::instance().accent.primary;
    const auto centre = getLocalBounds().toFloat().getCentre();
    const auto disc = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre);
    for (const bool minor : {false, true})
    {
        const float outer = minor ? ringSplit * r : r;
        const float inner = minor ? innerEdge * r : ringSplit * r;
        const auto& highlights = minor ? minorHighlights : majorHighlights;
        for (int i = 0; i < 12; ++i)
        {
            const int pc = pitchClassAt (i, minor);
            const bool isSelected = hasSelection && selectedMinor == minor && selectedPitchClass == pc;
            const bool lit = listHas (highlights, pc);
            auto fill = juce::Colour (minor ? 0xff1d1d1d : 0xff262626);
            if (isSelected)
                fill = accent;
            else if (lit)
                fill = accent.withAlpha (0.28f); // the call-out's backdrop shows through
            if (minor && (isSelected || lit))
                fill = fill.darker (0.15f);
            if (hovered == Key{i, minor} && !isSelected)
                fill = fill.overlaidWith (juce::Colours::white.withAlpha (0.1f));

            juce::Path segment;
            // Segment angles run clockwise from the top, as in keyAtPoint, so the drawn and the
            // clickable areas agree. The last argument is the hole relative to the outer edge: 0.3
            // / 0.62, about 0.48, for minor.
            segment.addPieSegment (juce::Rectangle<float> (2.0f * outer, 2.0f * outer).withCentre (centre),
                                   degreesToRadians ((float)i * 30.0f - 15.0f),
                                   degreesToRadians ((float)i * 30.0f + 15.0f), inner / outer);
            g.setColour (fill);
            g.fillPath (segment);
            g.setColour (juce::Colour (0xff141414));
            g.strokePath (segment, juce::PathStrokeType (1.0f));

            auto label = Harmony::pitchClassName (pc, false) + (minor ? "m" : "");
            g.setColour (isSelected ? fill.contrasting (0.9f) : juce::Colours::white.withAlpha (lit ? 1.0f : 0.75f));
            g.setFont (juce::Font (minor ? 9.0f : 11.0f));
            g.drawText (label, juce::Rectangle<float> (32.0f, 16.0f).withCentre (labelCentre (i, minor)),
                        juce::Justification::centred, false);
        }
    }
    {
        // Undoes the round clip when the block ends; the clip keeps the rectangle fill inside the
        // disc.
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path round;
        round.addEllipse (disc);
        g.reduceClipRegion (round);
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, disc.getY(),
                                                 juce::Colours::black.withAlpha (0.2f), 0.0f, disc.getBottom(), false));
        g.fillRect (disc);
    }
}

void CircleOfFifths::mouseMove (const juce::MouseEvent& e)
{
    const auto key = keyAtPoint (e.position);
    setMouseCursor (key.position >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (!(key == hovered))
    {
        hovered = key;
        repaint();
    }
}

void CircleOfFifths::mouseExit (const juce::MouseEvent&)
{
    if (hovered.position >= 0)
    {
        hovered = {};
        repaint();
    }
}

void CircleOfFifths::mouseUp (const juce::MouseEvent& e)
{
    // A press released 4 pixels or more away is a drag, not a click; a distance of 3.4 rounds to 3
    // and passes this test.
    if (Virodad::SyntheticMouseDispatch::mouseWasDragged (e) ||
        juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) >= 4)
        return;
    const auto key = keyAtPoint (e.position);
    if (key.position >= 0 && onKeyClicked)
        onKeyClicked (pitchClassAt (key.position, key.minor), key.minor);
}

//==============================================================================
void MiniKeyboard::paint (juce::Graphics& g)
{
    static constexpr int whiteSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int blackSemitones[] = {1, 3, 6, 8, 10};
    // Index of the white key left of each black one; 2 and 6 are absent, as no black key follows E
    // or B.
    static constexpr int blackAfterWhite[] = {0, 1, 3, 4, 5};
    const auto accent = ThemePalette::instance().accent.primary;
    const int n = juce::jmax (octaves, 1);
    const auto area = getLocalBounds().toFloat();
    // k is the width of one white key: 182 wide with two octaves gives 13.
    const float k = area.getWidth() / (7.0f * (float)n);

    // Highlight of a note: 0 none, 1 lit, 2 root.
    auto highlight = [this] (int note)
    {
        // Exact notes take precedence, and pitch classes count only without them. A note lights
        // one key, a pitch class its key in each octave.
        if (!notes.empty())
            return listHas (notes, note) ? (note == rootNote ? 2 : 1) : 0;
        const int pc = note % 12;
        return listHas (pitchClasses, pc) ? (pc == rootPitchClass ? 2 : 1) : 0;
    };

    for (int j = 0; j < 7 * n; ++j)
    {
        const int note = (j / 7) * 12 + whiteSemitones[j % 7];
        const float x = area.getX() + (float)j * k + 0.5f;
        const int left = juce::roundToInt (x), right = juce::roundToInt (x + juce::jmax (k - 1.0f, 0.0f));
        auto colour = whiteKeyColour (false);
        if (const int h = highlight (note); h > 0)
            colour = colour.overlaidWith (h == 2 ? accent : accent.withAlpha (0.55f));
        paintPianoKeyVariant0 (g, {left, (int)area.getY(), right - left, (int)area.getHeight()}, 1,
                               PianoKeyColours::fromAccent (colour), keyLabelDetailLevel (k));
    }
    // Black keys come second so that they lie on top of the white ones.
    for (int o = 0; o < n; ++o)
        for (int b = 0; b < 5; ++b)
        {
            const int note = o * 12 + blackSemitones[b];
            // With k = 13 the first black key runs from 8.8 to 16.9, about centred on the seam at
            // 13.
            const float x = area.getX() + ((float)(o * 7 + blackAfterWhite[b]) + 0.68f) * k;
            const auto key =
                juce::Rectangle<float> (x, area.getY(), 0.62f * k, 0.62f * area.getHeight()).toNearestInt();
            const int h = highlight (note);
            const auto colours = h == 0 ? PianoKeyColours::defaults()
                                        : PianoKeyColours::fromBase (juce::Colours::black.overlaidWith (
                                              h == 2 ? accent : accent.withAlpha (0.7f)));
            paintPianoKeyVariant1 (g, key, 1, colours, keyLabelDetailLevel (0.62f * k));
        }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (getLocalBounds(), 1);
}

//==============================================================================
bool parseCircleKeyName (const juce::String& name, int& pitchClass, bool& minor)
{
    auto text = name.trim();
    // A lone "m" is not taken as a suffix. minor is written even when the name turns out unknown,
    // pitchClass only on a match.
    minor = text.length() >= 2 && text.endsWithIgnoreCase ("m");
    if (minor)
        text = text.dropLastCharacters (1);
    for (int pc = 0; pc < 12; ++pc)
        if (text.equalsIgnoreCase (Harmony::pitchClassName (pc, false)) ||
            text.equalsIgnoreCase (Harmony::pitchClassName (pc, true)))
        {
            pitchClass = pc;
            return true;
        }
    return false;
}
} // namespace Virodad::HarmonyEditors
