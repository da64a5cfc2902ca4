/*
 * Creates the bar's widgets once in the constructor and lets resized() share out the width, with
 * the title taking what the other parts leave. The panel toggles run callbacks set from outside,
 * while the window buttons look up their DocumentWindow at the moment of the click. Setters store
 * their flag or text first and then redo only the layout it affects: the frame-rate read-out needs
 * a full resized(), a new title or badge state just placeCloudBadge(). The menu bar and the window
 * buttons share one separate look, which the destructor detaches from them.
 */
#include "shell/ShellTitleBar.h"

#include "theme/ResourceImages.h"
#include "theme/ThemePalette.h"
#include "widgets/CommandShortcuts.h"

#include <cmath>

namespace Virodad
{
ShellTitleBar::~ShellTitleBar()
{
    // Nothing the shell handed in is called while the bar comes apart.
    onToggleBrowser = nullptr;
    onToggleBottomPanel = nullptr;
    // These three and the menu bar all point at menuLook. JUCE wants no component to be using a
    // look-and-feel when that is destroyed, so each one lets go here.
    for (auto* b : {&minimiseButton, &maximiseButton, &closeButton})
        b->setLookAndFeel (nullptr);
    menuBar.setLookAndFeel (nullptr);
    // Ends the menu bar's listening to the model, which this class does not own.
    menuBar.setModel (nullptr);
}

void ShellTitleBar::setMenuColours (juce::Colour background, juce::Colour text, juce::Colour highlightedBackground,
                                    juce::Colour highlightedText)
{
    // Once set, these win over the palette whenever applyMenuColours() runs again.
    menuColours = std::array<juce::Colour, 4>{background, text, highlightedBackground, highlightedText};
    applyMenuColours();
}

void ShellTitleBar::applyMenuColours()
{
    // Until the shell gives its own, the palette's background and accent.
    const auto& palette = ThemePalette::instance();
    // The order is background, text, highlighted background, highlighted text, as setMenuColours()
    // packs them. The fallback is built anew from the palette on each call, so a bar without
    // colours of its own follows the theme.
    const auto c = menuColours.value_or (
        std::array<juce::Colour, 4>{palette.app.pluginWindow.background, juce::Colour (0xff888888),
                                    palette.accent.primary.withAlpha (0.25f), juce::Colours::white});
    menuLook.setColour (juce::PopupMenu::backgroundColourId, c[0]);
    menuLook.setColour (juce::PopupMenu::textColourId, c[1]);
    menuLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, c[2]);
    menuLook.setColour (juce::PopupMenu::highlightedTextColourId, c[3]);
}

void ShellTitleBar::lookAndFeelChanged()
{
    TitleBarWithMenu::lookAndFeelChanged();
    // menuLook is a separate look from the one that changed, so its palette colours have to be
    // fetched again by hand.
    applyMenuColours();
    menuBar.repaint();
}

ShellTitleBar::ShellTitleBar (juce::MenuBarModel* menu) : menuBar (menu)
{
    applyMenuColours();
    menuBar.setLookAndFeel (&menuLook);
    addAndMakeVisible (menuBar);
    leftPanelIcon = loadResourceImage ("panel_left.png");
    bottomPanelIcon = loadResourceImage ("panel_bottom.png");
    // Their tooltips name the keys bound to the commands they run.
    setUpToggle (browserToggle, leftPanelIcon, "Toggle Browser Panel", "view.toggleBrowser");
    setUpToggle (bottomToggle, bottomPanelIcon, "Toggle Bottom Panel", "view.toggleContext");
    titleLabel.setFont (juce::Font (13.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xff888888));
    titleLabel.setJustificationType (juce::Justification::centred);
    // Clicks fall through the title to the bar beneath, as if the label were not there.
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setText (title, juce::dontSendNotification);
    addAndMakeVisible (titleLabel);
    // Hidden until a cloud project is open.
    addChildComponent (cloudBadge);
    fpsLabel.setFont (juce::Font (13.0f));
    fpsLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8a8a96));
    fpsLabel.setJustificationType (juce::Justification::centredRight);
    fpsLabel.setInterceptsMouseClicks (false, false);
    // Added without being made visible, to match fpsShown, which starts as false.
    addChildComponent (fpsLabel);
    setUpWindowButton (minimiseButton, "Minimise", juce::Colour (0xffaaaaaa));
    setUpWindowButton (maximiseButton, "Maximise", juce::Colour (0xffaaaaaa));
    setUpWindowButton (closeButton, "Close", juce::Colour (0xffcc6666));
    // The callback is tested at each click, so it may be set after construction or stay empty.
    browserToggle.onClick = [this]
    {
        if (onToggleBrowser)
            onToggleBrowser();
    };
    bottomToggle.onClick = [this]
    {
        if (onToggleBottomPanel)
            onToggleBottomPanel();
    };
    // The bar has no parent yet while it is being constructed, so the window is looked up when
    // clicked. Outside a DocumentWindow the click does nothing.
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
    // The main window's own close runs the program's quit path.
    closeButton.onClick = [this]
    {
        if (auto* w = window())
            w->closeButtonPressed();
    };
}

