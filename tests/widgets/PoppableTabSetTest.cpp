/*
 * Checks that a tab can leave its strip for a window of its own and come back, with the set
 * reaching its surroundings through hooks. popOut takes the tab out of the strip, puts its
 * component in a host under a header and asks createWindow for a window; dockTab reverses this and
 * hands the same component back. The first tests use a fake strip and bare components as windows,
 * later ones a juce::TabbedComponent, and the last a window on the desktop. The tests of the
 * hidden-tab texts stand apart from the set.
 */
#include "widgets/PoppableTabSet.h"

#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::PoppableTabSet;

// Stands in for a tab bar with a list of names. reattached keeps the component last handed back
// under each name, so a test can tell a returned tab from one that never left. Returned tabs go to
// the end of the list, so their place is not tested here.
struct FakeStrip
{
    juce::StringArray tabs{"Content", "Rack", "Mixer"};
    std::map<juce::String, juce::Component*> reattached;
    // The callbacks hold this, so the FakeStrip must outlive whatever keeps the strip and must not
    // move.
    PoppableTabSet::Strip strip()
    {
        return {[this] (const juce::String& n) { return tabs.contains (n); },
                [this] (const juce::String& n) { tabs.removeString (n); },
                [this] (const juce::String& n, juce::Component* c)
                {
                    tabs.add (n);
                    reattached[n] = c;
                }};
    }
};

struct Fixture
{
    // First member, so the desktop is prepared before any component below is constructed; members
    // are built in this order.
    bool display = VirodadTest::prepareDesktopForWindows();
    FakeStrip strip;
    PoppableTabSet set;
    juce::Component mixer, rack;
    int windowsMade = 0, docked = 0, layouts = 0;
    juce::Rectangle<int> asked;
    bool failWindow = false;

    explicit Fixture (juce::Rectangle<int> reference = {0, 0, 1000, 600})
    {
        PoppableTabSet::Hooks hooks;
        hooks.strip = strip.strip();
        hooks.referenceBounds = [reference] { return reference; };
        hooks.minWindowWidth = 320;
        hooks.minWindowHeight = 160;
        // The asked size is recorded even when the window is refused. The host goes in as the
        // window's first child, which the header test relies on to find it.
        hooks.createWindow = [this] (const juce::String&, juce::Component& host, int w, int h)
        {
            asked = {w, h};
            if (failWindow)
                return std::unique_ptr<juce::Component>();
            ++windowsMade;
            auto window = std::make_unique<juce::Component>();
            window->addAndMakeVisible (host);
            host.setBounds (0, 0, w, h);
            return window;
        };
        hooks.onTabDocked = [this] (const juce::String&) { ++docked; };
        hooks.onLayoutChanged = [this] { ++layouts; };
        set.setHooks (std::move (hooks));
        // Mixer asks for a content height of 438, which with the 22 pixel header makes a window
        // 460 high. Rack's 0 means no wish of its own, and the height comes from the reference.
        set.add ({"Mixer", &mixer, 438, {}, {}, 22, 22});
        set.add ({"Rack", &rack, 0, [] { return std::make_unique<juce::Component>(); },
                  [] (juce::Component& c) { c.setVisible (true); }, 24, 20});
    }
};

TEST (PoppableTabSet, PopOutAsksForTheDerivedWindowSizeAndDocksBack)
{
    Fixture f;
    ASSERT_TRUE (f.set.popOut ("Mixer"));
    EXPECT_EQ (f.asked, juce::Rectangle<int> (880, 460));
    EXPECT_TRUE (f.set.isPoppedOut ("Mixer"));
    EXPECT_FALSE (f.strip.tabs.contains ("Mixer"));
    EXPECT_EQ (f.set.getPoppedOutNames(), juce::StringArray ("Mixer"));
    EXPECT_EQ (f.layouts, 1);
    EXPECT_EQ (f.mixer.getHeight(), 460 - 22); // below the 22 px header
    EXPECT_FALSE (f.set.popOut ("Mixer")); // already out

    ASSERT_TRUE (f.set.dockTab ("Mixer"));
    EXPECT_FALSE (f.set.isPoppedOut ("Mixer"));
    EXPECT_EQ (f.strip.reattached["Mixer"], &f.mixer);
    EXPECT_EQ (f.docked, 1);
    // The layout hook runs once for each successful move: 1 after popping out, 2 after docking.
    EXPECT_EQ (f.layouts, 2);
    EXPECT_FALSE (f.set.dockTab ("Mixer"));
    EXPECT_FALSE (f.set.dockTab ("Nothing"));
}

