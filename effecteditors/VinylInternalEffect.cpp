/*
 * Animates a turntable picture and builds the panel whose knobs steer it. Knob and preset changes
 * reach updateVisualizer, which hands the effective values to setTargets as goals; on each clock
 * tick advance eases the shown values towards them, turns the platter and counts down the pops and
 * flashes, and paintPicture draws from that state alone. The angle comes from the bound processor
 * through readLiveAngle, or from the visualizer's own clock when that yields nothing. The seed
 * fixes where scratches and dust lie, so a new seed also clears the running pops.
 */
#include "effecteditors/VinylInternalEffect.h"
#include "effecteditors/EditorKnobRow.h"

#include "effecteditors/RecordKnobs.h"

#include "effects/editors/PanelControlValues.h"
#include "effects/processors/VinylEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"

#include <cmath>

// Record speed over 60 gives turns a second: 45 / 60 = 0.75, 78.26 / 60 = 1.3043, and for type 0
// or an unexpected value 33 1/3 / 60 = 0.5556.
float VinylVisualizer::turnsPerSecond (int t) noexcept
{
    return t == 1 ? 0.75f : t == 2 ? 1.3043333f : 0.5555556f;
}

// Counts follow the eased values, so marks appear one by one as a knob moves. The limit of 9 is
// also the size of pops, which is indexed up to this count. Wear 0.2 gives 1.8, so 2 scratches.
int VinylVisualizer::markCount() const noexcept { return juce::jlimit (0, 9, juce::roundToInt (shown.wear * 9.0f)); }
// Dust 0.3 gives 14.4, so the first 14 specks of the layout are drawn; a higher setting adds
// specks without moving those already there.
int VinylVisualizer::dustCount() const noexcept { return juce::jlimit (0, 48, juce::roundToInt (shown.dust * 48.0f)); }

void VinylVisualizer::setTargets (const VinylState& s)
{
    // These six are goals that advance approaches over several ticks; type and seed below take
    // effect at once and need their own repaint.
    target = {s.wow, s.drive, s.age, s.wear, s.dust, s.noise};
    const int t = juce::jlimit (0, 2, s.type.load());
    if (t != type)
    {
        type = t;
        // drawCached compares the box and not the text, so the box is emptied here to have the new
        // speed number laid out even if the label has not moved.
        labelBox = {};
        repaint();
    }
    if (s.seed != seed)
    {
        scatterMarks (s.seed);
        repaint();
    }
}

// A new seed presses another copy: scratches and dust land elsewhere.
void VinylVisualizer::scatterMarks (int newSeed)
{
    seed = newSeed;
    layout = VinylRecordLayout::fromSeed (newSeed);
    // The counters belong to scratch indices; under the new layout the same index is another
    // scratch, which must not inherit a pop.
    pops.fill (0);
}

bool VinylVisualizer::advance()
{
    bool moved = false;
    // The |= operator does not short-circuit, so all six values are eased on each tick even when
    // the first has already moved.
    moved |= follow (shown.wow, target.wow, 0.2f, 0.0005f);
    moved |= follow (shown.drive, target.drive, 0.2f, 0.0005f);
    moved |= follow (shown.age, target.age, 0.2f, 0.0005f);
    moved |= follow (shown.wear, target.wear, 0.2f, 0.0005f);
    moved |= follow (shown.dust, target.dust, 0.2f, 0.0005f);
    moved |= follow (shown.noise, target.noise, 0.2f, 0.0005f);

    // Kept for the crossing test below, which needs the stretch of the turn covered by this tick.
    const float before = angle;
    float live = 0.0f;
    if (readLiveAngle != nullptr && readLiveAngle (live))
        angle = live - std::floor (live);
    else
    {
        // One tick of the 30 Hz clock. At type 0 it adds 0.5556 / 30 = 0.0185 turn, so a
        // revolution takes 54 ticks; the next line keeps the fraction.
        angle += turnsPerSecond (type) / 30.0f;
        angle -= std::floor (angle);
    }
    if (angle != before)
    {
        stillTicks = 0;
        moved = true;
    }
    else
        stillTicks = std::min (stillTicks + 1, 6);
    // A live angle may repeat for a few ticks while the record still plays, so it counts as
    // stopped after six unchanged ticks, 0.2 s at 30 Hz.
    const bool turning = stillTicks < 6;

    // A scratch pops as its trigger position passes the stylus; a jump of more
    // than half a turn (a seek) pops nothing.
    const float step = (angle - before) - std::floor (angle - before);
    // The step is the forward distance with the wrap removed: from 0.98 to 0.03 it is 0.05, a
    // normal move that wrapped. Going back from 0.50 to 0.45 gives 0.95 and counts as a jump.
    const bool jump = step > 0.5f, wrapped = angle < before;
    for (size_t k = 0; k < pops.size(); ++k)
    {
        if (pops[k] > 0)
        {
            // Counted down before the crossing test, so a pop set on this tick keeps its full
            // length. Reaching zero also reports a change, since the mark must be redrawn unlit.
            --pops[k];
            moved = true;
        }
        const float t = layout.scratches[k].triggerPhase;
        // The start of the stretch is excluded and its end included, so a trigger lying exactly on
        // a tick's angle fires once and not again on the next tick. After a wrap the stretch is
        // two pieces, before the end of the turn and after its start.
        const bool crossed = wrapped ? (before < t || angle >= t) : (before < t && angle >= t);
        if (!jump && (int) k < markCount() && crossed)
        {
            // Lit for five ticks, a sixth of a second.
            pops[k] = 5;
            moved = true;
        }
    }

    const int d = dustCount();
    if (flashTicks > 0)
    {
        --flashTicks;
        moved = true;
    }
    // A chance per tick: dust 0.3 gives 0.135, about four flashes a second at 30 Hz. The test for
    // d above zero comes first because nextInt needs a positive range.
    if (turning && d > 0 && random.nextFloat() < 0.45f * shown.dust)
    {
        flashSpeck = random.nextInt (d);
        flashTicks = 3;
        moved = true;
    }

    // Noise 0.15 gives 5.4, so 5 specks; 36 is the size of the noise array. The specks are
    // scattered anew on each tick while the record turns and hold their places once it stops,
    // unless their number changes.
    const int n = juce::jlimit (0, 36, (int) (36.0f * shown.noise));
    if (turning || n != noiseCount)
    {
        noiseCount = n;
        for (int i = 0; i < n; ++i)
            noise[(size_t) i] = {juce::MathConstants<float>::twoPi * random.nextFloat(), 0.42f + 0.53f * random.nextFloat()};
        moved = true;
    }
    return moved;
}

