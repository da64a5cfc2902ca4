/*
 * Draws the shared look of panels, buttons, curves and level fills, and keeps the per-component
 * flags that steer it. Colours come from the current ThemePalette at each call or from the caller,
 * so nothing here caches a theme. Button shadows extend beyond the component, which is why the
 * painting, the repaint of the parent and the clip test all start from the one size rule in
 * shadowSpread. Flags live in the component's property set, where a missing entry counts as off.
 */
#include "theme/ThemedDrawing.h"

#include "theme/ControlDrawing.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
namespace
{
// Takes 0.3 of the shorter side, held between 3 and 8. An 80 x 24 button gives 7.2; from about 27
// pixels up the result stays 8.
float shadowSpread (float width, float height)
{
    return juce::jlimit (3.0f, 8.0f, juce::jmin (width, height) * 0.5f * 0.6f);
}

bool flag (const juce::Component& c, const juce::Identifier& id)
{
    return static_cast<bool> (c.getProperties().getWithDefault (id, false));
}
} // namespace

// Gives the accent the brightness of rack.top before mixing in 20 percent, so a vivid accent tints
// the panel without lighting it up. With the defaults 303030 and 00d4ff the result is about (38,
// 46, 48).
juce::Colour tintedPanelBase()
{
    const auto& p = ThemePalette::instance();
    const auto tint = p.accent.primary.withBrightness (p.rack.top.getBrightness());
    return p.rack.top.interpolatedWith (tint, 0.2f);
}

void fillThemedPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float brightness,
                      float saturation, float contrast, bool reversed)
{
    auto base = tintedPanelBase();
    if (brightness != 1.0f)
        base = base.withMultipliedBrightness (brightness);
    // The light end is derived from the dark one, so the saturation change reaches both. At
    // contrast 1 the ends are 0.25 and 0.625 of the base brightness; contrast moves the light end
    // alone.
    auto dark = base.withMultipliedBrightness (0.25f);
    if (saturation != 1.0f)
        dark = dark.withMultipliedSaturation (saturation);
    const auto light = dark.withMultipliedBrightness (2.5f * contrast);

    auto top = light.withAlpha (0.7f), bottom = dark.withAlpha (0.7f);
    if (reversed)
        std::swap (top, bottom);
    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    g.fillRoundedRectangle (area, cornerSize);

    // The outline starts again from rack.top, so brightness, contrast and reversed do not affect
    // it.
    auto outline = ThemePalette::instance().rack.top;
    if (saturation != 1.0f)
        outline = outline.withMultipliedSaturation (saturation);
    g.setColour (outline.brighter (0.15f).withAlpha (0.7f));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

// The shadow falls outside the component's bounds, so clipping to them must be off before it is
// drawn.
void drawButtonDropShadow (juce::Graphics& g, juce::Component& component, juce::Rectangle<float> area, float cornerSize,
                           bool pressed, juce::Colour shadowColour, bool uniform)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    if (component.isPaintingUnclipped() == false)
        component.setPaintingIsUnclipped (true);

    auto& props = component.getProperties();
    // When the pressed state changes, the shadow changes size, and the pixels around the component
    // belong to the parent, which has to repaint them. At first paint there is no stored state,
    // hence no repaint. An 80 x 24 button asks for ceil(7.56) + 1 = 9 extra pixels.
    if (props.contains (ControlFlags::buttonShadowPressed) &&
        static_cast<bool> (props[ControlFlags::buttonShadowPressed]) != pressed)
        if (auto* parent = component.getParentComponent())
        {
            const auto s = shadowSpread (area.getWidth(), area.getHeight());
            const int u = static_cast<int> (std::ceil (1.05f * s)) + 1;
            parent->repaint (component.getBounds().expanded (u));
        }
    // Stored after the comparison; stored earlier, a change would never be noticed. The repaint
    // that follows finds equal states and requests no other.
    props.set (ControlFlags::buttonShadowPressed, pressed);
    drawSoftShadow (g, area, cornerSize, pressed, shadowColour, uniform);
}

