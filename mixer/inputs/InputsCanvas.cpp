#include "engine/HostAudioProcessor.h"
#include "mixer/inputs/InputsPanel.h"
#include "theme/PeakMeter.h"
#include "theme/ThemePalette.h"

#include <cmath>

// The inputs' strips: drawing and gestures.
namespace
{
const ThemePalette& pal() { return ::ThemePalette::instance(); }

juce::String dbText (float linear)
{
    if (linear <= 0.00001f)
        return "-inf";
    return juce::String (20.0f * std::log10 (linear), 1);
}
} // namespace

void InputsPanel::Canvas::paint (juce::Graphics& g)
{
    const auto& p = pal();
    g.fillAll (p.background.gradientEnd);
    if (panel.stripLayouts.empty())
    {
        g.setColour (p.text.muted);
        g.setFont (juce::Font (13.0f));
        g.drawText ("No active audio inputs - check Audio settings", getLocalBounds(), juce::Justification::centred);
        return;
    }
    const auto clip = g.getClipBounds();
    for (const auto& l : panel.stripLayouts)
        if (l.bounds.expanded (2).intersects (clip))
            paintStrip (g, l);
}

void InputsPanel::Canvas::paintStrip (juce::Graphics& g, const StripLayout& l)
{
    const auto& p = pal();
    const auto accent = panel.stripAccentColour (l);
    const int e = l.input.engineIndex;
    const bool live = e >= 0 && e < 32 && e < panel.meterCount;
    const float level = live ? panel.meterLevels[(size_t)e] : 0.0f;
    const float held = live ? panel.meterHeld[(size_t)e] : 0.0f;
    const bool clipped = live && panel.meterClip[(size_t)e] != 0;
    const auto panelColour = p.rack.bottom.overlaidWith (accent.withAlpha (0.08f));

    g.setColour (panelColour);
    g.fillRoundedRectangle (l.bounds.toFloat(), 4.0f);
    g.setColour (p.border.panel);
    g.drawRoundedRectangle (l.bounds.toFloat().reduced (0.5f), 4.0f, 1.0f);

    // Peak row: clip light and held peak.
    g.setColour (clipped ? p.app.meters.clip : p.app.meters.border);
    g.fillRoundedRectangle (l.peakArea.withWidth (14).reduced (2).toFloat(), 2.0f);
    g.setColour (clipped ? p.app.meters.clip : p.text.label);
    g.setFont (juce::Font (10.0f));
    g.drawText ("Peak " + dbText (held), l.peakArea.withTrimmedLeft (18), juce::Justification::centredLeft, false);

    // Scope: the input's recent minima and maxima, one column per pixel.
    const auto scopeBg = p.app.meters.background.overlaidWith (accent.withAlpha (0.2f));
    g.setColour (scopeBg);
    g.fillRect (l.scopeArea);
    const float mid = (float)l.scopeArea.getCentreY();
    g.setColour (accent.withAlpha (0.3f));
    g.drawHorizontalLine ((int)mid, (float)l.scopeArea.getX(), (float)l.scopeArea.getRight());
    if (live)
    {
        panel.engine.meterBank.readInputHistory (e, l.scopeArea.getWidth(), panel.scopeScratch);
        g.setColour (accent);
        const float half = l.scopeArea.getHeight() * 0.5f;
        const int x0 = l.scopeArea.getRight() - (int)panel.scopeScratch.size();
        for (size_t k = 0; k < panel.scopeScratch.size(); ++k)
        {
            const auto& s = panel.scopeScratch[k];
            const float top = mid - juce::jlimit (-1.0f, 1.0f, s.maximum) * half;
            const float bottom = mid - juce::jlimit (-1.0f, 1.0f, s.minimum) * half;
            g.drawVerticalLine (x0 + (int)k, top, std::max (bottom, top + 1.0f));
        }
    }

    // Meter and trim fader.
    MeterBarStyle style;
    style.barColour = accent;
    style.backgroundColour = p.app.meters.background;
    const float levelDb = level > 0.0f ? 20.0f * std::log10 (level) : -200.0f;
    const float heldDb = held > 0.0f ? 20.0f * std::log10 (held) : -200.0f;
    drawPeakMeterBar (g, l.meterArea.withWidth (l.meterArea.getWidth() - 20), levelDb, -200.0f, heldDb, style);
    g.setColour (p.text.muted);
    g.setFont (juce::Font (8.0f));
    const auto scale = l.meterArea.withTrimmedLeft (l.meterArea.getWidth() - 18);
    for (int db : {0, -12, -24, -48})
    {
        const int y = l.meterArea.getBottom() - juce::roundToInt (meterFraction ((float)db) * l.meterArea.getHeight());
        g.drawText (juce::String (-db), scale.getX(), juce::jlimit (scale.getY(), scale.getBottom() - 9, y - 4), scale.getWidth(), 9,
                    juce::Justification::centred, false);
    }
    const float trim = panel.engineTrim (l.input);
    const auto& tr = l.trimArea;
    g.setColour (p.app.meters.background);
    g.fillRect (tr.getCentreX() - 2, tr.getY() + 8, 4, std::max (0, tr.getHeight() - 16));
    const int travel = std::max (1, tr.getHeight() - 16);
    const int thumbY = tr.getY() + 8 + juce::roundToInt ((24.0f - trim) / 48.0f * travel);
    g.setColour (p.app.trackKnobs.volumeThumb);
    g.fillRoundedRectangle (juce::Rectangle<int> (tr.getX(), thumbY - 5, tr.getWidth(), 10).toFloat(), 2.0f);
    g.setColour (p.text.label);
    g.setFont (juce::Font (10.0f));
    g.drawText (dbText (level), l.levelTextArea, juce::Justification::centredLeft, false);
    g.drawText ((trim > 0.0f ? "+" : "") + juce::String (trim, 1), l.trimTextArea, juce::Justification::centred, false);

    // Tracks listening to this input.
    const auto uses = panel.trackUses.count (l.input.channel) ? panel.trackUses.at (l.input.channel)
                                                                   : std::vector<Virodad::InputsModel::TrackUse>{};
    for (size_t k = 0; k < l.trackChips.size() && k < uses.size(); ++k)
    {
        const auto& chip = l.trackChips[k].first;
        const auto& u = uses[k];
        g.setColour (juce::Colour (u.colour).withAlpha (0.35f));
        g.fillRoundedRectangle (chip.toFloat(), 3.0f);
        g.setColour (u.armed ? p.app.trackButtons.recordArmOn : juce::Colour (u.colour));
        g.fillEllipse (chip.withWidth (chip.getHeight()).reduced (3).toFloat());
        g.setColour (p.text.bright);
        g.drawText (u.name + (u.side == 1 ? " L" : u.side == 2 ? " R" : ""), chip.withTrimmedLeft (16),
                    juce::Justification::centredLeft, true);
    }
    if (l.hiddenTrackCount > 0)
    {
        g.setColour (p.text.muted);
        g.drawText ("+" + juce::String (l.hiddenTrackCount) + " more", l.moreArea, juce::Justification::centredLeft, false);
    }

    // MON, "+ Track", name and colour bar.
    const bool on = e >= 0 && e < 32 && (panel.engine.inputListenMask.load() >> e & 1u) != 0;
    g.setColour (on ? p.accent.primary : p.button.background);
    g.fillRoundedRectangle (l.monitorButton.toFloat(), 3.0f);
    g.setColour (on ? p.accent.primary.darker (0.4f) : p.button.border);
    g.drawRoundedRectangle (l.monitorButton.toFloat().reduced (0.5f), 3.0f, 1.0f);
    g.setColour (on ? juce::Colours::black : p.button.text);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("MON", l.monitorButton, juce::Justification::centred, false);
    g.setColour (p.text.muted.withAlpha (0.6f));
    g.drawRoundedRectangle (l.addTrackButton.toFloat().translated (0.5f, 0.5f).withTrimmedRight (1).withTrimmedBottom (1), 3.0f, 1.0f);
    g.setFont (juce::Font (10.0f));
    g.drawText ("+ Track", l.addTrackButton, juce::Justification::centred, false);
    g.setColour (p.text.bright);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (panel.displayNameFor (l), l.nameArea.withTrimmedRight (18), juce::Justification::centredLeft, true);
    g.setColour (p.text.muted);
    g.setFont (juce::Font (10.0f));
    g.drawText (juce::String (l.input.channel + 1), l.nameArea, juce::Justification::centredRight, false);
    g.setColour (accent);
    g.fillRect (l.colourBar);
}

