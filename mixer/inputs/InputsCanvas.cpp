/*
 * Paints the input strips and turns mouse gestures on them into trim, listen, clip-reset, rename,
 * colour and track actions. Painting and hit tests read the same rectangles from stripLayouts, so
 * a click lands on what was laid out. Colours, trim controls and track uses are looked up by
 * device channel, but meters, scope history and the listen mask by engine index; mixing the two up
 * addresses the wrong input. A trim drag is held in dragInputId, dragStartY and dragStartTrim from
 * mouseDown until mouseUp ends it.
 */
#include "engine/HostAudioProcessor.h"
#include "mixer/inputs/InputStripDrawing.h"
#include "mixer/inputs/InputsPanel.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"

#include <cmath>

// The inputs' strips: drawing and gestures.
namespace
{
const ThemePalette& pal() { return ::ThemePalette::instance(); }

// Keeps the theme background's hue and brightness with a fifth of its saturation.
juce::Colour panelBackground()
{
    const auto bg = pal().background.gradientStart;
    return bg.withSaturation (bg.getSaturation() * 0.2f);
}

// The listen mask has one bit per input, and shifting by a negative amount or by 32 and more is
// undefined, so this test must come before a shift by the engine index.
bool servedByEngine (int engineIndex) { return engineIndex >= 0 && engineIndex < 32; }
} // namespace

bool InputsPanel::isMonitored (const Virodad::InputsModel::StripInfo& in) const
{
    // The && stops before the shift for an index outside 0..31. A mask of 5 (binary 101) means
    // that inputs 0 and 2 are monitored.
    return servedByEngine (in.engineIndex) && ((engine.inputListenMask.load() >> in.engineIndex) & 1u) != 0;
}

juce::Colour InputsPanel::trackUseColour (const Virodad::InputsModel::TrackUse& u) const
{
    // Six hexadecimal digits are RGB and get full opacity, so "ff8000" becomes 0xffff8000; eight
    // digits carry their own alpha in front. Other text, including none, falls back to the
    // palette, where index 14 wraps to 2 and a negative index becomes 0.
    const auto& text = u.customColor;
    if (text.length() == 6 && text.containsOnly ("0123456789abcdefABCDEF"))
        return juce::Colour (0xff000000u | (juce::uint32)text.getHexValue32());
    if (text.length() == 8 && text.containsOnly ("0123456789abcdefABCDEF"))
        return juce::Colour ((juce::uint32)text.getHexValue32());
    return trackColours[(size_t)(std::max (u.colorIndex, 0) % 12)];
}

void InputsPanel::Canvas::paint (juce::Graphics& g) { panel.paintStrips (g); }

void InputsPanel::paintStrips (juce::Graphics& g)
{
    const auto& p = pal();
    g.fillAll (panelBackground());
    if (stripLayouts.empty())
    {
        g.setColour (p.text.muted);
        g.setFont (juce::Font (13.0f));
        g.drawText (juce::translate ("No active audio inputs - check Audio settings"), canvas.getLocalBounds(),
                    juce::Justification::centred, true);
        return;
    }

    // Stereo pairs: a bracket over the two strips a left-side track joins.
    g.setColour (p.text.muted);
    // A use with side 1 on strip i draws the bracket over strips i and i + 1. The last strip has
    // no right neighbour, so the loop stops before it.
    for (size_t i = 0; i + 1 < stripLayouts.size(); ++i)
    {
        const auto it = trackUses.find (stripLayouts[i].input.channel);
        if (it == trackUses.end()
            || std::none_of (it->second.begin(), it->second.end(), [] (const auto& u) { return u.side == 1; }))
            continue;
        const auto& left = stripLayouts[i].bounds;
        const auto& right = stripLayouts[i + 1].bounds;
        const int y = left.getY() - 4;
        g.drawHorizontalLine (y, (float)(left.getX() + 4), (float)(right.getRight() - 4));
        g.drawVerticalLine (left.getX() + 4, (float)y, (float)left.getY());
        // The horizontal line's right end is exclusive, so its last pixel is at getRight() - 5,
        // and the leg goes there.
        g.drawVerticalLine (right.getRight() - 5, (float)y, (float)right.getY());
    }

    // A repaint of a small region redraws only the strips it touches, with 2 px of margin around
    // their bounds.
    const auto clip = g.getClipBounds();
    for (const auto& l : stripLayouts)
        if (l.bounds.expanded (2).intersects (clip))
            paintStrip (g, l);
}

