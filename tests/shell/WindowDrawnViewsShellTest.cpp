// Views as the running window shows them, opened the way a user opens them
// (tabs, buttons, the rack of a selected track), painted and probed: the
// visual mixer's track popup, the routing view's cards in another language,
// the ambient instrument's panel, the pitch effect's preview, the curve EQ's
// handles and a hosted instrument's sidebar knobs in the rack.

#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/EQCurveVisualizer.h"
#include "effecteditors/PitchTransposeVisualizer.h"
#include "instrumentpanels/ambient/AmbientInstrumentPanel.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "mixer/routing/RoutingLayout.h"
#include "mixer/visual/TrackVisibilityPopup.h"
#include "mixer/visual/VisualMixerPanel.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ShellMixer.h"
#include "widgets/MappedKnob.h"
#include "widgets/RackSidebarComponent.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids and order unlike the program's own: a bus first, an ambient pad, a bass.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Views", "global": {"bpm": 104.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 80, "nextTrackId": 9000,
  "tracks": [
    {"trackId": 8123, "index": 0, "type": 3, "name": "Verb Bus",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 77, "index": 1, "type": 0, "name": "Pad", "internalInstrumentId": "ambient",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 5, "index": 2, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [8123], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            best = std::max ({best, (int)c.getRed(), (int)c.getGreen(), (int)c.getBlue()});
        }
    return best;
}

int over (int background, int top, float alpha) { return juce::roundToInt (background + (top - background) * alpha); }

class WindowDrawnViews : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                box->dismiss();
        pumpMessages (10);
        ProjectWindowFixture::TearDown();
    }

    static Virodad::TrackVisibilityPopup* visibilityPopup()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* popup = dynamic_cast<Virodad::TrackVisibilityPopup*> (child))
                        return popup;
        return nullptr;
    }

    // The track selected by a click on its header, its rack shown in the Rack tab.
    Virodad::Rack::RackTabComponent& openRackOf (int track)
    {
        auto& panel = shell->getArrangementPanel();
        pumpMessagesUntil ([&] { return panel.getHeader (track) != nullptr && panel.getHeader (track)->isShowing(); }, 5000);
        auto* header = panel.getHeader (track);
        EXPECT_NE (header, nullptr);
        if (header != nullptr)
            clickAt (*header, {header->getWidth() * 0.5f, 4.0f});
        EXPECT_TRUE (shell->selectBottomTabByName ("Rack"));
        auto& rack = shell->getRackTab();
        pumpMessagesUntil ([&] { return rack.getViewModel().hasRack && rack.getViewModel().instrument && rack.isShowing(); },
                           5000);
        pumpMessages (20);
        return rack;
    }
};

// The visual mixer's Tracks button opens the popup in its own fixed look over
// a theme whose menus and bright texts are other colours: a 0xff1c1c1c face,
// shown rows' texts white at 88 %, odd rows striped in white at 3 %.
TEST_F (WindowDrawnViews, TheVisualMixersTrackPopupKeepsItsFixedColoursOverTheTheme)
{
    ASSERT_TRUE (openWindow (project, true, 1400, 900));
    const auto theme = home.getChildFile ("menus-theme.json");
    ASSERT_TRUE (theme.replaceWithText (
        R"({"colors": {"menu": {"background": {"rgb": "#303050"}}, "text": {"bright": {"rgb": "#b0b0b0"}}}})"));
    ASSERT_TRUE (ThemePalette::loadThemeFile (theme));
    ASSERT_TRUE (shell->selectBottomTabByName ("Visual Mixer"));
    VisualMixerPanel* visual = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        visual = find<VisualMixerPanel>();
        return visual != nullptr && visual->getTracksButton().isShowing();
    }));
    pumpMessages (10);
    click (visual->getTracksButton());
    ASSERT_TRUE (pumpMessagesUntil ([] { return visibilityPopup() != nullptr && visibilityPopup()->isShowing(); }));
    auto* popup = visibilityPopup();
    ASSERT_EQ (popup->getNumRows(), 3);
    pumpMessages (10);
    const auto image = popup->createComponentSnapshot (popup->getLocalBounds(), true, 1.0f);
    screenshotOf (*popup, "visual-mixer-track-popup");

    EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), 0xff1c1c1cu) << "the face";
    const auto list = popup->getList().getBounds();
    const auto firstRowText = juce::Rectangle<int> (list.getX() + 30, list.getY() + 4, 150, 14);
    EXPECT_GE (brightest (image, firstRowText), over (0x1c, 255, 0.88f) - 3) << "a shown row's text";
    EXPECT_LE (brightest (image, firstRowText), over (0x1c, 255, 0.88f) + 1);
    // Row 1 (odd) carries the white stripe at 3 %: its pixel right of the text.
    const auto stripe = image.getPixelAt (list.getRight() - 6, list.getY() + 22 + 11);
    EXPECT_NEAR (stripe.getRed(), over (0x1c, 255, 0.03f), 1) << "the odd row's stripe";
    ThemePalette::resetToDefaultsForTesting();
}

