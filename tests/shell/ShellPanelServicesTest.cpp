// What the arrangement, the mixers, the inputs panel and the beats editor
// get from the shell: collaboration answers outside a session, a track's
// instrument, the mixers' track-kind filter through the bar's real button,
// the master meter choice, the open device's per-input entries and the
// drums pattern helper's one undo step.

#include "app/audio/TestAudioDevice.h"
#include "shell/ShellTabStrip.h"
#include "app/settings/SettingsFile.h"
#include "browser/BrowserPanel.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/visual/VisualMixerPanel.h"
#include "shell/ShellMixer.h"
#include "shell/ops/OpsShellFixture.h"
#include "store/actions/ClipActions.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using ShellPanelServices = VirodadTest::OpsShellFixture;

juce::String savedAttribute (const char* key)
{
    const auto xml = juce::parseXML (Virodad::settingsFile());
    return xml != nullptr ? xml->getStringAttribute (key, "(none)") : juce::String ("(no file)");
}

TEST_F (ShellPanelServices, WithoutACollaborationSessionEveryScopeIsEditableAndUnlocked)
{
    for (const auto* scope : {"content/5", "track/abc", ""})
    {
        EXPECT_TRUE (shell->checkCollabEditScope (scope)) << scope;
        EXPECT_EQ (shell->getResourceLockState (scope), -1) << scope;
        shell->requestResourceLock (scope, true);
        shell->requestResourceLock (scope, false);
        EXPECT_EQ (shell->getResourceLockState (scope), -1) << "requests do nothing";
    }
}

TEST_F (ShellPanelServices, ATracksInstrumentIdIsEmptyOutsideTheSlotsAndWithoutAnInstrument)
{
    const int audio = addTrack (VirodadStore::TrackState::Type::Audio);
    for (const int index : {-1, 128, 200, audio, audio + 1})
        EXPECT_EQ (shell->getTrackInstrumentId (index), "") << index;
    engine.getTrack (audio)->builtInInstrumentId = "sampler"; // as a sampler's load leaves it
    EXPECT_EQ (shell->getTrackInstrumentId (audio), "sampler");
}

// Both master meters' choices arrive as the mixers' mode and are stored by name.
TEST_F (ShellPanelServices, TheMasterMeterChoiceIsStoredByName)
{
    auto& mixer = shell->getMixer();
    const struct
    {
        int mode;
        const char* stored;
    } cases[] = {{2, "VU"}, {1, "RMS"}, {0, "LUFS"}, {7, "LUFS"}};
    for (auto* meter : {&mixer.getPanel().getLoudnessMeter(), &mixer.getVisualMixer().getLoudnessMeter()})
        for (const auto& c : cases)
        {
            ASSERT_TRUE (meter->onModeChanged);
            meter->onModeChanged (c.mode);
            EXPECT_EQ (shell->settingsValues().masterMeterMode, c.stored) << c.mode;
            EXPECT_EQ (savedAttribute ("masterMeterMode"), c.stored) << c.mode;
        }
    mixer.getVisualMixer().getLoudnessMeter().onModeChanged (2);
    EXPECT_EQ (mixer.getPanel().getLoudnessMeter().getMode(), 2) << "the other mixer follows";
}

TEST_F (ShellPanelServices, ShowingTheMasterInTheRackSetsTheRackMasterFlag)
{
    shell->setRackShowsMaster (false);
    shell->showMasterInRack();
    EXPECT_TRUE (shell->rackPresenterFlag());
}

TEST_F (ShellPanelServices, WithoutAnAudioDeviceTheInputSettersDoNothing)
{
    const auto before = Virodad::settingsFile().getLastModificationTime();
    shell->setAudioInputChannelLabel ("In 1", "Vox");
    shell->setAudioInputChannelColour ("In 1", 0xff112233u);
    EXPECT_TRUE (shell->settingsValues().inputChannels.empty());
    EXPECT_EQ (shell->getInputDisplayName ("In 1"), "");
    EXPECT_EQ (Virodad::settingsFile().getLastModificationTime(), before);
}