void InputsPanel::paintStrip (juce::Graphics& g, const StripLayout& l)
{
    const auto& p = pal();
    const int e = l.input.engineIndex;
    // An index outside the meter arrays reads as silence: no bar, no clip light, and "-inf" in
    // both texts.
    const bool measured = e >= 0 && e < meterCount;
    const float level = measured ? meterLevels[(size_t)e] : 0.0f;
    const float held = measured ? meterHeld[(size_t)e] : 0.0f;
    const bool clipped = measured && meterClip[(size_t)e] != 0;
    const auto custom = inputColours.find (l.input.channel);
    // Kept apart from the colour itself because the trim thumb below depends on it: a brightened
    // strip colour if one was set, else the theme's accent.
    const bool hasCustom = custom != inputColours.end();
    const auto stripColour = hasCustom ? juce::Colour (custom->second) : juce::Colour (0xff3a3a3a);
    const auto accent = stripAccentColour (l);

    // 1. Body.
    g.setColour (stripColour.withAlpha (0.34f));
    g.fillRect (l.bounds);
    g.setColour (juce::Colour (0xaa293242));
    g.drawRect (l.bounds, 1);

    // 2-3. Name and strip number.
    g.setColour (juce::Colours::white.withAlpha (0.95f));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // The name gives up 16 px on the right, where the one-based channel number is drawn in the
    // same area.
    g.drawText (displayNameFor (l), l.nameArea.withTrimmedRight (16), juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (10.0f));
    g.drawText (juce::String (l.input.channel + 1), l.nameArea, juce::Justification::centredRight, false);

    // 4. Peak row: clip light and held peak, centred as one group.
    {
        const juce::Font font (11.0f);
        // The width comes from a fixed sample text, not from the current value, so the light and
        // the text stay put while the peak changes. The 14 px are the 8 px light and a 6 px gap.
        const int w = (int)std::ceil (font.getStringWidthFloat ("-99.9 dB"));
        const int x = l.peakArea.getCentreX() - (w + 14) / 2;
        const juce::Rectangle<float> light ((float)x, (float)(l.peakArea.getY() + (l.peakArea.getHeight() - 8) / 2), 8.0f, 8.0f);
        const auto offFill = p.button.backgroundIdle.withSaturation (0.0f).darker (0.6f);
        g.setColour (clipped ? InputMeterColours::alert : offFill);
        g.fillEllipse (light);
        g.setColour (clipped ? juce::Colour (0xff442222) : offFill.brighter (0.35f));
        g.drawEllipse (light, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (Virodad::formatHeldPeak (held) + " dB", x + 14, l.peakArea.getY(), w, l.peakArea.getHeight(),
                    juce::Justification::centredLeft, false);
    }

    // 5-7. Scope, meter and trim fader.
    drawInputScope (g, l);
    Virodad::drawInputMeter (g, l.meterArea, level, held, accent, stripPanelColour (l));
    const float trim = engineTrim (l.input);
    // The limits span 48 dB, the same figure that mouseDrag multiplies by. Change both together,
    // or the thumb no longer keeps pace with the pointer.
    Virodad::drawTrimFader (g, l.trimArea, trim, -24.0f, 24.0f, accent,
                            hasCustom ? stripColour.brighter (0.4f) : p.accent.primary);

    // 8. A controller drives the trim.
    if (auto it = trimControls.find (l.input.channel); it != trimControls.end())
    {
        // The mappings are loaded before the links are read, since the dot depends on at least one
        // link being present.
        it->second.ensureMappingsLoaded();
        if (!it->second.getLinks().empty())
        {
            g.setColour (p.accent.secondary);
            g.fillEllipse ((float)l.trimArea.getX() + 1.0f, (float)l.trimArea.getY() + 1.0f, 4.0f, 4.0f);
        }
    }

    // 9-10. Trim and level texts.
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (9.5f));
    g.drawText (Virodad::formatTrim (trim), l.trimTextArea, juce::Justification::centred, false);
    g.setFont (juce::Font (11.0f));
    g.drawText (Virodad::formatInputLevel (level) + " dB", l.levelTextArea, juce::Justification::centredRight, false);

    // 11. MON.
    {
        const bool on = isMonitored (l.input);
        const auto area = l.monitorButton.toFloat();
        g.setColour (on ? p.accent.primary : p.button.background);
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (on ? p.accent.primary.darker (0.4f) : p.button.border);
        g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);
        const juce::Font font (10.5f, juce::Font::bold);
        const auto text = juce::translate ("MON");
        const int textWidth = (int)std::ceil (font.getStringWidthFloat (text));
        const auto& icon = on ? monitorOnImage : monitorOffImage;
        // The extra 19 px are a 14 px icon and a 5 px gap. With 27 px of text the group is 46 px
        // wide and starts 23 px left of the button's centre; without a valid icon the text is
        // centred alone.
        const int contentWidth = icon.isValid() ? textWidth + 19 : textWidth;
        int x = l.monitorButton.getCentreX() - contentWidth / 2;
        if (icon.isValid())
        {
            const juce::Rectangle<float> square ((float)x, (float)(l.monitorButton.getCentreY() - 7), 14.0f, 14.0f);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (icon, square, juce::RectanglePlacement::centred);
            x += 19;
        }
        g.setColour (on ? juce::Colours::black.withAlpha (0.8f) : p.button.text);
        g.setFont (font);
        g.drawText (text, x, l.monitorButton.getY(), textWidth + 2, l.monitorButton.getHeight(),
                    juce::Justification::centredLeft, false);
    }

    // 12-13. The tracks that record from this input.
    if (auto it = trackUses.find (l.input.channel); it != trackUses.end())
    {
        const auto& uses = it->second;
        // Chip k shows use k, so chips have to be laid out in the order of the uses. Checking both
        // sizes keeps the index valid when the layout has fewer chips than there are uses, or the
        // uses have shrunk since the layout.
        for (size_t k = 0; k < l.trackChips.size() && k < uses.size(); ++k)
        {
            const auto chip = l.trackChips[k].first;
            const auto& u = uses[k];
            g.setColour (p.menu.background);
            g.fillRoundedRectangle (chip.toFloat(), 3.0f);
            g.setColour (p.border.panel);
            g.drawRoundedRectangle (chip.toFloat().reduced (0.5f), 3.0f, 1.0f);
            auto inner = chip.reduced (4, 2);
            const auto swatch = inner.removeFromLeft (std::min (8, inner.getWidth())).reduced (0, 1);
            g.setColour (trackUseColour (u));
            g.fillRoundedRectangle (swatch.toFloat(), 2.0f);
            inner.removeFromLeft (4);
            // Captures inner by reference and cuts 8 px off its right end at each call, so call
            // order sets position: monitor is rightmost, armed to its left. The else branches
            // below cut the same 8 px without drawing, which keeps both dots in fixed columns and
            // the name's width constant.
            const auto dot = [&g, &inner] (juce::Colour colour)
            {
                const auto slot = inner.removeFromRight (8);
                g.setColour (colour);
                g.fillEllipse (slot.withSizeKeepingCentre (6, 6).toFloat());
            };
            if (u.monitor)
                dot (p.accent.primary);
            else
                inner.removeFromRight (8);
            if (u.armed)
                dot (InputMeterColours::alert);
            else
                inner.removeFromRight (8);
            g.setColour (p.text.bright);
            g.setFont (juce::Font (10.5f));
            // Uses what the swatch and dots left over, so it has to come last. A left-side use on
            // an automatic input reads, for example, "Vox (L) (auto)".
            g.drawText (u.name + (u.side == 1 ? " (L)" : u.side == 2 ? " (R)" : "") + (u.autoInput ? " (auto)" : ""),
                        inner, juce::Justification::centredLeft, true);
        }
    }
    if (l.hiddenTrackCount > 0 && !l.moreArea.isEmpty())
    {
        g.setColour (p.text.muted);
        g.setFont (juce::Font (9.5f));
        g.drawText ("+" + juce::String (l.hiddenTrackCount) + " more", l.moreArea, juce::Justification::centred, false);
    }

    // 14. "+ Track".
    g.setColour (p.text.muted.withAlpha (0.6f));
    // The half-pixel shift puts the 1 px outline on pixel centres, and the trimming keeps its
    // right and bottom edges inside the button.
    g.drawRoundedRectangle (l.addTrackButton.toFloat().translated (0.5f, 0.5f).withTrimmedRight (1.0f).withTrimmedBottom (1.0f),
                            3.0f, 1.0f);
    g.setFont (juce::Font (10.0f));
    g.drawText (juce::translate ("+ Track"), l.addTrackButton, juce::Justification::centred, false);

    // 15. Colour bar down to 1 px above the strip's bottom.
    g.setColour (stripColour);
    // The height is taken from the strip's bounds, not from colourBar; max turns a negative
    // difference into an empty rectangle.
    g.fillRect (l.colourBar.getX(), l.colourBar.getY(), l.colourBar.getWidth(),
                std::max (0, l.bounds.getBottom() - 1 - l.colourBar.getY()));
}

