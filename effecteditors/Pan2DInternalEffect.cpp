/*
 * Builds the pan and tremolo panel: controls that edit the effect's record, above a picture of
 * both channels' curves with a moving position line. pushTargets turns knob values into fractions
 * and passes them to the picture through setTargets. The picture then has two sources for the one
 * reading it draws: while the bound processor's flag is set, the processor's reading replaces
 * everything but the mode; otherwise the pushed values apply and advance moves the phase itself.
 */
#include "effecteditors/Pan2DInternalEffect.h"

#include "Common/SyncDivision.h"
#include "effecteditors/EditorLayoutCells.h"
#include "effecteditors/SyncDivisionChoice.h"
#include "effects/editors/PanelControlValues.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"

#include <cmath>

// The processor is not owned, so its flag is kept beside it through a shared pointer and can still
// be read once the processor has gone. Pointer and flag must change together; null clears both.
void Pan2DVisualizer::setProcessor (Pan2DEffectProcessor* p)
{
    processor = p;
    activeFlag = p != nullptr ? p->aliveToken : nullptr;
}

// The flag is tested before the processor is touched, because the raw pointer alone can't tell
// whether its target still exists. On false, r is left as the caller made it.
bool Pan2DVisualizer::readLive (Pan2DReading& r) const
{
    if (processor == nullptr || activeFlag == nullptr || !activeFlag->load())
        return false;
    r = processor->path().readReported();
    return true;
}

// The last argument goes to shown.offset, the shift of the second curve, not to shown.phase, the
// running position, so turning a knob doesn't restart the sweep.
void Pan2DVisualizer::setTargets (int m, float depth, float speedHz, float roundness, float phase)
{
    if (Pan2DReading ignored; readLive (ignored))
    {
        // The processor's reading rules the motion; the mode is still the editor's.
        if (m != mode)
        {
            mode = m;
            repaint();
        }
        return;
    }
    if (m == mode && depth == shown.spread && speedHz == shown.speed && roundness == shown.roundness
        && phase == shown.offset)
        return;
    mode = m;
    shown.spread = depth;
    shown.speed = speedHz;
    shown.roundness = roundness;
    shown.offset = phase;
    repaint();
}

// Returns whether the picture moved. The mode is not compared, since setTargets repaints for that
// itself.
bool Pan2DVisualizer::advance()
{
    Pan2DReading live;
    if (readLive (live))
    {
        const bool moved = live.phase != shown.phase || live.spread != shown.spread || live.speed != shown.speed
                           || live.roundness != shown.roundness || live.offset != shown.offset;
        shown = live;
        return moved;
    }
    // The divisor matches the 30 Hz timer: at 0.5 Hz each step is 1/60, so a cycle takes 60 ticks,
    // or 2 seconds. One subtraction is enough while a step is shorter than a cycle; at the knob's
    // top of 10 Hz it is a third of one.
    shown.phase += shown.speed / 30.0f;
    if (shown.phase > 1.0f)
        shown.phase -= 1.0f;
    return true;
}

