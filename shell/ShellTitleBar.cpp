#include "shell/ShellTitleBar.h"

#include "theme/ThemePalette.h"
#include "widgets/CommandShortcuts.h"

#include <cmath>

namespace Virodad
{
ShellTitleBar::~ShellTitleBar() { menuBar.setLookAndFeel (nullptr); }

void ShellTitleBar::setMenuColours (juce::Colour background, juce::Colour text, juce::Colour highlightedBackground,
                                    juce::Colour highlightedText)
{
    menuColours = std::array<juce::Colour, 4>{background, text, highlightedBackground, highlightedText};
    applyMenuColours();
}

void ShellTitleBar::applyMenuColours()
{
    // Until the shell gives its own, the palette's background and accent.
    const auto& palette = ThemePalette::instance();
    const auto c = menuColours.value_or (std::array<juce::Colour, 4>{palette.app.pluginWindow.background,
                                                                      juce::Colour (0xff888888),
                                                                      palette.accent.primary.withAlpha (0.25f),
                                                                      juce::Colours::white});
    menuLook.setColour (juce::PopupMenu::backgroundColourId, c[0]);
    menuLook.setColour (juce::PopupMenu::textColourId, c[1]);
    menuLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, c[2]);
    menuLook.setColour (juce::PopupMenu::highlightedTextColourId, c[3]);
}

void ShellTitleBar::lookAndFeelChanged()
{
    TitleBarWithMenu::lookAndFeelChanged();
    applyMenuColours();
    menuBar.repaint();
}

ShellTitleBar::ShellTitleBar (juce::MenuBarModel* menu) : menuBar (menu)
{
    applyMenuColours();
    menuBar.setLookAndFeel (&menuLook);
    addAndMakeVisible (menuBar);
    for (auto* b : {&browserToggle, &bottomToggle, &minimiseButton, &maximiseButton, &closeButton})
    {
        b->setWantsKeyboardFocus (false);
        b->setTooltip (b->getName());
        addAndMakeVisible (*b);
    }
    // Their tooltips name the keys bound to the commands they run.
    setCommandIdProperty (browserToggle, "view.toggleBrowser");
    setCommandIdProperty (bottomToggle, "view.toggleContext");
    // Hidden until a cloud project is open.
    addChildComponent (cloudBadge);
    fpsLabel.setFont (juce::Font (13.0f));
    fpsLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8a8a96));
    fpsLabel.setJustificationType (juce::Justification::centredRight);
    fpsLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (fpsLabel);
    browserToggle.onClick = [this]
    {
        if (onToggleBrowser)
            onToggleBrowser();
    };
    bottomToggle.onClick = [this]
    {
        if (onToggleBottom)
            onToggleBottom();
    };
    minimiseButton.onClick = [this]
    {
        if (auto* w = window())
            w->setMinimised (true);
    };
    maximiseButton.onClick = [this]
    {
        if (auto* w = window())
            w->setFullScreen (!w->isFullScreen());
    };
    closeButton.onClick = [this]
    {
        if (auto* w = window())
            w->closeButtonPressed();
    };
}

juce::DocumentWindow* ShellTitleBar::window() const { return findParentComponentOfClass<juce::DocumentWindow>(); }

void ShellTitleBar::setTitleText (const juce::String& text)
{
    if (text != title)
    {
        title = text;
        placeCloudBadge();
        repaint();
    }
}

void ShellTitleBar::setFpsShown (bool shown)
{
    if (shown == fpsShown)
        return;
    fpsShown = shown;
    fpsLabel.setVisible (shown);
    resized();
    repaint();
}

void ShellTitleBar::setFpsText (const juce::String& text)
{
    fpsLabel.setText (text, juce::dontSendNotification);
}

void ShellTitleBar::paint (juce::Graphics& g)
{
    const auto& palette = ::ThemePalette::instance();
    g.fillAll (palette.menu.background);
    g.setColour (palette.border.divider);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
    g.setColour (palette.text.muted);
    g.setFont (titleFont());
    if (const auto area = titleArea(); ! area.isEmpty())
        g.drawText (title, area, juce::Justification::centred, true);
}

