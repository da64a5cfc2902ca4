/*
 * Draws an animated tape waveform and builds the panel of knobs that shapes it. A state change
 * copies the record, overlays the controls' effective values and hands the result to the picture
 * as targets. Each advance() then moves the shown values on from there, runs the dropout timer and
 * turns the reel phase, and painting reads only these shown values. The knobs work in percent
 * while the record and the picture use fractions from 0 to 1.
 */
#include "effecteditors/TapeInternalEffect.h"
#include "effecteditors/EditorLayoutCells.h"
#include "effecteditors/EditorKnobRow.h"
#include "widgets/MappedControlLayout.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

void TapeVisualizer::setTargets (const TapeState& s)
{
    // The values are matched by position, and noise comes before tone here, unlike in the knob
    // lists below.
    target = {s.wow, s.flutter, s.drive, s.noise, s.tone, s.age};
}

// Upper limit, in advance() steps, of the wait between dropouts. It falls with the square of the
// age: age 1 gives 0.9 * 1.65 * 30, cut to 44 steps. Below an age of about 0.19 the cap of 24
// takes over, for about 1188 steps.
int TapeVisualizer::longestWait (float age) noexcept
{
    float m = std::max (age, 0.05f);
    m = std::min (0.9f / (m * m), 24.0f);
    return (int) (m * 1.65f * 30.0f);
}

void TapeVisualizer::drawCountdown (float age)
{
    // Must stay the same formula as in longestWait. The random factor runs from 0.35 to 1.65, so
    // at age 1 the wait is 10 to 44 steps; without the final min the added 1 could give 45, which
    // advance() would reject and draw again.
    float m = std::max (age, 0.05f);
    m = std::min (0.9f / (m * m), 24.0f);
    const int o = longestWait (age);
    countdown = std::min (1 + (int) ((1.3f * random.nextFloat() + 0.35f) * m * 30.0f), o);
}

bool TapeVisualizer::advance()
{
    follow (shown.wow, target.wow, 0.2f, 0.0005f);
    follow (shown.flutter, target.flutter, 0.2f, 0.0005f);
    follow (shown.drive, target.drive, 0.2f, 0.0005f);
    follow (shown.noise, target.noise, 0.2f, 0.0005f);
    follow (shown.tone, target.tone, 0.2f, 0.0005f);
    follow (shown.age, target.age, 0.2f, 0.0005f);
    // Counted down before a new dropout can be set below, so a fresh one keeps its full length.
    if (dropoutTicks > 0)
        --dropoutTicks;
    if (shown.age > 0.01f)
    {
        // A negative count means that no wait is running. A count above the limit is left from a
        // lower age: 1000 steps drawn for a nearly new tape would hold back dropouts long after
        // the age rose to 1, where the limit is 44.
        if (countdown < 0 || countdown > longestWait (shown.age))
            drawCountdown (shown.age);
        // Tested before the decrement, so with a steady age a wait of 10 drawn at one dropout
        // brings the next on the tenth step after it.
        const bool due = countdown <= 1;
        --countdown;
        if (due)
        {
            // Lasts 2 to 5 steps. Centre and width are fractions of the picture's width; with a
            // centre from 0.1 to 0.9 and a width of at most 0.1, the gap stays clear of both
            // edges.
            dropoutTicks = 2 + random.nextInt (4);
            dropoutPosition = 0.1f + 0.8f * random.nextFloat();
            dropoutWidth = 0.04f + 0.06f * random.nextFloat();
            drawCountdown (shown.age);
        }
    }
    else
    {
        // Forces a fresh draw once the age rises again and ends a dropout that is still showing.
        countdown = -1;
        dropoutTicks = 0;
    }
    // One turn takes about 100 steps; dropping the whole part keeps the float small, so the step
    // does not lose precision over time.
    reelPhase += 0.01f;
    reelPhase -= std::floor (reelPhase);
    // True even when the shown values have settled, because the phase moves on each step.
    return true;
}

void TapeVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> r (b.getX() + 2.0f, b.getY() + 2.0f, std::max (b.getWidth() - 4.0f, 0.0f),
                                    std::max (b.getHeight() - 4.0f, 0.0f));
    const float yc = r.getY() + r.getHeight() / 2.0f, a = r.getHeight() * 0.35f;
    const float t = reelPhase, u = juce::MathConstants<float>::twoPi * t, pi = juce::MathConstants<float>::pi;
    Virodad::fillThemedPanel (g, r, 3.0f);
    g.setColour (juce::Colour (0xff252528));
    g.drawLine (r.getX() + 2.0f, yc, r.getRight() - 2.0f, yc, 1.0f);
    for (const float f : {1.0f / 3.0f, 2.0f / 3.0f})
        g.drawLine (r.getX() + f * r.getWidth(), r.getY() + 2.0f, r.getX() + f * r.getWidth(), r.getBottom() - 2.0f, 1.0f);

    juce::Path reference, tape;
    const auto& s = shown;
    for (int i = 0; i < 200; ++i)
    {
        const float l = (float) i / 199.0f, x = r.getX() + l * r.getWidth();
        const float yRef = yc - a * std::sin ((2.0f * t + 4.0f * l) * pi);
        // Wow and flutter bend the wave's timing; drive saturates it with the hiss; tone dulls it.
        const float v = std::sin (2.0f * l + 8.0f * u), sw = std::sin (0.3f * l + 0.5f * u);
        // Wow and flutter scale only the part that grows with l, so the left edge keeps its timing
        // and the bend builds up to the right. The three hiss weights below add up to 1, which
        // keeps the hiss within -1 to 1.
        const float bent = std::sin (((0.08f * s.flutter * v + 0.15f * s.wow * sw + 1.0f) * 4.0f * l + 2.0f * t) * pi);
        const float hiss = 0.35f * std::sin (22.0f * u + 143.7f * l) + 0.4f * std::sin (97.3f * l + 18.0f * u)
                           + 0.25f * std::sin (201.1f * l + 28.0f * u);
        // With all knobs at zero this is tanh of the plain sine, so the tape peaks at about 0.76
        // of the reference wave. Full drive multiplies by 2.5 * 2 = 5 and divides by 1.5, which
        // flattens the peaks near 0.67.
        float f = std::tanh ((bent + hiss * (1.0f - 0.48f * s.tone) * 0.5f * s.noise) * (1.5f * s.drive + 1.0f)
                             * (s.drive + 1.0f))
                  / (0.5f * s.drive + 1.0f) * (1.0f - 0.09f * s.tone);
        // Half the width lies on each side of the centre. Age sets the depth: 0.5 leaves 57.5
        // percent of the height, 1 leaves 15 percent.
        if (dropoutTicks > 0 && std::abs (l - dropoutPosition) < dropoutWidth / 2.0f)
            f *= 1.0f - 0.85f * s.age;
        if (i == 0)
        {
            reference.startNewSubPath (x, yRef);
            tape.startNewSubPath (x, yc - f * a);
        }
        else
        {
            reference.lineTo (x, yRef);
            tape.lineTo (x, yc - f * a);
        }
    }
    g.setColour (p.app.visualizer.centerLine.withAlpha (0.4f));
    g.strokePath (reference, juce::PathStrokeType (1.0f));
    Virodad::strokeGlowPath (g, tape, p.accent.primary, 1.0f);

    const juce::Rectangle<float> box (r.getX() + 4.0f, r.getY() + 4.0f, std::max (r.getWidth() - 8.0f, 0.0f),
                                      std::min (std::max (r.getHeight() - 8.0f, 0.0f), 10.0f));
    // Text layout is repeated only when the box changes, not on each paint. The old glyphs must be
    // cleared first because addFittedText appends.
    if (box != captionBox)
    {
        captionBox = box;
        caption.clear();
        caption.addFittedText (juce::Font (8.0f), "TAPE", box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                               juce::Justification::centredLeft, 1);
        ++captionLayouts;
    }
    g.setColour (juce::Colour (0xff606066));
    caption.draw (g);
}

