#include "shell/ShellTabStrip.h"

#include "theme/ThemePalette.h"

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
    addTab (tabName, ::ThemePalette::instance().background.gradientEnd, &page, false);
}

int ShellTabStrip::indexOfTab (const juce::String& tabName) const
{
    return getTabNames().indexOf (tabName);
}

void ShellTabStrip::setPopOutSeam (std::unique_ptr<TabPopOutSeam> seam) { popOutSeam = std::move (seam); }

bool ShellTabStrip::popOut (const juce::String& tabName)
{
    return popOutSeam != nullptr && indexOfTab (tabName) >= 0 && popOutSeam->popOut (tabName);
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
    setColour (juce::TabbedComponent::backgroundColourId, palette.background.gradientEnd);
    setColour (juce::TabbedComponent::outlineColourId, palette.border.divider);
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, palette.menu.background);
}

void EmptyPanelPage::paint (juce::Graphics& g) { g.fillAll (::ThemePalette::instance().background.gradientEnd); }

juce::StringArray listPoppedOutTabs (const ShellTabStrip& bottom, const ShellTabStrip& tracks)
{
    juce::StringArray out;
    for (const auto* strip : {&bottom, &tracks})
        for (const auto& name : strip->poppedOutTabNames())
            out.add (strip->stripName + ":" + name);
    return out;
}

int restorePoppedOutTabs (const juce::StringArray& entries, ShellTabStrip& bottom, ShellTabStrip& tracks)
{
    int restored = 0;
    for (const auto& entry : entries)
    {
        const int colon = entry.indexOfChar (':');
        if (colon < 0)
            continue;
        const auto prefix = entry.substring (0, colon);
        const auto name = entry.substring (colon + 1);
        if (name.isEmpty())
            continue;
        auto* strip = prefix == bottom.stripName ? &bottom : prefix == tracks.stripName ? &tracks : nullptr;
        if (strip != nullptr && strip->popOut (name))
            ++restored;
    }
    return restored;
}
} // namespace Virodad
