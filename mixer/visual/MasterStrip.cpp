/*
 * Draws the master strip, with its volume fader, pan slider and two level meters, and turns mouse
 * input into changes of master volume and pan. The strip keeps neither value itself: gestures send
 * intents through the panel, and paint reads the values back from the panel's master channel. Hit
 * testing, dragging and drawing all take their rectangles from geometry, so a layout change
 * belongs there. A drag runs from startDragAt through apply to mouseUp, inside a gesture the panel
 * holds, while feedMeters supplies the levels that paint shows.
 */
#include "mixer/visual/MasterStrip.h"
#include "Common/TargetKeys.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/GainTaper.h"
#include "store/StateStore.h"
#include "theme/ControlDrawing.h"
#include "theme/PeakMeter.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace M = Virodad::Mixer;

namespace Virodad::VisualMixer
{
// Uses the same range as gainForFaderPosition. Both must change together, or the handle would be
// drawn away from the pointer that set the gain.
float faderPositionForGain (float gain)
{
    return Virodad::gainToTaperPosition (makeFaderRange (true), gain);
}

// Positions outside the travel are pulled to its ends, and the gain stays within 0 to 1.5, the
// limits volumeControl is configured with.
float gainForFaderPosition (float position)
{
    const float p = juce::jlimit (0.0f, 1.0f, position);
    return juce::jlimit (0.0f, 1.5f, Virodad::taperPositionToGain (makeFaderRange (true), p));
}

juce::String formatPan (float pan)
{
    // 0.25 becomes "Right 25" and -0.5 "Left 50". Values that count as centre end just where
    // rounding gives 1, so a side is not shown with a 0.
    if (std::abs (pan) < 0.01f)
        return "C";
    return juce::String (pan > 0 ? "Right " : "Left ") + juce::String (juce::roundToInt (std::abs (pan) * 100.0f));
}
} // namespace Virodad::VisualMixer

namespace V = Virodad::VisualMixer;

VisualMixerPanel::MasterStrip::MasterStrip (VisualMixerPanel& owner, HostAudioProcessor& e, VirodadStore::StateStore& s)
    : panel (owner), engine (e), store (s)
{
    // An opaque component must cover its whole area; the fillAll at the start of paint does that.
    setOpaque (true);
    // The callbacks capture this and read the store on each call, so the control sees changes made
    // elsewhere, and it must not call them once the strip is gone.
    volumeControl.configure (
        this, [this] { return store.getState().project.masterVolume; },
        [this] (float v) { panel.send (M::SetMasterVolumeIntent{v}); }, 0.0f, 1.5f, 1.0f);
    volumeControl.setControllerTargetId (Virodad::masterVolumeMappingId);
    wireCcUndoGroup (volumeControl, "MIDI: Master Volume");
    panControl.configure (
        this, [this] { return store.getState().project.masterPan; },
        [this] (float v) { panel.send (M::SetMasterPanIntent{v}); }, -1.0f, 1.0f, 0.0f);
    panControl.setControllerTargetId ("master/pan");
    wireCcUndoGroup (panControl, "MIDI: Master Pan");
}

VisualMixerPanel::MasterStrip::~MasterStrip() = default;

void VisualMixerPanel::MasterStrip::wireCcUndoGroup (MixerMappedControl& control, const juce::String& label)
{
    control.groupRunsAsUndoSteps (store, label);
}

// The fader, meters and scale form a block up to 69 wide, centred between margins of 8. At 120 by
// 300, a is 104, d 17 and c 69: the fader starts at x 25, the meters at 53 and the scale at 72,
// all from y 28 and 232 high. On a narrower strip the scale loses its width first, then the
// meters, then the fader. The min and max calls keep widths and heights from going negative.
VisualMixerPanel::MasterStrip::Geometry VisualMixerPanel::MasterStrip::geometry() const
{
    const int w = getWidth(), h = std::max (getHeight(), 0);
    const int a = std::max (w - 16, 0);
    const int d = std::min (std::max ((a - 69) / 2, 0), a);
    const int c = std::min (a - d, 69);
    const int t = std::min (h, 28);
    const int bottom = std::min (h - t, 40);
    const int v = h - t - bottom;
    Geometry g;
    g.fader = {8 + d, t, std::min (c, 16), v};
    g.meters = {8 + d + std::min (c, 28), t, std::min (c - std::min (c, 28), 16), v};
    g.scale = {8 + d + std::min (c, 47), t, c - std::min (c, 47), v};
    g.pan = {8, h - 28, a, h >= 28 ? 14 : 0};
    return g;
}

