/*
 * Lays out the panel's controls and paints what lies behind them. resized() cuts the fader strip,
 * the 240 pixel right column and then the left area from the inner bounds, so each step depends on
 * what the earlier ones removed. Along the way it stores section boxes, separator lines and link
 * points as members. paint() works from those stored shapes and the two PWM flags, so the geometry
 * has to be laid out before there is anything to draw.
 */
#include "instrumentpanels/zezarezozo/ZezarEzozoPanel.h"

#include "theme/ThemePalette.h"

namespace Virodad::ZezarEzozo
{
namespace
{
// rowHeight is a 12 pixel label plus knobHeight, and the full rowPitch leaves another 12 pixels
// between rows.
constexpr int margin = 8, knobHeight = 30, selectorWidth = 160, selectorHeight = 36, rowPitch = 54, rowHeight = 42;

// A knob cell: the label on top, the knob (knobWidth wide, centred) below.
void placeCell (juce::Rectangle<int> cell, juce::Component& knob, juce::Component& label, int labelHeight,
                int knobWidth = -1)
{
    // The label takes its height first and the knob is centred in the rest, capped at that height.
    // A 44 pixel cell with a 14 pixel label, or a 42 pixel one with 12, leaves exactly the 30 of
    // knobHeight.
    label.setBounds (cell.removeFromTop (labelHeight));
    const int w = knobWidth < 0 ? cell.getWidth() : knobWidth;
    knob.setBounds (cell.withSizeKeepingCentre (w, juce::jmin (knobHeight, cell.getHeight())));
}

// Centres vertically only: the left edge stays that of the row, and width and height are used as
// given, even if the row is smaller.
juce::Rectangle<int> centredRow (juce::Rectangle<int> row, int width, int height)
{
    return {row.getX(), row.getCentreY() - height / 2, width, height};
}
} // namespace

void Panel::resized()
{
    auto content = getLocalBounds().reduced (margin);
    const int H = content.getHeight();

    auto faderArea = content.removeFromRight (14);
    output.setBounds (faderArea.withHeight (juce::jmax (0, H - 14)));
    // Centred under the fader, 9 pixels left of it, but never past the panel's edge.
    outputLabel.setBounds (juce::jmin (output.getX() - 9, getWidth() - 32), output.getBottom(), 32, 14);
    content.removeFromRight (8);

    // Right column: filter, envelope and VCA.
    auto right = content.removeFromRight (juce::jmin (240, content.getWidth()));
    // Height shared by the two displays (a each) and the envelope sliders (s). With H 300, spare
    // is 126, a is 38 and s is 50.
    const int spare = juce::jmax (H - 174, 90);
    const int a = juce::jlimit (30, 72, juce::roundToInt (0.3 * spare));
    const int s = juce::jmax (spare - 2 * a, 30);
    const int columnWidth = right.getWidth();
    {
        auto col = right;
        const auto display = col.removeFromTop (a);
        filterDisplay.setBounds (display);
        filterLabel.setBounds (display.getRight() - 4 - 80, display.getY() + 4, 80, 14);
        col.removeFromTop (8);
        auto knobs = col.removeFromTop (44);
        placeCell (knobs.removeFromLeft (48), hpf, hpfLabel, 14);
        placeCell (knobs.removeFromLeft (48), cutoff, cutoffLabel, 14);
        placeCell (knobs.removeFromLeft (48), resonance, resonanceLabel, 14);
        placeCell (knobs.removeFromLeft (48), vcfLfoMod, vcfLfoModLabel, 14);
        placeCell (knobs, vcfKeyFollow, vcfKeyFollowLabel, 14);
        auto modeRow = col.removeFromTop (48).withTrimmedTop (4);
        placeCell (modeRow.removeFromRight (48), vcfEnvMod, vcfEnvModLabel, 14);
        vcfEnvMode.setBounds (centredRow (modeRow, columnWidth - 48, selectorHeight));
        // Built from bounds set just above, so it must follow them. The union of the display and
        // the bottom row also takes in the knobs between them.
        filterSection = display.getUnion (vcfEnvMode.getBounds()).getUnion (vcfEnvMod.getBounds()).expanded (4);

        col.removeFromTop (12);
        const auto envArea = col.removeFromTop (a);
        envelopeDisplay.setBounds (envArea);
        envelopeLabel.setBounds (envArea.getRight() - 4 - 80, envArea.getY() + 4, 80, 14);
        // The sliders give way to the VCA row below them on short panels.
        const int sliderHeight = juce::jlimit (0, juce::jmax (0, col.getHeight() - 56), s + 14);
        // The cap keeps back 56 pixels: the 12 pixel gap and the 44 pixel VCA row. With H 300, 112
        // pixels are left here, so the wanted 64 become 56 and the VCA row ends at the bottom of
        // the column.
        auto sliders = col.removeFromTop (sliderHeight);
        for (size_t i = 0; i < envSliders.size(); ++i)
        {
            // withX works on a copy, so sliders stays whole for the section box below. Eight cells
            // of 30 fill the 240 pixel column.
            auto cell = sliders.withX (right.getX() + (int) i * 30).withWidth (30);
            envLabels[i].setBounds (cell.removeFromBottom (14));
            envSliders[i].setBounds (cell);
        }
        envelopeSection = envArea.getUnion (sliders.withWidth (juce::jmin (columnWidth, 240))).expanded (4);

        col.removeFromTop (12);
        auto vcaRow = col.removeFromTop (44);
        placeCell (vcaRow.removeFromRight (44), vcaLevel, vcaLevelLabel, 14);
        vcaMode.setBounds (centredRow (vcaRow, columnWidth - 44 - 6, selectorHeight));
        vcaSection = vcaMode.getBounds().getUnion (vcaLevel.getBounds()).getUnion (vcaLevelLabel.getBounds()).expanded (4);
    }

    // Left area.
    content.removeFromRight (12);
    auto left = content;
    const int rightX = right.getX();
    auto presetRow = left.removeFromTop (22);
    presetBar.setBounds (presetRow.withRight (rightX - 36));
    menuButton.setBounds (rightX - 8 - 22, presetRow.getY(), 22, 22);
    menuButton.refreshIconImages();
    left.removeFromTop (3);
    const int top = left.getY(), x0 = left.getX();

    // Rows keep their hardware pitch where the height allows; a shorter slot
    // squeezes the left area's vertical offsets alike.
    const int pitch = juce::jlimit (rowHeight, rowPitch, (left.getHeight() - 12) / 5);
    // Multiplies before dividing, since offset / rowPitch would truncate first. At pitch 47,
    // offset 212 becomes 9964 / 54 = 184. Only positions shrink this way; the controls keep their
    // heights.
    const auto down = [pitch] (int offset) { return offset * pitch / rowPitch; };
    dcoLabel.setBounds (x0, top, selectorWidth, 12);
    const int rowsTop = top + 12;
    WaveSelector* rows[] = {&saw, &pulse, &sub, &noise, &dcoEnvMode};
    std::pair<MappedKnob*, juce::Label*> rowKnobs[] = {{&subLevel, &subLevelLabel},
                                                       {&noiseLevel, &noiseLevelLabel},
                                                       {&dcoEnvMod, &dcoEnvModLabel}};
    // The first two rows hold a selector alone; from the third on, rowKnobs[i - 2] fills the 44
    // pixels left after the 160 pixel selector and a 6 pixel gap.
    for (int i = 0; i < 5; ++i)
    {
        const juce::Rectangle<int> row (x0, rowsTop + i * pitch, 210, rowHeight);
        rows[i]->setBounds (centredRow (row, selectorWidth, selectorHeight));
        if (i >= 2)
            placeCell ({x0 + selectorWidth + 6, row.getY(), 44, rowHeight}, *rowKnobs[i - 2].first,
                       *rowKnobs[i - 2].second, 12);
    }

    const int pwmX = x0 + 210 + 5;
    pwmLabel.setBounds (pwmX, top, 92, 12);
    placeCell ({pwmX, rowsTop, 46, rowHeight}, pwmDepth, pwmDepthLabel, 12);
    placeCell ({pwmX + 46, rowsTop, 46, rowHeight}, pwmRate, pwmRateLabel, 12);
    std::pair<MappedKnob*, juce::Label*> columnKnobs[] = {
        {&dcoRange, &dcoRangeLabel}, {&dcoLfoMod, &dcoLfoModLabel}, {&benderRange, &benderRangeLabel}};
    // These knobs line up with the third to fifth selector rows, under the PWM pair.
    for (int i = 0; i < 3; ++i)
        placeCell ({pwmX, rowsTop + (i + 2) * pitch, 92, rowHeight}, *columnKnobs[i].first, *columnKnobs[i].second,
                   12, 46);
    dcoSection = {x0 - 4, top - 3, 315, down (277)};

    const int groupColumnX = left.getRight() - 138;
    const int groupX = groupColumnX + 9;
    lfoLabel.setBounds (groupX, top, 120, 14);
    placeCell ({groupX, top + 14, 60, 44}, lfoRate, lfoRateLabel, 14);
    placeCell ({groupX + 60, top + 14, 60, 44}, lfoDelay, lfoDelayLabel, 14);
    const struct
    {
        int offset;
        juce::Label* title;
        MappedKnob* knob;
        juce::Label* label;
        juce::TextButton* button;
    } groups[] = {{70, &chorusLabel, &chorusRate, &chorusRateLabel, &chorusSwitch},
                  {140, &portamentoLabel, &portamentoTime, &portamentoTimeLabel, &portamentoSwitch}};
    for (const auto& g : groups)
    {
        g.title->setBounds (groupX, top + down (g.offset), 120, 14);
        placeCell ({groupX, top + down (g.offset) + 14, 60, 44}, *g.knob, *g.label, 14);
        const auto knobBounds = g.knob->getBounds();
        // Needs the knob's final bounds, so it comes after placeCell. The switch is centred in the
        // right half of the group, level with the knob rather than with its label.
        g.button->setBounds (groupX + 60 + (60 - 34) / 2, knobBounds.getCentreY() - 9, 34, 18);
    }
    matrixLabel.setBounds (groupColumnX, top + down (212), 138, 14);
    aftertouch.setBounds (groupColumnX, top + down (226), 138, 44);

    const float dividerX = (float) x0 + 210.0f + 2.5f;
    // At full pitch this falls midway between the end of the second row (108) and the start of the
    // third (120).
    const float divideY = (float) (top + down (114));
    separators[0] = {dividerX, divideY, dividerX, (float) (top + down (270))};
    separators[1] = {dividerX, divideY, (float) pwmX + 92.0f, divideY};
    const float lineLeft = (float) groupColumnX + 6.0f, lineRight = (float) groupColumnX + 132.0f;
    const int lineOffsets[] = {64, 134, 205};
    for (int i = 0; i < 3; ++i)
    {
        const float y = (float) (top + down (lineOffsets[i]));
        separators[(size_t) i + 2] = {lineLeft, y, lineRight, y};
    }

    // Each link runs left from the knob, vertically to the selector's centre, then left to its
    // edge. Measured from rowsTop, the knob spans 12 to 42, so a start may lie between 16 and 38.
    // SAW's centre at 21 fits and gives a straight line; PULSE's at 75 is held to 38 and gets a
    // bend.
    const auto knob = pwmDepth.getBounds().toFloat();
    WaveSelector* linked[] = {&saw, &pulse};
    for (int i = 0; i < 2; ++i)
    {
        const auto target = linked[i]->getBounds().toFloat();
        const float centreY = target.getCentreY();
        const juce::Point<float> p0 (knob.getX() - 4.0f, juce::jlimit (knob.getY() + 4.0f, knob.getBottom() - 4.0f, centreY));
        const juce::Point<float> p1 (p0.x - 22.0f, p0.y);
        pwmLinks[(size_t) i] = {p0, p1, {p1.x, centreY}, {target.getRight() + 3.0f, centreY}};
    }
}

void Panel::paint (juce::Graphics& g)
{
    for (const auto* r : {&dcoSection, &filterSection, &envelopeSection, &vcaSection})
        if (r->getWidth() > 0 && r->getHeight() > 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.16f));
            g.fillRoundedRectangle (r->toFloat(), 5.0f);
        }
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    for (const auto& line : separators)
        if (line.getLength() >= 1.0f)
            g.drawLine (line, 1.0f);
    // Same order as pwmLinks: SAW, then PULSE. The flags are read at each paint, so a change shows
    // only after a repaint.
    const bool flags[] = {sawUsesPwm, pulseUsesPwm};
    const auto primary = ThemePalette::instance().accent.primary;
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& p = pwmLinks[i];
        // Until a layout has run, the points coincide and the link is skipped.
        if (p[2].getDistanceFrom (p[3]) < 1.0f)
            continue;
        const float thickness = flags[i] ? 1.6f : 1.0f;
        g.setColour (flags[i] ? primary.withAlpha (0.8f) : juce::Colours::white.withAlpha (0.12f));
        // The length checks drop segments that have collapsed, such as the vertical one of a
        // straight link.
        if (p[0].getDistanceFrom (p[1]) >= 1.0f)
            g.drawLine ({p[0], p[1]}, thickness);
        if (p[1].getDistanceFrom (p[2]) >= 1.0f)
            g.drawLine ({p[1], p[2]}, thickness);
        g.drawArrow ({p[2], p[3]}, thickness, 7.0f, 7.0f);
    }
}
} // namespace Virodad::ZezarEzozo
