// The main window's title bar, laid out in the running window: the window
// buttons' strip, the panel toggles with their gaps, a menu bar of at least
// 250 pixels, and the cloud badge just left of the centred title.

#include "shell/ProjectWindowFixture.h"
#include "shell/ShellTitleBar.h"
#include "widgets/CollabIndicators.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::pumpMessages;

constexpr const char* emptyProject = R"({
  "version": 1, "projectTitle": "Bar", "global": {"bpm": 123.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 7, "nextTrackId": 11, "tracks": [], "contents": []
})";

juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

class TitleBarGeometry : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (TitleBarGeometry, ButtonsTogglesMenuAndBadgeStandWhereTheLayoutPutsThem)
{
    ASSERT_TRUE (openWindow (emptyProject));
    auto* bar = shell->getTitleBar();
    ASSERT_NE (bar, nullptr);
    const int w = bar->getWidth(), h = bar->getHeight();
    ASSERT_GT (w, 600);

    struct Expected
    {
        const char* name;
        int x, width;
    };
    const Expected buttons[] = {
        {"Minimise", w - 138, 46},
        {"Maximise", w - 92, 46},
        {"Close", w - 46, 46},
        {"Toggle Bottom Panel", w - 138 - 8 - 24, 24},
        {"Toggle Browser Panel", w - 138 - 8 - 24 - 4 - 24, 24},
    };
    for (const auto& e : buttons)
    {
        SCOPED_TRACE (e.name);
        auto* b = childNamed (*bar, e.name);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (e.x, 0, e.width, h));
    }

    auto& menu = bar->getMenuBar();
    int items = 0;
    const auto names = menu.getModel()->getMenuBarNames();
    for (int i = 0; i < names.size(); ++i)
        items += bar->getLookAndFeel().getMenuBarItemWidth (menu, i, names[i]);
    EXPECT_EQ (menu.getBounds(), juce::Rectangle<int> (0, 0, juce::jmax (250, items), h));

    // Shown for a cloud project: c = clamp(h - 8, 10, 18) high, c + 4 wide, 7 px left of the centred title.
    bar->setTitleText ("Cloud Song - Virodad");
    bar->setCloudBadgeState (1);
    pumpMessages (3);
    const auto& badge = bar->getCloudBadge();
    EXPECT_TRUE (badge.isVisible());
    // The title takes what the menu bar leaves, up to the 6-px gap before the toggles.
    const int left = menu.getRight();
    const int right = childNamed (*bar, "Toggle Browser Panel")->getX() - 6;
    EXPECT_EQ (bar->getTitleLabel().getBounds(), juce::Rectangle<int> (left, 0, right - left, h));
    const int c = juce::jlimit (10, 18, h - 8);
    const int text = juce::roundToInt (std::ceil (juce::Font (13.0f).getStringWidthFloat ("Cloud Song - Virodad")));
    const int x = juce::jmax (left, left + (right - left) / 2 - text / 2 - (c + 4) - 7);
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (x, (h - c) / 2, c + 4, c));

    bar->setCloudBadgeState (0);
    EXPECT_FALSE (badge.isVisible());
}