// Returns 1 for the fader, 2 for pan and 0 for neither, the values dragTarget holds. The fader's
// area reaches 6 pixels further to each side and the pan slider's 6 further up and down, as both
// are thin to hit.
int VisualMixerPanel::MasterStrip::targetAt (juce::Point<float> p) const
{
    const auto g = geometry();
    if (g.fader.expanded (6, 0).toFloat().contains (p))
        return 1;
    if (p.x >= (float)g.pan.getX() && p.x < (float)g.pan.getRight() && p.y >= (float)g.pan.getY() - 6 && p.y <= (float)g.pan.getBottom() + 6)
        return 2;
    return 0;
}

void VisualMixerPanel::MasterStrip::feedMeters (std::pair<float, float> peak, float secondaryLeftDb, float secondaryRightDb, double now)
{
    leftTracker.trackSample (peak.first, now);
    rightTracker.trackSample (peak.second, now);
    secondaryLeft = secondaryLeftDb;
    secondaryRight = secondaryRightDb;
    // paint asks the trackers for their level at this time, not at the time of painting, so a
    // repaint between two feeds shows the same levels.
    meterTime = now;
}

void VisualMixerPanel::MasterStrip::status (const juce::String& text)
{
    // Status lines would flicker under a playing song; the strip stays quiet then.
    if (!store.getState().transport.playing)
        panel.send (M::RoutingStatusMessageIntent{text});
}

void VisualMixerPanel::MasterStrip::apply (const juce::MouseEvent& e)
{
    if (dragTarget == 0)
        dragTarget = targetAt (e.position);
    const auto g = geometry();
    if (dragTarget == 1)
    {
        const auto f = g.fader.toFloat();
        // The top of the fader is 1. With the fader at y 28 and 232 high, a pointer at y 86 gives
        // 1 - 58 / 232 = 0.75. Dragging past either end holds that end.
        const float position = f.getHeight() > 0 ? juce::jlimit (0.0f, 1.0f, 1.0f - (e.position.y - f.getY()) / f.getHeight()) : 1.0f;
        const float gain = V::gainForFaderPosition (position);
        panel.send (M::SetMasterVolumeIntent{gain});
        // The floor keeps the logarithm finite: a gain of 0 reads as -80.0 dB.
        status ("Master Volume: " + juce::String (20.0f * std::log10 (std::max (gain, 0.0001f)), 1) + " dB");
    }
    else if (dragTarget == 2)
    {
        const auto b = g.pan.toFloat();
        // The middle is 0 and the edges are -1 and 1. With the slider at x 8 and 104 wide, a
        // pointer at x 86 gives (0.75 - 0.5) * 2 = 0.5.
        const float pan = b.getWidth() > 0 ? juce::jlimit (-1.0f, 1.0f, ((e.position.x - b.getX()) / b.getWidth() - 0.5f) * 2.0f) : 0.0f;
        panel.send (M::SetMasterPanIntent{pan});
        status ("Master Pan: " + V::formatPan (pan));
    }
}

void VisualMixerPanel::MasterStrip::mouseDown (const juce::MouseEvent& e)
{
    // Closes whatever gesture is still open before this press starts one of its own.
    panel.endGesture();
    dragTarget = 0;
    // The menu press leaves dragTarget at 0 and opens no gesture.
    if (e.mods.isPopupMenu())
    {
        if (const int target = targetAt (e.position); target != 0)
            (target == 1 ? volumeControl : panControl).showContextMenu (e.getScreenPosition());
        return;
    }
    startDragAt (e);
}

