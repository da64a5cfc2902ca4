/*
 * Redirects call-outs and menu options into a component supplied by an installed provider, and
 * drives menu rows through their accessibility handlers. The provider is asked again on each call,
 * so where a pop-up opens depends on its answer at that moment. An in-window call-out is
 * remembered through weak pointers that the content lookup and the dismissal share, while its
 * lifetime belongs to JUCE's modal manager. For menus, an anchor's text is cut out first, then
 * matched against row titles, and the row found is passed to the hover, press or key functions.
 */
#include "widgets/tutorial/TutorialPopupHost.h"

#include <vector>

namespace Virodad::TutorialPopupHost
{
namespace
{
std::function<juce::Component*()>& provider()
{
    static std::function<juce::Component*()> instance;
    return instance;
}

// Weak, because the modal manager deletes the content at a time this code doesn't control; the
// pointer then reads as null.
juce::Component::SafePointer<juce::Component>& currentContent()
{
    static juce::Component::SafePointer<juce::Component> instance;
    return instance;
}

juce::Component::SafePointer<juce::CallOutBox>& currentBox()
{
    static juce::Component::SafePointer<juce::CallOutBox> instance;
    return instance;
}

juce::Component* host()
{
    return provider() ? provider()() : nullptr;
}

// One call-out shown in the host. The modal manager owns it as the box's
// callback and deletes it when the modal state ends: first the box, then the content.
struct InWindowCallOut : juce::ModalComponentManager::Callback
{
    InWindowCallOut (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area, juce::Component& parent)
        : content (std::move (c)), box (*content, area, &parent)
    {
    }
    // Empty because the cleanup lies in the destructor, which runs when the manager deletes this
    // callback.
    void modalStateFinished (int) override {}

    // Must stay declared before the box: the box is built from *content and, as members are
    // destroyed in reverse order, goes while its content still exists.
    std::unique_ptr<juce::Component> content;
    juce::CallOutBox box;
};

bool isMenuRow (juce::Component& c)
{
    auto* handler = c.getAccessibilityHandler();
    if (handler == nullptr)
        return false;
    const auto role = handler->getRole();
    // A row with the ignored role counts only directly inside a component named "menu", since
    // other components can have that role too.
    return role == juce::AccessibilityRole::menuItem
           || (role == juce::AccessibilityRole::ignored && c.getParentComponent() != nullptr
               && c.getParentComponent()->getName() == "menu");
}

// Depth-first, with depth counting the levels still allowed below c. A hidden component ends its
// whole branch. Only the title is lower-cased here, so text must already be lower case: "save"
// finds "Save As", "Save" finds nothing.
juce::Component* search (juce::Component& c, const juce::String& text, int depth)
{
    if (! c.isShowing())
        return nullptr;
    if (isMenuRow (c))
        if (auto* handler = c.getAccessibilityHandler(); handler->getTitle().toLowerCase().contains (text))
            return &c;
    if (depth > 0)
        for (auto* child : c.getChildren())
            if (auto* found = search (*child, text, depth - 1))
                return found;
    return nullptr;
}

void invoke (juce::Component& row, juce::AccessibilityActionType action)
{
    if (auto* handler = row.getAccessibilityHandler())
        handler->getActions().invoke (action);
}
} // namespace

void setHostProvider (std::function<juce::Component*()> newProvider)
{
    provider() = std::move (newProvider);
}

bool isHosting()
{
    return host() != nullptr;
}

juce::CallOutBox* launchCallOutBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea)
{
    if (content == nullptr)
        return nullptr;
    auto* parent = host();
    // A desktop call-out is not recorded, so the lookup and dismissal below don't reach it.
    if (parent == nullptr)
        return &juce::CallOutBox::launchAsynchronously (std::move (content), screenArea, nullptr);

    const auto local = parent->getLocalArea (nullptr, screenArea);
    auto* callOut = new InWindowCallOut (std::move (content), local, *parent);
    callOut->box.setVisible (true);
    // Hands callOut to the modal manager as its callback. The last argument is false because the
    // box is a member of callOut and must not be deleted on its own.
    callOut->box.enterModalState (true, callOut, false);
    currentContent() = callOut->content.get();
    currentBox() = &callOut->box;
    return &callOut->box;
}