// Draws the input's recent history as one vertical minimum-to-maximum line per pixel column,
// around a centre line.
void InputsPanel::drawInputScope (juce::Graphics& g, const StripLayout& l)
{
    const auto area = l.scopeArea;
    if (area.isEmpty())
        return;
    const auto bg = stripPanelColour (l);
    g.setGradientFill (juce::ColourGradient::vertical (bg, (float)area.getY(), bg.withMultipliedBrightness (0.6f),
                                                       (float)area.getBottom()));
    g.fillRect (area);
    g.setColour (juce::Colour (0x662b3446));
    g.drawRect (area, 1);
    const int w = area.getWidth() - 4, h = area.getHeight() - 4;
    // Below this size only the background and frame are shown. The 4 px taken off above are a 2 px
    // margin on each side.
    if (w < 4 || h < 6)
        return;
    // An input the engine does not serve draws as silence.
    if (servedByEngine (l.input.engineIndex))
        engine.meterBank.readInputHistory (l.input.engineIndex, w, scopeScratch);
    else
        scopeScratch.assign ((size_t)std::min (w, EngineMeterBank::historyLength), InputHistoryEntry{});
    // scopeScratch is shared by all strips and refilled for each one, so its contents are good
    // only for the strip being drawn.
    if (scopeScratch.empty())
        return;
    const int centre = area.getY() + 2 + h / 2;
    // Full scale reaches 45% of the height on either side of the centre. With h = 40 the scale is
    // 18, so a maximum of 0.5 ends 9 px above the centre; larger samples are clamped to 1.
    const float scale = (float)h * 0.45f;
    g.setColour (stripAccentColour (l).brighter (0.2f).withAlpha (0.72f));
    for (size_t i = 0; i < scopeScratch.size(); ++i)
    {
        const float a = (float)centre - juce::jlimit (-1.0f, 1.0f, scopeScratch[i].minimum) * scale;
        const float b = (float)centre - juce::jlimit (-1.0f, 1.0f, scopeScratch[i].maximum) * scale;
        g.drawVerticalLine (area.getX() + 2 + (int)i, std::min (a, b), std::max (a, b));
    }
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawHorizontalLine (centre, (float)(area.getX() + 2), (float)(area.getX() + 2 + w));
}