void VisualMixerPanel::MasterStrip::startDragAt (const juce::MouseEvent& e)
{
    dragTarget = targetAt (e.position);
    if (dragTarget == 0)
        return;
    // The panel holds the drag's undo group, so hiding it or losing the mouse ends this drag too.
    panel.drag = DragKind::master;
    // The gesture opens before apply sends the first value, so the jump to the pointer on the
    // press belongs to the same group as the rest of the drag.
    panel.beginGesture (dragTarget == 1 ? "Master volume" : "Master pan");
    apply (e);
}

void VisualMixerPanel::MasterStrip::mouseDrag (const juce::MouseEvent& e)
{
    // Without this test a menu press, which leaves dragTarget at 0, would start a drag as soon as
    // the mouse moved over a control.
    if (e.mods.isPopupMenu())
        return;
    // A press beside the controls takes up the one the drag reaches first.
    if (dragTarget == 0)
        startDragAt (e);
    else if (panel.drag == DragKind::master)
        apply (e);
}

void VisualMixerPanel::MasterStrip::mouseUp (const juce::MouseEvent&)
{
    // If the panel ended the gesture during the drag, dragTarget stayed set and mouseDrag ignored
    // further moves. Clearing it here readies the strip for the next press.
    dragTarget = 0;
    if (panel.drag == DragKind::master)
        panel.endGesture();
}

// JUCE calls this after the second click's mouseUp, so the default replaces the value those clicks
// set.
void VisualMixerPanel::MasterStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int target = targetAt (e.position);
    if (target == 1)
        volumeControl.setValue (volumeControl.defaultValue);
    else if (target == 2)
        panControl.setValue (panControl.defaultValue);
}

