/*
 * Draws an attack/decay/sustain/release curve and keeps one stage highlighted while its knob is
 * hovered or dragged. Attached knobs report mouse events to the watcher, which calls
 * updateHighlight; that polls the knobs again and repaints if the segment changed. New values
 * arrive through setValues, and painting goes from paintContent into the free function
 * drawAdsrEnvelope, which takes all it needs as arguments. Mouse events on the display itself go
 * to the title, whose hover state then decides the cursor and tooltip.
 */
#include "widgets/ADSRVisualizer.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

namespace
{
// The offset is in degrees while withRotatedHue takes a fraction of a full turn, so 90 becomes
// 0.25.
juce::Colour themedColour (float hueOffset)
{
    return ThemePalette::instance().accent.primary.withRotatedHue (hueOffset / 360.0f);
}

bool isUnderMouseOrDragged (juce::Component& c)
{
    if (c.isMouseOverOrDragging (true))
        return true;
    for (auto* child : c.getChildren())
        if (child->isMouseOverOrDragging (true))
            return true;
    return false;
}
} // namespace

// Starts at the plain accent colour. A later change of hueOffset alone does not alter the colour;
// lookAndFeelChanged applies it, provided followsTheme is set.
ADSRVisualizer::ADSRVisualizer() : colour (themedColour (0.0f)) {}

ADSRVisualizer::~ADSRVisualizer()
{
    // Knobs that outlive the display would otherwise keep a pointer to the destroyed watcher.
    attachSliders (nullptr, nullptr, nullptr, nullptr);
}

void ADSRVisualizer::attachSliders (juce::Component* a, juce::Component* d, juce::Component* s, juce::Component* r)
{
    const std::array<juce::Component*, 4> wanted{a, d, s, r};
    for (size_t n = 0; n < attached.size(); ++n)
    {
        if (attached[n].getComponent() == wanted[n])
            continue;
        // The SafePointer turns null when a knob is deleted, so only a knob that still exists is
        // asked to drop the watcher.
        if (auto* old = attached[n].getComponent())
            old->removeMouseListener (&watcher);
        attached[n] = wanted[n];
        if (wanted[n] != nullptr)
            wanted[n]->addMouseListener (&watcher, true);
    }
    // The pointer may already rest on a newly attached knob, or the highlighted one may just have
    // been detached, and neither produces a mouse event.
    updateHighlight();
}

void ADSRVisualizer::updateHighlight()
{
    int segment = -1;
    // The loop does not stop at the first match, so if two knobs report at once the later one
    // wins.
    for (int n = 0; n < 4; ++n)
        if (auto* c = attached[(size_t) n].getComponent(); c != nullptr && isUnderMouseOrDragged (*c))
            segment = n;
    if (segment == highlightedSegment)
        return;
    highlightedSegment = segment;
    repaint();
}

void ADSRVisualizer::setValues (float a, float d, float s, float r, bool inv)
{
    if (a == attack && d == decay && s == sustain && r == release && inv == inverted)
        return;
    attack = a;
    decay = d;
    sustain = s;
    release = r;
    inverted = inv;
    repaint();
}

