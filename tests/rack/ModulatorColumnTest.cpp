/*
 * Checks the modulator strip and the settings columns it opens, from pure geometry up to painting
 * and mouse handling. Most tests build a StripHost, open a slot with a kind, find a control by
 * name, change it with a synchronous notification and then read the slot's record. The waveform
 * picker opens in a desktop call-out, so its tests need a host on the desktop and must pump
 * messages. Theme palette and default look-and-feel are shared by the process: a test that
 * installs its own look clears it before that object is destroyed.
 */
#include "rack/ModulatorDrag.h"
#include "rack/ModulatorSlotColumnLayout.h"
#include "rack/ModulatorSlotWidgets.h"
#include "rack/ModulatorStripGeometry.h"
#include "rack/RackModulatorPanelController.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedKnob.h"
#include "widgets/WaveformPickerPopup.h"
#include "widgets/WaveformSelectorBar.h"

#include <gtest/gtest.h>

using namespace RackSlotStyle;

namespace
{
// Built from the source folder set at compile time, so the result doesn't depend on the working
// directory.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/rack/golden");
}

// A device panel hosting the strip the way the rack's slot hosts do.
struct StripHost : juce::Component
{
    RackModulatorPanelController strip{this};
    MappedKnob drive;
    StripHost()
    {
        // This already calls resized(), before the strip is expanded, so open() has to lay out
        // again.
        setSize (420, 300);
        setVisible (true);
        // The id by which a connection names this knob as its target.
        drive.modulationParameterId = "drive";
        drive.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        drive.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 14);
        addAndMakeVisible (drive);
        strip.setExpanded (true);
    }
    void resized() override
    {
        strip.layoutSlots (getLocalBounds(), 0);
        // The knob sits 20 px to the right of the modulator area, so the two don't overlap.
        drive.setBounds (strip.getModulatorAreaWidth (getHeight()) + 20, 40, 60, 60);
    }
    void paint (juce::Graphics& g) override { Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 4.0f); }
    // Drawn after the child components, so the strip's own painting lies on top of them.
    void paintOverChildren (juce::Graphics& g) override { strip.paintStrip (g, getLocalBounds(), 0); }
    void open (int slot, int kind)
    {
        // A kind change doesn't alter the host's size, so JUCE would not call resized() by itself.
        // The explicit call lays the column out for the new kind.
        strip.applyKindChoice (slot, kind);
        resized();
    }
    // A control that doesn't exist counts as not shown. isVisible reads the component's own flag,
    // so this also works for a host that is not on the desktop.
    bool shows (int slot, const char* name) const
    {
        auto* c = strip.findSlotControl (slot, name);
        return c != nullptr && c->isVisible();
    }
};
} // namespace

TEST (ModulatorColumnLayout, StepEditorHeightByColumnHeightAndSync)
{
    struct Case
    {
        int height;
        bool sync;
        int editor;
    };
    // 300 px keeps 193 below the fixed rows: 193 - 154 with Sync on, 8 less without; 250 gets the minimum.
    for (const auto& c : {Case{300, true, 39}, Case{300, false, 31}, Case{250, true, 24}, Case{600, true, 90}})
    {
        // At 600 px the same sum gives 493 - 154 = 339, but 90 is expected: the step editor has an
        // upper limit as well as the minimum of 24.
        const auto layout =
            Virodad::Rack::layOutModulatorColumn ({{42, 6, 216, c.height}, StepSequencer, c.sync, false, false});
        EXPECT_EQ (layout.at ("steps").getHeight(), c.editor) << c.height << " " << c.sync;
        // The remove button hangs from the column's bottom, not from the rows above it. With a top
        // of 6 and a height of 300 it ends at 304, 2 px inside.
        EXPECT_EQ (layout.at ("remove").getBottom(), 6 + c.height - 2);
    }
    // With the last flag set, the count field takes 18 px beside the target button, which ends 2
    // px before it.
    const auto withCount = Virodad::Rack::layOutModulatorColumn ({{42, 6, 96, 290}, Oscillator, true, false, true});
    EXPECT_EQ (withCount.at ("count").getWidth(), 18);
    EXPECT_EQ (withCount.at ("target").getRight(), withCount.at ("count").getX() - 2);
}