void ShellTitleBar::resized()
{
    auto area = getLocalBounds();
    // The window buttons share one strip, left to right; the last takes what remains.
    auto strip = area.removeFromRight (juce::jmin (area.getWidth(), 138));
    minimiseButton.setBounds (strip.removeFromLeft (juce::jmin (strip.getWidth(), 46)));
    maximiseButton.setBounds (strip.removeFromLeft (juce::jmin (strip.getWidth(), 46)));
    closeButton.setBounds (strip);
    area.removeFromRight (juce::jmin (area.getWidth(), 8));
    bottomToggle.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 24)));
    area.removeFromRight (juce::jmin (area.getWidth(), 4));
    browserToggle.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 24)));
    area.removeFromRight (juce::jmin (area.getWidth(), 6));
    // Wide enough for the load monitor's line ("60 FPS,P 12% 2.1ms,I 16ms").
    fpsLabel.setBounds (fpsShown ? area.removeFromRight (juce::jmin (area.getWidth() / 3, 180)) : juce::Rectangle<int>{});
    int menuWidth = 250;
    if (auto* model = menuBar.getModel())
    {
        int items = 0;
        const auto names = model->getMenuBarNames();
        for (int i = 0; i < names.size(); ++i)
            items += getLookAndFeel().getMenuBarItemWidth (menuBar, i, names[i]);
        menuWidth = juce::jmax (250, items);
    }
    menuBar.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), menuWidth)));
    placeCloudBadge();
}

juce::Rectangle<int> ShellTitleBar::titleArea() const
{
    const int left = menuBar.getRight() + 8, right = (fpsShown ? fpsLabel.getX() : browserToggle.getX()) - 8;
    return {left, 0, juce::jmax (0, right - left), getHeight()};
}

// The badge sits just left of the centred title, never left of the title's room.
void ShellTitleBar::placeCloudBadge()
{
    const auto label = titleArea();
    if (label.getWidth() < 1 || label.getHeight() < 1)
        return;
    const int c = juce::jlimit (10, 18, label.getHeight() - 8);
    const int textWidth = juce::roundToInt (std::ceil (titleFont().getStringWidthFloat (title)));
    const int x = juce::jmax (label.getX(), label.getX() + label.getWidth() / 2 - textWidth / 2 - (c + 4) - 7);
    cloudBadge.setBounds (x, label.getY() + (label.getHeight() - c) / 2, c + 4, c);
}

void ShellTitleBar::WindowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = ::ThemePalette::instance();
    auto r = getLocalBounds().toFloat();
    if (highlighted || down)
    {
        g.setColour (kind == close ? juce::Colour (0xffc42b1c) : palette.button.backgroundHover);
        g.fillRect (r);
    }
    g.setColour (palette.text.label.withAlpha (highlighted ? 1.0f : 0.8f));
    const auto c = r.getCentre();
    switch (kind)
    {
    case minimise:
        g.drawLine (c.x - 5.0f, c.y, c.x + 5.0f, c.y, 1.0f);
        break;
    case maximise:
        g.drawRect (juce::Rectangle<float> (10.0f, 10.0f).withCentre (c), 1.0f);
        break;
    case close:
        g.drawLine (c.x - 5.0f, c.y - 5.0f, c.x + 5.0f, c.y + 5.0f, 1.0f);
        g.drawLine (c.x + 5.0f, c.y - 5.0f, c.x - 5.0f, c.y + 5.0f, 1.0f);
        break;
    case browserPanel:
    case bottomPanel:
    {
        const auto box = juce::Rectangle<float> (14.0f, 11.0f).withCentre (c);
        g.drawRect (box, 1.0f);
        const auto part = kind == browserPanel ? box.withWidth (4.0f) : box.withTrimmedTop (7.0f);
        g.fillRect (part);
        break;
    }
    }
}
} // namespace Virodad