// The ambient instrument's panel in the rack of its track draws no ground of
// its own: its margins show the slot's ground exactly as with no panel there.
TEST_F (WindowDrawnViews, TheAmbientPanelInTheRackShowsTheSlotsGroundThroughItsMargins)
{
    ASSERT_TRUE (openWindow (project, true, 1400, 900));
    openRackOf (1);
    AmbientInstrumentPanel* ambient = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        ambient = find<AmbientInstrumentPanel>();
        return ambient != nullptr && ambient->getHeight() > 40;
    }, 5000));
    auto* host = ambient->getParentComponent();
    ASSERT_NE (host, nullptr);
    pumpMessages (10);
    screenshotOf (*host, "rack-ambient-panel");
    const auto at = [&] (juce::Point<int> p) { return ambient->getBoundsInParent().getTopLeft() + p; };
    const juce::Point<int> margins[] = {{4, 4}, {ambient->getWidth() / 2, 4}, {4, ambient->getHeight() - 4},
                                        {ambient->getWidth() - 4, ambient->getHeight() / 2}};
    const auto withPanel = host->createComponentSnapshot (host->getLocalBounds(), true, 1.0f);
    ambient->setVisible (false); // only to see what lies under it
    const auto without = host->createComponentSnapshot (host->getLocalBounds(), true, 1.0f);
    ambient->setVisible (true);
    for (const auto& p : margins)
        EXPECT_EQ (withPanel.getPixelAt (at (p).x, at (p).y).getARGB(), without.getPixelAt (at (p).x, at (p).y).getARGB())
            << p.toString();
}

// A hosted instrument's cell in the rack: its sidebar volume maps as
// "Instrument Volume (dB)", its pan as "Instrument Pan", and neither is a
// modulation target; the pan knob has the pan look (it fills from the centre).
TEST_F (WindowDrawnViews, AHostedInstrumentsSidebarKnobsCarryTheirMappingNamesAndTakeNoModulators)
{
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName();
    ASSERT_TRUE (openWindow (juce::String (R"({
  "version": 1, "projectTitle": "Cells", "global": {"bpm": 120.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 90, "nextTrackId": 600,
  "tracks": [
    {"trackId": 580, "index": 0, "type": 1, "name": "Room", "contentIds": []},
    {"trackId": 23, "index": 1, "type": 0, "name": "Keys", "instrumentPluginPath": "PATH", "contentIds": []}],
  "contents": []
})").replace ("PATH", synth.replace ("\\", "\\\\")), true, 1400, 900));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->hostedInstrument != nullptr; }, 20000));
    auto& rack = openRackOf (1);
    RackSidebarComponent* sidebar = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        sidebar = find<RackSidebarComponent> ([&] (RackSidebarComponent& s) {
            auto* host = s.findParentComponentOfClass<Virodad::Rack::RackSlotHost>();
            return host != nullptr && host == rack.getChain().findSlotHost (Virodad::Rack::RackSlotKind::Instrument, 0);
        });
        return sidebar != nullptr;
    }, 5000));
    screenshotOf (*sidebar->getParentComponent(), "rack-hosted-instrument-cell");
    std::map<juce::String, MappedKnob*> knobs;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* k = dynamic_cast<MappedKnob*> (child); k != nullptr && k->isShowing())
                knobs[k->getName()] = k;
            walk (*child);
        }
    };
    walk (*sidebar);
    const struct
    {
        const char* knob;
        const char* mappingName;
    } rows[] = {{"Instrument Volume", "Instrument Volume (dB)"}, {"Instrument Pan", "Instrument Pan"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.knob);
        ASSERT_EQ (knobs.count (row.knob), 1u);
        EXPECT_EQ (knobs[row.knob]->getMappingDisplayName(), row.mappingName);
        EXPECT_TRUE (knobs[row.knob]->notModulatable);
    }
}

