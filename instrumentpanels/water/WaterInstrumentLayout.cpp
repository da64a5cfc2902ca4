/*
 * Places the water panel's controls and looks them up by name. resized() cuts the width from the
 * right: first the fader, then the knob column, and what remains is the water with its overlays.
 * layoutControlColumn then stacks knob rows and displays by cutting strips off one shrinking
 * rectangle. The two rectangles kept as members, waterArea and viewSquare, are what painting and
 * mouse handling work from.
 */
#include "instrumentpanels/water/WaterInstrumentComponent.h"

#include "widgets/MappedControlLayout.h"

namespace
{
constexpr int knobSize = 30, labelHeight = 10;

// n labelled knobs across a row, the outer ones 15 pixels in from its ends.
void layoutKnobRow (juce::Rectangle<int> row, std::initializer_list<std::pair<juce::Component*, juce::Component*>> knobs,
                    int size)
{
    const int n = (int) knobs.size();
    if (n == 0)
        return;
    const int cellWidth = row.getWidth() / n;
    const int s = juce::jmax (row.getWidth() - 30, 0);
    int k = 0;
    for (const auto& [knob, label] : knobs)
    {
        // Centres are spread evenly between points 15 pixels in from each end: four knobs in a row
        // of 208 get 15, 74, 133 and 193. Multiplying before dividing keeps rounding from adding
        // up, and a single knob goes to the middle, which also avoids a division by zero.
        const int centre = row.getX() + 15 + (n == 1 ? s / 2 : k * s / (n - 1));
        const juce::Rectangle<int> cell (centre - cellWidth / 2, row.getY(), cellWidth, row.getHeight());
        MappedControlHelpers::layoutLabelledControlCentred (cell, *knob, *label, size, labelHeight, 0);
        ++k;
    }
}

juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    // An exhausted area yields strips of zero height, so callers can go on cutting without
    // checking what is left.
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}
} // namespace

void WaterInstrumentComponent::resized()
{
    const auto b = getLocalBounds();
    const int W = b.getWidth(), H = b.getHeight(), X = b.getX(), Y = b.getY();
    const int v = juce::jmin (W, 17);
    // Fader and label share the height less 6 pixels at top and bottom: for H = 300 the fader
    // covers 6 to 280 and the label 280 to 294.
    const int bottom = juce::jmax (H - 12, 0), l = juce::jmin (bottom, 14);
    volume.setBounds (X + W - v, Y + 6, v, bottom - l);
    // "Vol" is wider than the fader: it reaches left and ends at the panel's edge.
    const int labelWidth = juce::jmin (W, 28);
    volumeLabel.setBounds (X + W - labelWidth, Y + 6 + bottom - l, labelWidth, l);

    const int W1 = W - v - juce::jmin (W - v, 6);
    // The column gets half the remaining width, at most 220: W = 800 leaves 777, split into 220
    // for the column and 557 for the water.
    const int d = juce::jmin (W1, juce::jmin (W1 / 2, 220));
    const int c = W1 - d;
    waterArea = {X, Y, c, H};
    layoutControlColumn ({X + c + 6, Y + 6, juce::jmax (d - 12, 0), juce::jmax (H - 12, 0)});

    // The colour-scheme box at the top right of the water.
    const int e = juce::jlimit (84, 120, c / 4);
    const juce::Rectangle<int> colourBox (X + c - e - 10, Y + 10, e, 22);
    colourScheme.setBounds (colourBox);

    // Top row over the water: drop mode, rate; the slider ends before the
    // colour box, which would otherwise lie over its right end.
    auto top = juce::Rectangle<int> (X + 4, Y + 2, juce::jmax (c - 8, 0), juce::jmax (juce::jmin (H, 24) - 4, 0));
    dropMode.setBounds (top.removeFromLeft (juce::jmin (96, top.getWidth())));
    top.removeFromLeft (juce::jmin (6, top.getWidth()));
    rateLabel.setBounds (top.removeFromLeft (juce::jmin (32, top.getWidth())));
    top.removeFromLeft (juce::jmin (2, top.getWidth()));
    // On a panel so low that the row ends above the box there is nothing to cut. The lower bound
    // at the row's left edge matters because setRight would otherwise pull that edge along.
    if (top.getBottom() > colourBox.getY())
        top.setRight (juce::jmax (top.getX(), juce::jmin (top.getRight(), colourBox.getX() - 6)));
    rate.setBounds (top);

    const int t = juce::jmax (juce::jmin (H - 24, 18), 0);
    const int rowWidth = juce::jmax (c - 8, 0), quarter = rowWidth / 4;
    juce::Component* buttons[] = {&hq, &fastToggle, &noteDrop, &clear};
    for (int i = 0; i < 4; ++i)
    {
        // The last button takes the pixels lost to the division: 549 is shared out as 137, 137,
        // 137 and 138, each then less a gap of 4.
        const int w = i < 3 ? quarter : rowWidth - 3 * quarter;
        buttons[i]->setBounds (X + 6 + i * quarter, Y + H - t, juce::jmax (w - 4, 0), t);
    }

    // The largest square centred in the water: 557 by 300 gives a side of 300 that starts 128
    // pixels in.
    const int side = juce::jmin (waterArea.getWidth(), waterArea.getHeight());
    viewSquare = {waterArea.getX() + (waterArea.getWidth() - side) / 2, waterArea.getY() + (waterArea.getHeight() - side) / 2,
                  side, side};
    if (!waterArea.isEmpty())
    {
        const int pw = juce::jlimit (120, 190, waterArea.getWidth() / 3), ph = juce::jlimit (46, 80, waterArea.getHeight() / 5);
        // Above the switch row, which a rack-height panel would otherwise have under it.
        preview.setBounds (waterArea.getRight() - pw - 10, waterArea.getBottom() - t - ph - 8, pw, ph);
    }
}