// Builds the shadow from one-pixel rings, outermost first. An 80 x 24 button has s = 7.2 * 0.35 =
// 2.52, so three rings with opacities of about 0.003, 0.19 and 0.63 going inwards. Pressing halves
// both reach and strength.
void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool pressed,
                     juce::Colour colour, bool uniform)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    float s = shadowSpread (area.getWidth(), area.getHeight()) * 0.35f;
    if (pressed)
        s *= 0.5f;
    const float d = pressed ? 0.5f : 1.0f;
    const float up = uniform ? 1.0f : (pressed ? 1.0f : 0.5f);
    const float down = uniform ? 1.0f : (pressed ? 0.7f : 1.05f);

    // Grows the area by k at the sides but by k * up and k * down vertically; unpressed that is
    // 0.5 and 1.05, which makes the shadow fall downwards.
    auto ringRect = [&] (float k)
    {
        return juce::Rectangle<float> (area.getX() - k, area.getY() - k * up, area.getWidth() + 2 * k,
                                       area.getHeight() + k * (up + down));
    };

    const juce::Graphics::ScopedSaveState save (g);
    for (int n = static_cast<int> (std::ceil (s)); n >= 1; --n)
    {
        // Measured at the middle of the ring. For a fractional s that can lie past the edge, as
        // with s = 1.26 and n = 2, hence the limit of 1. The three slopes meet at 0.3 and 0.05 and
        // reach zero at 1.
        const float t = juce::jmin ((static_cast<float> (n) - 0.5f) / s, 1.0f);
        float o;
        if (t <= 0.375f)
            o = d * (1.0f - t * 0.7f / 0.375f);
        else if (t <= 0.875f)
            o = d * (0.3f - (t - 0.375f) * 0.5f);
        else
            o = d * (0.05f - (t - 0.875f) * 0.4f);
        if (o <= 0)
            continue;

        const auto outer = ringRect (static_cast<float> (n));
        const auto inner = ringRect (static_cast<float> (n - 1));
        juce::Path ring;
        ring.addRoundedRectangle (outer, cornerSize + static_cast<float> (n));
        ring.addRoundedRectangle (inner, cornerSize + static_cast<float> (n - 1));
        // Even-odd filling leaves the inner rectangle empty, so the translucent rings do not pile
        // up and the area itself stays unpainted.
        ring.setUsingNonZeroWinding (false);

        if (uniform)
            g.setColour (colour.withAlpha (o));
        else
            g.setGradientFill (juce::ColourGradient::vertical (colour.withAlpha (0.25f * o), outer.getY(),
                                                               colour.withAlpha (o), outer.getBottom()));
        g.fillPath (ring);
    }
}

void drawPressedInnerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool pressed,
                             juce::Colour colour)
{
    if (!pressed || area.isEmpty())
        return;
    // A height of 14 gives a band of 4.2 pixels; from 20 up it is 6. The clip keeps the band
    // inside the rounded corners, and the saved state removes that clip afterwards.
    const float band = juce::jlimit (2.0f, 6.0f, 0.3f * area.getHeight());
    const juce::Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (area.reduced (1.0f), juce::jmax (cornerSize - 1.0f, 0.0f));
    g.reduceClipRegion (clip);
    g.setGradientFill (juce::ColourGradient::vertical (colour.withAlpha (0.55f), area.getY(), colour.withAlpha (0.0f),
                                                       area.getY() + band));
    g.fillRect (area.withHeight (band));
}

// Uses the unpressed reach and 1.05, the largest growth factor, so pressing needs no more room. An
// 80 x 24 button gives ceil(2.646) = 3.
int buttonShadowOverflow (float width, float height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<int> (std::ceil (shadowSpread (width, height) * 0.35f * 1.05f));
}

// True means painting can be skipped. The test uses local coordinates, so g must have its origin
// at the button.
bool shadowedButtonMissesClip (const juce::Graphics& g, const juce::Component& button)
{
    const auto bounds = button.getLocalBounds();
    // One more pixel for the antialiased edge of the outermost ring.
    const int overflow = buttonShadowOverflow ((float)bounds.getWidth(), (float)bounds.getHeight()) + 1;
    return !g.clipRegionIntersects (bounds.expanded (overflow));
}

