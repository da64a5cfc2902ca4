/*
 * Checks the arpeggiator from the note function up to its panel. arpeggiateNotes gets small
 * hand-made chords with settings from with(), and the resulting pitches, lengths and velocities
 * are compared with worked-out lists. The factory patterns are compared row by row with a written
 * table, and their order in the effect with a second list. The panel test then works the controls
 * and checks which complete settings they publish.
 */
#include "editors/beats/Arpeggiator.h"
#include "editors/beats/ArpeggiatorPanel.h"
#include "effects/processors/ArpeggiatorTables.h"

#include "support/GoldenImages.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
// Start and end are in beats; a sixteenth is 0.25.
PianoRollNote note (int pitch, double start, double end, int velocity = 100)
{
    PianoRollNote n;
    n.pitch = pitch;
    n.start = start;
    n.end = end;
    n.velocity = velocity;
    return n;
}

std::vector<int> pitchesOf (const PianoRollNoteList& notes)
{
    std::vector<int> p;
    for (const auto& n : notes)
        p.push_back (n.pitch);
    return p;
}

const PianoRollNoteList chord{note (60, 0.0, 1.0), note (64, 0.0, 1.0), note (67, 0.0, 1.0)};

// The indices count from 0: rate 2 is quarters, 3 eighths, 4 sixteenths. Preset -1 means no
// factory pattern, so the pattern index decides the order. The gate keeps its default.
ArpParams with (int pattern, int rateIndex, int octaves, int velocityMode = 0, int preset = -1)
{
    ArpParams p;
    p.pattern = pattern;
    p.rateIndex = rateIndex;
    p.octaves = octaves;
    p.velocityMode = velocityMode;
    p.presetIndex = preset;
    return p;
}
} // namespace