TEST (ModulatorColumn, VisibilityFollowsKindSyncAndSource)
{
    StripHost host;
    host.open (0, Oscillator);
    EXPECT_TRUE (host.shows (0, "division"));
    EXPECT_FALSE (host.shows (0, "rate"));
    EXPECT_TRUE (host.shows (0, "waveform"));
    host.strip.findSlotControl (0, "sync")->setVisible (true);
    // The synchronous notification runs the handler before returning, so the record and the
    // visible controls can be checked at once.
    dynamic_cast<juce::Button*> (host.strip.findSlotControl (0, "sync"))
        ->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (host.strip.getSlots()[0].tempoSync);
    EXPECT_TRUE (host.shows (0, "rate"));
    EXPECT_FALSE (host.shows (0, "division"));

    host.open (1, MidiController);
    // Opening slot 1 hides slot 0's controls.
    EXPECT_FALSE (host.shows (0, "waveform"));
    EXPECT_FALSE (host.shows (1, "cc"));
    // Combo box ids start at 1, since JUCE uses 0 for no selection; id 8 therefore stands for
    // source 7, the one that needs a controller number.
    dynamic_cast<juce::ComboBox*> (host.strip.findSlotControl (1, "source"))
        ->setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (host.strip.getSlots()[1].midiSource, 7);
    EXPECT_TRUE (host.shows (1, "cc"));
}

TEST (ModulatorColumn, ADisabledSlotReadsEnableAndDimsAllButEnableAndRemove)
{
    StripHost host;
    host.open (2, Envelope);
    auto* disable = dynamic_cast<juce::Button*> (host.strip.findSlotControl (2, "disable"));
    // Runs the handler directly, where triggerClick would post a message. The layout that follows
    // brings the column in line with the record.
    disable->onClick();
    host.resized();
    EXPECT_TRUE (host.strip.getSlots()[2].disabled);
    EXPECT_EQ (disable->getButtonText(), "Enable");
    // JUCE stores a component's alpha in 8 bits: 0.35 becomes 89 / 255, about 0.349, hence the
    // tolerance.
    EXPECT_NEAR (host.strip.findSlotControl (2, "attack")->getAlpha(), 0.35f, 0.005f);
    EXPECT_FALSE (host.strip.findSlotControl (2, "attack")->isEnabled());
    // Remove and Enable stay usable, so a disabled slot can still be deleted or switched back on.
    EXPECT_FLOAT_EQ (host.strip.findSlotControl (2, "remove")->getAlpha(), 1.0f);
    EXPECT_TRUE (disable->isEnabled());
}

TEST (ModulatorColumn, LearnBindsTheNextControllerMove)
{
    StripHost host;
    ModulatorEngine engine;
    host.strip.setModulationHost (&engine);
    host.open (0, MidiController);
    struct Case
    {
        int controller, channel, kind, source, cc;
    };
    // Each event gets a higher number, which tells a new event from the one still stored. In the
    // second round the first event is still there when Learn starts, and it must not be taken.
    uint64_t sequence = 1;
    for (const auto& c : {Case{7, 3, 7, 7, 7}, Case{1, 1, 0, 0, 1}})
    {
        dynamic_cast<juce::Button*> (host.strip.findSlotControl (0, "learn"))->onClick();
        EXPECT_EQ (host.strip.learnSlot, 0);
        // The first refresh after arming must leave the slot waiting, as no controller has moved
        // since.
        host.strip.refreshNow(); // nothing new yet
        EXPECT_EQ (host.strip.learnSlot, 0);
        // The fields are packed into one 64-bit value so they are published in a single atomic
        // store: sequence from bit 32, kind from bit 16, channel from bit 8, controller lowest.
        // The first case gives 0x100070307.
        engine.midiLearnEvent.store (((sequence++) << 32) | ((uint64_t)c.kind << 16) | ((uint64_t)c.channel << 8) |
                                     (uint64_t)c.controller);
        // Called directly instead of waiting for a periodic refresh. A learnSlot of -1 means that
        // no slot is waiting.
        host.strip.refreshNow();
        EXPECT_EQ (host.strip.learnSlot, -1);
        const auto& s = host.strip.getSlots()[0];
        EXPECT_EQ (s.midiSource, c.source);
        EXPECT_EQ (s.midiCc, c.cc);
        EXPECT_EQ (s.midiChannel, c.channel);
    }
    // The engine is declared after the host and is destroyed first, so the strip has to let go of
    // it here.
    host.strip.setModulationHost (nullptr);
}