// The open test card's entries: named, coloured, a colour cleared drops an
// entry with nothing else in it from the file, and a reset forgets them all
// for this card only.
TEST_F (ShellPanelServices, TheInputSettersKeepEntriesOfTheOpenDevice)
{
    auto bus = std::make_shared<Virodad::TestHostIo::AudioBus>();
    openTestSoundCard (bus);
    if (HasFatalFailure())
        return;

    auto& kept = shell->settingsValues().inputChannels;
    kept.push_back ({"Other Card", "In 1", "Keys", 0.0, 0});
    shell->setAudioInputChannelLabel ("In 1", "Vox");
    shell->setAudioInputChannelColour ("In 2", 0xff20c040u);
    EXPECT_EQ (shell->getInputDisplayName ("In 1"), "Vox");
    EXPECT_EQ (shell->getAudioInputChannelColour ("In 2"), 0xff20c040u);
    EXPECT_EQ (kept.size(), 3u);
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains ("Vox"));
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains ("In 2"));

    shell->setAudioInputChannelColour ("In 2", 0);
    EXPECT_EQ (kept.size(), 2u) << "an entry left empty is removed";
    EXPECT_FALSE (Virodad::settingsFile().loadFileAsString().contains ("In 2"));

    shell->resetAudioInputChannels();
    ASSERT_EQ (kept.size(), 1u);
    EXPECT_EQ (kept.front().device, "Other Card");
    EXPECT_EQ (shell->getInputDisplayName ("In 1"), "");
    EXPECT_FALSE (Virodad::settingsFile().loadFileAsString().contains ("Vox"));
}

// A star toggled from any picker is the browser's, saved with the settings; an empty key changes nothing.
TEST_F (ShellPanelServices, ABrowserStarIsToggledAndSavedAndAnEmptyKeyIsIgnored)
{
    const juce::String key ("instrument:internal:Sampler");
    shell->toggleBrowserStar (key);
    EXPECT_TRUE (shell->isFavourite (key));
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains (key));
    const auto starred = shell->getBrowserPanel().getStarredKeys();
    shell->toggleBrowserStar ({});
    EXPECT_EQ (shell->getBrowserPanel().getStarredKeys(), starred);
    shell->toggleBrowserStar (key);
    EXPECT_FALSE (shell->isFavourite (key));
    EXPECT_FALSE (Virodad::settingsFile().loadFileAsString().contains (key));
}

