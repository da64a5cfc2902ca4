/*
 * Draws the sweep of a modulation effect with a moving dot and lays out the knobs that shape it.
 * Record changes reach the picture through pushTargets and setTargets, which repaints when a drawn
 * setting differs. On each clock tick advanceLfoDisplay supplies a phase, from the running
 * processor if there is one and otherwise from the record's rate, and showPhase reports whether
 * the dot moved. The Rate caption is kept apart from its knob, so the panel shows, enables and
 * places it itself.
 */
#include "effecteditors/ViberInternalEffect.h"
#include "effecteditors/EditorLayoutCells.h"
#include "widgets/MappedControlLayout.h"

#include "effecteditors/RecordKnobs.h"
#include "effecteditors/SyncDivisionChoice.h"

#include "Common/SyncDivision.h"
#include "effects/processors/UniVibeEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "effects/dsp/UniVibeKernel.h"

#include <cmath>

void ViberLfoVisualizer::setTargets (const UniVibeState& s)
{
    // Mode, depth, width and vintage are the settings paintPicture uses. Speed, intensity and
    // volume are stored without a repaint; a setting newly used in the drawing has to join this
    // comparison.
    const bool drawnChanged = s.mode != settings.mode || s.depth != settings.depth
                              || s.stereoWidth != settings.stereoWidth || s.vintage != settings.vintage;
    settings = s;
    if (drawnChanged)
        repaint();
}

bool ViberLfoVisualizer::showPhase (float newPhase)
{
    // Keeps the fraction of a cycle, so 1.25 becomes 0.25 and -0.25 becomes 0.75. An unchanged
    // phase returns false, which spares a stalled sweep its redraw.
    phase = newPhase - std::floor (newPhase);
    if (phase == drawnPhase)
        return false;
    drawnPhase = phase;
    return true;
}

void ViberLfoVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> r (b.getX() + 1.0f, b.getY() + 1.0f, std::max (b.getWidth() - 2.0f, 0.0f),
                                    std::max (b.getHeight() - 2.0f, 0.0f));
    Virodad::fillThemedPanel (g, r, 3.0f);
    const auto plot = r.reduced (4.0f);
    // Below 10 px either way the themed panel alone is drawn.
    if (plot.getWidth() < 10.0f || plot.getHeight() < 10.0f)
        return;
    // The reference lines sit at m and half of m, independent of depth, while the sweep scales
    // with a: a 50 px plot has m at 21, and a depth of 0.7 makes a 14.7.
    const float m = 0.42f * plot.getHeight(), a = m * settings.depth, tc = plot.getY() + plot.getHeight() / 2.0f;
    const float twoPi = juce::MathConstants<float>::twoPi;
    const auto shape = [] (float v) { return UniVibeKernel::photocellShape (v); };
    const juce::Colour gridColour (0xff252528);
    g.setColour (gridColour);
    for (const float f : {0.25f, 0.5f, 0.75f})
        g.drawVerticalLine ((int) (plot.getX() + f * plot.getWidth()), plot.getY(), plot.getBottom());
    for (const float dy : {m, -m, m / 2.0f, -m / 2.0f})
        g.drawHorizontalLine ((int) (tc + dy), plot.getX(), plot.getRight());
    // Chorus gets a slightly brighter centre line than Vibrato.
    const auto centre = settings.mode == 1 ? gridColour.brighter (0.07f) : gridColour.brighter (0.07f).brighter (0.1f);
    g.setColour (centre);
    g.drawHorizontalLine ((int) tc, plot.getX(), plot.getRight());

    const auto c = ThemePalette::instance().accent.primary;
    const float width = settings.stereoWidth;
    // At 2% or less the second sweep would all but cover the main one, so it is left out.
    if (width > 0.02f)
    {
        // The other channel's sweep, offset by the stereo width.
        juce::Path ghost;
        for (int j = 0; j <= 80; ++j)
        {
            // Full width shifts by a quarter cycle; a width of 0.3 shifts by 0.075 of a cycle, or
            // 27 degrees. Subtracting the floor wraps positions that run past the end.
            const float u = (float) j / 80.0f + width / 4.0f;
            const juce::Point<float> pt (plot.getX() + plot.getWidth() * (float) j / 80.0f,
                                         tc - shape (std::sin (twoPi * (u - std::floor (u)))) * a);
            j == 0 ? ghost.startNewSubPath (pt) : ghost.lineTo (pt);
        }
        // Opacity grows with the width, from about 0.2 to 0.6, so a width of 0.3 gives 0.32. The
        // broader, fainter stroke below goes first and acts as a halo.
        const float alpha = 0.4f * width + 0.2f;
        g.setColour (c.withAlpha (0.35f * alpha));
        g.strokePath (ghost, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved));
        g.setColour (c.withAlpha (alpha));
        g.strokePath (ghost, juce::PathStrokeType (1.0f));
    }
    juce::Path trace, area;
    // The area starts and ends on the centre line, so the fill lies between the sweep and that
    // line and not down to the plot's edge.
    area.startNewSubPath (plot.getX(), tc);
    for (int j = 0; j <= 80; ++j)
    {
        // The roughness comes from fixed sines of the point number, so each repaint gives the same
        // grain; random values would make the line shimmer as the dot moves. It stays within 1.5
        // px at full vintage.
        const float jitter = settings.vintage > 0.01f
                                 ? (0.5f * std::sin (311.7f * (float) j) + 0.5f * std::sin (127.1f * (float) j)) * settings.vintage * 1.5f
                                 : 0.0f;
        const float t = (float) j / 80.0f;
        const juce::Point<float> pt (plot.getX() + plot.getWidth() * t, tc - shape (std::sin (twoPi * t)) * a + jitter);
        j == 0 ? trace.startNewSubPath (pt) : trace.lineTo (pt);
        area.lineTo (pt);
    }
    area.lineTo (plot.getRight(), tc);
    area.closeSubPath();
    Virodad::fillPathWithFadeGradient (g, area, plot, c);
    Virodad::strokeGlowPath (g, trace, c, 1.0f);

    // Uses the same formula as the trace but without the roughness, so the dot glides smoothly and
    // is at most 1.5 px off the drawn line. Change both formulas together.
    const juce::Point<float> dot (plot.getX() + plot.getWidth() * phase, tc - shape (std::sin (twoPi * phase)) * a);
    g.setColour (c.withAlpha (0.3f));
    g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (dot));
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dot));

    const juce::Rectangle<float> badge (plot.getRight() - 12.0f, plot.getY() + 1.0f, 11.0f, 11.0f);
    g.setColour (c.withAlpha (0.22f));
    g.fillRoundedRectangle (badge, 2.0f);
    g.setColour (c.withAlpha (0.85f));
    g.setFont (juce::Font (7.0f, juce::Font::bold));
    g.drawText (settings.mode == 1 ? "V" : "C", badge, juce::Justification::centred, false);
}