TEST (ModulatorColumn, StrengthSetsEveryConnectionsDepth)
{
    StripHost host;
    host.open (0, Oscillator);
    host.strip.enterConnectionMode (0, false, {&host});
    // Clicking the knob in connection mode makes the one connection that the depth checks use.
    host.strip.handleConnectionClick (&host.drive, nullptr);
    ASSERT_EQ (host.strip.getSlots()[0].connections.size(), 1u);
    // The slider counts in percent and the depth in fractions, so -40 becomes -0.4. Both the
    // slot's record and the knob's own copy must follow.
    dynamic_cast<juce::Slider*> (host.strip.findSlotControl (0, "strength"))
        ->setValue (-40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (host.strip.getSlots()[0].connections[0].depth, -0.4f);
    EXPECT_FLOAT_EQ (host.drive.getOwnedModulatorDepth(), -0.4f);

    // Hovering the Target button shows the slot's connection; leaving hides it.
    host.addToDesktop (0);
    host.strip.onTargetButtonHover (0, true);
    // Held by reference, so the check after leaving the button reads the updated state, not an old
    // copy.
    const auto& display = ModulatorDrag::display();
    EXPECT_TRUE (display.active);
    ASSERT_EQ (display.targets.size(), 1u);
    EXPECT_EQ (display.targets[0].component.getComponent(), &host.drive);
    EXPECT_EQ (display.targets[0].paramId, "drive");
    EXPECT_EQ (display.sourcePoint, host.strip.findSlotControl (0, "target")->getScreenBounds().getCentre());
    EXPECT_EQ (ModulatorDrag::overlay().getParentComponent(), &host);
    host.strip.onTargetButtonHover (0, false);
    EXPECT_FALSE (display.active);
    // The overlay must leave the host's children on hover exit, not just stop drawing.
    EXPECT_EQ (ModulatorDrag::overlay().getParentComponent(), nullptr);
    host.strip.onTargetButtonHover (9, true); // outside 0..7: ignored
    host.removeFromDesktop();
}

// The knobs' and sliders' value boxes keep their own fixed colours under a
// theme whose text-box colours differ, while the knob fills follow the theme.
TEST (ModulatorColumn, ValueBoxesKeepTheirFixedColoursWhateverTheTheme)
{
    // The temporary theme file is deleted when this object goes out of scope.
    const juce::TemporaryFile theme (".json");
    ASSERT_TRUE (theme.getFile().replaceWithText (
        R"({"colors": {"background": {"gradientStart": {"rgb": "#f0f0f0"}}, "combo": {"outline": {"rgb": "#ff2020"}}}})"));
    ASSERT_TRUE (ThemePalette::loadThemeFile (theme.getFile()));
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const auto fixedBackground = juce::Colour (0xff0a0a12).withAlpha (0.3f);
    {
        // The host has its own scope so that its components are gone before the look-and-feel they
        // use is cleared.
        StripHost host;
        host.open (0, Oscillator);
        host.open (1, Envelope);
        host.open (2, MidiController);
        // Opening a slot keeps the controls of the others, so controls in all four slots can be
        // found below though one column is open.
        host.open (3, StepSequencer);
        // A guard: if the theme's colour were the same as the fixed one, the checks below would
        // prove nothing.
        ASSERT_NE (look.findColour (juce::Slider::textBoxBackgroundColourId), fixedBackground) << "the theme's differs";
        const struct
        {
            int slot;
            const char* name;
        } cases[] = {{0, "rate"},   {0, "strength"}, {1, "attack"}, {1, "sustain"},
                     {2, "smooth"}, {2, "cc"},       {3, "glide"},  {3, "steprate"}};
        for (const auto& c : cases)
        {
            auto* knob = dynamic_cast<juce::Slider*> (host.strip.findSlotControl (c.slot, c.name));
            ASSERT_NE (knob, nullptr) << c.name;
            EXPECT_EQ (knob->findColour (juce::Slider::textBoxBackgroundColourId), fixedBackground) << c.name;
            EXPECT_EQ (knob->findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0xff444444)) << c.name;
            EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId),
                       ThemePalette::instance().accent.primary)
                << c.name;
        }
    }
    // JUCE keeps a plain reference to the default look-and-feel, so it is cleared before `look` is
    // destroyed; null selects JUCE's own default.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    ThemePalette::resetToDefaultsForTesting();
}