// The beats editor's labelled pattern (a row operation or a generated
// pattern) reaches the store as one undo step under its label; a track
// that is not known, or a state that is no object, writes the pattern alone.
TEST_F (ShellPanelServices, TheDrumsPatternHelperMakesOneUndoStepUnderItsLabel)
{
    const int drums = addTrack (VirodadStore::TrackState::Type::Drums);
    auto& store = shell->getStore();
    VirodadStore::CreateContentAction clip;
    clip.trackIndex = drums;
    clip.type = 3;
    clip.lengthBeats = 4.0;
    clip.name = "Beat";
    clip.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    store.dispatch (clip);
    juce::int64 id = 0;
    for (const auto& [contentId, content] : store.getState().contents)
        if (content.name == "Beat")
            id = contentId;
    ASSERT_NE (id, 0);

    auto kit = juce::JSON::parse (R"({"kit": "Studio", "volume": 0.5})");
    const auto undoBefore = store.getUndoCount();
    AppShell::applyDrumsPatternInTransaction (store, "Generate drums pattern", drums, kit, id, 16, "x...|..x.", "1|1",
                                              "0|0");
    EXPECT_EQ (store.getUndoCount(), undoBefore + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Generate drums pattern");
    const auto* content = store.getState().findContent (id);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->beatsGridData, "x...|..x.");
    EXPECT_EQ (content->beatsNumSteps, 16);
    EXPECT_EQ (juce::JSON::toString (store.getState().tracks[(size_t) drums].beatsEngineState, true),
               juce::JSON::toString (kit, true));

    for (const auto& [track, state] : {std::pair<int, juce::var> (-1, kit), std::pair<int, juce::var> (drums, "text")})
    {
        AppShell::applyDrumsPatternInTransaction (store, "Clear row", track, state, id, 8, "....|....", "1|1", "0|0");
        EXPECT_EQ (store.getUndoLabels()[0], "Clear row");
        EXPECT_EQ (store.getState().findContent (id)->beatsNumSteps, 8);
        EXPECT_TRUE (store.getState().tracks[(size_t) drums].beatsEngineState.isObject()) << "the engine state stays";
    }
    for (int i = 0; i < 5 && store.getUndoLabels()[0] != "Generate drums pattern"; ++i)
        store.dispatch (VirodadStore::UndoAction{});
    ASSERT_EQ (store.getUndoLabels()[0], "Generate drums pattern");
    store.dispatch (VirodadStore::UndoAction{});
    ASSERT_NE (store.getState().findContent (id), nullptr);
    EXPECT_EQ (store.getState().findContent (id)->beatsNumSteps, 32) << "the step undoes whole";
    EXPECT_FALSE (store.getState().tracks[(size_t) drums].beatsEngineState.isObject());
}

// The bar's filter button, clicked on the Mixer tab of a shown window: the
// menu lists the four kinds ticked, a pick hides one, and the filter's
// picture turns brighter while a kind is hidden.
class MixerFilterMenu : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override { openShellWindow (1400, 1000); }

    static juce::Component* findMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && juce::String (typeid (*c).name()).contains ("MenuWindow"))
                return c;
        return nullptr;
    }
};

TEST_F (MixerFilterMenu, TheBarsFilterButtonHidesATrackKindInTheMixers)
{
    auto& bottom = shell->getBottomTabs();
    if (!shell->isBottomPanelVisible())
        shell->toggleBottomPanelVisible();
    bottom.setCurrentTabIndex (bottom.indexOfTab ("Mixer"));
    shell->resized();
    juce::ImageButton* found = nullptr;
    for (auto* child : shell->getChildren())
        if (auto* b = dynamic_cast<juce::ImageButton*> (child); b != nullptr && b->getTooltip() == "Filter visible track types")
            found = b;
    ASSERT_NE (found, nullptr);
    auto& filter = *found;
    ASSERT_TRUE (filter.isVisible());
    ASSERT_TRUE (filter.getNormalImage().isValid());
    const auto opacity = [&]
    {
        const auto snapshot = filter.createComponentSnapshot (filter.getLocalBounds(), false);
        int most = 0;
        for (int y = 0; y < snapshot.getHeight(); ++y)
            for (int x = 0; x < snapshot.getWidth(); ++x)
                most = juce::jmax (most, (int) snapshot.getPixelAt (x, y).getAlpha());
        return most;
    };
    const int allShown = opacity();

    const auto centre = filter.getLocalBounds().getCentre().toFloat();
    auto& c = static_cast<juce::Component&> (filter);
    c.mouseDown (VirodadTest::mouseEventOn (filter, centre, juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (VirodadTest::mouseEventOn (filter, centre));
    ASSERT_TRUE (pumpMessagesUntil ([] { return findMenuWindow() != nullptr; }, 3000));
    auto* menu = findMenuWindow();
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().project.mixerTrackTypeFilter != 15; }, 3000));
    EXPECT_EQ (shell->getStore().getState().project.mixerTrackTypeFilter, 14) << "Instrument hidden";
    EXPECT_GT (opacity(), allShown);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shell->getMixer().getPanel().trackTypeFilter == 14; }, 2000));
}
} // namespace

