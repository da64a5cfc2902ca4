#include "effecteditors/VinylInternalEffect.h"

#include "effecteditors/RecordKnobs.h"

#include "effects/editors/PanelControlValues.h"
#include "effects/processors/VinylEffectProcessor.h"
#include "theme/ThemePalette.h"

#include <cmath>

float VinylVisualizer::turnsPerSecond (int t) noexcept
{
    return t == 1 ? 0.75f : t == 2 ? 1.3043333f : 0.5555556f;
}

int VinylVisualizer::markCount() const noexcept { return juce::jlimit (0, 9, juce::roundToInt (shown.wear * 9.0f)); }

void VinylVisualizer::setTargets (const VinylState& s)
{
    target = {s.wow, s.drive, s.age, s.wear, s.dust, s.noise};
    const int t = juce::jlimit (0, 2, s.type);
    if (t != type)
    {
        type = t;
        angle = 0.0f;
        repaint();
    }
    if (s.seed != seed)
    {
        scatterMarks (s.seed);
        repaint();
    }
}

// A new seed draws the scratches and the dust again.
void VinylVisualizer::scatterMarks (int newSeed)
{
    seed = newSeed;
    random.setSeed (seed);
    flashes.fill (0);
    scratchCount = -1;
}

bool VinylVisualizer::advance()
{
    bool moved = false;
    moved |= follow (shown.wow, target.wow, 0.2f, 0.0005f);
    moved |= follow (shown.drive, target.drive, 0.2f, 0.0005f);
    moved |= follow (shown.age, target.age, 0.2f, 0.0005f);
    moved |= follow (shown.wear, target.wear, 0.2f, 0.0005f);
    moved |= follow (shown.dust, target.dust, 0.2f, 0.0005f);
    moved |= follow (shown.noise, target.noise, 0.2f, 0.0005f);

    const float before = angle;
    float live = 0.0f;
    if (readLiveAngle != nullptr && readLiveAngle (live))
        angle = live - std::floor (live);
    else
    {
        angle += turnsPerSecond (type) / 30.0f;
        angle -= std::floor (angle);
    }
    float step = angle - before;
    if (step < 0.0f)
        step += 1.0f;
    if (step == 0.0f)
        stillTicks = std::min (stillTicks + 1, 6);
    else
    {
        stillTicks = 0;
        moved = true;
    }
    const bool turning = stillTicks < 6;

    for (auto& f : flashes)
        if (f > 0)
        {
            --f;
            moved = true;
        }
    // A mark flashes as it passes the arm (at angle 0) within a half turn's move.
    if (step > 0.0f && step <= 0.5f)
        for (int m = 0; m < markCount(); ++m)
        {
            const float markAngle = (float) m / 9.0f + 0.05f;
            float from = before, to = before + step;
            if ((from < markAngle && to >= markAngle) || (from < markAngle + 1.0f && to >= markAngle + 1.0f))
                flashes[(size_t) m] = 5;
        }

    const int popLimit = juce::jlimit (0, 48, juce::roundToInt (shown.dust * 48.0f));
    if (popTicks > 0)
    {
        --popTicks;
        moved = true;
    }
    if (turning && popLimit > 0 && random.nextFloat() < shown.dust * 0.45f)
    {
        pop = random.nextInt (popLimit);
        popTicks = 3;
        moved = true;
    }

    const int p = juce::jlimit (0, 36, (int) (shown.noise * 36.0f));
    if (turning || p != scratchCount)
    {
        scratchCount = p;
        scratches.clear();
        for (int i = 0; i < p; ++i)
            scratches.push_back ({random.nextFloat() * juce::MathConstants<float>::twoPi, 0.42f + 0.53f * random.nextFloat()});
        moved = true;
    }
    return moved;
}

void VinylVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    auto area = getLocalBounds().toFloat().reduced (3.0f);
    const float r = std::min (area.getWidth(), area.getHeight()) * 0.5f;
    const auto c = area.getCentre();
    g.setColour (juce::Colour (0xff0c0c0c));
    g.fillEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c));
    g.setColour (juce::Colour (0xff262626).interpolatedWith (p.knob.driveArc, shown.age * 0.3f));
    for (float k = 0.45f; k < 0.98f; k += 0.08f)
        g.drawEllipse (juce::Rectangle<float> (2 * r * k, 2 * r * k).withCentre (c), 0.6f);
    g.setColour (p.text.muted.withAlpha (0.5f));
    for (const auto& s : scratches)
    {
        const float a = s.angle + juce::MathConstants<float>::twoPi * angle;
        const auto q = c + juce::Point<float> (std::cos (a), std::sin (a)) * (r * s.radius);
        g.drawLine (q.x - 2.0f, q.y, q.x + 2.0f, q.y + 1.0f, 0.6f);
    }
    for (int m = 0; m < markCount(); ++m)
    {
        const float a = juce::MathConstants<float>::twoPi * ((float) m / 9.0f + 0.05f - angle);
        const auto q = c + juce::Point<float> (std::cos (a), std::sin (a)) * (r * 0.8f);
        g.setColour (flashes[(size_t) m] > 0 ? p.text.bright : p.text.muted.withAlpha (0.6f));
        g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (q));
    }
    if (popTicks > 0 && pop >= 0)
    {
        const float a = juce::MathConstants<float>::twoPi * ((float) pop / 48.0f);
        g.setColour (p.text.bright);
        g.fillEllipse (juce::Rectangle<float> (2.5f, 2.5f).withCentre (c + juce::Point<float> (std::cos (a), std::sin (a)) * (r * 0.6f)));
    }
    // The label turns with the record.
    g.setColour (p.accent.secondary.darker (0.3f));
    g.fillEllipse (juce::Rectangle<float> (r * 0.7f, r * 0.7f).withCentre (c));
    const float a = juce::MathConstants<float>::twoPi * angle;
    g.setColour (p.text.bright);
    g.drawLine (c.x, c.y, c.x + std::cos (a) * r * 0.33f, c.y + std::sin (a) * r * 0.33f, 1.2f);
}

VinylInternalEffect::VinylInternalEffect() : AudioRecordEditor ("vinyl")
{
    setOnStateChanged ([this] { updateVisualizer(); });
    rowColumns = 2;
    auto& c = parts.controls;
    using S = VinylState;
    c.addMappedChoice ("Type", {"33 RPM LP", "45 RPM Single", "78 RPM"}, "vinyl/type", 1, [this] { return record.type; },
                 [this] (double v) { record.type = juce::jlimit (0, 2, (int) v); });
    // "New copy" draws another record: a fresh seed, never the current one.
    c.addButtons ("New copy", {"New copy"}, [] { return -1.0; },
                  [this] (double) {
                      juce::Random r;
                      record.seed = PanelControlValues::nextVinylSeed (record.seed, r);
                  });
    addPercentKnob (c, record, "Wow", &S::wow, 10);
    addPercentKnob (c, record, "Drive", &S::drive, 20);
    addPercentKnob (c, record, "Age", &S::age, 20);
    addPercentKnob (c, record, "Wear", &S::wear, 20);
    addPercentKnob (c, record, "Dust", &S::dust, 30);
    addPercentKnob (c, record, "Noise", &S::noise, 15);
    record3d.readLiveAngle = [this] (float& turns) {
        auto* p = dynamic_cast<VinylEffectProcessor*> (getLiveProcessor());
        if (p == nullptr)
            return false;
        turns = p->publishedPhase.load (std::memory_order_relaxed);
        return true;
    };
    setVisualizer (record3d, 60);
    c.nameParameters ({{"Wow", "wow"}, {"Drive", "drive"}, {"Age", "age"}, {"Wear", "wear"}, {"Dust", "dust"},
                       {"Noise", "noise"}});
    for (const auto& control : c.all())
        if (control->label != nullptr)
            addStyledLabel (*control->label, control->name);
    c.find ("Type")->label->setJustificationType (juce::Justification::centredLeft);
    c.setTooltips (
        {{"Type", "Record type: sets the turntable speed and the era of the pressing. 78s spin faster and sound rougher."},
         {"Wow", "Slow pitch wobble of a warped or off-center pressing, locked to the turntable speed."},
         {"Drive", "Cartridge saturation: how hard the needle drives the preamp, adding warmth and grit."},
         {"Age", "Record age: the high end the groove has lost to a worn stylus and a dull pressing. It ages the music "
                 "only - the crackle keeps its bite."},
         {"Wear", "Groove wear: scratches that pop once every revolution, in the same spot each time."},
         {"Dust", "Dust and dirt in the groove: the density of random crackle ticks."},
         {"Noise", "Constant surface noise: the hiss and rumble bed under the music."}});
    c.find ("New copy")->buttons.front()->setTooltip (
        TRANS ("Press a fresh copy of the record: the scratches and dust land in new places."));
    setState (getDefaultState());
    addRecordPresetBar();
}
