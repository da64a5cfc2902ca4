// Details of a track header in the running window: M, S and R name their key
// in their tooltips, the name label wears the dialogs' look, the pan knob the
// shared pan style, and only a plain left press acts as one (a middle double
// click does not collapse the row, an Alt press on the icon opens no picker).

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/TooltipProvider.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Strip", "global": {"bpm": 101.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 95,
  "tracks": [
    {"trackId": 44, "index": 0, "type": 1, "name": "Take", "contentIds": []},
    {"trackId": 19, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "contentIds": []}],
  "contents": []
})";

class TrackHeaderStripDetails : public VirodadTest::ProjectWindowFixture
{
protected:
    TrackInfoComponent* headerOf (int track)
    {
        auto& panel = shell->getArrangementPanel();
        if (! pumpMessagesUntil ([&] { return panel.getHeader (track) != nullptr && panel.getHeader (track)->isShowing(); }, 5000))
            return nullptr;
        return panel.getHeader (track);
    }

    Virodad::TooltipProvider* tips()
    {
        for (auto* child : shell->getChildren())
            if (auto* found = dynamic_cast<Virodad::TooltipProvider*> (child))
                return found;
        return nullptr;
    }

    static int callOutBoxes()
    {
        int n = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            n += dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
        return n;
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                box->dismiss();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }
};

TEST_F (TrackHeaderStripDetails, SwitchTipsNameTheirKeysAndTheLabelAndPanKnobWearTheSharedLooks)
{
    ASSERT_TRUE (openWindow (project));
    auto* header = headerOf (0);
    ASSERT_NE (header, nullptr);
    auto* window = tips();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getTipFor (header->muteButton), "Mute - silence this track. (M)");
    EXPECT_EQ (window->getTipFor (header->soloButton), "Solo - silence every track that is not soloed. (S)");
    EXPECT_TRUE (window->getTipFor (header->armButton).startsWith ("Arm for recording - right-click to choose which input feeds this track. ("))
        << window->getTipFor (header->armButton);

    EXPECT_EQ (&header->nameLabel.getLookAndFeel(), &Virodad::ThemedDialog::getLookAndFeel());

    // The pan style everything else uses: a grey arc on the knob palette's arc background.
    const auto fill = header->panKnob.findColour (juce::Slider::rotarySliderFillColourId);
    EXPECT_EQ (fill.getSaturation(), 0.0f) << fill.toDisplayString (true);
    EXPECT_EQ (header->panKnob.findColour (juce::Slider::rotarySliderOutlineColourId), ThemePalette::instance().knob.arcBackground);

    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("track-header-strip.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (header->createComponentSnapshot (header->getLocalBounds(), true, 2.0f), out);
    }
}

TEST_F (TrackHeaderStripDetails, OnlyAPlainLeftPressActs)
{
    ASSERT_TRUE (openWindow (project));
    auto* header = headerOf (1);
    ASSERT_NE (header, nullptr);
    // A double click in the body collapses the row with the left button only.
    const juce::Point<float> body ((float) header->getWidth() * 0.5f, (float) header->getHeight() - 4.0f);
    for (int i = 0; i < 2; ++i)
    {
        press (*header, body, {}, juce::ModifierKeys::middleButtonModifier);
        release (*header, body);
    }
    time += 600;
    pumpMessages (10);
    EXPECT_FALSE (shell->getStore().getState().tracks[1].collapsed) << "a middle double click collapsed the row";

    // An Alt press on the icon is no plain press: it selects, it opens no icon picker.
    const auto icon = header->getIconBounds().getCentre().toFloat();
    const int boxesBefore = callOutBoxes();
    clickAt (*header, icon, juce::ModifierKeys::altModifier);
    pumpMessages (20);
    EXPECT_EQ (callOutBoxes(), boxesBefore) << "an Alt press opened the icon picker";
    clickAt (*header, icon);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return callOutBoxes() > boxesBefore; }, 2000)) << "a plain press opens it";
}
} // namespace