void VisualMixerPanel::MasterStrip::paint (juce::Graphics& g)
{
    const auto& pal = ThemePalette::instance();
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colour (0xff2a2a2a));
    g.drawVerticalLine (0, 0.0f, (float)h);
    g.setColour (juce::Colour (0xffe0e0e0));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("MASTER", 0, 6, w, 16, juce::Justification::centred);

    const auto* master = panel.masterChannel();
    // Without a master channel the strip shows unity gain and centred pan.
    const float volume = master != nullptr ? master->volume : 1.0f;
    const float pan = master != nullptr ? master->pan : 0.0f;
    const auto geo = geometry();
    const auto f = geo.fader.toFloat();
    const auto highlight = pal.accent.primary;
    // Cutting to whole pixels puts the handle and the unity mark on the same pixel when the gain
    // is 1.
    auto yOf = [&] (float gain) { return (float)(int)(f.getY() + f.getHeight() * (1.0f - V::faderPositionForGain (gain))); };
    if (!geo.fader.isEmpty())
    {
        const float cx = f.getCentreX(), y = yOf (volume);
        g.setColour (juce::Colour (0xff0a0d13));
        g.fillRoundedRectangle (cx - 3, f.getY(), 6, f.getHeight(), 3.0f);
        g.setColour (juce::Colour (0x16ffffff));
        g.drawRoundedRectangle (cx - 3.5f, f.getY() - 0.5f, 7, f.getHeight() + 1, 3.5f, 1.0f);
        // The bar runs from the handle to just above the groove's end and is left out when 2
        // pixels or less remain.
        if (const float B = f.getBottom() - 1.5f - y; B > 2)
        {
            g.setColour (highlight.withAlpha (0.6f));
            g.fillRoundedRectangle (cx - 1.5f, y, 3, B, 1.5f);
        }
        const float unity = yOf (1.0f);
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (cx - 4, unity, 8.0f, 1.0f);
        g.setColour (juce::Colour (0xff8a8a8a));
        g.setFont (juce::Font (9.0f));
        g.drawText ("0", juce::Rectangle<float> (f.getRight() + 3, unity - 6, 12, 12), juce::Justification::left);
        const float handleWidth = std::max (f.getWidth() + 4, 16.0f);
        Virodad::drawShadowedPanel (g, juce::Rectangle<float> (handleWidth, 12).withCentre ({cx, y}), highlight.brighter (0.4f));
    }
    if (geo.meters.getWidth() > 0)
    {
        MeterBarStyle style;
        style.barColour = pal.accent.primary;
        style.backgroundColour = juce::Colour (0xff202020);
        style.showPeakHold = false;
        const auto m = geo.meters;
        // The full width of 16 splits into 7, a gap of 2 and 7. At a width of 8 the left bar takes
        // 7 and the gap 1, so the right bar is not drawn.
        const int lw = std::min (m.getWidth(), 7), gap = std::min (m.getWidth() - lw, 2), rw = std::min (m.getWidth() - lw - gap, 7);
        drawPeakMeterBar (g, {m.getX(), m.getY(), lw, m.getHeight()}, leftTracker.getLevel (meterTime), secondaryLeft, -200.0f, style);
        if (rw > 0)
            drawPeakMeterBar (g, {m.getX() + lw + gap, m.getY(), rw, m.getHeight()}, rightTracker.getLevel (meterTime), secondaryRight, -200.0f, style);
    }
    if (const auto s = geo.scale; s.getWidth() > 0 && s.getHeight() > 0)
    {
        g.setFont (juce::Font (9.0f));
        for (int db : {0, -6, -12, -24, -36, -48, -60})
        {
            // The scale is linear in decibels over a span of 72: 0 sits at the top, -36 halfway
            // and -60 a sixth of the height above the bottom.
            const float y = s.getBottom() - s.getHeight() * juce::jlimit (0.0f, 1.0f, (db + 72.0f) / 72.0f);
            if (y < s.getY() - 1.0f || y > s.getBottom() + 1.0f)
                continue;
            g.setColour (juce::Colour (db == 0 ? 0xffd0d0d0 : 0xff4a4a4a));
            // The tick hangs off the meter, in the gap before the scale: drawn at the label it read as a second minus.
            const float tickLeft = (float)std::max (geo.meters.getRight(), s.getX() - 4);
            g.fillRect (tickLeft, y, (float)s.getX() - tickLeft, 1.0f);
            g.setColour (juce::Colour (db == 0 ? 0xffd0d0d0 : 0xff8a8a8a));
            g.drawText (juce::String (db), juce::Rectangle<float> (s.getX() + 5.0f, y - 5, s.getWidth() - 5.0f, 10), juce::Justification::centredLeft);
        }
    }
    if (const auto p = geo.pan; p.getHeight() > 0 && p.getWidth() > 0)
    {
        g.setColour (juce::Colour (0xff222222));
        g.fillRoundedRectangle ((float)p.getX(), (float)p.getY() + 2, (float)p.getWidth(), 9.0f, 2.0f);
        g.setColour (juce::Colour (0x88d6dfec));
        g.fillRect ((float)p.getCentreX(), (float)p.getY() + 2, 1.0f, 9.0f);
        // The inverse of the mapping in apply: pan 0.5 on a slider at x 8 and 104 wide puts the
        // thumb's centre at 86. The 4 taken off is half the thumb's width.
        const auto thumb = juce::Rectangle<float> (p.getX() + (pan * 0.5f + 0.5f) * p.getWidth() - 4, (float)p.getY(), 8, 14);
        g.setColour (highlight.brighter (0.4f));
        g.fillRoundedRectangle (thumb, 2.0f);
        g.setColour (juce::Colour (0x55000000));
        g.drawRoundedRectangle (thumb, 2.0f, 1.0f);
        g.setColour (juce::Colour (0xff8a8a8a));
        g.setFont (juce::Font (10.0f));
        // The slider starts 28 above the strip's bottom, so this text, 16 further down and 12
        // high, ends exactly at the bottom edge.
        g.drawText (V::formatPan (pan), p.getX(), p.getY() + 16, p.getWidth(), 12, juce::Justification::centred);
    }
}