namespace
{
juce::Point<float> polar (juce::Point<float> c, float radius, float a)
{
    // Screen y grows downwards, so angles run clockwise from 3 o'clock.
    return c + juce::Point<float> (std::cos (a), std::sin (a)) * radius;
}

void fillRing (juce::Graphics& g, juce::Point<float> c, float r, float from, float to)
{
    juce::Path ring;
    // JUCE's segment angles run clockwise from 12 o'clock; ours from 3 o'clock.
    const float offset = juce::MathConstants<float>::halfPi;
    // The hole is 0.34 of the radius, slightly less than the label's 0.36, so the label drawn
    // later covers the inner edge.
    ring.addPieSegment (c.x - r, c.y - r, 2 * r, 2 * r, from + offset, to + offset, 0.34f);
    g.fillPath (ring);
}

// Text laid out once per box and kept until the box or the text changes.
void drawCached (juce::Graphics& g, juce::TextLayout& layout, juce::Rectangle<float>& cachedBox,
                 juce::Rectangle<float> box, const juce::String& text, juce::Font font, juce::Colour colour,
                 juce::Justification just)
{
    // Text, font and colour are baked into the layout, so a caller that changes one of them while
    // the box stays must empty its cached box. The line count catches the first call.
    if (cachedBox != box || layout.getNumLines() == 0)
    {
        juce::AttributedString a;
        a.append (text, font, colour);
        a.setJustification (just);
        layout.createLayout (a, box.getWidth());
        cachedBox = box;
    }
    const float top = box.getY() + (box.getHeight() - layout.getHeight()) * 0.5f;
    layout.draw (g, {box.getX(), top, box.getWidth(), layout.getHeight()});
}
} // namespace

void VinylVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    const juce::Colour white (0xffffffff), black (0xff000000);
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> R (b.getX() + 2, b.getY() + 2, std::max (b.getWidth() - 4, 0.0f),
                                    std::max (b.getHeight() - 4, 0.0f));
    Virodad::fillThemedPanel (g, R, 3.0f);

    // The disc is limited by both sides: a 200 x 100 component leaves a panel of 196 x 96, so r is
    // the smaller of 66.6 and 43. Below 10 the panel stays empty.
    const float r = std::min (0.34f * R.getWidth(), R.getHeight() / 2 - 5);
    if (r < 10.0f)
        return;
    const float a = twoPi * angle;
    // Wow moves the disc's centre round a small circle once a turn, by up to 5 % of the radius.
    // Whatever is placed from c, the needle tip included, sways with it.
    const float e = r * shown.wow * 0.05f;
    const juce::Point<float> c (R.getX() + r + 12 + e * std::cos (a), R.getY() + R.getHeight() / 2 + e * std::sin (a));
    const auto disc = [&] (float radius) { return juce::Rectangle<float> (2 * radius, 2 * radius).withCentre (c); };

    g.setColour (black.brighter (0.1f));
    g.fillEllipse (disc (r));
    g.setColour (white.withAlpha (0.12f));
    g.drawEllipse (disc (r), 1.0f);
    g.setColour (white.withAlpha (0.06f));
    for (int i = 0; i < 7; ++i)
        g.drawEllipse (disc ((0.42f + 0.078f * (float) i) * r), 1.0f);

    // The two pairs of light wedges have fixed angles and do not turn with the disc, like
    // reflections. Drive brightens them and age dulls them.
    g.setColour (white.withAlpha ((1 - 0.65f * shown.age) * (0.05f * shown.drive + 0.1f)));
    fillRing (g, c, r, -2.4f, -1.7f);
    fillRing (g, c, r, 0.75f, 1.45f);

    g.setColour (white.withAlpha (0.26f));
    for (int i = 0; i < noiseCount; ++i)
    {
        const auto q = polar (c, r * noise[(size_t) i].radius, noise[(size_t) i].angle);
        g.fillRect (q.x - 0.6f, q.y - 0.6f, 1.2f, 1.2f);
    }

    // Adding a to the speck's own angle carries it round with the platter. If the count has
    // dropped to flashSpeck or below, the flash is just not drawn.
    for (int i = 0; i < dustCount(); ++i)
    {
        const auto& d = layout.specks[(size_t) i];
        const bool flashing = flashTicks > 0 && i == flashSpeck;
        const float size = flashing ? d.size + 0.8f : d.size;
        g.setColour (white.withAlpha (flashing ? 0.85f : d.opacity));
        g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (polar (c, r * d.radius, a + d.angle)));
    }

    bool popping = false;
    for (int k = 0; k < markCount(); ++k)
    {
        const auto& s = layout.scratches[(size_t) k];
        const bool pop = pops[(size_t) k] >= 1;
        popping |= pop;
        g.setColour (pop ? white.withAlpha (0.95f) : white.withAlpha (0.2f + 0.18f * s.level));
        // The pan is taken off the inner end's angle and added to the outer one's, which slants
        // the scratch across the grooves.
        g.drawLine ({polar (c, s.innerRadius * r, a + s.angle - s.pan), polar (c, s.outerRadius * r, a + s.angle + s.pan)},
                    pop ? 1.8f : 1.0f);
    }

    const float lr = 0.36f * r;
    // Drive shifts the theme colour up to halfway to orange-red, and age takes away up to 30 % of
    // its saturation.
    const auto labelColour = p.accent.primary.interpolatedWith (juce::Colour (0xffff4500), 0.5f * shown.drive)
                                 .withMultipliedSaturation (1 - 0.3f * shown.age)
                                 .withAlpha (0.85f);
    g.setColour (labelColour);
    g.fillEllipse (disc (lr));
    g.setColour (black.withAlpha (0.5f));
    g.drawEllipse (disc (lr), 1.0f);
    g.setColour (black.withAlpha (0.55f));
    // The label's text stays upright, so this off-centre dot is what shows the label turning.
    g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (polar (c, 0.72f * lr, a - 1.1f)));
    drawCached (g, labelText, labelBox, {c.x - lr, c.y - 0.78f * lr, 2 * lr, 0.62f * lr},
                type == 1 ? "45" : type == 2 ? "78" : "33", juce::Font (8.0f, juce::Font::bold), black.withAlpha (0.6f),
                juce::Justification::centred);

    g.setColour (black);
    g.fillEllipse (juce::Rectangle<float> (4.4f, 4.4f).withCentre (c));

    const juce::Point<float> pivot (R.getRight() - 13, R.getY() + 12);
    const auto tip = polar (c, 0.72f * r, -0.9f);
    g.setColour (white.withAlpha (0.35f));
    g.drawLine ({pivot, tip}, 2.0f);
    // The short counterweight continues the arm 7 px behind the pivot. Its direction is divided by
    // the arm's length, which must therefore not be near zero.
    if (pivot.getDistanceFrom (tip) > 1.0f)
        g.drawLine ({pivot, pivot + (pivot - tip) / pivot.getDistanceFrom (tip) * 7.0f}, 3.0f);
    g.setColour (white.withAlpha (0.5f));
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (pivot));
    if (popping)
    {
        g.setColour (p.accent.primary.withAlpha (0.55f));
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (tip));
    }
    g.setColour (popping ? white : white.withAlpha (0.5f));
    g.fillEllipse (juce::Rectangle<float> (3.6f, 3.6f).withCentre (tip));

    drawCached (g, captionText, captionBox,
                {R.getX() + 4, R.getY() + 4, std::max (R.getWidth() - 8, 0.0f), std::min (std::max (R.getHeight() - 8, 0.0f), 10.0f)},
                "VINYL", juce::Font (8.0f), juce::Colour (0xff606066), juce::Justification::centredLeft);
}

