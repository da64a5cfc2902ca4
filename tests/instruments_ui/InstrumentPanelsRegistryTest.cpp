#include "instrumentpanels/common/InstrumentPanels.h"

#include "instruments/InternalInstrumentRegistry.h"
#include "support/TemporaryHome.h"
#include "theme/ThemePalette.h"
#include "widgets/InstrumentPanelBase.h"

#include <gtest/gtest.h>

// Every built-in instrument with a panel: the rack finds it by registry id,
// and the panel binds the engine the instrument registry makes for that id.
TEST (InstrumentPanelsRegistry, EveryPanelIsFoundAndBindsItsOwnEngine)
{
    VirodadTest::TemporaryHome home; // panels may write their factory presets
    ThemePalette::resetToDefaultsForTesting();
    registerAllInternalInstruments();
    registerInstrumentPanels();
    registerInstrumentPanels(); // repeated calls change nothing
    const char* ids[] = {"zezar-ezozo", "durediv", "ambient", "water", "robot", "vocoder", "slicer", "drums", "piano", "orchestra"};
    for (const char* id : ids)
    {
        const auto* entry = Virodad::InstrumentPanelRegistry::instance().find (id);
        ASSERT_NE (entry, nullptr) << id;
        EXPECT_GT (entry->width, 0);
        auto panel = entry->make();
        ASSERT_NE (panel, nullptr) << id;
        auto engine = InternalInstrumentRegistry::instance().create (id);
        ASSERT_NE (engine, nullptr) << id;
        panel->bindProcessor (engine.get());
        EXPECT_EQ (panel->getBoundProcessor(), engine.get()) << id;
        panel->refreshFromEngine();
        panel->bindProcessor (nullptr);
        EXPECT_EQ (panel->getBoundProcessor(), nullptr) << id;
    }
}