void Pan2DVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    if (b.getWidth() - 4.0f < 10.0f || b.getHeight() - 4.0f < 10.0f)
        return;
    Virodad::fillThemedPanel (g, b.reduced (2.0f), 4.0f);
    const float xl = b.getX() + 6.0f, wi = b.getWidth() - 12.0f, yt = b.getY() + 6.0f, hi = b.getHeight() - 12.0f;
    const float yb = yt + hi, centreY = yt + hi / 2.0f;
    g.setColour (p.app.visualizer.centerLine);
    g.drawHorizontalLine ((int) centreY, xl, xl + wi);
    // The labels take a narrow column left of the plot.
    const float px = xl + 12.0f, pw = juce::jmax (wi - 12.0f, 1.0f);
    const bool tremolo = mode == 1;
    auto label = [&] (const juce::String& text, float x, float y, float w, float h, juce::Colour c) {
        g.setColour (c);
        g.drawText (text, juce::Rectangle<float> (x, y, w, h), juce::Justification::centredLeft, true);
    };
    g.setFont (9.0f);
    if (tremolo)
    {
        // The tremolo scale is linear in gain, 1 at the top and 0 at the bottom. A level of -12 dB
        // is a gain of about 0.25 and so lies about 75% of the way down, while the centre line,
        // gain 0.5, carries the -6 label.
        const float minus12 = yt + (1.0f - std::pow (10.0f, -0.6f)) * hi;
        g.setColour (p.app.visualizer.centerLine.withAlpha (0.35f));
        g.drawHorizontalLine ((int) minus12, px, px + pw);
        label ("0", xl, yt, 20.0f, 10.0f, p.text.muted);
        label ("-6", xl, centreY - 5.0f, 20.0f, 10.0f, p.text.muted);
        label ("-12", xl, minus12 - 5.0f, 20.0f, 10.0f, p.text.muted);
        label ("-inf", xl, yb - 9.0f, 20.0f, 10.0f, p.text.muted);
        g.setFont (8.0f);
        label ("L", px + pw - 16.0f, yb - 10.0f, 7.0f, 9.0f, p.accent.primary);
        label ("R", px + pw - 8.0f, yb - 10.0f, 7.0f, 9.0f, p.accent.secondary);
    }
    else
    {
        label ("L", xl, yt, 12.0f, 10.0f, p.text.muted);
        label ("R", xl, yb - 10.0f, 12.0f, 10.0f, p.text.muted);
    }
    // Heights are fractions of the plot's height below its top.
    const float d = tremolo ? juce::jlimit (0.0f, 1.0f, shown.spread) : shown.spread;
    // Folds a shifted position back into one cycle: 0.8 with an offset of 0.5 gives 1.3, which
    // becomes 0.3. At t = 1 the curves return to the height they started from.
    auto wrap = [] (float u) { return u - std::floor (u); };
    // In tremolo a shape value of 1 gives the top and 0 gives the depth d. Pan anchors this curve
    // at the bottom instead: at depth 0.5, shape values from 0 to 1 move it from 1 to 0.5 and
    // curveB from 0.5 to 0, so each has its own half.
    auto curveA = [&] (float t) {
        const float s = pan2DPathShape (wrap (t), shown.roundness);
        return tremolo ? d * (1.0f - s) : 1.0f - d * s;
    };
    auto curveB = [&] (float t) { return d * (1.0f - pan2DPathShape (wrap (t + shown.offset), shown.roundness)); };
    auto stroke = [&] (auto&& f, juce::Colour c) {
        juce::Path path;
        for (int i = 0; i < 200; ++i)
        {
            const float t = (float) i / 199.0f;
            const float x = px + t * pw, y = yt + f (t) * hi;
            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
        g.setColour (c.withAlpha (0.67f));
        g.strokePath (path, juce::PathStrokeType (1.0f));
        g.setColour (c.withAlpha (0.2f));
        g.strokePath (path, juce::PathStrokeType (2.0f));
    };
    stroke (curveA, p.accent.primary);
    stroke (curveB, p.accent.secondary);
    const float x = px + shown.phase * pw;
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawVerticalLine ((int) x, yt, yb);
    auto dot = [&] (float y, juce::Colour c) {
        g.setColour (c);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre ({x, y}));
    };
    dot (yt + curveA (shown.phase) * hi, p.accent.primary);
    dot (yt + curveB (shown.phase) * hi, p.accent.secondary);
}

// The names given to the controls here are the keys by which pushTargets and layoutBody find them.
// pushTargets looks them up without a null check, so a name has to change in both places.
Pan2DInternalEffect::Pan2DInternalEffect() : AudioRecordEditor ("pan2d")
{
    rowColumns = 2;
    columns = 4;
    auto& c = parts.controls;
    c.addButtons ("Mode", {"Pan", "Tremolo"}, [this] { return record.mode == 1 ? 1.0 : 0.0; },
                  [this] (double v) { record.mode = (int) v == 1 ? 1 : 0; }, resetAction ([this] { record.mode = 0; }));
    addTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { updateSyncVisibility(); });
    c.addKnob ("Depth", 0.0, 100.0, 100.0, "%", 0, [this] { return PanelControlValues::fractionToPercent (record.spread); },
               [this] (double v) { record.spread = (float) PanelControlValues::percentToFraction (v); });
    c.addKnob ("Speed", 0.1, 10.0, 0.5, " Hz", 2, [this] { return record.speed; },
               [this] (double v) { record.speed = (float) v; })
        .shownWhen = [this] { return !record.tempoSync; };
    c.addKnob ("Roundness", 0.0, 100.0, 33.0, "%", 0, [this] { return PanelControlValues::fractionToPercent (record.roundness); },
               [this] (double v) { record.roundness = (float) PanelControlValues::percentToFraction (v); });
    c.addKnob ("Phase", 0.0, 360.0, 0.0, juce::String::fromUTF8 ("\xc2\xb0"), 0, [this] { return PanelControlValues::turnToDegrees (record.phase); },
               [this] (double v) { record.phase = (float) PanelControlValues::degreesToTurn (v); });
    // Only the captions are set here: Roundness reads "Shape" on the panel but keeps its name for
    // lookups, the tooltip and the parameter id.
    for (const auto& [name, text] : {std::pair{"Depth", "Depth"}, {"Speed", "Speed"}, {"Roundness", "Shape"}, {"Phase", "Phase"}})
        MappedControlHelpers::styleLabel (*c.find (name)->label, text, juce::Colours::transparentBlack, 10.0f, true);
    setVisualizer (picture, 56);
    c.nameParameters ({{"Depth", "spread"}, {"Speed", "speed"}, {"Roundness", "roundness"}, {"Phase", "phase"}});
    c.setTooltips (
        {{"Depth", "How far the sound travels from the centre as it moves."},
         {"Speed", "How fast the sound travels around its path."},
         {"Roundness", "Shapes the path from a straight sweep to a full circle."},
         {"Phase", "Where on the path the movement starts."},
         {"Sync", "Tempo Sync: rate follows the host tempo via the division below. The Speed knob and any Speed "
                  "modulation are inactive while synced."}});
    const auto& mode = c.find ("Mode")->buttons;
    mode[0]->setTooltip ("Sweep the sound from side to side.");
    mode[1]->setTooltip ("Sweep the volume up and down instead of the position.");
    setState (getDefaultState());
    setSize (213, 320);
}