void InputsPanel::Canvas::mouseDown (const juce::MouseEvent& e)
{
    panel.dragInputId = -1;
    if (!e.mods.isLeftButtonDown() || e.mods.isPopupMenu())
        return;
    for (const auto& l : panel.stripLayouts)
        if (l.trimArea.contains (e.getPosition()))
        {
            panel.dragInputId = l.input.channel;
            panel.dragStartY = e.getPosition().y;
            panel.dragStartTrim = panel.engineTrim (l.input);
            return;
        }
}

void InputsPanel::Canvas::mouseDrag (const juce::MouseEvent& e)
{
    if (panel.dragInputId < 0)
        return;
    int travel = 24;
    for (const auto& l : panel.stripLayouts)
        if (l.input.channel == panel.dragInputId)
            travel = std::max (1, l.trimArea.getHeight() - 16);
    const float fine = e.mods.isShiftDown() ? 0.25f : 1.0f;
    panel.setInputTrim (panel.dragInputId,
                        panel.dragStartTrim + (float)(panel.dragStartY - e.getPosition().y) * 48.0f / (float)travel * fine, false);
}

void InputsPanel::Canvas::mouseUp (const juce::MouseEvent& e)
{
    if (panel.dragInputId >= 0)
    {
        if (const auto* in = panel.findInput (panel.dragInputId))
        {
            const float now = panel.engineTrim (*in);
            if (std::abs (now - panel.dragStartTrim) > 0.0001f)
                panel.setInputTrim (panel.dragInputId, now, true);
        }
        panel.dragInputId = -1;
        return;
    }
    const auto p = e.getPosition();
    const bool right = e.mods.isPopupMenu();
    for (size_t i = 0; i < panel.stripLayouts.size(); ++i)
    {
        const auto& l = panel.stripLayouts[i];
        if (!l.bounds.contains (p))
            continue;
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
            if (right)
                panel.beginInlineRename (i);
            return;
        }
        const int engineIndex = l.input.engineIndex;
        if (l.peakArea.contains (p))
        {
            if (engineIndex >= 0 && engineIndex < 32)
                panel.engine.meterBank.requestInputClipReset (engineIndex);
            return;
        }
        if (l.monitorButton.contains (p))
        {
            if (engineIndex >= 0 && engineIndex < 32)
                panel.engine.publishInputListenMask (panel.engine.inputListenMask.load() ^ (1u << engineIndex));
            repaint();
            return;
        }
        if (l.addTrackButton.contains (p) && !right)
        {
            juce::WeakReference<InputsPanel> weak (&panel);
            const int channel = l.input.channel;
            panel.makeCreateTrackMenu (i).showMenuAsync (
                juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (l.addTrackButton)),
                [weak, channel] (int result) {
                    if (result != 0 && weak != nullptr && weak->onCreateTrack)
                        weak->onCreateTrack (channel, result == 2);
                });
            return;
        }
        return;
    }
}

void InputsPanel::Canvas::mouseDoubleClick (const juce::MouseEvent& e)
{
    for (size_t i = 0; i < panel.stripLayouts.size(); ++i)
    {
        const auto& l = panel.stripLayouts[i];
        if (l.trimArea.contains (e.getPosition()))
        {
            panel.dragInputId = -1;
            panel.setInputTrim (l.input.channel, 0.0f, true);
            return;
        }
        if (l.nameArea.contains (e.getPosition()))
        {
            panel.beginInlineRename (i);
            return;
        }
    }
}
