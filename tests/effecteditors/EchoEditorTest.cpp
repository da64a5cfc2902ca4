#include "effecteditors/EchoInternalEffect.h"

#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class EchoEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        panel.setBounds (0, 0, 340, 320);
        panel.onStateChanged = [this] (const juce::var& v) {
            ++published;
            last = v;
        };
    }
    EditorControls::Control& control (const char* name) { return *panel.getControls().find (name); }
    EchoInternalEffect panel;
    int published = 0;
    juce::var last;
};

TEST_F (EchoEditor, FeedbackSetsTheEchoTrain)
{
    struct Case
    {
        double feedbackPercent;
        size_t echoes;
    };
    for (const auto& c : {Case{95.0, 8u}, Case{0.0, 1u}, Case{50.0, 8u}})
    {
        control ("Feedback").knob->setValue (c.feedbackPercent, juce::sendNotificationSync);
        const auto a = panel.train.amplitudes();
        ASSERT_EQ (a.size(), c.echoes) << c.feedbackPercent;
        for (size_t i = 1; i < a.size(); ++i)
            EXPECT_NEAR (a[i] / a[i - 1], c.feedbackPercent / 100.0, 1e-5) << i;
    }
    EXPECT_NEAR (control ("Feedback").knob->getMaximum(), 95.0, 1e-4);
}

TEST_F (EchoEditor, SyncAndLinkEnableTheirControls)
{
    auto& timeL = *panel.getControls().all()[0]->knob;
    auto& timeR = *panel.getControls().all()[1]->knob;
    auto& left = *control ("Left Division").combo;
    auto& right = *control ("Right Division").combo;
    control ("Link").toggle->setToggleState (false, juce::sendNotificationSync);
    control ("Sync").toggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (timeL.isEnabled());
    EXPECT_FALSE (timeR.isEnabled());
    EXPECT_TRUE (left.isEnabled());
    EXPECT_TRUE (right.isEnabled());
    control ("Link").toggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (right.isEnabled());
    EXPECT_TRUE (left.isEnabled());
    EXPECT_TRUE (timeR.isVisible()); // nothing is hidden
    panel.setMuted (true);
    for (const auto& c : panel.getControls().all())
        for (auto* part : c->parts())
            EXPECT_FALSE (part->isEnabled()) << c->name;
    EXPECT_FALSE ((bool) panel.getState()["enabled"]);
}

// Each knob's name spans the knob's whole cell; the knob sits 2 px in from its sides, 1 px below the name.
TEST_F (EchoEditor, KnobNamesSpanTheirCells)
{
    for (const auto& c : panel.getControls().all())
    {
        if (c->kind != EditorControls::Kind::knob)
            continue;
        const auto label = c->label->getBounds(), knob = c->knob->getBounds();
        SCOPED_TRACE (c->name.toStdString());
        EXPECT_EQ (label.getHeight(), 13);
        EXPECT_EQ (label.getX() + 2, knob.getX());
        EXPECT_EQ (label.getWidth(), knob.getWidth() + 4);
        EXPECT_EQ (label.getBottom() + 1, knob.getY());
    }
}

// Each knob is named by its table key, and the echo picture draws only its
// own themed panel: no visualizer frame is laid around it.
TEST_F (EchoEditor, KnobsAreNamedByTheirKeysAndThePictureHasNoFrame)
{
    EXPECT_EQ (control ("Time L").knob->getName(), "timeL");
    EXPECT_EQ (control ("Duck Release").knob->getName(), control ("Duck Release").knob->parameterId);
    auto* picture = dynamic_cast<EchoVisualizer*> (panel.findChildWithID ("echoVisualizer"));
    if (picture == nullptr)
        for (auto* child : panel.getChildren())
            if (auto* v = dynamic_cast<EchoVisualizer*> (child))
                picture = v;
    ASSERT_NE (picture, nullptr);
    ASSERT_GT (picture->getWidth(), 20);
    const auto image = EditorTest::paintOf (*picture);
    // The top edge is the themed panel's own, with no frame drawn over it.
    juce::Image panelOnly (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (panelOnly);
        Virodad::fillThemedPanel (g, picture->getLocalBounds().toFloat(), 3.0f);
    }
    for (const int x : {image.getWidth() / 2, image.getWidth() - 6})
        EXPECT_EQ (image.getPixelAt (x, 0), panelOnly.getPixelAt (x, 0)) << x;
}