void ADSRVisualizer::updateCursor()
{
    // A title that cannot be switched leaves the cursor as it is.
    if (title.switchable)
        setMouseCursor (title.hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void ADSRVisualizer::mouseMove (const juce::MouseEvent& e)
{
    // The title must see the event first, because updateCursor reads title.hovered.
    title.handleMouseMove (e.position);
    updateCursor();
}

void ADSRVisualizer::mouseExit (const juce::MouseEvent&)
{
    title.handleMouseExit();
    updateCursor();
}

void ADSRVisualizer::mouseDown (const juce::MouseEvent& e)
{
    title.handleMouseDown (e.position);
}

void ADSRVisualizer::mouseUp (const juce::MouseEvent& e)
{
    title.handleMouseUp (e.position);
}

void ADSRVisualizer::lookAndFeelChanged()
{
    // With followsTheme off, a colour set by the owner survives theme changes.
    if (!followsTheme)
        return;
    const auto c = themedColour (hueOffset);
    if (c == colour)
        return;
    colour = c;
    repaint();
}

void ADSRVisualizer::visibilityChanged()
{
    updateHighlight();
}

juce::String ADSRVisualizer::getTooltip()
{
    if (title.hovered && title.switchTooltip.isNotEmpty())
        return title.switchTooltip;
    return juce::SettableTooltipClient::getTooltip();
}

void ADSRVisualizer::paintContent (juce::Graphics& g)
{
    drawAdsrEnvelope (g, getLocalBounds().toFloat().reduced (1.0f), attack, decay, sustain, release, colour, inverted,
                      highlightedSegment);
    // The curve ends at level 0, which is the bottom normally and the top when inverted, so the
    // title takes the opposite right-hand corner.
    const auto titleArea = getLocalBounds().toFloat().reduced (4.0f);
    title.paintTitle (g, titleArea,
                      inverted ? juce::Justification::bottomRight : juce::Justification::topRight);
}

void drawEnvelopeSegmentHighlight (juce::Graphics& g, juce::Rectangle<float> area, float x1, float x2,
                                   juce::Colour colour)
{
    // A stage of zero length still shows as a band two pixels wide.
    const float width = juce::jmax (x2 - x1, 2.0f);
    g.setColour (colour.withAlpha (0.34f));
    g.fillRect (juce::Rectangle<float> (x1, area.getY(), width, area.getHeight()));
    g.setColour (colour.withAlpha (0.55f));
    g.drawVerticalLine ((int) x1, area.getY(), area.getBottom());
    g.drawVerticalLine ((int) (x1 + width) - 1, area.getY(), area.getBottom());
}

void drawEnvelopeSustainHandle (juce::Graphics& g, juce::Rectangle<float> area, float x, float y, juce::Colour colour)
{
    g.setColour (colour.withAlpha (0.45f));
    g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
    g.setColour (colour.withAlpha (0.3f));
    g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
    g.setColour (colour);
    g.fillEllipse (x - 3.0f, y - 3.0f, 6.0f, 6.0f);
}

void drawAdsrEnvelope (juce::Graphics& g, juce::Rectangle<float> area, float attack, float decay, float sustain,
                       float release, juce::Colour colour, bool inverted, int highlight)
{
    if (area.getWidth() < 4.0f || area.getHeight() < 4.0f)
        return;
    Virodad::fillThemedPanel (g, area, 3.0f);
    const auto plot = area.reduced (3.0f);
    const float L = plot.getX(), T = plot.getY(), W = plot.getWidth(), H = plot.getHeight(), B = T + H;
    // The inset can use up a small area: one 9 pixels wide gets its panel, but the 3 pixels left
    // inside are too few for a curve.
    if (W < 4.0f || H < 4.0f)
        return;

    // Sustain has no duration, so it gets a quarter of the timed stages, at least 0.5. With the
    // default 0.01, 0.3 and 0.3 the hold is 0.5 and the total 1.11; on a plot 222 wide the stages
    // end at about 2, 62, 162 and 222.
    const float hold = juce::jmax ((attack + decay + release) * 0.25f, 0.5f);
    const float m = attack + decay + hold;
    float total = m + release;
    if (total < 0.001f)
        total = 0.5f;
    auto x = [&] (float s) { return L + s / total * W; };
    auto y = [&] (float level) { return inverted ? T + level * H : B - level * H; };

    juce::Path path;
    path.startNewSubPath (L, y (0.0f));
    path.lineTo (x (attack), y (1.0f));
    path.lineTo (x (attack + decay), y (sustain));
    path.lineTo (x (m), y (sustain));
    path.lineTo (L + W, y (0.0f));

    // Drawn before the fill and stroke, so the curve stays on top of the highlight. Any other
    // index, such as -1, marks nothing.
    switch (highlight)
    {
        case 0: drawEnvelopeSegmentHighlight (g, plot, L, x (attack), colour); break;
        case 1: drawEnvelopeSegmentHighlight (g, plot, x (attack), x (attack + decay), colour); break;
        case 3: drawEnvelopeSegmentHighlight (g, plot, x (m), L + W, colour); break;
        case 2: drawEnvelopeSustainHandle (g, plot, x (attack + decay), y (sustain), colour); break;
        default: break;
    }

    // Only this copy is closed along level 0 for filling; the open path is stroked, so the glow
    // follows the curve without outlining the baseline.
    auto filled = path;
    filled.lineTo (L + W, y (0.0f));
    filled.lineTo (L, y (0.0f));
    filled.closeSubPath();
    Virodad::fillPathWithFadeGradient (g, filled, plot, colour);
    Virodad::strokeGlowPath (g, path, colour, 1.5f);
}