void InputsPanel::Canvas::mouseDown (const juce::MouseEvent& e)
{
    // Clearing the drag at each press means that one outside the trim faders leaves mouseDrag idle
    // and is handled as a click in mouseUp.
    panel.dragInputId = -1;
    const auto p = e.getPosition();
    for (const auto& l : panel.stripLayouts)
        if (l.trimArea.contains (p))
        {
            // Comes before the left-button test because a ctrl-click on macOS counts as both.
            if (e.mods.isPopupMenu())
            {
                if (auto* control = panel.findTrimControl (l.input.channel))
                    control->showContextMenu (e.getScreenPosition());
            }
            else if (e.mods.isLeftButtonDown())
            {
                // The channel is stored, not a pointer to the strip, so the drag outlives a new
                // layout of the strips.
                panel.dragInputId = l.input.channel;
                panel.dragStartY = p.y;
                panel.dragStartTrim = panel.engineTrim (l.input);
            }
            return;
        }
}

void InputsPanel::Canvas::mouseDrag (const juce::MouseEvent& e)
{
    if (panel.dragInputId < 0)
        return;
    // Looked up again at each move, since the layout may have changed since the press. If the
    // strip is gone, travel falls back to 24 px; the max avoids a division by zero for very low
    // faders.
    const auto* strip = panel.findStrip (panel.dragInputId);
    const int travel = strip != nullptr ? std::max (1, strip->trimArea.getHeight() - 16) : 24;
    const float fine = e.mods.isShiftDown() ? 0.25f : 1.0f;
    // Computed from the press position and not step by step, so no rounding adds up. With 96 px of
    // travel, 10 px up is 10 * 48 / 96 = +5 dB, or +1.25 dB with Shift. Moves pass false as the
    // last argument; mouseUp passes true.
    panel.setInputTrim (panel.dragInputId,
                        panel.dragStartTrim + (float)(panel.dragStartY - e.getPosition().y) * 48.0f / (float)travel * fine,
                        false);
}

