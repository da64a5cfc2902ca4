/*
 * Checks that call-outs and popup menus open as children of the main window while a host provider
 * returns one, and on the desktop otherwise. HostRig installs a provider that answers with its
 * window or null depending on a flag. The provider and the current call-out are shared by the
 * whole process, so the rig also undoes them at its end. Showing and dismissing finish through the
 * message loop, so most checks wait for a condition with a time limit.
 */
#include "widgets/tutorial/TutorialPopupHost.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
namespace Host = Virodad::TutorialPopupHost;

// A main window stand-in on the desktop; the provider answers with it while `running`.
struct HostRig
{
    juce::Component window;
    // Read at each call of the provider, so a test can change the answer halfway.
    bool running = true;

    HostRig()
    {
        window.setBounds (100, 100, 600, 400);
        window.addToDesktop (0);
        window.setVisible (true);
        VirodadTest::pumpMessagesUntil ([this] { return window.isShowing(); }, 2000);
        Host::setHostProvider ([this] { return running ? &window : nullptr; });
    }
    // The order matters. The provider captures this rig, so it goes first; then open menus and
    // call-outs are closed, and messages are pumped so that they are really gone before the window
    // is.
    ~HostRig()
    {
        Host::setHostProvider ({});
        juce::PopupMenu::dismissAllActiveMenus();
        Host::dismissCurrentCallOut();
        VirodadTest::pumpMessages (50);
        window.removeFromDesktop();
    }
};

std::unique_ptr<juce::Component> content()
{
    auto c = std::make_unique<juce::Component>();
    // The call-out box takes its size from its content, so the content needs one before launch.
    c->setSize (120, 60);
    return c;
}

TEST (TutorialPopupHost, CallOutsOpenInsideTheWindowOnlyWhileAGestureRuns)
{
    if (! VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    HostRig rig;
    auto* box = Host::launchCallOutBox (content(), {300, 200, 20, 20});
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), &rig.window);
    EXPECT_TRUE (rig.window.getLocalBounds().contains (box->getBounds()));
    ASSERT_NE (Host::currentCallOutContent(), nullptr);
    EXPECT_EQ (Host::currentCallOutContent()->getParentComponent(), box);
    // Dismissing takes effect later, through messages, hence the wait for the content to become
    // null.
    box->dismiss();
    VirodadTest::pumpMessagesUntil ([] { return Host::currentCallOutContent() == nullptr; }, 2000);
    EXPECT_EQ (Host::currentCallOutContent(), nullptr);

    // The provider is still installed but now returns null, which counts as having no host.
    rig.running = false;
    auto* desktopBox = Host::launchCallOutBox (content(), {300, 200, 20, 20});
    ASSERT_NE (desktopBox, nullptr);
    EXPECT_TRUE (desktopBox->isOnDesktop()) << "no gesture: the desktop call-out as before";
    EXPECT_EQ (Host::currentCallOutContent(), nullptr) << "the in-window reference is left as it was";
    // Null content gives no box at all, so callers have to expect a null result.
    EXPECT_EQ (Host::launchCallOutBox (nullptr, {}), nullptr);
    desktopBox->dismiss();
    VirodadTest::pumpMessages (50);

    // Without a provider the options come back unchanged, with the target and width kept and no
    // parent set.
    Host::setHostProvider ({});
    const auto options = juce::PopupMenu::Options().withTargetComponent (&rig.window).withMinimumWidth (77);
    const auto same = Host::adjustPopupMenuOptions (options);
    EXPECT_EQ (same.getParentComponent(), nullptr);
    EXPECT_EQ (same.getTargetComponent(), &rig.window);
    EXPECT_EQ (same.getMinimumWidth(), 77);
}

TEST (TutorialPopupHost, MenuRowsAreFoundHoveredAndPressedInsideTheWindow)
{
    if (! VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    HostRig rig;
    juce::PopupMenu sub;
    sub.addItem (21, "Strength 50%");
    juce::PopupMenu menu;
    menu.addItem (1, "Quantize Options");
    menu.addSubMenu ("Swing", sub);
    menu.addItem (2, "Reset");
    // Starts at -1 because JUCE reports 0 for a dismissed menu and item ids for a choice.
    int chosen = -1;
    const auto options = Host::adjustPopupMenuOptions (
        juce::PopupMenu::Options().withTargetScreenArea ({200, 150, 10, 10}));
    EXPECT_EQ (options.getParentComponent(), &rig.window);
    menu.showMenuAsync (options, [&] (int result) { chosen = result; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return Host::findPopupMenuItem (&rig.window, "reset") != nullptr; }, 3000));

    // The prefix must match in exact case. The text after it is trimmed and lower-cased, so "
    // Quant " becomes "quant", ready for the row search.
    EXPECT_TRUE (Host::isPopupMenuItemAnchor ("popupmenu/item/ Quant "));
    EXPECT_FALSE (Host::isPopupMenuItemAnchor ("PopupMenu/item/x"));
    EXPECT_EQ (Host::popupMenuItemText ("popupmenu/item/ Quant "), "quant");
    // Part of a title is enough: "quant" finds "Quantize Options". An empty text finds nothing
    // instead of the first row.
    auto* row = Host::findPopupMenuItem (&rig.window, "quant");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getParentComponent()->getParentComponent(), &rig.window) << "the menu is a child of the window";
    EXPECT_EQ (Host::findPopupMenuItem (&rig.window, "Quant"), nullptr) << "titles are compared in lower case";
    EXPECT_EQ (Host::findPopupMenuItem (&rig.window, ""), nullptr);

    // The submenu opens on hover; hovering a row of the first menu closes it again.
    auto* swing = Host::findPopupMenuItem (&rig.window, "swing");
    ASSERT_NE (swing, nullptr);
    // The submenu opens after a delay, so its row is waited for before the pointer moves back.
    Host::hoverMenuRow (*swing);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return Host::findPopupMenuItem (&rig.window, "strength") != nullptr; }, 3000));
    Host::hoverMenuRow (*Host::findPopupMenuItem (&rig.window, "quant"));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return Host::findPopupMenuItem (&rig.window, "strength") == nullptr; }, 3000));

    // The press has to deliver the item's id, 2, to the menu's callback, just as a real click
    // would.
    Host::pressMenuRow (*Host::findPopupMenuItem (&rig.window, "reset"));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return chosen == 2; }, 3000));
}
} // namespace
