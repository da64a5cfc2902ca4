/*
 * Shows panels as tabs and hands requests to move them into windows of their own on to a
 * plugged-in seam. The strip first checks most requests against the tabs it shows at that moment,
 * and answers false or an empty list while no seam is set. PoppableTabSeam turns the seam's calls
 * into calls on a PoppableTabSet that it holds by reference only. The colours come from the theme
 * palette and are laid on again after a look-and-feel change.
 */
#include "shell/ShellTabStrip.h"

#include "theme/ThemePalette.h"
#include "widgets/PoppableTabSet.h"

namespace Virodad
{
ShellTabStrip::ShellTabStrip (const juce::String& name)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), stripName (name)
{
    setTabBarDepth (26);
    setOutline (0);
    setIndent (0);
    applyColours();
}

void ShellTabStrip::addPage (const juce::String& tabName, juce::Component& page)
{
    // The final false tells JUCE not to delete the page when its tab goes away.
    addTab (tabName, ::ThemePalette::instance().background.gradientEnd, &page, false);
}

int ShellTabStrip::indexOfTab (const juce::String& tabName) const
{
    // The match is exact and case-sensitive; an unknown name gives -1, which the callers here rule
    // out with >= 0.
    return getTabNames().indexOf (tabName);
}

void ShellTabStrip::setPopOutSeam (std::unique_ptr<TabPopOutSeam> seam) { popOutSeam = std::move (seam); }

bool ShellTabStrip::popOut (const juce::String& tabName)
{
    return popOutSeam != nullptr && indexOfTab (tabName) >= 0 && popOutSeam->popOut (tabName);
}

void ShellTabStrip::popOutAll (const juce::StringArray& tabNames)
{
    if (popOutSeam == nullptr)
        return;
    // Names without a tab here are dropped: with A and B shown, a request for A and C passes on A
    // alone.
    juce::StringArray shown;
    for (const auto& name : tabNames)
        if (indexOfTab (name) >= 0)
            shown.add (name);
    popOutSeam->popOutAll (shown);
}

bool ShellTabStrip::dock (const juce::String& tabName)
{
    // There is no indexOfTab test as in popOut, because a tab that is out in its window need not
    // be in the strip.
    return popOutSeam != nullptr && popOutSeam->dock (tabName);
}

bool ShellTabStrip::canPopOut (const juce::String& tabName) const
{
    return popOutSeam != nullptr && indexOfTab (tabName) >= 0 && popOutSeam->canPopOut (tabName);
}

void ShellTabStrip::currentTabChanged (int newIndex, const juce::String& newName)
{
    juce::TabbedComponent::currentTabChanged (newIndex, newName);
    if (onCurrentTabChanged)
        onCurrentTabChanged (newName);
}

juce::StringArray ShellTabStrip::poppedOutTabNames() const
{
    return popOutSeam != nullptr ? popOutSeam->poppedOutTabNames() : juce::StringArray();
}

void ShellTabStrip::closeAllWindows (bool dock)
{
    if (popOutSeam != nullptr)
        popOutSeam->closeAllWindows (dock);
}

PoppableTabSeam::PoppableTabSeam (PoppableTabSet& s) : set (s) {}
PoppableTabSeam::~PoppableTabSeam() = default;

bool PoppableTabSeam::popOut (const juce::String& tabName) { return set.popOut (tabName); }
void PoppableTabSeam::popOutAll (const juce::StringArray& tabNames) { set.popOutAll (tabNames); }
juce::StringArray PoppableTabSeam::poppedOutTabNames() const { return set.getPoppedOutNames(); }

void PoppableTabSeam::closeAllWindows (bool dockTabs)
{
    if (dockTabs)
        set.dockAll();
    else
        set.closeAllWindows();
}

bool PoppableTabSeam::dock (const juce::String& tabName) { return set.dockTab (tabName); }

bool PoppableTabSeam::canPopOut (const juce::String& tabName) const
{
    // A tab that is already out cannot leave a second time.
    return set.contains (tabName) && !set.isPoppedOut (tabName);
}

void ShellTabStrip::lookAndFeelChanged()
{
    juce::TabbedComponent::lookAndFeelChanged();
    applyColours();
}

void ShellTabStrip::applyColours()
{
    const auto& palette = ::ThemePalette::instance();
    auto& bar = getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, palette.text.muted);
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, palette.text.bright);
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, palette.border.divider);
    bar.setColour (juce::TabbedButtonBar::frontOutlineColourId, palette.accent.primary);
    setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0xff0a0a0a)); // the bar's ground is fixed; the pages take the theme's
    setColour (juce::TabbedComponent::outlineColourId, palette.border.divider);
    // This reaches the tabs present now. The constructor's call finds none, so a new page has the
    // ground addPage gives it until the look next changes.
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, palette.menu.background);
}

void EmptyPanelPage::paint (juce::Graphics& g) { g.fillAll (::ThemePalette::instance().background.gradientEnd); }

} // namespace Virodad