void WaterInstrumentComponent::layoutControlColumn (juce::Rectangle<int> column)
{
    // Four knob rows and three displays want 290 pixels. A shorter column (the
    // rack's pane) shrinks the displays first, then the rows, so that every
    // control keeps a place inside the panel.
    constexpr int fullNeed = 290;
    int rowHeight = 40, displayHeight = 38, firstGap = 6;
    if (column.getHeight() < fullNeed)
    {
        const int h = column.getHeight();
        firstGap = 4;
        const int gaps = firstGap + 3 * 2 + 2 * 2;
        displayHeight = (h - gaps - 4 * rowHeight) / 3;
        if (displayHeight < 24)
        {
            // At 240 pixels the displays would get only 22, so the rows drop to 38 and the
            // displays come out at 24. At 200 the rows stop at 32 and the displays get 19.
            rowHeight = juce::jmax (32, (h - gaps - 3 * 24) / 4);
            displayHeight = juce::jmax (12, (h - gaps - 4 * rowHeight) / 3);
        }
    }
    const auto knobRow = [&column, rowHeight] (std::initializer_list<std::pair<juce::Component*, juce::Component*>> knobs) {
        layoutKnobRow (takeTop (column, rowHeight), knobs, juce::jmin (knobSize, rowHeight - labelHeight));
    };
    knobRow ({{&voices, &voicesLabel}, {&spread, &spreadLabel}, {&stereo, &stereoLabel}, {&feedback, &feedbackLabel}});
    takeTop (column, firstGap);
    const int h = column.getHeight();
    // Spare height is split between the two gaps that precede the envelope displays, so it is
    // worked out after the first row and its gap are gone: a column of 400 gives 57 each.
    const int flexible = juce::jmax (2, (h - 3 * displayHeight - 3 * rowHeight - 6) / 2);
    filterDisplay.setBounds (takeTop (column, displayHeight));
    takeTop (column, 2);
    knobRow ({{&cutoff, &cutoffLabel}, {&resonance, &resonanceLabel}, {&tone, &toneLabel}, {&drive, &driveLabel}});
    takeTop (column, flexible);
    filterEnvDisplay.setBounds (takeTop (column, displayHeight));
    takeTop (column, 2);
    knobRow ({{&filterEnv[0], &filterEnvLabels[0]}, {&filterEnv[1], &filterEnvLabels[1]}, {&filterEnv[2], &filterEnvLabels[2]},
              {&filterEnv[3], &filterEnvLabels[3]}, {&filterEnv[4], &filterEnvLabels[4]}});
    takeTop (column, flexible);
    ampEnvDisplay.setBounds (takeTop (column, displayHeight));
    takeTop (column, 2);
    knobRow ({{&ampEnv[0], &ampEnvLabels[0]}, {&ampEnv[1], &ampEnvLabels[1]}, {&ampEnv[2], &ampEnvLabels[2]},
              {&ampEnv[3], &ampEnvLabels[3]}});
}

juce::Component* WaterInstrumentComponent::findControlByName (const juce::String& name)
{
    const std::pair<const char*, juce::Component*> table[] = {
        {"mode", &dropMode},
        {"rate", &rate},
        {"colour", &colourScheme},
        {"color", &colourScheme},
        {"hq", &hq},
        {"fast", &fastToggle},
        {"notedrop", &noteDrop},
        {"clear", &clear},
        {"voices", &voices},
        {"spread", &spread},
        {"stereo", &stereo},
        {"feedback", &feedback},
        {"cutoff", &cutoff},
        {"resonance", &resonance},
        {"tone", &tone},
        {"drive", &drive},
        {"filter-attack", &filterEnv[0]},
        {"filter-decay", &filterEnv[1]},
        {"filter-sustain", &filterEnv[2]},
        {"filter-release", &filterEnv[3]},
        {"filter-amount", &filterEnv[4]},
        {"amp-attack", &ampEnv[0]},
        {"amp-decay", &ampEnv[1]},
        {"amp-sustain", &ampEnv[2]},
        {"amp-release", &ampEnv[3]},
        {"volume", &volume}};
    // The match is exact and case sensitive; a name outside the table gives a null pointer, which
    // the caller has to expect.
    for (const auto& [key, control] : table)
        if (name == key)
            return control;
    return nullptr;
}