TapeInternalEffect::TapeInternalEffect() : AudioRecordEditor ("tape")
{
    // Registered before setState below, so a change reported from there already finds its handler.
    setOnStateChanged ([this] { updateVisualizerTargets(); });
    auto& c = parts.controls;
    c.addMappedChoice ("Type", {"Clean", "Chrome", "Ferric", "Dictaphone"}, "tape/type", 1, [this] { return record.type; },
                 [this] (double v) { record.type = juce::jlimit (0, 3, (int) v); });
    struct Knob
    {
        const char* name;
        Virodad::RelaxedValue<float> TapeState::*field;
        double byDefault;
    };
    for (const auto& k : {Knob{"Wow", &TapeState::wow, 10}, Knob{"Flutter", &TapeState::flutter, 15},
                          Knob{"Drive", &TapeState::drive, 20}, Knob{"Tone", &TapeState::tone, 0},
                          Knob{"Age", &TapeState::age, 0}, Knob{"Noise", &TapeState::noise, 5}})
    {
        // A copy for the lambdas to capture by value, since they outlive the loop and its
        // temporary list.
        auto field = k.field;
        c.addKnob (k.name, 0.0, 100.0, k.byDefault, "%", 0, [this, field] { return (float) (record.*field) * 100.0; },
                   [this, field] (double v) { record.*field = (float) (v / 100.0); });
    }
    c.nameParameters ({{"Wow", "wow"}, {"Flutter", "flutter"}, {"Drive", "drive"}, {"Tone", "tone"}, {"Age", "age"},
                       {"Noise", "noise"}});
    c.setTooltips (
        {{"Type", "Tape machine character. Clean is the original tape sound; the cassette types add machine color to "
                  "wow, flutter, drive and hiss."},
         {"Wow", "Slow pitch drift, as if the tape reel were running unevenly."},
         {"Flutter", "Fast pitch wobble, the shorter-term cousin of wow."},
         {"Drive", "How hard the tape is pushed, adding warmth and soft saturation."},
         {"Tone", "Playback tone: rolls off the high end like a dull tape and worn heads. On cassette types it also "
                  "brings in the head bump."},
         {"Age", "Tape wear: dropouts, azimuth wander and modulation noise of an old, worn cassette."},
         {"Noise", "How much tape hiss is mixed in."}});
    setVisualizer (picture, 56);
    for (const auto& control : c.all())
        if (control->label != nullptr)
            addStyledLabel (*control->label, control->name);
    // Has to follow the loop, which styles this same label.
    c.find ("Type")->label->setJustificationType (juce::Justification::centredLeft);
    setState (getDefaultState());
    addRecordPresetBar();
    setAccentColour (ThemePalette::instance().internalEffects.tape);
    // Comes last because setSize makes JUCE call resized(), and laying out needs the controls and
    // the picture in place.
    setSize (parts.row.width, 320);
}

void TapeInternalEffect::layoutPresetRow (juce::Rectangle<int> row) { AudioRecordEditor::layoutPresetRow (row.translated (0, 4)); }

void TapeInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    auto area = body.withTrimmedTop (juce::jmin (2, body.getHeight())); // the bar ends 2 px above
    // Each call cuts a strip off the top of area, so the order of calls is the order on screen.
    // The strips and the first gap use 166 px; a body 250 px high leaves 84, and the picture gets
    // 80 of them.
    const auto take = [&area] (int h) { return ::EditorLayoutCells::takeTop (area, h); };
    const int w = area.getWidth();
    Virodad::layoutLabelledComboRow (c, take (20), "Type", 36, 2);
    take (2);
    Virodad::layoutLabelledKnobRow (c, take (70), {"Wow", "Flutter", "Drive"});
    Virodad::layoutLabelledKnobRow (c, take (70), {"Tone", "Age", "Noise"});
    take (2);
    if (parts.visualizer != nullptr)
        parts.visualizer->setBounds (area.getX() + 2, area.getY(), juce::jmax (0, w - 4), juce::jmax (0, area.getHeight() - 4));
}

void TapeInternalEffect::updateVisualizerTargets()
{
    // Works on a copy, so the overlaid values reach the picture without changing the stored
    // record. The names must match those given to addKnob. The type is not overlaid, as setTargets
    // does not use it.
    auto shown = record;
    auto& c = parts.controls;
    for (const auto& [name, field] : {std::pair {"Wow", &TapeState::wow}, std::pair {"Flutter", &TapeState::flutter},
                                      std::pair {"Drive", &TapeState::drive}, std::pair {"Tone", &TapeState::tone},
                                      std::pair {"Age", &TapeState::age}, std::pair {"Noise", &TapeState::noise}})
        shown.*field = c.effectiveFraction (name, shown.*field);
    picture.setTargets (shown);
}