// The routing view's cards in the language the settings chose (it takes
// effect at the next start): the badge words (the track kind, MIDI and FX with
// their counts) are drawn as the language's translation file gives them.
TEST_F (WindowDrawnViews, TheRoutingCardsBadgeWordsFollowTheInterfaceLanguage)
{
    // A pad with a MIDI effect and an effect, so its card carries all three kinds of badge.
    const auto json = juce::String (project).replace (
        R"("internalInstrumentId": "ambient",)",
        R"("internalInstrumentId": "ambient", "midiEffects": [{"uid": "arp9", "internalPluginId": "arpeggiator"}],)"
        R"( "effects": [{"uid": "cmp4", "isInternal": true, "internalPluginId": "compressor"}],)");
    // The pad's card as the routing view shows it.
    const auto card = [&]
    {
        shell->executeControlCommand ("ui.setTracksView", juce::JSON::parse (R"({"name": "routing"})"));
        auto& canvas = shell->getMixer().getRoutingPanel().getCanvas();
        pumpMessagesUntil ([&] {
            return canvas.isShowing() && !Virodad::RoutingGraph::layoutBoundsOf (canvas.getLayout(), "track:1").isEmpty();
        }, 5000);
        pumpMessages (20);
        const auto bounds = Virodad::RoutingGraph::layoutBoundsOf (canvas.getLayout(), "track:1").toFloat();
        const auto shown = bounds.transformedBy (canvas.viewTransform()).getSmallestIntegerContainer();
        return canvas.createComponentSnapshot (shown.getIntersection (canvas.getLocalBounds()), true, 1.0f);
    };
    ASSERT_TRUE (openWindow (json, true, 1400, 900));
    const auto english = card();
    ASSERT_GT (english.getWidth(), 80) << "a card wide enough for badges";

    // The translation file where the program looks for it: the working folder's Resources.
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    const auto translations = home.getChildFile ("Resources").getChildFile ("translations");
    ASSERT_TRUE (translations.createDirectory());
    struct Case
    {
        const char* word;
        const char* translated;
    } cases[] = {{"INST", "INSTRUMENTO"}, {"MIDI", "M-I-D-I"}, {"FX", "EFECTOS"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.word);
        ASSERT_TRUE (translations.getChildFile ("es.txt").replaceWithText (
            "language: Spanish\n\"" + juce::String (c.word) + "\" = \"" + c.translated + "\"\n"));
        shell->setLanguage ("Spanish"); // what the settings' language choice sets and saves
        // The next start, from the folder holding the translation.
        closeShell();
        home.setAsCurrentWorkingDirectory();
        const bool opened = openWindow (json, true, 1400, 900);
        previousFolder.setAsCurrentWorkingDirectory();
        ASSERT_TRUE (opened);
        ASSERT_EQ (juce::translate (c.word), c.translated) << "the translation installed at the start";
        const auto spanish = card();
        screenshotOf (shell->getMixer().getRoutingPanel().getCanvas(), juce::String ("routing-cards-") + c.word);
        ASSERT_EQ (spanish.getBounds(), english.getBounds());
        int differing = 0;
        for (int y = 0; y < english.getHeight(); ++y)
            for (int x = 0; x < english.getWidth(); ++x)
                differing += english.getPixelAt (x, y) != spanish.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (differing, 10) << c.word << " is drawn untranslated";
    }
    shell->setLanguage ("English");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

// The pitch effect's preview in the rack, two semitones up, without live notes
// (the demo chord C E G): keys in the synth's key colours with C darkened, a
// key neither played nor reached in the plain white-key colour, a target key
// filled in the accent, a black key in the black-key colour.
TEST_F (WindowDrawnViews, ThePitchEffectsPreviewDrawsKeysAndTargetsInTheirColours)
{
    const auto json = juce::String (project).replace (
        R"("internalInstrumentId": "sub",)",
        R"("internalInstrumentId": "sub", "midiEffects": [{"uid": "up2", "internalPluginId": "midi_pitch", "state": {"semitones": 2}}],)");
    ASSERT_TRUE (openWindow (json, true, 1400, 900));
    openRackOf (2);
    PitchTransposeVisualizer* preview = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        preview = find<PitchTransposeVisualizer>();
        return preview != nullptr && preview->getWidth() > 100 && preview->getDrawnRanges().size() == 1;
    }, 5000));
    pumpMessagesUntil ([] { return false; }, 600); // the arrows settle
    const auto image = preview->createComponentSnapshot (preview->getLocalBounds(), true, 1.0f);
    screenshotOf (*preview, "rack-pitch-preview");
    const auto& palette = ThemePalette::instance();
    const int bottom = preview->getHeight() - 6;
    float c4 = 0.0f, d4 = 0.0f, f4 = 0.0f, cs4 = 0.0f;
    ASSERT_TRUE (preview->keyPosition (60, c4) && preview->keyPosition (62, d4) && preview->keyPosition (65, f4)
                 && preview->keyPosition (61, cs4));
    EXPECT_EQ (image.getPixelAt ((int)c4, bottom).getARGB(), palette.synth.whiteKey.darker (0.14f).getARGB()) << "C darker";
    EXPECT_EQ (image.getPixelAt ((int)f4, bottom).getARGB(), palette.synth.whiteKey.getARGB()) << "neither source nor target";
    const auto target = image.getPixelAt ((int)d4, bottom);
    EXPECT_LT (std::abs (target.getHue() - palette.accent.primary.getHue()), 0.03f) << "a target in the accent";
    EXPECT_GT (target.getSaturation(), 0.3f);
    const int keyTop =
        (int)std::ceil (preview->getHeight() - 4 - juce::jlimit (18.0f, 32.0f, (preview->getHeight() - 8) * 0.44f)) + 2;
    EXPECT_EQ (image.getPixelAt ((int)cs4, keyTop).getARGB(), palette.synth.blackKey.getARGB()) << "C#4";
}