void ShellTitleBar::setUpToggle (SharpIconButton& toggle, const juce::Image& icon, const char* tooltip,
                                 const char* commandId)
{
    toggle.setName (tooltip);
    toggle.setTooltip (tooltip);
    // Keeps the button itself from taking keyboard focus when it is clicked.
    toggle.setWantsKeyboardFocus (false);
    toggle.setSourceImage (icon, {0.35f, juce::Colours::transparentBlack}, {0.5f, juce::Colour (0x33ffffff)},
                           {0.5f, juce::Colour (0x66ffffff)});
    setCommandIdProperty (toggle, commandId);
    addAndMakeVisible (toggle);
}

void ShellTitleBar::setUpWindowButton (juce::TextButton& button, const char* name, juce::Colour textOn)
{
    button.setName (name);
    button.setTooltip (name);
    button.setWantsKeyboardFocus (false);
    button.setLookAndFeel (&menuLook);
    // Transparent in both states, so the bar's own background shows through.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff888888));
    button.setColour (juce::TextButton::textColourOnId, textOn);
    addAndMakeVisible (button);
}

void ShellTitleBar::setCloudBadgeState (int state)
{
    // The flag has to be set before placeCloudBadge(), which reads it to decide between hiding and
    // placing.
    badgeShown = state != 0;
    cloudBadge.setStatus (state);
    placeCloudBadge();
}

juce::DocumentWindow* ShellTitleBar::window() const
{
    return findParentComponentOfClass<juce::DocumentWindow>();
}

void ShellTitleBar::setTitleText (const juce::String& text)
{
    // An unchanged text costs nothing. A new one has another width, and the badge's position
    // depends on that width.
    if (text != title)
    {
        title = text;
        titleLabel.setText (title, juce::dontSendNotification);
        placeCloudBadge();
    }
}

void ShellTitleBar::setFpsShown (bool shown)
{
    if (shown == fpsShown)
        return;
    fpsShown = shown;
    fpsLabel.setVisible (shown);
    // The read-out takes up to 220 px (210 plus a gap of 10) out of the room left for the menu and
    // the title, so the whole bar is laid out again.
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
}

void ShellTitleBar::resized()
{
    // Parts are cut from the right edge inwards, so those cut first keep their room as the window
    // narrows. With a width of 1000 and the read-out hidden, 796 px remain after the toggles and
    // gaps; a 250 px menu then leaves 546 for the title.
    auto area = getLocalBounds();
    // The window buttons share one strip, left to right; the last takes what remains.
    auto strip = area.removeFromRight (juce::jmin (area.getWidth(), 138));
    // 138 is three times 46, so at full width all three buttons are equal. If only 100 px are
    // left, they get 46, 46 and 8.
    minimiseButton.setBounds (strip.removeFromLeft (juce::jmin (strip.getWidth(), 46)));
    maximiseButton.setBounds (strip.removeFromLeft (juce::jmin (strip.getWidth(), 46)));
    closeButton.setBounds (strip);
    area.removeFromRight (juce::jmin (area.getWidth(), 8));
    bottomToggle.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 24)));
    area.removeFromRight (juce::jmin (area.getWidth(), 4));
    browserToggle.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 24)));
    area.removeFromRight (juce::jmin (area.getWidth(), 6));
    // 210 px hold the load monitor's line ("60 FPS,P 12% 2.1ms,I 16ms"), 10 more keep it off the title.
    fpsLabel.setBounds (fpsShown ? area.removeFromRight (juce::jmin (area.getWidth(), 210)) : juce::Rectangle<int>{});
    if (fpsShown)
        area.removeFromRight (juce::jmin (area.getWidth(), 10));
    // 250 is the least the menu asks for. Names that add up to 310 px raise it to 310, names that
    // add up to 180 leave it at 250, as does a bar without a model.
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
    titleLabel.setBounds (area);
    browserToggle.refreshIconImages();
    bottomToggle.refreshIconImages();
    // This comes last because the badge is placed from the title label's new bounds.
    placeCloudBadge();
}

// The badge sits just left of the centred title, never left of the title's room.
void ShellTitleBar::placeCloudBadge()
{
    if (!badgeShown)
    {
        cloudBadge.setVisible (false);
        return;
    }
    const auto label = titleLabel.getBounds();
    // Before the first layout the label has no size. The badge waits, and resized() calls here
    // again once there is one.
    if (label.getWidth() < 1 || label.getHeight() < 1)
        return;
    // The badge's height follows the label's within 10 to 18: a label 24 px high gives 16, one of
    // 30 px gives 18.
    const int c = juce::jlimit (10, 18, label.getHeight() - 8);
    // Rounded up, so that a fraction of a pixel of text is not lost from the width.
    const int textWidth = juce::roundToInt (std::ceil (titleLabel.getFont().getStringWidthFloat (title)));
    // Goes from the label's middle back by half the text, the badge's width and a gap of 7. With a
    // label at 250 that is 546 wide, a text of 50 and c at 18, x is 250 + 273 - 25 - 22 - 7 = 469;
    // the badge ends at 491 and the text starts at 498. A title too long for this stops the badge
    // at the label's left edge.
    const int x = juce::jmax (label.getX(), label.getX() + label.getWidth() / 2 - textWidth / 2 - (c + 4) - 7);
    cloudBadge.setBounds (x, label.getY() + (label.getHeight() - c) / 2, c + 4, c);
    cloudBadge.setVisible (true);
}
} // namespace Virodad