ViberInternalEffect::ViberInternalEffect() : AudioRecordEditor ("viber")
{
    rowColumns = 2;
    columns = 3;
    auto& c = parts.controls;
    using S = UniVibeState;
    c.addButtons ("Mode", {"Chorus", "Vibrato"}, [this] { return record.mode == 1 ? 1.0 : 0.0; },
                  [this] (double v) { record.mode = (int) v == 1 ? 1 : 0; }, resetAction ([this] { record.mode = 0; }))
        .wholeRow = true;
    // The callback runs the rate controls' update when the sync settings change, as Rate and
    // Division take turns in one place.
    addTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { updateRateControls(); });
    auto& rate = addValueKnob (c, record, "Rate", &S::speed, 0.5, 8.0, 3.0, " Hz", 1);
    rate.shownWhen = [this] { return !record.tempoSync; };
    // Puts 2.5 Hz at half travel; a linear knob from 0.5 to 8 would have 4.25 there.
    rate.knob->setSkewFactorFromMidPoint (2.5); // the slow sweeps get most of the travel
    // Takes the label away from the control, so the caption does not vanish with the knob while
    // synced. From here on the Rate control's own label is null, and code walking the controls
    // must allow for that.
    rateCaption = std::move (rate.label);
    addPercentKnob (c, record, "Depth", &S::depth, 70);
    addPercentKnob (c, record, "Intensity", &S::intensity, 50);
    // Just the visible text is shortened; lookups, tooltips and the parameter mapping still use
    // "Stereo Width".
    addPercentKnob (c, record, "Stereo Width", &S::stereoWidth, 30).label->setText (TRANS ("Width"), juce::dontSendNotification);
    addPercentKnob (c, record, "Volume", &S::volume, 70);
    addPercentKnob (c, record, "Vintage", &S::vintage, 0);
    // The sweep owns the clock and this panel supplies the phase, because the panel is the one
    // that can reach the processor and the record.
    sweep.onClockTick = [this] { return advanceLfoDisplay(); };
    setVisualizer (sweep, 36);
    c.nameParameters ({{"Rate", "speed"}, {"Depth", "depth"}, {"Intensity", "intensity"}, {"Stereo Width", "stereoWidth"},
                       {"Volume", "volume"}, {"Vintage", "vintage"}});
    c.setTooltips ({{"Rate", "How fast the vibe sweeps."},
                    {"Depth", "How far the sweep travels, so how pronounced the effect is."},
                    {"Intensity", "How strongly the phase stages colour the sound."},
                    {"Stereo Width", "Offsets the sweep between left and right so the effect swirls across the image."},
                    {"Volume", "Output level of the effect."},
                    {"Vintage", "Ages the circuit, adding the drift and imbalance of a worn original."},
                    {"Sync", "Lock the rate to the project tempo instead of setting it in hertz."}});
    // The knob captions: small and bold, in their own colour, over no background.
    std::vector<juce::Label*> captions{rateCaption.get()};
    // Rate is missing from this list because its label now lives in rateCaption, which is already
    // the first entry.
    for (const char* name : {"Depth", "Intensity", "Stereo Width", "Volume", "Vintage"})
        captions.push_back (c.find (name)->label.get());
    for (auto* caption : captions)
        if (caption != nullptr)
        {
            MappedControlHelpers::styleLabel (*caption, caption->getText(), juce::Colours::transparentBlack, 8.0f, true);
            caption->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        }
    const auto& mode = c.find ("Mode")->buttons;
    mode[0]->setTooltip ("Chorus mode - the swept signal is mixed with the dry one for the classic swirl.");
    mode[1]->setTooltip ("Vibrato mode - only the swept signal is heard, so the pitch wobbles instead.");
    setState (getDefaultState());
    setSize (166, 320);
}

void ViberInternalEffect::pushTargets() { sweep.setTargets (record); }

void ViberInternalEffect::applyPanelRules()
{
    // The sweep counts among the panel's controls: a muted slot disables it too.
    const bool enabled = !isDrawnMuted();
    // The caption no longer belongs to a control, so its visibility and enabled state are set by
    // hand. It stays visible while synced, next to the Sync switch.
    if (rateCaption != nullptr)
    {
        rateCaption->setVisible (!isCollapsed());
        rateCaption->setEnabled (enabled);
    }
    if (sweep.isEnabled() != enabled)
        sweep.setEnabled (enabled);
}

bool ViberInternalEffect::advanceLfoDisplay()
{
    // A running processor is followed directly, so the dot shows the sweep being heard and not an
    // estimate.
    if (auto* p = dynamic_cast<UniVibeEffectProcessor*> (getLiveProcessor()))
        return sweep.showPhase (p->lfo().getReportedPhase());
    // With no processor the dot runs freely at the set rate, and a synced division is worked out
    // at a fixed 120 beats per minute.
    const float hz = record.tempoSync ? (float) Virodad::tempoSyncRateHz (record.syncDivision, 120.0) : record.speed.load();
    // Adds the part of a cycle covered in one tick: 33 ms at 3 Hz gives 0.099. showPhase wraps the
    // sum.
    return sweep.showPhase (sweep.phase + (float) sweep.tickIntervalMs() / 1000.0f * hz);
}