TEST (PoppableTabSet, SizesFollowTheReferenceAndTheMinimum)
{
    Fixture small ({0, 0, 300, 200});
    // A reference of 300 by 200 is too small, so both sides end at the minimum of 320 by 160.
    EXPECT_EQ (small.set.windowSizeFor (0), juce::Rectangle<int> (320, 160));
    Fixture normal;
    EXPECT_EQ (normal.set.windowSizeFor (0), juce::Rectangle<int> (880, 520));
}

TEST (PoppableTabSet, FailuresLeaveTheTabWhereItWas)
{
    Fixture f;
    f.strip.tabs.removeString ("Rack"); // not shown in the strip
    EXPECT_FALSE (f.set.popOut ("Rack"));
    EXPECT_EQ (f.windowsMade, 0);

    f.failWindow = true;
    EXPECT_FALSE (f.set.popOut ("Mixer"));
    EXPECT_TRUE (f.strip.tabs.contains ("Mixer"));
    // Only the reattach callback stores a component here, so the tab had already been detached
    // when the window failed and was then put back. The layout hook stays silent.
    EXPECT_EQ (f.strip.reattached["Mixer"], &f.mixer);
    EXPECT_EQ (f.layouts, 0);

    PoppableTabSet bare; // no hooks at all
    juce::Component c;
    bare.add ({"Mixer", &c});
    EXPECT_FALSE (bare.popOut ("Mixer"));
    EXPECT_FALSE (bare.isPoppedOut ("Mixer"));
    EXPECT_TRUE (bare.contains ("Mixer"));
}

TEST (PoppableTabSet, HeaderControlSitsAtTheRightOfTheHeader)
{
    Fixture f;
    ASSERT_TRUE (f.set.popOut ("Rack"));
    std::vector<juce::Component*> windows;
    f.set.forEachWindow ([&] (juce::Component* w) { windows.push_back (w); });
    ASSERT_EQ (windows.size(), 1u);
    auto* host = windows[0]->getChildComponent (0);
    ASSERT_NE (host, nullptr);
    host->setSize (400, 300);
    auto* control = host->getChildComponent (0);
    ASSERT_NE (control, nullptr);
    // At width 400 the control starts at 400 - 24 - 2 = 374, leaving 2 pixels at the right; 1
    // above and 1 below centre its 20 in the 22 pixel header.
    EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (400 - 24 - 2, 1, 24, 20));
    EXPECT_EQ (f.set.tabNameForComponent (&f.rack), "Rack");
    EXPECT_EQ (f.set.tabNameForComponent (nullptr), "");
    host->setSize (400, 10);
    // 10 - 22 would be negative; the content height stops at 0.
    EXPECT_EQ (f.rack.getHeight(), 0);
    f.set.closeAllWindows();
    EXPECT_FALSE (f.set.isPoppedOut ("Rack"));
    // Closing all windows is not docking: onTabDocked does not run.
    EXPECT_EQ (f.docked, 0);
}

struct Tabs
{
    juce::TabbedComponent tabs{juce::TabbedButtonBar::TabsAtTop};
    juce::OwnedArray<juce::Component> pages;
    explicit Tabs (juce::StringArray names)
    {
        VirodadTest::prepareDesktopForWindows(); // before the tab bar opens the display
        // pages owns the components and the false keeps the tab bar from deleting them, so a
        // detached page is still alive when it is put back.
        for (auto& n : names)
            tabs.addTab (n, juce::Colours::grey, pages.add (new juce::Component()), false);
    }
};

