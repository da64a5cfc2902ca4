// The SFZ panel's layout and painting: the rows without strips, or the
// strips between the top rows and the effect knobs.

#include "instrumentpanels/sfz/SfzInstrumentPanel.h"

#include "widgets/MappedControlLayout.h"

#include <cmath>

namespace
{
// The fader column and its gap come off the right first, so a 280-px panel leaves 280 - 8 - 14 - 6
// = 252 px for the rows. captionHeight also serves to push the master EQ button down, so that it
// centres on the knobs and not on knob plus caption.
constexpr int faderColumn = 14, faderGap = 6, knobSize = 44, captionHeight = 12, eqWidth = 66, eqHeight = 20;

// Cuts a row off the top of area and moves area past it, so the order of the calls is the order of
// the rows on screen. A row that no longer fits comes back shorter, down to zero height: asking
// for 20 with 6 left gives 6.
juce::Rectangle<int> take (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}
} // namespace

int sfzStripKnobSize (int areaHeight)
{
    // The 80 is the part of a strip that does not scale: name 12, three gaps of 8, two captions of
    // 12 and the EQ button 20. What remains is shared by two knobs, and the limits keep the result
    // between 24 and 46. Change the rows in layoutWithStrips and this number must follow.
    return juce::jmax (24, (int) std::nearbyint (juce::jlimit (28.0, 54.0, (areaHeight - 80) / 2.0) * 0.85));
}

void SfzInstrumentPanel::resized()
{
    auto content = getLocalBounds().reduced (4);
    auto column = content.removeFromRight (juce::jmin (faderColumn, content.getWidth()));
    masterLevelSlider.setBounds (column.withTrimmedBottom (juce::jmin (14, column.getHeight())));
    // The label is wider than the fader column, so its left edge is held back to stay inside the
    // panel: at width 280 the column starts at 262, and the label goes to 256 instead of 257.
    volLabel.setBounds (juce::jmin (column.getX() - 5, getWidth() - 24), column.getBottom() - 14, 24, 14);
    content.removeFromRight (juce::jmin (faderGap, content.getWidth()));
    if (strips.empty())
        layoutWithoutStrips (content);
    else
        layoutWithStrips (content);
}

void SfzInstrumentPanel::layoutWithoutStrips (juce::Rectangle<int> area)
{
    const bool knobs = !groupKnobs.empty();
    const int r = knobs ? 4 : 3, k = knobs ? 62 : 0;
    // Spare height is spread over the gaps, each from 5 to 20 px. Without group knobs and with 150
    // px, 150 - 15 - 116 = 19 is spare, 19 / 3 gives 6, and the gap becomes 11.
    const int gap = juce::jmin (20, 5 + juce::jmax (0, area.getHeight() - 5 * r - 116 - k) / r);
    auto presetRow = take (area, 22);
    if (presetBar != nullptr)
        presetBar->setBounds (presetRow.withTrimmedLeft (juce::jmin (4, presetRow.getWidth())));
    take (area, gap);

    auto second = take (area, 20);
    const bool variants = variantBox.isVisible();
    auto block = second.removeFromRight (juce::jmin (variants ? 99 : 80, second.getWidth()));
    polyLabel.setBounds (block.removeFromLeft (juce::jmin (variants ? 30 : 24, block.getWidth())));
    block.removeFromLeft (juce::jmin (2, block.getWidth()));
    polyBox.setBounds (block);
    // The status text hangs below the polyphony controls without taking height from area, so it
    // lies in the gap and, when that is under 14 px, reaches into the next row.
    statusLabel.setBounds (polyLabel.getX(), second.getBottom(), polyBox.getRight() - polyLabel.getX(),
                           juce::jmin (14, area.getHeight()));
    if (variants)
    {
        second.removeFromLeft (juce::jmin (4, second.getWidth()));
        typeLabel.setBounds (second.removeFromLeft (juce::jmin (30, second.getWidth())));
        variantBox.setBounds (second.removeFromLeft (juce::jmin (121, second.getWidth())));
    }
    take (area, gap);

    auto third = take (area, 60);
    auto eqColumn = third.removeFromRight (juce::jmin (70, third.getWidth()));
    // The exciter gets whatever is left after two thirds, so the rounding loss stays in use: 182
    // px split into 60, 60 and 62.
    const int third3 = third.getWidth() / 3;
    MappedControlHelpers::layoutLabelledControlCentred (third.removeFromLeft (third3), reverbKnob, reverbLabel, knobSize,
                                                        captionHeight, 0);
    MappedControlHelpers::layoutLabelledControlCentred (third.removeFromLeft (third3), maximizeKnob, maximizeLabel,
                                                        knobSize, captionHeight, 0);
    MappedControlHelpers::layoutLabelledControlCentred (third, exciterKnob, exciterLabel, knobSize, captionHeight, 0);
    const auto knobArea = eqColumn.withTrimmedTop (captionHeight);
    masterEqButton.setBounds (juce::Rectangle<int> (eqWidth, eqHeight).withCentre (knobArea.getCentre()));
    take (area, gap);

    // Besides skipping the row, this keeps the column division below from dividing by zero.
    if (groupKnobs.empty())
        return;
    auto fourth = take (area, 62);
    const int n = (int) groupKnobs.size();
    const int columnWidth = fourth.getWidth() / n;
    for (int i = 0; i < n; ++i)
    {
        auto& gk = *groupKnobs[(size_t) i];
        // The last knob takes the rest of the row, including the pixels lost in the division.
        auto cell = i == n - 1 ? fourth : fourth.removeFromLeft (columnWidth);
        auto meterPart = cell.removeFromRight (juce::jmin (8, cell.getWidth()));
        gk.meterBounds = {meterPart.getX() + 1, meterPart.getY(), juce::jmax (0, meterPart.getWidth() - 2),
                          meterPart.getHeight()};
        MappedControlHelpers::layoutLabelledControlCentred (cell, gk.knob, gk.caption, knobSize, captionHeight, 0);
    }
}