// What the bar is made of: the title as a 13-pt grey label that lets clicks
// through, the window buttons as text buttons "─" "□" "×" in grey on
// nothing, and the panel toggles as icon buttons showing the embedded panel
// pictures, faint until pointed at.
TEST_F (TitleBarGeometry, TheBarIsMadeOfItsLabelTextButtonsAndIconToggles)
{
    ASSERT_TRUE (openWindow (emptyProject));
    auto* bar = shell->getTitleBar();
    ASSERT_NE (bar, nullptr);
    bar->setTitleText ("Bar - Virodad");
    const auto& title = bar->getTitleLabel();
    EXPECT_EQ (title.getText(), "Bar - Virodad");
    EXPECT_FLOAT_EQ (title.getFont().getHeight(), 13.0f);
    EXPECT_EQ (title.findColour (juce::Label::textColourId), juce::Colour (0xff888888));
    EXPECT_EQ (title.getJustificationType(), juce::Justification::centred);
    bool self = true, children = true;
    title.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    struct Row
    {
        const char* name;
        const char* text;
        juce::uint32 textOn;
    };
    for (const auto& row : {Row{"Minimise", "\xe2\x94\x80", 0xffaaaaaa}, Row{"Maximise", "\xe2\x96\xa1", 0xffaaaaaa},
                            Row{"Close", "\xc3\x97", 0xffcc6666}})
    {
        SCOPED_TRACE (row.name);
        auto* button = dynamic_cast<juce::TextButton*> (childNamed (*bar, row.name));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getButtonText(), juce::String::fromUTF8 (row.text));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff888888));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour (row.textOn));
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (&button->getLookAndFeel(), &bar->getMenuLookAndFeel());
    }
    for (auto* toggle : {&bar->getBrowserToggle(), &bar->getBottomToggle()})
    {
        auto* icon = dynamic_cast<Virodad::SharpIconButton*> (toggle);
        ASSERT_NE (icon, nullptr) << toggle->getName();
        EXPECT_GT (icon->renderedPixelSize().x, 0) << "the panel picture is rendered";
        EXPECT_TRUE (icon->getNormalImage().isValid());
    }
    EXPECT_FALSE (bar->isCloudBadgeShown());
    bar->setCloudBadgeState (2);
    EXPECT_TRUE (bar->isCloudBadgeShown());
    bar->setCloudBadgeState (0);
    EXPECT_FALSE (bar->isCloudBadgeShown());
    EXPECT_FALSE (bar->getCloudBadge().isVisible());

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        const auto file = juce::File (shots).getChildFile ("titleBar.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (bar->createComponentSnapshot (bar->getLocalBounds()), out);
    }
}
} // namespace

// The panel toggles show the program's own panel pictures: a window outline
// with its left (browser) or bottom panel filled, light grey on nothing.
// Probed in the image the toggle renders for its 24 x 26 bounds at scale 1.
namespace
{
bool opaqueGrey (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return c.getAlpha() > 200 && c.getRed() > 0xb0 && std::abs (c.getRed() - c.getBlue()) < 8;
}
bool clear (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() < 20; }

TEST_F (TitleBarGeometry, PanelTogglesShowAWindowWithItsLeftOrBottomPanelFilled)
{
    ASSERT_TRUE (openWindow (emptyProject));
    auto* bar = shell->getTitleBar();
    ASSERT_NE (bar, nullptr);
    auto* browser = dynamic_cast<juce::ImageButton*> (&bar->getBrowserToggle());
    auto* bottom = dynamic_cast<juce::ImageButton*> (&bar->getBottomToggle());
    ASSERT_TRUE (browser != nullptr && bottom != nullptr);
    ASSERT_EQ (browser->getWidth(), 24);
    const auto left = browser->getNormalImage(), low = bottom->getNormalImage();
    ASSERT_TRUE (left.isValid() && low.isValid());
    ASSERT_EQ (left.getWidth(), 24);
    const int top = (left.getHeight() - 24) / 2; // the square picture is centred in the taller button

    // The outline: a 14 x 11 frame from (5, 6) in the picture, 1 px wide.
    for (const auto* image : {&left, &low})
    {
        EXPECT_TRUE (opaqueGrey (*image, 5, top + 11));
        EXPECT_TRUE (opaqueGrey (*image, 18, top + 11));
        EXPECT_TRUE (opaqueGrey (*image, 12, top + 6));
        EXPECT_TRUE (opaqueGrey (*image, 12, top + 16));
        EXPECT_TRUE (clear (*image, 15, top + 9)) << "the window's body is empty";
        EXPECT_TRUE (clear (*image, 2, top + 11)) << "nothing outside the window";
        EXPECT_TRUE (clear (*image, 21, top + 11));
    }
    EXPECT_TRUE (opaqueGrey (left, 7, top + 10)) << "the left panel is filled";
    EXPECT_TRUE (clear (left, 12, top + 14)) << "the browser picture's bottom is empty";
    EXPECT_TRUE (opaqueGrey (low, 12, top + 14)) << "the bottom panel is filled";
    EXPECT_TRUE (clear (low, 7, top + 9)) << "the bottom picture's left is empty";

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
        for (auto [name, image] : {std::pair{"panelLeftToggle.png", left}, std::pair{"panelBottomToggle.png", low}})
        {
            const auto file = juce::File (shots).getChildFile (name);
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image.rescaled (image.getWidth() * 8, image.getHeight() * 8,
                                                                       juce::Graphics::lowResamplingQuality),
                                                       out);
        }
}
} // namespace