TEST (PoppableTabSet, TabbedStripPutsADockedTabBackAtItsPlace)
{
    Tabs t ({"Content", "Rack", "Mixer", "EQ"});
    auto strip = PoppableTabSet::makeTabbedComponentStrip (t.tabs, {}, [] { return juce::String ("Content"); });
    t.tabs.setCurrentTabIndex (2);
    auto* mixer = t.tabs.getTabContentComponent (2);
    strip.detach ("Mixer");
    EXPECT_EQ (t.tabs.getTabNames(), juce::StringArray ({"Content", "Rack", "EQ"}));
    EXPECT_EQ (t.tabs.getCurrentTabName(), "Content"); // the fallback
    strip.reattach ("Mixer", mixer);
    EXPECT_EQ (t.tabs.getTabNames(), juce::StringArray ({"Content", "Rack", "Mixer", "EQ"}));
    EXPECT_EQ (t.tabs.getCurrentTabName(), "Mixer");

    // The tab before it went away: the recorded index holds.
    strip.detach ("Mixer");
    // Mixer left from index 2 and Rack from index 1, each recorded as it left. Mixer goes back
    // first, to 2, behind EQ; Rack then goes to 1. The original order is not restored, because EQ
    // had moved up in between.
    auto* rack = t.tabs.getTabContentComponent (1);
    strip.detach ("Rack");
    EXPECT_EQ (t.tabs.getTabNames(), juce::StringArray ({"Content", "EQ"}));
    strip.reattach ("Mixer", mixer);
    EXPECT_EQ (t.tabs.getTabNames(), juce::StringArray ({"Content", "EQ", "Mixer"}));
    strip.reattach ("Rack", rack);
    EXPECT_EQ (t.tabs.getTabNames(), juce::StringArray ({"Content", "Rack", "EQ", "Mixer"}));

    auto* content = t.tabs.getTabContentComponent (0);
    strip.detach ("Content");
    strip.reattach ("Content", content);
    EXPECT_EQ (t.tabs.getTabNames()[0], "Content");
}

TEST (PoppableTabSet, PoppedOutTabDocksAtItsOldIndexThroughTheTabbedStrip)
{
    Tabs t ({"Content", "Rack", "Mixer", "Inputs"});
    PoppableTabSet set;
    PoppableTabSet::Hooks hooks;
    hooks.strip = PoppableTabSet::makeTabbedComponentStrip (t.tabs, {}, {});
    hooks.createWindow = [] (const juce::String&, juce::Component& host, int, int)
    {
        auto w = std::make_unique<juce::Component>();
        w->addAndMakeVisible (host);
        return w;
    };
    set.setHooks (std::move (hooks));
    set.add ({"Mixer", t.tabs.getTabContentComponent (2)});
    ASSERT_TRUE (set.popOut ("Mixer"));
    EXPECT_EQ (Virodad::findTabIndexByName (t.tabs, "Mixer"), -1);
    ASSERT_TRUE (set.dockTab ("Mixer"));
    EXPECT_EQ (Virodad::findTabIndexByName (t.tabs, "Mixer"), 2);
}