namespace
{
// The bottom pages sit in clip wrappers: a short bottom area clips a page
// at its minimum height instead of squeezing it, and only the shown page
// (or one in its own window) is visible, so hidden pages' clocks rest.
TEST_F (ShellPanelServices, BottomPagesKeepTheirMinimumHeightAndOnlyTheShownOneIsVisible)
{
    shell->setSize (800, 600);
    if (!shell->isBottomPanelVisible())
        shell->toggleBottomPanelVisible();
    auto& bottom = shell->getBottomTabs();
    auto& mixerPanel = shell->getMixer().getPanel();
    auto& inputs = shell->getMixer().getInputsPanel();
    bottom.setCurrentTabIndex (bottom.indexOfTab ("Mixer"));
    shell->resized();
    auto* wrapper = mixerPanel.getParentComponent();
    ASSERT_NE (wrapper, nullptr);
    ASSERT_LT (wrapper->getHeight(), 438) << "a bottom area shorter than the mixer's minimum";
    EXPECT_EQ (mixerPanel.getBounds(), juce::Rectangle<int> (0, 0, wrapper->getWidth(), 438));
    EXPECT_TRUE (mixerPanel.isVisible());
    EXPECT_FALSE (inputs.isVisible());

    bottom.setCurrentTabIndex (bottom.indexOfTab ("Inputs"));
    EXPECT_FALSE (mixerPanel.isVisible());
    EXPECT_TRUE (inputs.isVisible());

    ASSERT_TRUE (shell->popOutBottomTab ("Mixer"));
    EXPECT_TRUE (mixerPanel.isVisible()) << "shown in its own window";
    EXPECT_TRUE (shell->dockPoppedOutTab ("Mixer"));
    EXPECT_EQ (mixerPanel.isVisible(), bottom.getCurrentTabName() == "Mixer");
}
} // namespace

namespace
{
// A kind hidden while the filter menu is open stays hidden when another kind
// is picked: the pick flips one bit of the mixers' mask as it is then.
TEST_F (MixerFilterMenu, APickFlipsOneKindOfTheMaskAsItIsWhenPicked)
{
    auto& bottom = shell->getBottomTabs();
    if (!shell->isBottomPanelVisible())
        shell->toggleBottomPanelVisible();
    bottom.setCurrentTabIndex (bottom.indexOfTab ("Mixer"));
    shell->resized();
    juce::ImageButton* filter = nullptr;
    for (auto* child : shell->getChildren())
        if (auto* b = dynamic_cast<juce::ImageButton*> (child); b != nullptr && b->getTooltip() == "Filter visible track types")
            filter = b;
    ASSERT_NE (filter, nullptr);
    const auto centre = filter->getLocalBounds().getCentre().toFloat();
    auto& c = static_cast<juce::Component&> (*filter);
    c.mouseDown (VirodadTest::mouseEventOn (*filter, centre, juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (VirodadTest::mouseEventOn (*filter, centre));
    ASSERT_TRUE (pumpMessagesUntil ([] { return findMenuWindow() != nullptr; }, 3000));

    // Bus hidden from elsewhere (a remote client, the other mixer) while the menu is open.
    VirodadStore::SetMixerTrackTypeFilterAction hideBus;
    hideBus.filterMask = 7;
    hideBus.undo = VirodadStore::makeActionUndoInfo ("Set mixer track type filter", false, false);
    shell->getStore().dispatch (hideBus);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getMixer().getPanel().trackTypeFilter == 7; }, 2000));

    auto* menu = findMenuWindow();
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); // "Instrument"
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().project.mixerTrackTypeFilter != 7; }, 3000));
    EXPECT_EQ (shell->getStore().getState().project.mixerTrackTypeFilter, 6) << "instrument hidden, bus still hidden";
    EXPECT_EQ (shell->getStore().getUndoCount(), 0u);
}
} // namespace