TEST (ModulatorColumn, StripGoldensWithOpenColumns)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    struct Case
    {
        const char* name;
        int kind;
    };
    for (const auto& c : {Case{"strip_oscillator", Oscillator}, Case{"strip_steps", StepSequencer},
                          Case{"strip_envelope", Envelope}, Case{"strip_midi", MidiController}})
    {
        StripHost host;
        // Slots 1 and 4 are filled first so that their tiles appear in the strip. Slot 0 comes
        // last, which leaves its column open in the picture.
        host.open (1, Oscillator);
        host.open (4, StepSequencer);
        host.open (0, c.kind);
        juce::Image image (juce::Image::ARGB, host.getWidth(), host.getHeight(), true);
        {
            juce::Graphics g (image);
            // Paints the host with its children and the strip drawn over them, without needing a
            // desktop window.
            host.paintEntireComponent (g, false);
        }
        if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile (juce::String (c.name) + ".png"));
            // An existing file is opened at its end, so it is rewound and cut before the new
            // picture is written.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        // The oscillator picture is compared with a stored image. The other kinds are painted, and
        // saved if asked for, without a comparison.
        if (c.kind == Oscillator)
        {
            EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("strip_oscillator.png")));
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

namespace
{
// Call-out boxes are desktop windows of their own, so the search goes through the desktop's
// components and then the direct children of each box. Returns null when no picker is open. The
// pointer is borrowed and ends with its box.
WaveformPickerPopup* findOpenWaveformPicker()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* picker = dynamic_cast<WaveformPickerPopup*> (child))
                    return picker;
    return nullptr;
}
} // namespace

// A click in the middle of an oscillator's waveform bar opens the picker in a
// call-out at the bar, on the slot's waveform with only the modulators'
// shapes; a choice reaches the slot and its report; a choice after the strip
// has gone does nothing.
TEST (ModulatorColumn, TheWaveformBarOpensThePickerAndAChoiceReachesTheSlot)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        auto host = std::make_unique<StripHost>();
        // isShowing and the screen bounds below need a host with a native window.
        host->addToDesktop (0);
        host->open (0, Oscillator);
        int reports = 0;
        host->strip.onModulatorsChanged = [&reports] (const juce::var&) { ++reports; };
        auto* bar = dynamic_cast<WaveformSelectorBar*> (host->strip.findSlotControl (0, "waveform"));
        ASSERT_NE (bar, nullptr);
        ASSERT_TRUE (bar->isShowing());
        const int opened = host->strip.getSlots()[0].waveformId;

        const auto middle = juce::Point<float> ((float)bar->getWidth() / 2.0f, (float)bar->getHeight() / 2.0f);
        bar->mouseDown (VirodadTest::mouseEventOn (*bar, middle));
        // The picker may not exist yet when mouseDown returns, so the test waits for it before
        // using the pointer.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return findOpenWaveformPicker() != nullptr; }));
        auto* picker = findOpenWaveformPicker();
        EXPECT_EQ (picker->getCurrentWaveform(), opened);
        const auto& allowed = Virodad::Rack::modulatorWaveformIds();
        for (int id : picker->getFilteredIds())
            EXPECT_NE (std::find (allowed.begin(), allowed.end(), id), allowed.end()) << id;
        // Each offered id was found in the allowed list above; the equal count then shows that
        // none of the allowed shapes is left out.
        EXPECT_EQ (picker->getFilteredIds().size(), allowed.size());
        const auto box = picker->getParentComponent()->getScreenBounds();
        // Growing the box by 24 px allows for the arrow and gap between the call-out and the bar.
        EXPECT_TRUE (box.expanded (24).intersects (bar->getScreenBounds())) << "the call-out points at the bar";

        // Chooses an id that differs from the current one, so the change can be seen: the first
        // allowed id, or the last if the first is already set.
        const int chosen = allowed.front() == opened ? allowed.back() : allowed.front();
        picker->chooseWaveform (chosen, true);
        EXPECT_EQ (host->strip.getSlots()[0].waveformId, chosen);
        EXPECT_EQ (bar->getWaveform(), chosen);
        EXPECT_EQ (reports, 1);
        // The call-out closes through the message loop. Waiting here keeps the next search from
        // finding the old picker.
        VirodadTest::pumpMessagesUntil ([] { return findOpenWaveformPicker() == nullptr; });

        // Opened again, then the host goes before the choice.
        bar->mouseDown (VirodadTest::mouseEventOn (*bar, middle));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return findOpenWaveformPicker() != nullptr; }));
        // The earlier pointer belonged to the closed call-out, so the new picker has to be looked
        // up again.
        picker = findOpenWaveformPicker();
        // Destroys the strip while its picker is still open on the desktop, since the call-out is
        // a window of its own and outlives the host.
        host.reset();
        picker->chooseWaveform (opened, true); // must not touch the strip that is gone
        VirodadTest::pumpMessagesUntil ([] { return findOpenWaveformPicker() == nullptr; });
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// Folding the slot closes the strip's open editors: the waveform picker goes.
TEST (ModulatorColumn, CollapsingTheSlotClosesTheOpenWaveformPicker)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        StripHost host;
        host.addToDesktop (0);
        host.open (0, Oscillator);
        ModulatableSlotComponent slot;
        // The slot borrows the strip. It is declared after the host and so is destroyed before it.
        slot.modulatorPanel = &host.strip;
        int collapsedReports = 0;
        slot.onCollapsedChanged = [&] (bool) { ++collapsedReports; };
        auto* bar = dynamic_cast<WaveformSelectorBar*> (host.strip.findSlotControl (0, "waveform"));
        ASSERT_NE (bar, nullptr);
        const auto middle = juce::Point<float> ((float)bar->getWidth() / 2.0f, (float)bar->getHeight() / 2.0f);
        bar->mouseDown (VirodadTest::mouseEventOn (*bar, middle));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return findOpenWaveformPicker() != nullptr; }));

        slot.setCollapsed (false); // unchanged: nothing happens
        // Gives a mistaken close time to happen; without pumping, the picker would still be found
        // even if a close had been posted.
        VirodadTest::pumpMessages (20);
        EXPECT_NE (findOpenWaveformPicker(), nullptr);
        EXPECT_EQ (collapsedReports, 0);
        slot.setCollapsed (true);
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return findOpenWaveformPicker() == nullptr; }, 2000));
        // One report in total: the call that changed nothing made none.
        EXPECT_EQ (collapsedReports, 1);
        host.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// A press on a strip tile belongs to the strip only as a plain press on an
