#include "dialogs/DialogLaunch.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
juce::DialogWindow* launchThemedDialog (std::unique_ptr<juce::Component> content, const juce::String& title,
                                        bool resizable, juce::Component* centreAround)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = ThemePalette::instance().dialog.background;
    options.content.setOwned (content.release());
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = resizable;
    auto* window = options.launchAsync();
    if (window != nullptr)
        window->setTitleBarHeight (28);
    return window;
}
} // namespace Virodad