// Ends a trim drag if one is running; otherwise it acts as the click handler for the strip under
// the pointer. Clicks therefore take effect on release, at the release position.
void InputsPanel::Canvas::mouseUp (const juce::MouseEvent& e)
{
    if (panel.dragInputId >= 0)
    {
        if (const auto* in = panel.findInput (panel.dragInputId))
        {
            const float now = panel.engineTrim (*in);
            // A press that left the trim where it was sends no final value.
            if (std::abs (now - panel.dragStartTrim) > 0.0001f)
                panel.setInputTrim (panel.dragInputId, now, true);
        }
        panel.dragInputId = -1;
        // Returning here keeps a drag released over a button or chip from also clicking it.
        return;
    }
    const auto p = e.getPosition();
    const bool right = e.mods.isPopupMenu();
    for (const auto& strip : panel.stripLayouts)
    {
        if (!strip.bounds.contains (p))
            continue;
        // A copy: a callback below may lay the strips out again.
        const auto l = strip;
        // The areas are tested in a fixed order, chips first, and the first hit ends the click,
        // even when no callback is set for it.
        for (const auto& [chip, track] : l.trackChips)
            if (chip.contains (p))
            {
                if (right && panel.onTrackMenuRequested)
                    panel.onTrackMenuRequested (track, localAreaToGlobal (chip));
                else if (!right && panel.onTrackClicked)
                    panel.onTrackClicked (track);
                return;
            }
        if (l.nameArea.contains (p))
        {
            // A left click on the name does nothing here; renaming with the left button takes a
            // double click, handled in mouseDoubleClick.
            if (right)
                panel.beginInlineRename (l);
            return;
        }
        const int engineIndex = l.input.engineIndex;
        if (l.peakClickArea.contains (p))
        {
            // Clip state is reset by a request to the engine's meter bank; meterClip, which the
            // light is painted from, is not touched here.
            if (servedByEngine (engineIndex))
                panel.engine.meterBank.requestInputClipReset (engineIndex);
            return;
        }
        if (l.monitorButton.contains (p))
        {
            // XOR flips this input's bit and leaves the others alone: with mask 5 and index 2, 5 ^
            // 4 = 1 turns input 2 off. Inputs without an engine index in 0..31 have no bit, so the
            // click changes nothing.
            if (servedByEngine (engineIndex))
                panel.engine.publishInputListenMask (panel.engine.inputListenMask.load() ^ (1u << engineIndex));
            repaint();
            return;
        }
        if (l.addTrackButton.contains (p))
        {
            panel.showCreateTrackMenu (l);
            return;
        }
        // The picker is anchored to the bar's screen position; a right click on the bar is
        // ignored.
        if (l.colourBar.contains (p) && !right)
            panel.showColourPicker (l.input, localAreaToGlobal (l.colourBar));
        return;
    }
}

void InputsPanel::Canvas::mouseDoubleClick (const juce::MouseEvent& e)
{
    for (const auto& l : panel.stripLayouts)
    {
        if (l.trimArea.contains (e.getPosition()))
        {
            // Ending any drag before the reset keeps mouseDrag from moving the trim on from the
            // value stored at the press.
            panel.dragInputId = -1;
            panel.setInputTrim (l.input.channel, 0.0f, true);
            return;
        }
        if (l.nameArea.contains (e.getPosition()))
        {
            // Copied for the same reason as in mouseUp: l refers into stripLayouts and would
            // dangle if the strips were laid out again during the call.
            const auto strip = l;
            panel.beginInlineRename (strip);
            return;
        }
    }
}
