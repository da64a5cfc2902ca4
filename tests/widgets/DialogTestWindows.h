#pragma once

#include "widgets/GuardableDialogWindow.h"

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

// Finding, driving and closing the themed dialog windows a test opened.
namespace DialogTest
{
inline std::vector<Virodad::ThemedDialog::GuardableDialogWindow*> openDialogs()
{
    std::vector<Virodad::ThemedDialog::GuardableDialogWindow*> out;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<Virodad::ThemedDialog::GuardableDialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            out.push_back (w);
    return out;
}

template <typename Content>
Content* contentOf (juce::DocumentWindow* window)
{
    return window != nullptr ? dynamic_cast<Content*> (window->getContentComponent()) : nullptr;
}

template <typename Content>
Content* lastOpened()
{
    const auto all = openDialogs();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto* c = contentOf<Content> (*it))
            return c;
    return nullptr;
}

// Escape as the user presses it: through the window's peer to the focused control.
inline void pressEscape (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    else
        window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

// The newest showing window of any kind whose content is a Content, and that content.
template <typename Content>
std::pair<juce::DocumentWindow*, Content*> openWindowOf()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Content*> (w->getContentComponent()); c != nullptr && w->isShowing())
                return {w, c};
    return {nullptr, nullptr};
}

inline void closeAll()
{
    for (auto* w : openDialogs())
        w->setVisible (false);
    VirodadTest::pumpMessagesUntil ([] { return openDialogs().empty(); }, 3000);
}

inline void saveScreenshot (juce::Component& c, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    const juce::File file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace DialogTest
