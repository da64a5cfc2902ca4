#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Keeps call-outs and pop-up menus inside the main window while a scripted
// gesture runs, so the gesture and the anchor lookups find them there, and
// finds and operates the rows of open menus. Outside gestures nothing changes.
// Process-wide state, message thread only, no lock.
namespace Virodad::TutorialPopupHost
{
// The component pop-ups open in, or null for the desktop; the shell installs
// it (answering while its gesture runs), an empty function removes it.
void setHostProvider (std::function<juce::Component*()> provider);

// Whether pop-ups open inside the host now (a scripted gesture runs).
bool isHosting();

// In place of juce::CallOutBox::launchAsynchronously: content shown in a
// call-out pointing at screenArea; inside the host when there is one.
juce::CallOutBox* launchCallOutBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea);
// The options a menu is shown with: a child of the host when there is one.
juce::PopupMenu::Options adjustPopupMenuOptions (const juce::PopupMenu::Options& options);

// The content of the last in-window call-out while it shows, else null.
juce::Component* currentCallOutContent();
// Dismisses the call-out shown, if any, and forgets it.
void dismissCurrentCallOut();

// "popupmenu/item/<text>" anchors.
bool isPopupMenuItemAnchor (const juce::String& anchor);
// The text after the prefix, trimmed and lower-cased.
juce::String popupMenuItemText (const juce::String& anchor);
// The first showing menu row whose lower-cased title contains the text: the
// host's own menus first, then every other top-level window, topmost first.
juce::Component* findPopupMenuItem (juce::Component* host, const juce::String& lowerCaseText);

// Press actions of gestures on menu rows.
void hoverMenuRow (juce::Component& row);
void pressMenuRow (juce::Component& row);
void sendKeyToMenuRow (juce::Component& row, const juce::KeyPress& key);
} // namespace Virodad::TutorialPopupHost