juce::PopupMenu::Options adjustPopupMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = host())
        return options.withParentComponent (parent);
    return options;
}

juce::Component* currentCallOutContent()
{
    auto* content = currentContent().getComponent();
    if (content == nullptr)
        return nullptr;
    // A dismissed box is hidden before it is deleted, so content that still exists may no longer
    // be on show.
    if (auto* box = currentBox().getComponent(); box != nullptr && ! box->isVisible())
        return nullptr;
    return content;
}

void dismissCurrentCallOut()
{
    if (auto* box = currentBox().getComponent())
        box->dismiss();
    // dismiss() only posts a message, so the box outlives this call; clearing both pointers makes
    // the lookup return null at once.
    currentContent() = nullptr;
    currentBox() = nullptr;
}

bool isPopupMenuItemAnchor (const juce::String& anchor)
{
    return anchor.startsWith ("popupmenu/item/");
}

juce::String popupMenuItemText (const juce::String& anchor)
{
    // " Save As " after the prefix gives "save as"; an anchor without the prefix gives an empty
    // string.
    return anchor.fromFirstOccurrenceOf ("popupmenu/item/", false, false).trim().toLowerCase();
}

juce::Component* findPopupMenuItem (juce::Component* hostComponent, const juce::String& text)
{
    // Every title contains the empty string, so without this the first showing row would match.
    if (text.isEmpty())
        return nullptr;
    if (hostComponent != nullptr)
        for (auto* child : hostComponent->getChildren())
            if (child->isVisible() && child->isShowing())
                if (auto* found = search (*child, text, 1))
                    return found;
    auto& desktop = juce::Desktop::getInstance();
    auto* ownWindow = hostComponent != nullptr ? hostComponent->getTopLevelComponent() : nullptr;
    // The desktop lists its components back to front, hence the downward count. The host's own
    // window is skipped.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window != ownWindow)
            if (auto* found = search (*window, text, 2))
                return found;
    return nullptr;
}

void hoverMenuRow (juce::Component& row)
{
    auto* menuWindow = row.getParentComponent();
    if (auto* container = menuWindow != nullptr ? menuWindow->getParentComponent() : nullptr)
    {
        // Menus shown after this one in the window (its open submenus) close first.
        std::vector<juce::Component::SafePointer<juce::Component>> later;
        const auto index = container->getIndexOfChildComponent (menuWindow);
        for (int i = index + 1; i < container->getNumChildComponents(); ++i)
            if (auto* c = container->getChildComponent (i); c->getName() == "menu" && c->isShowing())
                later.emplace_back (c);
        // Closing a menu can delete it or others and change the container's children, so the menus
        // were collected first and each is checked again here.
        for (auto& menu : later)
            if (auto* m = menu.getComponent())
                m->keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    }
    juce::Component::SafePointer<juce::Component> safe (&row);
    invoke (row, juce::AccessibilityActionType::focus);
    // Taking focus may run code that deletes the row.
    if (safe != nullptr)
        invoke (row, juce::AccessibilityActionType::showMenu);
}

void pressMenuRow (juce::Component& row)
{
    invoke (row, juce::AccessibilityActionType::press);
}

void sendKeyToMenuRow (juce::Component& row, const juce::KeyPress& key)
{
    // The key goes to the menu holding the row, not to the row; under any other parent nothing
    // happens.
    if (auto* menu = row.getParentComponent(); menu != nullptr && menu->getName() == "menu")
        menu->keyPressed (key);
}
} // namespace Virodad::TutorialPopupHost