TEST (Arpeggiator, OrdersOctavesAndRates)
{
    struct Case
    {
        const char* name;
        PianoRollNoteList notes;
        ArpParams params;
        // The pitches follow from span and step. One beat of sixteenths has four steps, so three
        // chord notes wrap to 60 again. Up-down over two octaves does not repeat its turning
        // notes: ten steps make a cycle, and the eleventh of 2.75 beats is back at 60. In the
        // late-note row, 72 spans 0.3 beats, one full sixteenth and a started one, and so sounds
        // twice. A span of 0.002 is below 0.0025, a hundredth of a step, and gives nothing.
        std::vector<int> pitches;
    } cases[] = {
        {"up, sixteenths", chord, with (0, 4, 1), {60, 64, 67, 60}},
        {"down, eighths", chord, with (1, 3, 1), {67, 64}},
        {"up-down, two octaves", {note (60, 0, 2.75), note (64, 0, 2.75), note (67, 0, 2.75)}, with (2, 4, 2),
         {60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60}},
        {"down-up, two octaves", {note (60, 0, 2.5), note (64, 0, 2.5), note (67, 0, 2.5)}, with (3, 4, 2),
         {79, 76, 72, 67, 64, 60, 64, 67, 72, 76}},
        {"copies above 127 dropped", {note (120, 0, 1), note (124, 0, 1)}, with (0, 4, 2), {120, 124, 120, 124}},
        {"all copies above 127", {note (128, 0, 1)}, with (0, 4, 1), {}},
        {"a late note opens its own group", {note (60, 0, 0.5), note (64, 0, 0.5), note (72, 0.2, 0.5)},
         with (0, 4, 1), {60, 64, 72, 72}},
        {"a span below a hundredth of a step", {note (60, 0, 0.002)}, with (0, 4, 1), {}},
        {"quarter triplets ... eighth triplets", chord, with (0, 6, 1), {60, 64, 67}},
        {"rate outside the table: sixteenths", chord, with (0, 11, 1), {60, 64, 67, 60}},
        {"pattern outside the list", chord, with (9, 4, 1), {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = arpeggiateNotes (c.notes, {}, c.params);
        EXPECT_EQ (pitchesOf (out), c.pitches);
        for (const auto& n : out)
        {
            // No note may be shorter than a thousandth of a beat; the tiny allowance absorbs the
            // rounding of the subtraction.
            EXPECT_GE (n.end - n.start, 0.001 - 1e-12);
            // 2.75 is the latest end of any input in the table, so for the shorter rows this is
            // only a loose bound.
            EXPECT_LE (n.end, 2.75 + 1e-9);
        }
    }

    // Single-pitch groups go on with the order where the last group stopped.
    const auto singles = arpeggiateNotes ({note (60, 0, 0.25), note (60, 1, 1.25)}, {}, with (0, 4, 2));
    // Each input lasts one sixteenth and gets one step. Over two octaves the order is 60, 72, so
    // the second group takes the 72 instead of starting over at 60.
    EXPECT_EQ (pitchesOf (singles), (std::vector<int>{60, 72}));
    // Random is the same shuffle each time.
    EXPECT_EQ (pitchesOf (arpeggiateNotes (chord, {}, with (4, 4, 1))),
               pitchesOf (arpeggiateNotes (chord, {}, with (4, 4, 1))));
    // Pattern 4 is the shuffle, which may reorder the pitches but not lose one.
    EXPECT_EQ (orderArpPitches ({1, 2, 3, 4, 5}, 4).size(), 5u);
}

TEST (Arpeggiator, SelectionVelocityModesAndGate)
{
    PianoRollNoteList notes = chord;
    notes.push_back (note (72, 2.0, 3.0, 50));
    const auto out = arpeggiateNotes (notes, {0, 1, 2}, with (0, 4, 1));
    // Four sixteenths from the selected chord plus the untouched note. That note leads although it
    // starts at beat 2, so the result is not sorted by time.
    ASSERT_EQ (out.size(), 5u);
    EXPECT_EQ (out[0].pitch, 72) << "the unselected note first, unchanged";
    EXPECT_EQ (out[0].velocity, 50);
    EXPECT_DOUBLE_EQ (out[1].end - out[1].start, 0.25);
    EXPECT_TRUE (arpeggiateNotes ({}, {}, {}).empty());
    // Index 7 is past the end. Such a selection differs from an empty one, which stands for all
    // notes, as the calls with {} show.
    EXPECT_EQ (arpeggiateNotes (notes, {7}, {}).size(), notes.size()) << "a selection of nothing changes nothing";

    const PianoRollNoteList longChord{note (60, 0, 2), note (64, 0, 2), note (67, 0, 2)};
    struct Case
    {
        int mode;
        // With eight sixteenths in two beats, step i has progress i/8. Rising: step 1 gives 100 x
        // 0.125 + 50 = 62.5, cut to 62. Falling uses the remaining part instead: steps 0 and 1
        // would be 150 and 137.5 and are held at 127, step 2 is 125. The accent mode plays 127 on
        // steps 0, 3 and 6 and 80 between them.
        std::vector<int> velocities;
    } cases[] = {
        {0, {100, 100, 100, 100, 100, 100, 100}},
        {1, {127, 80, 80, 127, 80, 80, 127}},
        {2, {50, 62, 75, 87, 100, 112, 125}}, // v x progress + v / 2, progress over the chord's two beats
        {3, {127, 127, 125, 112, 100, 87, 75}},
    };
    for (const auto& c : cases)
    {
        const auto run = arpeggiateNotes (longChord, {}, with (0, 4, 1, c.mode));
        std::vector<int> v;
        // Seven of the eight steps are compared.
        for (size_t i = 0; i < 7; ++i)
            v.push_back (run[i].velocity);
        EXPECT_EQ (v, c.velocities) << c.mode;
    }

    ArpParams shortGate;
    shortGate.gate = 0.1f;
    const auto gated = arpeggiateNotes (chord, {}, shortGate);
    // A tenth of a sixteenth. The gate is a float, and 0.1f is not exactly 0.1, hence the
    // tolerance.
    EXPECT_NEAR (gated[0].end - gated[0].start, 0.025, 1e-9);
}

TEST (Arpeggiator, TheThirtySixFactoryPatterns)
{
    const auto presets = getFactoryArpPresets();
    // Must stop the test on failure, since the rows below index the list up to 35.
    ASSERT_EQ (presets.size(), 36u);
    struct Row
    {
        int index;
        const char* name;
        bool chord;
        int rateId;
        float gate;
        // One character per step: x sounds, a dot rests.
        const char* rhythm;
    } rows[] = {
        {0, "Trance Gate", true, 5, 0.8f, "xx.xx.xx.xx.xxxx"},   {5, "Garage Shuffle", false, 7, 0.5f, "x.xx.x"},
        {8, "Dubstep Wobble", true, 4, 0.55f, "x.xxxx.x"},       {13, "Trap Hat Roll", false, 5, 0.4f, "x.xx.xxxxxxxxxxx"},
        {17, "Footwork Stutter", false, 8, 0.5f, "xx.x.xx.xxx."}, {20, "Hyperpop Glitch", false, 6, 0.4f, "xxxx.xxxx.xxx.xx"},
        {24, "Ambient Bell", true, 3, 1.5f, "x.x..x.x"},         {32, "Waltz Pulse", true, 3, 0.7f, "xxx"},
        {35, "Poly 3:4", false, 5, 0.6f, "x..x..x..x.."},
    };
    for (const auto& r : rows)
    {
        const auto& p = presets[(size_t)r.index];
        EXPECT_EQ (p.name, r.name);
        EXPECT_EQ (p.chordMode, r.chord) << r.name;
        EXPECT_EQ (p.rateId, r.rateId) << r.name;
        EXPECT_FLOAT_EQ (p.gate, r.gate) << r.name;
        juce::String rhythm;
        for (const auto& s : p.steps)
            rhythm << (s.on ? "x" : ".");
        EXPECT_EQ (rhythm, r.rhythm);
    }
    // The step values are multipliers on the note's velocity and on the gated length. A rest must
    // hold exact zeros in both, so that a table entry cannot carry values that never sound.
    for (const auto& p : presets)
        for (const auto& s : p.steps)
            if (s.on)
            {
                EXPECT_TRUE (s.velocity >= 0.4f && s.velocity <= 1.2f) << p.name;
                EXPECT_TRUE (s.length >= 0.4f && s.length <= 1.6f) << p.name;
            }
            else
                EXPECT_TRUE (s.velocity == 0.0f && s.length == 0.0f) << p.name;

    // Every pattern arpeggiates a chord over a bar: within its span, at least one note.
    const PianoRollNoteList bar{note (60, 0, 4), note (64, 0, 4), note (67, 0, 4)};
    for (int i = 0; i < 36; ++i)
    {
        ArpParams params;
        params.presetIndex = i;
        // The patterns store a rate id counted from 1, the parameters an index counted from 0:
        // "Trance Gate" has id 5 and so index 4, sixteenths.
        params.rateIndex = presets[(size_t)i].rateId - 1;
        params.gate = presets[(size_t)i].gate;
        const auto out = arpeggiateNotes (bar, {}, params);
        EXPECT_FALSE (out.empty()) << presets[(size_t)i].name;
        // Multipliers above 1 and a gate such as the 1.5 of "Ambient Bell" can stretch a note
        // beyond its step, yet no end may pass the bar and no velocity may leave 1 to 127.
        for (const auto& n : out)
            EXPECT_TRUE (n.start >= 0.0 && n.end <= 4.0 && n.velocity >= 1 && n.velocity <= 127) << presets[(size_t)i].name;
    }

    // "Waltz Pulse", chord mode at quarters over three beats: the whole chord on every beat.
    ArpParams waltz;
    waltz.presetIndex = 32;
    waltz.rateIndex = 2;
    waltz.gate = 0.7f;
    const auto out = arpeggiateNotes ({note (60, 0, 3), note (64, 0, 3), note (67, 0, 3)}, {}, waltz);
    // Three beats with three chord notes each, so indices 0, 3 and 6 are the first notes of the
    // beats. Their velocities are 100 times the step multipliers 1.1, 0.7 and 0.75.
    ASSERT_EQ (out.size(), 9u);
    EXPECT_EQ (out[0].velocity, 110);
    EXPECT_EQ (out[3].velocity, 70);
    EXPECT_EQ (out[6].velocity, 75);
    EXPECT_DOUBLE_EQ (out[3].start, 1.0);
    // Gate 0.7 times the first step's length multiplier 1.1, on a step of one beat: the note ends
    // at 0.77.
    EXPECT_NEAR (out[0].end, 0.7 * 1.1, 1e-6);

    // Arp mode: a rest keeps the pitch for the next sounding step ("Garage Shuffle", x.xx.x).
    ArpParams garage;
    garage.presetIndex = 5;
    // Index 6 has steps of a third of a beat. Steps 0, 2, 3 and 5 sound, so the second note starts
    // at 2/3, and it is 64 because the rest used up no pitch.
    garage.rateIndex = 6;
    const auto arp = arpeggiateNotes ({note (60, 0, 2), note (64, 0, 2)}, {}, garage);
    EXPECT_EQ (pitchesOf (arp), (std::vector<int>{60, 64, 60, 64})) << "six steps over two beats, four sounding";
    EXPECT_NEAR (arp[1].start, 2.0 / 3.0, 1e-9) << "the rest at step 1 plays nothing";
}

// Every factory row: name, mode, rate, gate and rhythm in list order; the
// multipliers of the telling rows; and the effect's own order of the same patterns.
TEST (Arpeggiator, EveryFactoryRowAndTheEffectsOrderOfTheSamePatterns)
{
    struct Row
    {
        const char* name;
        bool chord;
        int rateId;
        float gate;
        const char* rhythm;
    };
    // The position in this table is the preset index that ArpParams::presetIndex selects, so the
    // order is checked as well as the contents.
    const Row rows[] = {
        {"Trance Gate", true, 5, 0.8f, "xx.xx.xx.xx.xxxx"},
        {"Trance Pluck", true, 5, 0.3f, "x...x...x...x.x."},
        {"House Stab", true, 4, 0.4f, ".x.x..x."},
        {"Synthwave Pulse", false, 4, 0.9f, "xxxxxxxx"},
        {"DnB Chop", false, 5, 0.6f, "x..x.x...x.x..x."},
        {"Garage Shuffle", false, 7, 0.5f, "x.xx.x"},
        {"Big Room Pump", true, 5, 0.7f, "xxxxxxxxxxxxxxxx"},
        {"Future Bass Chop", true, 5, 0.25f, "x.x.x..xx.x..x.x"},
        {"Dubstep Wobble", true, 4, 0.55f, "x.xxxx.x"},
        {"Acid Roll", false, 5, 0.6f, "x.xx.x.xx.x.xx.x"},
        {"Psy Roller", false, 5, 0.5f, "xxxxxxxxxxxxxxxx"},
        {"Hardstyle Hoover", true, 4, 0.7f, "xx.x.xxx"},
        {"Tech House Groove", false, 5, 0.5f, "x..x.x.xx.x..x.x"},
        {"Trap Hat Roll", false, 5, 0.4f, "x.xx.xxxxxxxxxxx"},
        {"Phonk Swing", false, 7, 0.6f, "x.xx.xx.xx.x"},
        {"DnB Roller", false, 5, 0.5f, "x.xx..x.x.xx.x.x"},
        {"Dembow", true, 5, 0.5f, "x..xx.x.x..xx.xx"},
        {"Footwork Stutter", false, 8, 0.5f, "xx.x.xx.xxx."},
        {"Lo-Fi Hop", false, 7, 0.7f, "x.xx.xx.xxx."},
        {"Breakbeat Chop", false, 5, 0.55f, "x..xx.x..x.xx.xx"},
        {"Hyperpop Glitch", false, 6, 0.4f, "xxxx.xxxx.xxx.xx"},
        {"Reggae Skank", true, 4, 0.4f, ".x.x.x.x"},
        {"Industrial Pulse", true, 5, 0.55f, "xxxxxxxxxxxxxxxx"},
        {"Berlin Techno", false, 5, 0.6f, "x..x..x.x..x..x."},
        {"Ambient Bell", true, 3, 1.5f, "x.x..x.x"},
        {"Clave 3:2", true, 5, 0.5f, "x..x..x...x.x..."},
        {"Tresillo", true, 5, 0.6f, "x..x..x.x..x..x."},
        {"Eurodance Bounce", false, 4, 0.55f, ".x.x.x.x"},
        {"Power Gallop", false, 5, 0.8f, "x.xxx.xxx.xxx.xx"},
        {"Amapiano Roll", false, 5, 0.45f, "x..x.x.x..x..x.x"},
        {"Dub Echo", true, 4, 0.4f, ".x.x.x.x.x.x.x.x"},
        {"Funk Strut", true, 5, 0.35f, "x.xx.xx..xx.x.xx"},
        {"Waltz Pulse", true, 3, 0.7f, "xxx"},
        {"Samba Telecoteco", false, 5, 0.5f, "x..xx.x..x.xx.x."},
        {"Drill Slide", false, 7, 0.5f, "x..x.x..x..x"},
        {"Poly 3:4", false, 5, 0.6f, "x..x..x..x.."},
    };
    const auto presets = getFactoryArpPresets();
    // Without equal sizes the loop below would read past the table.
    ASSERT_EQ (presets.size(), std::size (rows));
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& p = presets[i];
        EXPECT_EQ (p.name, rows[i].name) << i;
        EXPECT_EQ (p.chordMode, rows[i].chord) << rows[i].name;
        EXPECT_EQ (p.rateId, rows[i].rateId) << rows[i].name;
        EXPECT_FLOAT_EQ (p.gate, rows[i].gate) << rows[i].name;
        juce::String rhythm;
        for (const auto& s : p.steps)
            rhythm << (s.on ? "x" : ".");
        EXPECT_EQ (rhythm, rows[i].rhythm) << rows[i].name;
    }

    // velocity/length per step, {0, 0} for a rest
    const auto multipliers = [&presets] (const char* name) {
        // Rests are kept in the list, so each position is a step number. A name that matches no
        // pattern gives an empty list, which fails the comparison.
        std::vector<std::pair<float, float>> out;
        for (const auto& p : presets)
            if (p.name == name)
                for (const auto& s : p.steps)
                    out.emplace_back (s.velocity, s.length);
        return out;
    };
    using M = std::vector<std::pair<float, float>>;
    const std::pair<float, float> rest{0.0f, 0.0f};
    // The extra parentheses around M{...} are needed: the preprocessor would take the commas
    // inside the braces as separate macro arguments.
    EXPECT_EQ (multipliers ("Trance Gate"), (M{{1.0f, 1.0f}, {0.8f, 1.0f}, rest, {0.9f, 1.0f}, {0.7f, 1.0f}, rest,
                                                {1.0f, 1.0f}, {0.8f, 1.0f}, rest, {0.9f, 1.0f}, {0.7f, 1.0f}, rest,
                                                {1.0f, 1.0f}, {0.9f, 1.0f}, {0.8f, 1.0f}, {1.1f, 1.0f}}));
    EXPECT_EQ (multipliers ("Garage Shuffle"), (M{{1.0f, 1.2f}, rest, {0.8f, 0.8f}, {1.0f, 1.2f}, rest, {0.7f, 0.8f}}));
    EXPECT_EQ (multipliers ("Dubstep Wobble"), (M{{1.1f, 1.4f}, rest, {0.6f, 0.7f}, {0.85f, 0.9f}, {1.0f, 1.2f},
                                                   {0.7f, 0.7f}, rest, {1.15f, 0.9f}}));
    EXPECT_EQ (multipliers ("Trap Hat Roll"),
               (M{{1.1f, 1.0f}, rest, {0.6f, 0.8f}, {0.65f, 0.7f}, rest, {0.8f, 0.9f}, {0.55f, 0.6f}, {0.6f, 0.6f},
                  {1.0f, 1.0f}, {0.65f, 0.7f}, {0.7f, 0.7f}, {0.65f, 0.6f}, {0.85f, 0.8f}, {0.7f, 0.6f}, {0.7f, 0.5f},
                  {0.6f, 0.4f}}));
    EXPECT_EQ (multipliers ("Waltz Pulse"), (M{{1.1f, 1.1f}, {0.7f, 1.0f}, {0.75f, 1.0f}}));

    // Same names, other order: "Acid Roll" is fifth here but has index 9 in the factory list, so a
    // preset index cannot serve as a groove number.
    const char* const effectOrder[] = {
        "Trance Gate",
        "Trance Pluck",
        "House Stab",
        "Synthwave Pulse",
        "Acid Roll",
        "Psy Roller",
        "Berlin Techno",
        "Power Gallop",
        "Tresillo",
        "Eurodance Bounce",
        "DnB Chop",
        "Garage Shuffle",
        "Big Room Pump",
        "Future Bass Chop",
        "Dubstep Wobble",
        "Hardstyle Hoover",
        "Tech House Groove",
        "Trap Hat Roll",
        "Phonk Swing",
        "DnB Roller",
        "Dembow",
        "Footwork Stutter",
        "Lo-Fi Hop",
        "Breakbeat Chop",
        "Hyperpop Glitch",
        "Reggae Skank",
        "Industrial Pulse",
        "Ambient Bell",
        "Clave 3:2",
        "Amapiano Roll",
        "Dub Echo",
        "Funk Strut",
        "Waltz Pulse",
        "Samba Telecoteco",
        "Drill Slide",
        "Poly 3:4",
    };
    // Groove numbers start at 1, the array at 0.
    for (int g = 1; g <= 36; ++g)
    {
        const auto* groove = arpGrooveTemplate (g);
        ASSERT_NE (groove, nullptr) << g;
        EXPECT_EQ (juce::String (groove->name), effectOrder[g - 1]) << g;
    }
}

TEST (ArpeggiatorPanel, ControlsPublishTheWholeSettingsAndAPatternLoadsItsRateAndGate)
{
    ArpeggiatorPanel panel;
    std::vector<ArpParams> published;
    panel.onParamsChanged = [&] (const ArpParams& p) { published.push_back (p); };
    EXPECT_TRUE (published.empty()) << "nothing during construction";
    // Five plain orders come first, then the factory patterns, which puts "Trance Gate" at item
    // index 5.
    EXPECT_EQ (panel.getPatternBox().getNumItems(), 5 + 36);
    EXPECT_EQ (panel.getPatternBox().getItemText (5), "Trance Gate");
    EXPECT_EQ (panel.getRateBox().getText(), "1/16");

    // Combo ids count from 1, so id 3 is pattern 2, rate id 7 is index 6 and velocity id 2 is mode
    // 1. Each of the five synchronous changes publishes once.
    panel.getPatternBox().setSelectedId (3, juce::sendNotificationSync);
    panel.getRateBox().setSelectedId (7, juce::sendNotificationSync);
    panel.getOctavesSlider().setValue (3.0, juce::sendNotificationSync);
    panel.getGateSlider().setValue (0.5, juce::sendNotificationSync);
    panel.getVelocityBox().setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (published.size(), 5u);
    // In field order: pattern, rate index, octaves, gate, velocity mode, preset. The last change
    // sends the earlier ones along with it.
    EXPECT_EQ (published.back(), (ArpParams{2, 6, 3, 0.5f, 1, -1}));
    EXPECT_TRUE (panel.getVelocityBox().isVisible() && !panel.getVelocityBox().getBounds().isEmpty());

    panel.getPatternBox().setSelectedId (7 + 8, juce::sendNotificationSync); // "Dubstep Wobble"
    // Factory ids start at 7, so 7 + 8 selects preset 8. The pattern index returns to 0, rate id 4
    // becomes index 3 and the gate becomes 0.55, while octaves 3 and velocity mode 1 stay as set
    // above.
    EXPECT_EQ (published.back(), (ArpParams{0, 3, 3, 0.55f, 1, 8}));
    EXPECT_EQ (panel.getInfoLabel().getText(), "Chord mode / 8 steps");
    // The velocity box gives up its area while a factory pattern is chosen, and the info label
    // gets one.
    EXPECT_TRUE (panel.getVelocityBox().getBounds().isEmpty());
    EXPECT_FALSE (panel.getInfoLabel().getBounds().isEmpty());

    int applied = 0, cancelled = 0;
    panel.onApply = [&] { ++applied; };
    panel.onCancel = [&] { ++cancelled; };
    panel.getApplyButton().triggerClick();
    panel.getCancelButton().triggerClick();
    // triggerClick only posts a message, so the loop has to run briefly before the counters can
    // change.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (cancelled, 1);

    // Apply on the left, Cancel on the right, both inside the panel.
    EXPECT_LT (panel.getApplyButton().getRight(), panel.getCancelButton().getX());
    EXPECT_LE (panel.getCancelButton().getBottom(), panel.getHeight() - 10);
    juce::Image shot (juce::Image::RGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (shot);
    panel.paintEntireComponent (g, true);
    juce::PNGImageFormat png;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("arpeggiator_panel.png");
    // createOutputStream would continue an existing file at its end, so the picture of an earlier
    // run is removed first.
    file.deleteFile();
    // If the file cannot be opened the pointer is null and the picture is left out without failing
    // the test.
    if (auto stream = file.createOutputStream())
        png.writeImageToStream (shot, *stream);
}
