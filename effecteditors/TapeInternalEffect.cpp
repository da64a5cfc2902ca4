#include "effecteditors/TapeInternalEffect.h"

#include "theme/ThemePalette.h"

#include <cmath>

void TapeVisualizer::setTargets (const TapeState& s)
{
    target = {s.wow, s.flutter, s.drive, s.noise, s.tone, s.age};
}

int TapeVisualizer::longestWait (float age) noexcept
{
    float m = std::max (age, 0.05f);
    m = std::min (0.9f / (m * m), 24.0f);
    return (int) (m * 1.65f * 30.0f);
}

void TapeVisualizer::drawCountdown (float age)
{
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
    if (dropoutTicks > 0)
        --dropoutTicks;
    if (shown.age > 0.01f)
    {
        if (countdown < 0 || countdown > longestWait (shown.age))
            drawCountdown (shown.age);
        const bool due = countdown <= 1;
        --countdown;
        if (due)
        {
            dropoutTicks = 2 + random.nextInt (4);
            dropoutPosition = 0.1f + 0.8f * random.nextFloat();
            dropoutDepth = 0.04f + 0.06f * random.nextFloat();
            drawCountdown (shown.age);
        }
    }
    else
    {
        countdown = -1;
        dropoutTicks = 0;
    }
    reelPhase += 0.01f;
    reelPhase -= std::floor (reelPhase);
    return true;
}

void TapeVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    auto area = getLocalBounds().toFloat().reduced (4.0f);
    const float r = std::min (area.getHeight() * 0.42f, area.getWidth() * 0.2f);
    const juce::Point<float> left (area.getX() + r + 2.0f, area.getCentreY() - 2.0f);
    const juce::Point<float> right (area.getRight() - r - 2.0f, area.getCentreY() - 2.0f);
    for (auto c : {left, right})
    {
        g.setColour (p.knob.outerTop);
        g.fillEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c));
        g.setColour (p.text.muted);
        for (int s = 0; s < 3; ++s)
        {
            const float a = juce::MathConstants<float>::twoPi * (reelPhase + (float) s / 3.0f);
            g.drawLine (c.x, c.y, c.x + std::cos (a) * r * 0.8f, c.y + std::sin (a) * r * 0.8f, 1.5f);
        }
    }
    // The tape, wobbling with wow and flutter, dipping at a dropout.
    juce::Path tape;
    const float y0 = area.getBottom() - 3.0f;
    const int n = 48;
    for (int i = 0; i <= n; ++i)
    {
        const float t = (float) i / (float) n;
        float y = y0 + std::sin ((t * 6.0f + reelPhase * 40.0f)) * shown.wow * 2.0f
                  + std::sin (t * 37.0f + reelPhase * 300.0f) * shown.flutter;
        if (dropoutTicks > 0)
            y -= dropoutDepth * 40.0f * std::exp (-std::pow ((t - dropoutPosition) * 12.0f, 2.0f));
        const float x = left.x + (right.x - left.x) * t;
        if (i == 0)
            tape.startNewSubPath (x, y);
        else
            tape.lineTo (x, y);
    }
    g.setColour (p.knob.driveArc.interpolatedWith (p.accent.secondary, shown.drive));
    g.strokePath (tape, juce::PathStrokeType (1.8f));
}

TapeInternalEffect::TapeInternalEffect() : AudioRecordEditor ("tape")
{
    setOnStateChanged ([this] { updateVisualizerTargets(); });
    auto& c = parts.controls;
    c.addChoice ("Type", {"Clean", "Chrome", "Ferric", "Dictaphone"}, [this] { return record.type; },
                 [this] (double v) { record.type = juce::jlimit (0, 3, (int) v); });
    struct Knob
    {
        const char* name;
        float TapeState::*field;
        double byDefault;
    };
    for (const auto& k : {Knob{"Wow", &TapeState::wow, 10}, Knob{"Flutter", &TapeState::flutter, 15},
                          Knob{"Drive", &TapeState::drive, 20}, Knob{"Tone", &TapeState::tone, 0},
                          Knob{"Age", &TapeState::age, 0}, Knob{"Noise", &TapeState::noise, 5}})
    {
        auto field = k.field;
        c.addKnob (k.name, 0.0, 100.0, k.byDefault, "%", 0, [this, field] { return record.*field * 100.0; },
                   [this, field] (double v) { record.*field = (float) (v / 100.0); });
    }
    c.nameParameters ({{"Wow", "wow"}, {"Flutter", "flutter"}, {"Drive", "drive"}, {"Tone", "tone"}, {"Age", "age"},
                       {"Noise", "noise"}});
    setVisualizer (picture, 56);
    for (const auto& control : c.all())
        if (control->label != nullptr)
            addStyledLabel (*control->label, control->name);
    c.find ("Type")->label->setJustificationType (juce::Justification::centredLeft);
    setState (getDefaultState());
}
