/*
 * Cuts the settings column into named rectangles by taking rows off a shrinking area. The shared
 * rows come off the top first, then Remove and Disable off the bottom, and the switch on the kind
 * divides what lies between. A control that the kind or the flags leave out gets no entry in the
 * map. In a column that is too short, rows shrink down to zero height and do not overlap.
 */
#include "rack/ModulatorSlotColumnLayout.h"

#include "Common/ModulatorSlot.h"

namespace Virodad::Rack
{
namespace
{
// The part of the column still free. Each call shortens it, so the order of calls is the order on
// screen.
struct Rows
{
    juce::Rectangle<int> area;
    juce::Rectangle<int> take (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); }
    void gap (int h) { take (h); }
    juce::Rectangle<int> takeBottom (int h) { return area.removeFromBottom (juce::jmin (h, area.getHeight())); }
};

void envelopeRow (Rows& rows, ModulatorColumnLayout& out, const char* left, const char* right)
{
    auto row = rows.take (52);
    // Braced initialisers run left to right, so the second element copies the row after the left
    // half was cut off: 61 pixels split into 30 and 31.
    auto halves = std::array<juce::Rectangle<int>, 2>{row.removeFromLeft (row.getWidth() / 2), row};
    const char* names[] = {left, right};
    for (size_t i = 0; i < 2; ++i)
    {
        auto half = halves[i];
        out[juce::String (names[i]) + "Label"] = half.removeFromTop (10);
        const int w = juce::jmin (half.getWidth(), 30);
        // Centred across the half, then pulled up to sit right under the label: a half 34 wide
        // gives a 30 by 42 knob with 2 pixels free on each side.
        out[names[i]] = juce::Rectangle<int> (w, juce::jmin (42, half.getHeight())).withCentre (half.getCentre()).withY (half.getY());
    }
}
} // namespace

ModulatorColumnLayout layOutModulatorColumn (const ModulatorColumnInput& in)
{
    using namespace RackSlotStyle;
    ModulatorColumnLayout out;
    out["background"] = in.column;
    Rows rows{in.column.withTrimmedLeft (3).withTrimmedRight (3)};
    rows.area.removeFromBottom (juce::jmin (2, rows.area.getHeight()));

    out["title"] = rows.take (14);
    rows.gap (3);
    auto targetRow = rows.take (16);
    // The badge and its gap are cut off first and Target takes the rest: 54 pixels give 34 for
    // Target, or all 54 without connections.
    if (in.hasConnections)
    {
        out["count"] = targetRow.removeFromRight (18);
        targetRow.removeFromRight (2);
    }
    out["target"] = targetRow;
    rows.gap (3);
    out["strengthLabel"] = rows.take (10);
    out["strength"] = rows.take (18);
    rows.gap (4);

    // Taken before the kind's rows, so a short column squeezes those and not these two buttons.
    // Remove is lowest, with Disable above it.
    out["remove"] = rows.takeBottom (16);
    rows.takeBottom (2);
    out["disable"] = rows.takeBottom (16);
    rows.takeBottom (3);

    switch (in.kind)
    {
        case Oscillator:
        {
            out["waveform"] = rows.take (40);
            rows.gap (2);
            out["sync"] = rows.take (16);
            rows.gap (2);
            if (in.tempoSync)
                out["division"] = rows.take (20);
            else
            {
                out["rateLabel"] = rows.take (10);
                // Left for the knob: everything but the rows below it.
                auto space = rows.take (juce::jmax (0, rows.area.getHeight() - (2 + 16 + 4 + 16)));
                // The 38 pixels held back are for Retrigger, Bipolar and their gaps: with 138 left
                // the space is 100 high, and at 54 wide the knob becomes a centred square of 54.
                const int side = juce::jmin (space.getWidth(), 74, space.getHeight());
                out["rate"] = juce::Rectangle<int> (side, side).withCentre (space.getCentre());
            }
            rows.gap (2);
            out["retrigger"] = rows.take (16);
            rows.gap (4);
            out["polarity"] = rows.take (16);
            break;
        }
        // The step editor takes the spare height. The 8 extra pixels are the free rate's label and
        // slider (28) against the division box (20). With 214 left the editor gets 60 in sync and
        // 52 without; below 178 in sync it stays at 24 and the last rows shrink.
        case StepSequencer:
        {
            // The 154 fixed pixels below the editor's top include this gap.
            const int editor = juce::jlimit (24, 90, rows.area.getHeight() - 154 - (in.tempoSync ? 0 : 8));
            rows.gap (4);
            out["steps"] = rows.take (editor);
            rows.gap (6);
            out["stepcountLabel"] = rows.take (10);
            out["stepcount"] = rows.take (20);
            rows.gap (6);
            out["sync"] = rows.take (16);
            rows.gap (2);
            if (in.tempoSync)
                out["division"] = rows.take (20);
            else
            {
                out["steprateLabel"] = rows.take (10);
                out["steprate"] = rows.take (18);
            }
            rows.gap (2);
            out["retrigger"] = rows.take (16);
            rows.gap (4);
            out["glideLabel"] = rows.take (10);
            out["glide"] = rows.take (18);
            rows.gap (4);
            out["polarity"] = rows.take (16);
            break;
        }
        case Envelope:
            rows.gap (6);
            out["envvis"] = rows.take (40);
            rows.gap (8);
            envelopeRow (rows, out, "attack", "decay");
            rows.gap (8);
            envelopeRow (rows, out, "sustain", "release");
            rows.gap (6);
            break;
        case MidiController:
            rows.gap (6);
            out["source"] = rows.take (20);
            rows.gap (6);
            if (in.ccSource)
            {
                out["ccLabel"] = rows.take (10);
                out["cc"] = rows.take (20);
                rows.gap (6);
            }
            out["channelLabel"] = rows.take (10);
            out["channel"] = rows.take (20);
            rows.gap (6);
            out["learn"] = rows.take (16);
            rows.gap (6);
            out["smoothLabel"] = rows.take (10);
            out["smooth"] = rows.take (18);
            rows.gap (4);
            out["polarity"] = rows.take (16);
            break;
        default: break;
    }
    return out;
}
} // namespace Virodad::Rack