TEST (HiddenBottomTabs, TextsAndCanonicalOrder)
{
    // Names are trimmed, the unknown Foo and the second Mixer are dropped, and the rest is put in
    // the fixed order.
    EXPECT_EQ (Virodad::parseHiddenBottomTabs (" Inputs ,Mixer,Foo,Mixer"), juce::StringArray ({"Mixer", "Inputs"}));
    EXPECT_EQ (Virodad::joinHiddenBottomTabs ({"Inputs", "Mixer"}), "Mixer,Inputs");
    EXPECT_EQ (Virodad::canonicalHideableBottomTabName ("visual mixer"), "Visual Mixer");
    // The canonical lookup ignores case but this check does not, so loosely typed names need the
    // lookup first.
    EXPECT_FALSE (Virodad::isHideableBottomTab ("visual mixer"));
    EXPECT_TRUE (Virodad::isHideableBottomTab ("Visual Mixer"));
    EXPECT_EQ (Virodad::withBottomTabHidden ({"Inputs"}, "Mixer", true), juce::StringArray ({"Mixer", "Inputs"}));
    EXPECT_EQ (Virodad::withBottomTabHidden ({"Inputs", "Mixer"}, "Mixer", false), juce::StringArray ("Inputs"));

    Tabs t ({"Content", "Rack", "Inputs", "EQ"});
    juce::Component mixer, other;
    // Mixer lands at index 2, after Rack and before Inputs; a second insert is refused, and a name
    // outside the order goes last.
    EXPECT_TRUE (Virodad::insertBottomTabInCanonicalOrder (t.tabs, "Mixer", juce::Colours::grey, &mixer));
    EXPECT_EQ (Virodad::findTabIndexByName (t.tabs, "Mixer"), 2);
    EXPECT_FALSE (Virodad::insertBottomTabInCanonicalOrder (t.tabs, "Mixer", juce::Colours::grey, &mixer));
    EXPECT_TRUE (Virodad::insertBottomTabInCanonicalOrder (t.tabs, "Strange", juce::Colours::grey, &other));
    EXPECT_EQ (Virodad::findTabIndexByName (t.tabs, "Strange"), t.tabs.getNumTabs() - 1);
}
} // namespace

#include "DialogTestWindows.h"
#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"
#include "widgets/GlyphButtons.h"
#include "widgets/ThemedDialogLookAndFeel.h"

namespace
{
struct MixerPanel : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff161616));
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        for (int i = 0; i < 8; ++i)
            g.fillRect (12 + i * 60, 20, 40, getHeight() - 40);
    }
};

TEST (PoppableTabSet, PoppedOutWindowOnTheDesktop)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP();
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    MixerPanel mixer;
    juce::Component content;
    tabs.addTab ("Content", juce::Colours::grey, &content, false);
    tabs.addTab ("Mixer", juce::Colours::grey, &mixer, false);
    PoppableTabSet set;
    PoppableTabSet::Hooks hooks;
    hooks.strip = PoppableTabSet::makeTabbedComponentStrip (tabs, {}, [] { return juce::String ("Content"); });
    hooks.referenceBounds = [] { return juce::Rectangle<int> (0, 0, 800, 500); };
    hooks.minWindowWidth = 320;
    hooks.minWindowHeight = 160;
    hooks.lookAndFeel = &Virodad::ThemedDialog::getLookAndFeel();
    hooks.createWindow = [] (const juce::String& name, juce::Component& host, int w, int h)
    {
        auto window = std::make_unique<juce::DocumentWindow> (name, ThemePalette::instance().dialog.background,
                                                              juce::DocumentWindow::closeButton);
        window->setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (28);
        window->setContentNonOwned (&host, false);
        // The host needs its full height, so the title bar is added on top: 300 content + 22
        // header + 28 title bar = 350.
        window->setSize (w, h + 28);
        window->setVisible (true);
        return std::unique_ptr<juce::Component> (std::move (window));
    };
    set.setHooks (std::move (hooks));
    set.add ({"Mixer", &mixer, 300, [] { return std::make_unique<Virodad::PopOutGlyphButton>(); }, {}, 22, 22});
    ASSERT_TRUE (set.popOut ("Mixer"));
    juce::Component* window = nullptr;
    set.forEachWindow ([&] (juce::Component* w) { window = w; });
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getHeight(), 322 + 28);
    // A desktop window is painted from the message loop, so that has to run before the picture is
    // taken.
    VirodadTest::pumpMessages (30);
    DialogTest::saveScreenshot (*window, "popped-out-mixer");
    ASSERT_TRUE (set.dockTab ("Mixer"));
    EXPECT_EQ (Virodad::findTabIndexByName (tabs, "Mixer"), 1);
    // tabs was declared before its pages and so outlives them; they are taken out while they still
    // exist.
    tabs.clearTabs();
}
} // namespace
