#include "shell/ops/PendingInstrumentPrograms.h"

#include "engine/EffectStandIns.h"

#include <gtest/gtest.h>

namespace
{
// An instrument with named programs; the names can be filled in late, as a
// plug-in that loads its bank after it is created does.
class ProgramInstrument : public VirodadTest::FakePluginInstance
{
public:
    explicit ProgramInstrument (juce::StringArray programNames) : names (std::move (programNames)) {}
    int getNumPrograms() override { return names.size(); }
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override
    {
        program = index;
        ++selections;
    }
    const juce::String getProgramName (int index) override { return names[index]; }

    juce::StringArray names;
    int program = 0, selections = 0;
};

struct Rig
{
    std::map<int, juce::AudioPluginInstance*> instruments;
    Virodad::PendingInstrumentPrograms pending;
    std::vector<int> apply()
    {
        return pending.apply ([this] (int t) { return instruments.count (t) != 0 ? instruments[t] : nullptr; });
    }
};
} // namespace

TEST (PendingInstrumentPrograms, NamesAreComparedByTheirLettersAndDigitsOnly)
{
    EXPECT_EQ (Virodad::normalisedProgramName ("Grand Piano (Soft)"), "grandpianosoft");
    EXPECT_EQ (Virodad::normalisedProgramName (" E-Piano 2 "), "epiano2");
    EXPECT_EQ (Virodad::normalisedProgramName ("--"), "");
}

TEST (PendingInstrumentPrograms, ANameMatchWinsOverTheIndexAndTheEntryGoes)
{
    ProgramInstrument keys ({"Init", "Grand Piano", "E-Piano 2", "Organ"});
    Rig rig;
    rig.instruments[3] = &keys;
    rig.pending.queue (3, 0, "e piano-2");
    EXPECT_EQ (rig.apply(), std::vector<int> ({3}));
    EXPECT_EQ (keys.program, 2);
    EXPECT_FALSE (rig.pending.isPending (3));
}

TEST (PendingInstrumentPrograms, IndexesAreUsedWithoutANameOrMatchAndClampedToThePrograms)
{
    struct Case
    {
        int index;
        juce::String name;
        int expected;
        bool stays;
    };
    for (const auto& c : {Case{1, {}, 1, false}, Case{9, {}, 3, false}, Case{-4, {}, 0, false},
                          Case{2, "Harpsichord", 2, true}})
    {
        ProgramInstrument keys ({"Init", "Grand Piano", "E-Piano 2", "Organ"});
        Rig rig;
        rig.instruments[0] = &keys;
        rig.pending.queue (0, c.index, c.name);
        rig.apply();
        EXPECT_EQ (keys.program, c.expected) << c.index << " " << c.name;
        EXPECT_EQ (rig.pending.isPending (0), c.stays) << c.index << " " << c.name;
    }
}

TEST (PendingInstrumentPrograms, AnEntryWaitsForItsInstrumentAndForANameReportedLate)
{
    ProgramInstrument late ({"Program 1", "Program 2"});
    ProgramInstrument none ({});
    Rig rig;
    rig.pending.queue (1, 0, "Strings");
    rig.pending.queue (2, 1, {});
    rig.pending.queue (5, 0, {});
    rig.pending.queue (5, 1, "Bass"); // replaces the older choice of track 5
    EXPECT_EQ (rig.pending.size(), 3u);

    // Track 1's plug-in has not loaded; track 2's has no programs; track 5 has none.
    rig.instruments[2] = &none;
    EXPECT_TRUE (rig.apply().empty());
    EXPECT_EQ (rig.pending.size(), 3u);

    // Loaded, but the bank's names come later: the index is selected meanwhile, the entry stays.
    rig.instruments[1] = &late;
    EXPECT_TRUE (rig.apply().empty());
    EXPECT_TRUE (rig.pending.isPending (1));
    late.names = {"Piano", "STRINGS!"};
    EXPECT_EQ (rig.apply(), std::vector<int> ({1}));
    EXPECT_EQ (late.program, 1);
    EXPECT_TRUE (rig.pending.isPending (2));
    EXPECT_TRUE (rig.pending.isPending (5));
}

// A name the plug-in never reports: the index is selected once, a program the
// user picks while the entry waits is not taken back, and the entry gives up.
TEST (PendingInstrumentPrograms, AnEntryWaitingForANameSelectsItsIndexOnceAndGivesUp)
{
    ProgramInstrument keys ({"Init", "Grand Piano", "E-Piano 2"});
    Rig rig;
    rig.instruments[4] = &keys;
    rig.pending.queue (4, 2, "Harpsichord");
    const juce::uint32 start = 5000;
    EXPECT_TRUE (rig.pending.apply ([&] (int) { return &keys; }, start).empty());
    EXPECT_EQ (keys.program, 2);
    keys.setCurrentProgram (1); // the user's own pick
    const int selections = keys.selections;
    EXPECT_TRUE (rig.pending.apply ([&] (int) { return &keys; }, start + 100).empty());
    EXPECT_EQ (keys.program, 1) << "the waiting entry took the user's program back";
    EXPECT_EQ (keys.selections, selections);
    EXPECT_EQ (rig.pending.apply ([&] (int) { return &keys; }, start + Virodad::PendingInstrumentPrograms::nameWaitMs),
               std::vector<int> ({4}));
    EXPECT_FALSE (rig.pending.isPending (4));
    EXPECT_EQ (keys.program, 1);
}