// Only tests call it: no knob asks for its shadow margin yet; kept beside buttonShadowOverflow.
int rotaryShadowOverflow (float width, float height)
{
    const float c = juce::jmin (width, height) / 2.0f;
    const float r = c - 3.0f;
    if (r <= 1.0f)
        return 0;
    // For 40 x 40, c is 20 and r is 17, so 25.33 - 20 rounds up to 6. Small knobs can come out
    // negative and are held at 0.
    return juce::jmax (static_cast<int> (std::ceil (0.09f * r + 0.8f * r + 0.6f * r - c)), 0);
}

juce::Colour buttonShadowColour()
{
    return juce::Colour (0xff000000);
}

// The alpha is forced to 1 so that a translucent colour cannot make the border translucent.
juce::Colour blendedButtonBorder (juce::Colour colour)
{
    return ThemePalette::instance().button.border.interpolatedWith (colour.withAlpha (1.0f), 0.5f);
}

// The strokes go from wide to narrow, since each is laid over the last: width 2 gives a halo of 4,
// a body of 2 and a white core of 1.
void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    auto stroke = [&] (float w, juce::Colour c)
    {
        g.setColour (c);
        g.strokePath (path, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    stroke (2.0f * width, colour.withAlpha (0.2f));
    stroke (width, colour.brighter (0.25f));
    stroke (0.5f * width, juce::Colours::white.withAlpha (0.7f));
}

// The fade follows bounds, not the path, so curves of different height share the same shading.
void fillPathWithFadeGradient (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> bounds,
                               juce::Colour colour)
{
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.25f), bounds.getX(), bounds.getY(),
                                             colour.withAlpha (0.03f), bounds.getX(), bounds.getBottom(), false));
    g.fillPath (path);
}

void fillPathWithLevelGradient (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> bounds, float levelY,
                                juce::Colour colour)
{
    // Level 60 in bounds from 10 to 110 gives 0.5, the faintest point; the fill strengthens
    // towards both ends. The minimum height of 1 prevents a division by zero.
    const float p = juce::jlimit (0.0f, 1.0f, (levelY - bounds.getY()) / juce::jmax (bounds.getHeight(), 1.0f));
    juce::ColourGradient gradient (colour.withAlpha (0.25f), bounds.getX(), bounds.getY(), colour.withAlpha (0.25f),
                                   bounds.getX(), bounds.getBottom(), false);
    gradient.addColour (p, colour.withAlpha (0.03f));
    g.setGradientFill (gradient);
    g.fillPath (path);
}

// The same fade as by level, but along the line from p1 to p2, so it can run in any direction.
void fillPathWithPointGradient (juce::Graphics& g, const juce::Path& path, juce::Point<float> p1, juce::Point<float> p2,
                                float proportion, juce::Colour colour)
{
    juce::ColourGradient gradient (colour.withAlpha (0.25f), p1, colour.withAlpha (0.25f), p2, false);
    gradient.addColour (juce::jlimit (0.0f, 1.0f, proportion), colour.withAlpha (0.03f));
    g.setGradientFill (gradient);
    g.fillPath (path);
}

bool isControlDimmed (const juce::Component& component)
{
    return !component.isEnabled() || flag (component, ControlFlags::slotMuted) ||
           flag (component, ControlFlags::sectionOff);
}

// Repaints on a real change only, so it can be called repeatedly with the same value. Clearing a
// flag that was never set does nothing.
void setControlFlag (juce::Component& component, const juce::Identifier& property, bool on)
{
    if (flag (component, property) == on)
        return;
    component.getProperties().set (property, on);
    component.repaint();
}

void setSlotMuted (juce::Component& component, bool on)
{
    setControlFlag (component, ControlFlags::slotMuted, on);
}

void setSectionOff (juce::Component& component, bool on)
{
    setControlFlag (component, ControlFlags::sectionOff, on);
}

// Writes and repaints on each call, without the comparison made in setControlFlag.
void setSimpleLinear (juce::Component& component, bool on)
{
    component.getProperties().set (ControlFlags::simpleLinear, on);
    component.repaint();
}
} // namespace Virodad
