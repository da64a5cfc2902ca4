/*
 * Checks the process-wide table that maps instrument ids to names, panel data and factories.
 * Registration fills the table and decides whether the instruments that need sample files are
 * offered; listing shows the offered ones, while creation works by id for any registered entry.
 * Since the table is shared by all tests in the process, each test registers again before relying
 * on its contents, and a test that changes availability restores it. The last test covers the
 * table's destruction at process exit.
 */
#include "support/CapturingLogger.h"
#include "support/MessagePump.h"

#include "SfzTestFiles.h"

#include "instruments/InternalInstrumentRegistry.h"
#include "platform/InstallPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

TEST (InternalInstrumentRegistryTest, ListsAndCreatesEveryBuiltInInstrument)
{
    registerAllInternalInstruments();
    registerAllInternalInstruments(); // replaces every entry with an equal one
    auto& registry = InternalInstrumentRegistry::instance();
    // Registering twice still gives 15 entries, because an id replaces its earlier entry instead
    // of adding a second one.
    EXPECT_EQ (registry.size(), 15u);

    // no sample sets are installed here: piano and drums are not offered
    const auto list = registry.listAvailable();
    // The size counts every entry, the list only the available ones: 15 less piano and drums is
    // 13.
    ASSERT_EQ (list.size(), 13u);
    EXPECT_EQ (list[0].first, "ambient");
    EXPECT_EQ (list[1].first, "analogdrums");
    EXPECT_EQ (list.back().first, "zezar-ezozo");
    for (auto& [id, text] : list)
        EXPECT_TRUE (id != "piano" && id != "drums");

    // The plain name and the display name are separate fields. An id that is not registered serves
    // as its own name, and creating it gives null.
    EXPECT_EQ (registry.nameForId ("orchestra"), "Orchestra");
    EXPECT_EQ (registry.find ("orchestra")->second.displayName, "Orchestra (SFZ)");
    EXPECT_EQ (registry.find ("orchestra")->second.panelHeight, 700);
    EXPECT_EQ (registry.find ("zezar-ezozo")->second.tag, "verezureviv");
    EXPECT_EQ (registry.find ("piano")->second.panelHeight, 330);
    EXPECT_EQ (registry.find ("drums")->second.category, "Drums");
    EXPECT_EQ (registry.nameForId ("unknown-id"), "unknown-id");
    EXPECT_EQ (registry.create ("unknown-id"), nullptr);

    auto a = registry.create ("sub");
    auto b = registry.create ("sub");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    // Every create call builds a new instance, so two engines of one kind never share state
    // through the registry.
    EXPECT_NE (a->getInstanceSerial(), b->getInstanceSerial());
    EXPECT_EQ (a->getName(), "Sub");
    auto piano = registry.create ("piano"); // unavailable, still created; it reports the missing file when it loads
    ASSERT_NE (piano, nullptr);
    EXPECT_EQ (piano->getName(), "Piano");
    auto orchestra = registry.create ("orchestra");
    ASSERT_NE (orchestra, nullptr);
    EXPECT_EQ (orchestra->getName(), "Orchestra");
    for (auto [id, name] : {std::pair {"water", "Water"}, std::pair {"durediv", "DU Rediv"}, std::pair {"slicer", "Slicer"},
                                std::pair {"zezar-ezozo", "Verezureviv"}, std::pair {"ambient", "Ambient"}})
    {
        auto engine = registry.create (id);
        ASSERT_NE (engine, nullptr) << id;
        EXPECT_EQ (engine->getName(), name);
    }
    EXPECT_EQ (registry.find ("durediv")->second.panelHeight, 540);
}

TEST (InternalInstrumentRegistryTest, EveryRegisteredInstrumentCreatesItsEngine)
{
    registerAllInternalInstruments();
    // Installed before the engines are created, so that a failure message from any factory is
    // captured.
    VirodadTest::CapturingLogger log;
    for (const auto& [id, text] : InternalInstrumentRegistry::instance().listAvailable())
        EXPECT_NE (InternalInstrumentRegistry::instance().create (id), nullptr) << id;
    EXPECT_TRUE (log.linesContaining ("[Instruments] Cannot create instrument").isEmpty());
}

TEST (InternalInstrumentRegistryTest, InstalledSampleSetsMakePianoAndDrumsAvailable)
{
    VirodadTest::SfzFolder install;
    // The sample named in the region is not written; the presence of the .sfz file is enough for
    // the instrument to be listed.
    install.writeText ("Resources/piano/SalamanderGrandPianoV3_44k.sfz", "<region> sample=x.wav\n");
    install.writeText ("Resources/drums/salamander_drums.sfz", "<region> sample=x.wav\n");
    Virodad::Platform::setInstallPathSetting (install.root.getFullPathName());
    registerAllInternalInstruments();
    // Availability is settled during registration. The setting can be cleared here and the list
    // below still has 15 entries.
    Virodad::Platform::setInstallPathSetting ({});
    const auto list = InternalInstrumentRegistry::instance().listAvailable();
    EXPECT_EQ (list.size(), 15u);
    const auto piano = std::find_if (list.begin(), list.end(), [] (auto& e) { return e.first == "piano"; });
    ASSERT_NE (piano, list.end());
    EXPECT_EQ (piano->second, "Salamander Piano");
    // Without this the shared registry would keep offering piano and drums, and tests expecting 13
    // entries would fail if run later.
    registerAllInternalInstruments(); // back to this machine's installation
    EXPECT_EQ (InternalInstrumentRegistry::instance().listAvailable().size(), 13u);
}

TEST (InternalInstrumentRegistryTest, AMissingSampleSetIsLoggedWithThePlacesTried)
{
    // The logger must exist before registration, because the search for the sample files and its
    // messages happen there.
    VirodadTest::CapturingLogger log;
    registerAllInternalInstruments(); // no sample sets are installed here
    for (const auto* line : {"[Piano] SFZ not found: 'SalamanderGrandPianoV3_44k.sfz'",
                             "[Drums] SFZ not found: 'salamander_drums.sfz'"})
    {
        const auto found = log.linesContaining (line);
        ASSERT_EQ (found.size(), 1) << line;
        EXPECT_TRUE (found[0].contains ("Tried:")) << found[0];
    }
}

// The registry goes with the process: its entries (and what their factories
// hold) are destroyed when the program exits.
TEST (InternalInstrumentRegistryDeathTest, IsDestroyedAtProgramExit)
{
    struct Witness
    {
        ~Witness() { std::fputs ("registry entry released\n", stderr); }
    };
    // The statement runs in a child process, so neither the extra entry nor the exit reaches the
    // other tests. The child must end with code 0 and its stderr must contain the witness's
    // message.
    EXPECT_EXIT (
        {
            auto witness = std::make_shared<Witness>();
            InternalInstrumentRegistry::instance().add (
                {"exit_witness", "Witness", {}, "Other", {}, false, 0, [witness] { return nullptr; }});
            witness.reset();
            std::exit (0);
        },
        ::testing::ExitedWithCode (0), "registry entry released");
}