void SfzInstrumentPanel::layoutWithStrips (juce::Rectangle<int> area)
{
    auto top = take (area, 22);
    auto block = top.removeFromRight (juce::jmin (100, top.getWidth()));
    if (presetBar != nullptr)
        presetBar->setBounds (top);
    polyLabel.setBounds (block.removeFromLeft (juce::jmin (30, block.getWidth())));
    block.removeFromLeft (juce::jmin (2, block.getWidth()));
    polyBox.setBounds (block);
    statusLabel.setBounds (polyLabel.getX(), top.getBottom(), polyBox.getRight() - polyLabel.getX(),
                           juce::jmin (14, area.getHeight()));
    take (area, 5);
    if (variantBox.isVisible())
    {
        const int left = area.getX() + 20, width = juce::jmax (0, area.getWidth() - 40);
        // The label's y must be read before take moves the top of area down. C++17 guarantees that
        // order, as the object of a call is evaluated before its arguments; keep it if this is
        // split up.
        typeLabel.setBounds (juce::Rectangle<int> (left, area.getY(), width, 0).withHeight (take (area, 12).getHeight()));
        variantBox.setBounds (juce::Rectangle<int> (left, area.getY(), width, 0).withHeight (take (area, 20).getHeight()));
        take (area, 7);
    }
    // The effect knobs' row is reserved before the strips are measured, so in a low panel the
    // strips shrink first.
    auto bottom = area.removeFromBottom (juce::jmin (60, area.getHeight()));
    take (area, 5);

    // The strips between.
    const int n = (int) strips.size();
    const int h = area.getHeight();
    const int s = sfzStripKnobSize (h);
    const int stripHeight = 2 * s + 80;
    // Centres the strips in the height left over. With h = 180 the knobs are 42, a strip is 164
    // high and starts 8 px down; if h is below the strip height, the offset is 0 and the lower
    // rows are cut short by take.
    auto stripArea = area.withTrimmedTop (juce::jlimit (0, h, (h - stripHeight) / 2)).withHeight (juce::jmin (stripHeight, h));
    const int columnWidth = area.getWidth() / juce::jmax (n, 1);
    int lastControlsRight = area.getX();
    std::vector<juce::Rectangle<int>> columns;
    for (int i = 0; i < n; ++i)
    {
        auto& strip = *strips[(size_t) i];
        auto cell = stripArea.removeFromLeft (juce::jmin (stripArea.getWidth(), columnWidth));
        columns.push_back (cell);
        // Leaves 2 px free on both sides of the column, then the meter takes 8 px from the right,
        // so the controls centre on the width without it.
        auto inner = cell.withTrimmedLeft (juce::jmin (2, cell.getWidth())).withWidth (juce::jmax (cell.getWidth() - 4, 0));
        auto meterPart = inner.removeFromRight (juce::jmin (8, inner.getWidth()));
        auto controls = inner;
        strip.name.setBounds (take (controls, 12));
        take (controls, 8);
        MappedControlHelpers::layoutLabelledControlCentred (take (controls, s + 12), strip.level, strip.levelCaption, s,
                                                            captionHeight, 0);
        take (controls, 8);
        MappedControlHelpers::layoutLabelledControlCentred (take (controls, s + 12), strip.pan, strip.panCaption, s,
                                                            captionHeight, 0);
        take (controls, 8);
        strip.eqButton.setBounds (take (controls, 20).reduced (juce::jmin (4, controls.getWidth() / 2), 0));
        // The meter spans from the top of the name to the bottom of the EQ button, so it can only
        // be set once both have their bounds.
        strip.meterBounds = {meterPart.getX() + 1, strip.name.getY(), juce::jmax (0, meterPart.getWidth() - 2),
                             strip.eqButton.getBottom() - strip.name.getY()};
        lastControlsRight = inner.getRight();
    }

    // Reverb under the first strip, maximize under the second (third from five
    // strips on), exciter under the third (fifth), never past the last.
    auto columnFor = [&] (int index) {
        // Takes the horizontal place from a strip's column and the vertical one from the bottom
        // row. With five strips the knobs use columns 0, 2 and 4.
        const auto& c = columns[(size_t) juce::jmin (index, n - 1)];
        return juce::Rectangle<int> (c.getX(), bottom.getY(), c.getWidth(), bottom.getHeight());
    };
    MappedControlHelpers::layoutLabelledControlCentred (columnFor (0), reverbKnob, reverbLabel, knobSize, captionHeight, 0);
    MappedControlHelpers::layoutLabelledControlCentred (columnFor (n >= 5 ? 2 : 1), maximizeKnob, maximizeLabel, knobSize,
                                                        captionHeight, 0);
    MappedControlHelpers::layoutLabelledControlCentred (columnFor (n >= 5 ? 4 : 2), exciterKnob, exciterLabel, knobSize,
                                                        captionHeight, 0);
    const auto knobArea = bottom.withTrimmedTop (captionHeight);
    // Adding 7 lines up the button's right edge with the last strip's meter, which starts 1 px
    // after the controls and is 6 px wide.
    masterEqButton.setBounds (lastControlsRight + 7 - eqWidth, knobArea.getCentreY() - eqHeight / 2, eqWidth, eqHeight);
}