// The picture shows the knobs' effective values, so modulation moves it.
void Pan2DInternalEffect::pushTargets()
{
    auto& c = parts.controls;
    const auto effective = [&c] (const char* name) { return (float) c.find (name)->knob->getEffectiveValue(); };
    // A synced rate is worked out for a fixed tempo of 120. It drives only the picture's own
    // motion, since setTargets ignores it while a processor is being read.
    const float hz = record.tempoSync ? (float) Virodad::tempoSyncRateHz (record.syncDivision, 120.0) : effective ("Speed");
    // Knob units become the fractions the picture draws with: 50% is 0.5 and 90 degrees is 0.25 of
    // a turn.
    picture.setTargets (record.mode, effective ("Depth") / 100.0f, hz, effective ("Roundness") / 100.0f,
                        effective ("Phase") / 360.0f);
}

// The cast gives null for no processor and for one of another type alike, and null sends the
// picture back to its own phase.
void Pan2DInternalEffect::boundProcessorChanged()
{
    picture.setProcessor (dynamic_cast<Pan2DEffectProcessor*> (getLiveProcessor()));
}

// The mode buttons centred on top; Depth and Speed (or the division, with the
// Sync switch in Speed's caption strip), then Shape and Phase; the picture below.
void Pan2DInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    using namespace EditorLayoutCells;
    auto& c = parts.controls;
    const int x = body.getX(), w = body.getWidth();
    takeTop (body, 5);
    const auto buttonRow = takeTop (body, 22);
    // Each button gets 45% of the width less the 4 px gap, and the pair is centred: in 213 px, two
    // buttons of 94 px with 10 px before the first.
    const int b = juce::roundToInt ((w - 4) * 0.45);
    const int offset = juce::jmax ((w - 2 * b - 4) / 2, 0);
    if (auto* mode = c.find ("Mode"); mode != nullptr && mode->buttons.size() == 2)
    {
        mode->buttons[0]->setBounds (x + offset, buttonRow.getY(), juce::jmax (0, b), buttonRow.getHeight());
        mode->buttons[1]->setBounds (x + offset + b + 4, buttonRow.getY(), juce::jmax (0, b), buttonRow.getHeight());
    }
    takeTop (body, 12);
    const auto block = [&] (const char* leftName, const char* rightName, bool withSync) {
        auto area = takeTop (body, 84);
        auto left = area.removeFromLeft (w / 2), right = area;
        auto leftLabel = takeTop (left, 14), rightLabel = takeTop (right, 14);
        placeLabel (c, leftName, leftLabel);
        place (c, leftName, left.reduced (4, 0));
        if (withSync)
        {
            // The switch is cut from the caption strip first, so the caption gets only what is
            // left. Taking offset off beforehand lines the switch up with the right mode button,
            // to within a pixel or so.
            rightLabel.removeFromRight (juce::jmin (offset, rightLabel.getWidth()));
            place (c, "Sync", rightLabel.removeFromRight (juce::jmin (36, rightLabel.getWidth())));
            place (c, "Division", right.reduced (6, 0).withSizeKeepingCentre (juce::jmax (0, right.getWidth() - 12), 22));
        }
        placeLabel (c, rightName, rightLabel);
        place (c, rightName, right.reduced (4, 0));
    };
    block ("Depth", "Speed", true);
    takeTop (body, 3);
    block ("Roundness", "Phase", false);
    takeTop (body, 4);
    // The rows above use 214 px, so the picture is given bounds from a body height of 235 px
    // upwards.
    if (body.getHeight() > 20)
        picture.setBounds (x + 8, body.getY(), juce::jmax (0, w - 16), body.getHeight());
}