// The mode buttons on top; three rows of two knobs, the Sync switch beside
// Rate's caption and the division in Rate's place while synced; the sweep below.
void ViberInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    using namespace EditorLayoutCells;
    auto& c = parts.controls;
    const int x = body.getX(), w = body.getWidth();
    takeTop (body, 2);
    {
        const auto row = takeTop (body, 22);
        // Takes 6 px off each side and 2 px between the buttons: a 166 px body leaves 154, so both
        // are 76 wide. An odd pixel goes to the second button.
        const int f = juce::jmax (w - 12, 0), g = juce::jmin (f, (f - 2) / 2);
        if (auto* mode = c.find ("Mode"); mode != nullptr && mode->buttons.size() == 2)
        {
            mode->buttons[0]->setBounds (x + 6, row.getY(), juce::jmax (0, g), row.getHeight());
            mode->buttons[1]->setBounds (x + 6 + g + 2, row.getY(), juce::jmax (0, f - g - 2), row.getHeight());
        }
    }
    const int m = w / 2;
    // Needs both a knob and a label, which is why Rate, whose label was moved out, is placed
    // separately below.
    const auto labelled = [&c] (const char* name, juce::Rectangle<int> area) {
        if (auto* k = c.find (name); k != nullptr && k->knob != nullptr && k->label != nullptr)
            MappedControlHelpers::layoutLabelledControlCentred (area, *k->knob, *k->label, 44, 10, 0);
    };
    takeTop (body, 4);
    {
        auto row = takeTop (body, 54);
        auto left = row.removeFromLeft (juce::jmin (m, row.getWidth()));
        auto strip = takeTop (left, 10);
        // The caption gets the left part of the strip and Sync the last 36 px: in a half of 83 px
        // the caption is 47 wide.
        if (rateCaption != nullptr)
            rateCaption->setBounds (strip.withWidth (juce::jmax (0, m - 36)));
        place (c, "Sync", {strip.getX() + juce::jmax (0, m - 36), strip.getY(), juce::jmin (36, m), strip.getHeight()});
        // Rate and Division are both placed on every layout, centred on the same spot, so
        // switching sync needs a change of visibility and not new bounds.
        place (c, "Rate", left.withSizeKeepingCentre (juce::jmin (44, left.getWidth()), juce::jmin (44, left.getHeight())));
        place (c, "Division", {x + 4, left.getCentreY() - 11, juce::jmax (0, m - 8), juce::jmin (22, left.getHeight())});
        labelled ("Depth", row);
    }
    for (const auto& [leftName, rightName] : {std::pair{"Intensity", "Stereo Width"}, std::pair{"Volume", "Vintage"}})
    {
        takeTop (body, 3);
        auto row = takeTop (body, 54);
        // The left half has to be cut off first; what remains in row is the right knob's cell.
        labelled (leftName, row.removeFromLeft (juce::jmin (m, row.getWidth())));
        labelled (rightName, row);
    }
    takeTop (body, 6);
    // The rows and gaps above use 202 px, so the picture appears from a body height of 223.
    const bool room = body.getHeight() >= 21;
    parts.visualizerHasRoom = room; // the frame's later visibility passes keep a cramped picture hidden
    sweep.setBounds (x + 2, body.getY(), juce::jmax (0, w - 4), body.getHeight());
    // Compares first so that a layout which changes nothing does not touch the visibility. A
    // collapsed panel hides the sweep even when there is room.
    if (sweep.isVisible() != (room && !isCollapsed()))
        sweep.setVisible (room && !isCollapsed());
}