void SfzInstrumentPanel::paint (juce::Graphics& g)
{
    // Read once, so that all flashes and meters in this pass show the same moment. flashStartMs
    // has to come from the same clock.
    const double now = juce::Time::getMillisecondCounterHiRes();
    for (auto& s : strips)
        if (s->flashStartMs > 0.0)
        {
            // The flash fades evenly over 180 ms: opacity starts at 0.8 * 0.55 = 0.44, is 0.22
            // after 90 ms and then stays at 0. A start time of 0 means there is no flash to draw.
            const float t = juce::jlimit (0.0f, 1.0f, (float) ((now - s->flashStartMs) / 180.0));
            g.setColour (juce::Colour (0xff55aaee).withAlpha (0.8f * (1.0f - t) * 0.55f));
            g.fillRoundedRectangle (s->name.getBounds().expanded (2, 0).toFloat(), 3.0f);
        }
    MeterBarStyle style;
    style.barColour = juce::Colour (0xff4a90d9);
    style.backgroundColour = juce::Colour (0xff222222);
    style.outlineColour = juce::Colour (0xff334455);
    style.peakHoldColour = juce::Colour (0xccffffff);
    style.showPeakHold = false;
    style.secondaryOpacity = 0.45f;
    if (visualizersMuted)
    {
        style.saturation = 0.16f;
        style.brightness = 0.9f;
    }
    auto meter = [&] (const PeakMeterBallistics& b, juce::Rectangle<int> r) {
        // Bounds are empty until the first layout and when the panel is too narrow for a meter.
        // Only the decayed peak varies; the other two levels are fixed at silence.
        if (!r.isEmpty())
            drawPeakMeterBar (g, r, b.decayedPeakDb (now), PeakMeterBallistics::silenceDb, PeakMeterBallistics::silenceDb,
                              style);
    };
    for (auto& s : strips)
        meter (s->meter, s->meterBounds);
    for (auto& k : groupKnobs)
        meter (k->meter, k->meterBounds);
}