// The bar 4 px below the header; the body follows 2 px below the bar.
void VinylInternalEffect::layoutPresetRow (juce::Rectangle<int> row) { AudioRecordEditor::layoutPresetRow (row.translated (0, 4)); }

// The type row, two rows of three labelled knobs, the record below them.
void VinylInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    auto area = body.withTrimmedTop (juce::jmin (2, body.getHeight())); // the bar ends 2 px above
    // Each call cuts a strip off the top and shortens it to what is left, so a low panel squeezes
    // the later rows to nothing instead of giving negative sizes. The calls must stay in
    // top-to-bottom order.
    const auto take = [&area] (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };
    const int w = area.getWidth();
    auto typeRow = take (20);
    if (auto* type = c.find ("Type"))
    {
        if (type->label != nullptr)
            type->label->setBounds (typeRow.removeFromLeft (juce::jmin (36, typeRow.getWidth())));
        auto* copy = c.find ("New copy");
        // The button is cut off before the combo, which gets the remainder: in a 200 px row the
        // label takes 36, the button 58 and the two gaps 4, leaving 102.
        auto buttonArea = typeRow.removeFromRight (juce::jlimit (0, typeRow.getWidth(), juce::jmin (w - 38, 58)));
        if (copy != nullptr && !copy->buttons.empty())
        {
            copy->buttons.front()->setBounds (buttonArea);
            if (copy->label != nullptr)
                copy->label->setBounds ({});
        }
        typeRow.removeFromLeft (juce::jmin (2, typeRow.getWidth()));
        typeRow.removeFromRight (juce::jmin (2, typeRow.getWidth()));
        type->combo->setBounds (typeRow);
    }
    take (2);
    Virodad::layoutLabelledKnobRow (c, take (70), {"Wow", "Drive", "Age"});
    Virodad::layoutLabelledKnobRow (c, take (70), {"Wear", "Dust", "Noise"});
    // The record gets whatever height the rows above have left, with a 2 px margin.
    if (parts.visualizer != nullptr)
        parts.visualizer->setBounds (area.getX() + 2, area.getY() + 2, juce::jmax (0, w - 4), juce::jmax (0, area.getHeight() - 4));
}

VinylInternalEffect::VinylInternalEffect() : AudioRecordEditor ("vinyl")
{
    // Registered ahead of the setState call below, so the hook is in place when the default state
    // is applied.
    setOnStateChanged ([this] { updateVisualizer(); });
    rowColumns = 2;
    auto& c = parts.controls;
    using S = VinylState;
    c.addMappedChoice ("Type", {"33 RPM LP", "45 RPM Single", "78 RPM"}, "vinyl/type", 1, [this] { return record.type; },
                 [this] (double v) { record.type = juce::jlimit (0, 2, (int) v); });
    // "New copy" draws another record: a fresh seed, never the current one.
    c.addButtons ("New copy", {"New copy"}, [] { return -1.0; },
                  [this] (double) {
                      record.seed = PanelControlValues::nextVinylSeed (record.seed, juce::Random::getSystemRandom());
                  });
    // These names are also the keys used by layoutBody, nameParameters, the tooltips and
    // updateVisualizer; a renamed knob must be renamed in all of them.
    addPercentKnob (c, record, "Wow", &S::wow, 10);
    addPercentKnob (c, record, "Drive", &S::drive, 20);
    addPercentKnob (c, record, "Age", &S::age, 20);
    addPercentKnob (c, record, "Wear", &S::wear, 20);
    addPercentKnob (c, record, "Dust", &S::dust, 30);
    addPercentKnob (c, record, "Noise", &S::noise, 15);
    record3d.readLiveAngle = [this] (float& turns) {
        // Looked up on each call, so a processor bound or removed later is noticed at the next
        // tick. The cast gives null for no processor or another kind, and the picture then turns
        // by itself.
        auto* p = dynamic_cast<VinylEffectProcessor*> (getLiveProcessor());
        if (p == nullptr)
            return false;
        // Relaxed order is enough, as the phase is a single number and no other data is read on
        // the strength of it.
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
    setAccentColour (ThemePalette::instance().internalEffects.vinyl);
    // Sizing comes last because it triggers the layout, which looks up the controls created above.
    setSize (parts.row.width, 320);
}

void VinylInternalEffect::updateVisualizer()
{
    // A copy takes the effective values, so modulation moves the picture without altering the
    // stored record. Type and seed pass through as they are.
    auto shown = record;
    auto& c = parts.controls;
    for (const auto& [name, field] : {std::pair {"Wow", &VinylState::wow}, std::pair {"Drive", &VinylState::drive},
                                      std::pair {"Age", &VinylState::age}, std::pair {"Wear", &VinylState::wear},
                                      std::pair {"Dust", &VinylState::dust}, std::pair {"Noise", &VinylState::noise}})
        shown.*field = c.effectiveFraction (name, shown.*field);
    record3d.setTargets (shown);
}