// unfolded panel: a right press goes on to the slot's menu, and a folded
// panel shows no tiles to hit.
TEST (ModulatorColumn, OnlyAPlainPressOnAnUnfoldedPanelReachesTheTiles)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    StripHost host;
    host.open (0, Oscillator);
    // Opening the slot also opened its column, so it is closed again before the presses are
    // tested.
    host.strip.setSlotSelected (0, false);
    ModulatableSlotComponent slot;
    // The slot has the host's size, so the tile positions computed for one match those of the
    // other.
    slot.setSize (host.getWidth(), host.getHeight());
    slot.modulatorPanel = &host.strip;
    const auto tile = Virodad::Rack::modulatorSlotBounds (slot.getLocalBounds(), 0, 0, 0).getCentre().toFloat();
    // Confirms that the point lies on tile 0. A refused press below is then due to the button or
    // the fold, not to a missed tile.
    ASSERT_EQ (host.strip.hitTestSlots (tile.toInt(), slot.getLocalBounds(), 0), 0);

    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool collapsed, taken;
    } cases[] = {{"right press", juce::ModifierKeys::rightButtonModifier, false, false},
                 {"left press on a folded panel", juce::ModifierKeys::leftButtonModifier, true, false},
                 {"left press", juce::ModifierKeys::leftButtonModifier, false, true}};
    for (const auto& c : cases)
    {
        // Closes the column again before each case, so an open slot 0 afterwards must come from
        // this press.
        host.strip.setSlotSelected (0, false);
        // Sets the field directly, without the closing and reporting that setCollapsed does.
        slot.collapsed = c.collapsed;
        // The result tells whether the strip took the press. False leaves it for the slot's own
        // handling, such as its menu.
        EXPECT_EQ (slot.handleModulatorMouseDown (VirodadTest::mouseEventOn (slot, tile, c.mods)), c.taken) << c.name;
        EXPECT_EQ (host.strip.getOpenSlot() == 0, c.taken) << c.name;
    }
}

// Hovering a tile marks it only while the panel is unfolded; folding clears the mark at the next move.
TEST (ModulatorColumn, AFoldedPanelHoversNoTile)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    StripHost host;
    host.open (0, Oscillator);
    ModulatableSlotComponent slot;
    slot.setSize (host.getWidth(), host.getHeight());
    slot.modulatorPanel = &host.strip;
    const auto tile = Virodad::Rack::modulatorSlotBounds (slot.getLocalBounds(), 0, 0, 0).getCentre().toFloat();

    slot.forwardMouseMoveToModStrip (VirodadTest::mouseEventOn (slot, tile));
    EXPECT_EQ (host.strip.getHoverSlot(), 0);
    // Writing the field alone sends nothing to the strip. The mark goes when the next move is
    // forwarded, even at the same point, and -1 means no tile is hovered.
    slot.collapsed = true;
    slot.forwardMouseMoveToModStrip (VirodadTest::mouseEventOn (slot, tile));
    EXPECT_EQ (host.strip.getHoverSlot(), -1);
}