TEST_F (EchoEditor, ModesAndRoutingReachTheTrain)
{
    panel.setState (juce::JSON::parse (R"({"mode": 7, "pingPong": true})"));
    EXPECT_EQ (control ("Mode").combo->getText(), "Reverse");
    EXPECT_EQ (panel.train.getMode(), 2);
    EXPECT_TRUE (panel.train.isPingPong());
    EXPECT_EQ (published, 0);
    auto& modRate = *control ("Mod Rate").knob;
    EXPECT_DOUBLE_EQ (modRate.getInterval(), 0.01);
    auto& lowCut = *control ("Low Cut").knob;
    EXPECT_NEAR (lowCut.proportionOfLengthToValue (0.5), 200.0, 0.5);
    auto& timeL = *panel.getControls().all()[0]->knob;
    EXPECT_NEAR (timeL.proportionOfLengthToValue (0.5), 500.0, 0.5);
    EXPECT_EQ (timeL.parameterId, EchoState::params()[0].key);
    EditorTest::saveShot (panel, "EchoInternalEffect_pingpong");
}

// The "Reset" entry of an open pop-up menu, pressed as a screen reader presses it.
bool pressOpenMenuItem (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    std::function<juce::AccessibilityHandler* (juce::Component&)> find = [&] (juce::Component& c) -> juce::AccessibilityHandler*
    {
        if (auto* h = c.getAccessibilityHandler(); h != nullptr && h->getRole() == juce::AccessibilityRole::menuItem
                                                   && h->getTitle() == text)
            return h;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;
        return nullptr;
    };
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* item = find (*desktop.getComponent (i)))
            return item->getActions().invoke (juce::AccessibilityActionType::press);
    return false;
}

// Each choice box's right-click menu offers "Reset", which selects the state's default.
TEST_F (EchoEditor, EachChoiceBoxResetsToItsDefault)
{
    struct Case
    {
        const char* box;
        int changedId, defaultId;
    };
    panel.addToDesktop (0); // the menu opens at the box's place on the screen
    for (const auto& c : {Case{"Routing", 2, 1}, Case{"Mode", 3, 1}, Case{"Left Division", 6, 3}, Case{"Right Division", 1, 3}})
    {
        SCOPED_TRACE (c.box);
        auto& box = *control (c.box).combo;
        box.setSelectedId (c.changedId, juce::sendNotificationSync);
        ASSERT_EQ (box.getSelectedId(), c.changedId);
        box.mouseDown (VirodadTest::mouseEventOn (box, {4.0f, 4.0f}, juce::ModifierKeys::rightButtonModifier));
        // Pressed at once: the menu stays only while the pointer that opened it is held.
        ASSERT_TRUE (pressOpenMenuItem ("Reset"));
        for (int i = 0; i < 20; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (box.getSelectedId(), c.defaultId);
        juce::PopupMenu::dismissAllActiveMenus();
    }
    panel.removeFromDesktop();
    EXPECT_GT (published, 0) << "a reset reaches the state as a user change";
}
} // namespace

// An audio slot's sidebar without knob labels: the mix knob under the top
// buttons, the pan knob one pixel below it, the title range after both.
TEST (EchoEditorSidebar, MixAndPanKnobsWithoutLabelsSitAPixelApart)
{
    EchoInternalEffect panel;
    panel.setSize (340, 320);
    auto* sidebar = panel.getSlotSidebar();
    ASSERT_NE (sidebar, nullptr);
    const int top = sidebar->collapseButton.getY();
    EXPECT_EQ (sidebar->mixKnob.getBounds(), juce::Rectangle<int> (3, top + 17, 20, 20));
    EXPECT_EQ (sidebar->panKnob.getBounds(), juce::Rectangle<int> (3, top + 38, 20, 20));
    EXPECT_EQ (sidebar->titleTop, top + 58);
}