// The curve EQ in the rack: a band made dynamic in the file shows its small
// dynamic handle over the band's handle, so the body differs from the same
// band without it; drawn under the band handle it would be hidden there.
TEST_F (WindowDrawnViews, TheCurveEqsDynamicHandleLiesOverItsBandHandle)
{
    const auto withEq = [] (bool dynamic)
    {
        return juce::String (project).replace (
            R"("internalInstrumentId": "sub",)",
            juce::String (R"("internalInstrumentId": "sub", "effects": [{"uid": "eq7", "isInternal": true, "internalPluginId": "eqcurve",)"
                          R"( "internalState": {"numBands": 1, "bands": [{"type": "Peak", "freq": 800.0, "gain": 0.0, "q": 1.0,)")
                + (dynamic ? R"( "dynOn": true, "dynRange": 1.0)" : "") + "}]}}],");
    };
    ASSERT_TRUE (openWindow (withEq (false), true, 1400, 900));
    openRackOf (2);
    const auto handleArea = [&] (juce::Point<float>& centre)
    {
        EQCurveVisualizer* graph = nullptr;
        pumpMessagesUntil ([&] {
            graph = find<EQCurveVisualizer>();
            return graph != nullptr && graph->getWidth() > 100;
        }, 5000);
        if (graph == nullptr)
            return juce::Image();
        pumpMessages (20);
        centre = graph->handleCentre (0);
        screenshotOf (*graph, "rack-curve-eq");
        return graph->createComponentSnapshot (graph->getLocalBounds(), true, 1.0f);
    };
    juce::Point<float> plainCentre, dynamicCentre;
    const auto plain = handleArea (plainCentre);
    ASSERT_TRUE (plain.isValid());

    // The same band with its dynamics on, opened as the user opens a project.
    const auto second = home.getChildFile ("dynamic.kelv");
    ASSERT_TRUE (second.replaceWithText (withEq (true)));
    shell->openProjectFile (second);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == second.getFullPathName(); }, 5000));
    openRackOf (2);
    const auto dynamic = handleArea (dynamicCentre);
    ASSERT_TRUE (dynamic.isValid());
    ASSERT_EQ (plain.getBounds(), dynamic.getBounds());
    ASSERT_LT (plainCentre.getDistanceFrom (dynamicCentre), 0.5f);
    int differing = 0;
    for (int y = (int)plainCentre.y - 8; y <= (int)plainCentre.y + 8; ++y)
        for (int x = (int)plainCentre.x - 8; x <= (int)plainCentre.x + 8; ++x)
            if (plainCentre.getDistanceFrom ({x + 0.5f, y + 0.5f}) < 4.8f && plain.getPixelAt (x, y) != dynamic.getPixelAt (x, y))
                ++differing;
    EXPECT_GT (differing, 3) << "the dynamic handle is hidden under the band handle";
}

// The rack's output fader follows the pointer: dragged with Shift held, it
// moves a tenth as far as the same drag without it.
TEST_F (WindowDrawnViews, TheRacksOutputFaderDragsFinelyWithShift)
{
    ASSERT_TRUE (openWindow (project, true, 1400, 900));
    auto& rack = openRackOf (2);
    auto& fader = rack.getOutputFader();
    ASSERT_TRUE (fader.isShowing());
    ASSERT_GT (fader.getHeight(), 80);
    const auto drag = [&] (juce::ModifierKeys held)
    {
        const juce::Point<float> from (fader.getWidth() * 0.5f, fader.getHeight() * 0.6f);
        press (fader, from);
        const double start = fader.getValue();
        for (int step = 1; step <= 6; ++step)
            dragTo (fader, from.translated (0.0f, -5.0f * (float)step), held);
        release (fader, from.translated (0.0f, -30.0f), held);
        time += 600;
        return fader.getValue() - start;
    };
    const double plain = drag ({});
    const double fine = drag (juce::ModifierKeys::shiftModifier);
    ASSERT_GT (plain, 5.0) << "30 px up moves the fader";
    EXPECT_NEAR (fine, 0.1 * plain, 0.02 * plain + 0.1);
}
} // namespace
