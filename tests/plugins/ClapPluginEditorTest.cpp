/*
 * Drives the editor of a CLAP instance against a test plug-in whose GUI behaviour is picked by a
 * mode string in an environment variable. Tests call open() to set the mode and create the
 * instance, then editor() to build its GUI, and read what the plug-in saw through a shared probe.
 * The editor has to go before the instance that made it. Tests that expect an embedded GUI, or a
 * fallback from one, are skipped when DISPLAY is empty.
 */
#include "plugins/ClapTestSupport.h"
#include "plugins/clap/ClapPluginEditor.h"
#include "plugins/clap/ClapPluginInstance.h"
#include "support/CapturingLogger.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace Virodad::Clap;

namespace
{
struct EditorFixture : ::testing::Test
{
    juce::File file = VirodadTest::testClapFile ("VirodadTestClap");
    // Built from the same file that open() loads, so its fields reflect calls made on that
    // plug-in.
    VirodadTest::ProbeHandle probe{file};
    std::unique_ptr<ClapPluginInstance> gain;

    void open (const char* mode)
    {
        // Set before the instance exists, so the mode is in place whenever the plug-in reads it.
        setenv ("VIRODAD_TEST_CLAP_GUI", mode, 1);
        // The probe outlives a single instance, so a size left by an earlier open() in the same
        // test would carry over. The call counters are not reset here, which is why tests compare
        // them with a value saved beforehand.
        probe->guiWidth = probe->guiHeight = 0;
        juce::String error;
        gain = createClapInstance (EntryLibrary::open (file, error), "org.virodad.test.gain", 48000.0, 64, error);
        ASSERT_NE (gain, nullptr) << error;
    }

    std::unique_ptr<ClapPluginEditor> editor()
    {
        std::unique_ptr<juce::AudioProcessorEditor> made (gain->createEditor());
        auto* clap = dynamic_cast<ClapPluginEditor*> (made.get());
        EXPECT_NE (clap, nullptr);
        // The cast pointer refers to the same object, so the base-class owner lets go before the
        // returned one takes over; otherwise it would be deleted twice.
        made.release();
        return std::unique_ptr<ClapPluginEditor> (clap);
    }

    static bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

    // Also called by hand between modes inside one test. Running it again is harmless, as both
    // steps accept an already empty state.
    void TearDown() override
    {
        gain.reset();
        unsetenv ("VIRODAD_TEST_CLAP_GUI");
    }
};
} // namespace

TEST_F (EditorFixture, AFloatingOnlyGuiShowsItsOwnWindow)
{
    open ("floating");
    ASSERT_TRUE (gain->hasEditor());
    auto e = editor();
    EXPECT_TRUE (e->isFloating());
    EXPECT_TRUE (probe->guiLastCreateFloating);
    EXPECT_STREQ (probe->guiTitle, "Test Gain");
    EXPECT_EQ (e->getWidth(), 320);
    EXPECT_EQ (e->getHeight(), 120);
    EXPECT_EQ (e->getMessageText(), "Test Gain\nis showing its own window.");
    EXPECT_EQ (e->negotiateEditorSize (900, 700), std::make_pair (320, 120)); // a host cannot resize it
    const int destroys = probe->guiDestroys;
    e.reset();
    EXPECT_EQ (probe->guiDestroys, destroys + 1);
}

TEST_F (EditorFixture, AGuiThatCannotBeCreatedPaintsWhy)
{
    open ("create-fails");
    auto e = editor();
    EXPECT_FALSE (e->hasGui());
    EXPECT_EQ (e->getMessageText(), "Test Gain\nhas no editor this host can open.");
}

TEST_F (EditorFixture, AnEmbeddedGuiTakesThePluginsSize)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display (the tests run under xvfb-run)";
    open ("embedded");
    // Must exist before editor(), because the contract line is logged while the GUI opens.
    VirodadTest::CapturingLogger log;
    const int scaleCalls = probe->guiScaleCalls;
    auto e = editor();
    ASSERT_TRUE (e->isEmbedded());
    EXPECT_NE (probe->guiParent, 0u);
    EXPECT_FALSE (probe->guiLastCreateFloating);
    EXPECT_EQ (e->getWidth(), 600);
    EXPECT_EQ (e->getHeight(), 400);
    EXPECT_EQ (probe->guiScaleCalls, scaleCalls + 1);
    EXPECT_DOUBLE_EQ (probe->guiLastScale, 1.0);
    EXPECT_TRUE (e->isGuiResizable());
    EXPECT_EQ (log.linesContaining ("[CLAP][gui] Test Gain resize contract: can_resize=yes adjust_size=yes set_size=yes "
                                    "hints=h1 v1 aspect=free")
                   .size(),
               1);

    // The host window's corner drag is negotiated with the plug-in; its lower limit wins.
    EXPECT_EQ (e->negotiateEditorSize (700, 500), std::make_pair (700, 500));
    // 100x50 is below the plug-in's minimum, so the answer is 200x100, and the probe confirms that
    // the limited width, not 100, was sent on.
    EXPECT_EQ (e->negotiateEditorSize (100, 50), std::make_pair (200, 100));
    EXPECT_EQ (probe->guiLastSetWidth, 200u);

    // A resize the plug-in asks for reaches the editor on the message thread.
    gain->guiResizeHandler (640, 480);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return e->getWidth() == 640; }));
    EXPECT_EQ (e->getHeight(), 480);
}

TEST_F (EditorFixture, FallbacksWhenThePluginWillNotCooperate)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display (the tests run under xvfb-run)";
    {
        open ("refuse-parent");
        const int creates = probe->guiCreates, destroys = probe->guiDestroys;
        auto e = editor();
        EXPECT_TRUE (e->isFloating());
        EXPECT_FALSE (e->isGuiResizable());
        // Two creates, one destroy: the embedded GUI is made, refused its parent and destroyed,
        // then a floating one is made and is still open here.
        EXPECT_EQ (probe->guiCreates, creates + 2);
        EXPECT_EQ (probe->guiDestroys, destroys + 1);
        e.reset();
        TearDown();
    }
    struct Case
    {
        const char* mode;
        const char* line;
    };
    for (const auto& c : {Case{"no-set-size", "can_resize is true but the plugin exposes no set_size - treating the GUI as fixed size"},
                          Case{"locked-hints", "can_resize is true but its resize hints lock both axes - treating the GUI as fixed size"}})
    {
        open (c.mode);
        VirodadTest::CapturingLogger log;
        auto e = editor();
        EXPECT_TRUE (e->isEmbedded()) << c.mode;
        EXPECT_FALSE (e->isGuiResizable()) << c.mode;
        EXPECT_EQ (log.linesContaining (c.line).size(), 1) << c.mode;
        // Still embedded but fixed, so a 900x900 request returns the current size.
        EXPECT_EQ (e->negotiateEditorSize (900, 900), std::make_pair (e->getWidth(), e->getHeight()));
        e.reset();
        TearDown();
    }
}

TEST_F (EditorFixture, AspectHintsShapeTheProposal)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display (the tests run under xvfb-run)";
    open ("aspect");
    auto e = editor();
    ASSERT_TRUE (e->isGuiResizable());
    // The return value is not needed; the probe shows what reached the plug-in. Width is kept and
    // height follows a 16:9 ratio: 800 * 9 / 16 = 450.
    e->negotiateEditorSize (800, 800);
    EXPECT_EQ (probe->guiLastSetWidth, 800u);
    EXPECT_EQ (probe->guiLastSetHeight, 450u);
}
