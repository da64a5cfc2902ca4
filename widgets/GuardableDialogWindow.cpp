/*
 * Opens modal dialogs either as desktop windows of their own or as children of a host component,
 * both through createWindow. Closing only hides the window: the modal state was entered with
 * deletion on dismissal, so hiding it ends the modal state and deletes it together with its
 * content. Content that implements CloseGuard is asked first and can refuse. Desktop dialogs are
 * also counted, from opening until destruction, and one listener hears when the count leaves or
 * returns to zero.
 */
#include "widgets/GuardableDialogWindow.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogLookAndFeel.h"

#include <limits>

namespace Virodad::ThemedDialog
{
namespace
{
int openTopLevelDialogs = 0;
std::function<void (bool)> topLevelDialogListener;

// Reports only the step from none to one; a second dialog over the first raises the count
// silently.
void noteOpened()
{
    const bool first = openTopLevelDialogs == 0;
    openTopLevelDialogs = openTopLevelDialogs == std::numeric_limits<int>::max() ? 0 : openTopLevelDialogs + 1;
    if (first && openTopLevelDialogs == 1 && topLevelDialogListener)
        topLevelDialogListener (true);
}

// The counterpart: going from two to one is silent, from one to zero calls the listener with
// false. The count never drops below zero.
void noteClosed()
{
    const bool last = openTopLevelDialogs == 1;
    openTopLevelDialogs = openTopLevelDialogs <= 1 ? 0 : openTopLevelDialogs - 1;
    if (last && topLevelDialogListener)
        topLevelDialogListener (false);
}

// A normal window would open behind one that is always on top, and being modal it would block
// input while hidden, so a new dialog copies the flag.
bool anyWindowAlwaysOnTop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isAlwaysOnTop())
            return true;
    return false;
}

// A point outside every display falls back to the primary one, and to an empty rectangle if there
// is none.
juce::Rectangle<int> displayAreaAround (juce::Point<int> point)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    for (const auto& d : displays.displays)
        if (d.userArea.contains (point))
            return d.userArea;
    if (const auto* main = displays.getPrimaryDisplay())
        return main->userArea;
    return {};
}

GuardableDialogWindow* createWindow (std::unique_ptr<juce::Component> content, const juce::String& title,
                                     bool resizable, juce::Component* parent, int titleBarHeight,
                                     std::optional<juce::Point<int>> centreAt, juce::Component* embedHost)
{
    if (content == nullptr)
        return nullptr;
    const float scale = parent != nullptr ? juce::Component::getApproximateScaleFactorForComponent (parent) : 1.0f;
    auto* window = new GuardableDialogWindow (title, embedHost != nullptr, scale);
    // Read before release() below, which leaves the unique_ptr null.
    const int w = content->getWidth(), h = content->getHeight();
    window->setContentOwned (content.release(), true);
    window->setResizable (resizable, false);
    window->setUsingNativeTitleBar (false);
    window->setLookAndFeel (&getLookAndFeel());
    window->setTitleBarHeight (titleBarHeight);
    // Sized once the title bar and border are final, so the content keeps its own size.
    window->setContentComponentSize (w, h);
    window->centreAroundComponent (parent, window->getWidth(), window->getHeight());

    if (embedHost != nullptr)
    {
        embedHost->addAndMakeVisible (window);
        // Shrinks to the host where needed, then centres: a 500 x 200 window in a 400 x 300 host
        // becomes 400 x 200 at (0, 50).
        const auto host = embedHost->getLocalBounds();
        auto bounds = window->getBounds()
                          .withSize (juce::jmin (window->getWidth(), host.getWidth()),
                                     juce::jmin (window->getHeight(), host.getHeight()))
                          .withCentre (host.getCentre());
        window->setBounds (bounds.constrainedWithin (host));
    }
    else
    {
        window->setAlwaysOnTop (anyWindowAlwaysOnTop());
        window->addToDesktop();
        window->setVisible (true);
        // Only desktop windows are counted; the destructor makes the same distinction, so the
        // calls pair up.
        noteOpened();
    }

    if (centreAt.has_value())
    {
        // Keeps 12 pixels free at the display's edges. The window is centred on the point, cut to
        // the area's size, then pushed inside, so near an edge it is no longer centred.
        const auto area = displayAreaAround (*centreAt).reduced (12);
        auto bounds = window->getBounds().withCentre (*centreAt);
        bounds.setSize (juce::jmin (bounds.getWidth(), area.getWidth()), juce::jmin (bounds.getHeight(), area.getHeight()));
        window->setBounds (bounds.constrainedWithin (area));
    }

    // The last argument asks for deletion on dismissal, so the returned pointer is not the
    // caller's to delete and dangles once the dialog has closed.
    window->enterModalState (true, nullptr, true);
    window->repaint();
    return window;
}
} // namespace

GuardableDialogWindow::GuardableDialogWindow (const juce::String& title, bool isEmbedded, float scale)
    : juce::DialogWindow (title, ThemePalette::instance().dialog.background, !isEmbedded, false, scale),
      embedded (isEmbedded)
{
    // Tab goes round the dialog's own controls, also when it sits inside another window.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

// The listener is told while the content still exists. The content then goes before the look is
// detached, so its components are not restyled on the way out.
GuardableDialogWindow::~GuardableDialogWindow()
{
    if (!embedded)
        noteClosed();
    clearContentComponent();
    setLookAndFeel (nullptr);
}

bool GuardableDialogWindow::isFlashing() const
{
    return juce::Time::getMillisecondCounter() < flashUntilMs;
}

void GuardableDialogWindow::paintOverChildren (juce::Graphics& g)
{
    if (!isFlashing())
        return;
    g.setColour (ThemePalette::instance().accent.primary);
    g.drawRect (getLocalBounds(), 2);
}

// Input aimed elsewhere while the dialog is modal lights up its border. One repaint shows the
// border at once and a delayed one clears it after isFlashing has turned false. The dialog may be
// deleted before the delay ends, hence the weak reference.
void GuardableDialogWindow::inputAttemptWhenModal()
{
    juce::DialogWindow::inputAttemptWhenModal();
    flashUntilMs = juce::Time::getMillisecondCounter() + (juce::uint32) flashMs;
    repaint();
    juce::WeakReference<GuardableDialogWindow> weak (this);
    juce::Timer::callAfterDelay (flashRepaintMs,
                                 [weak]
                                 {
                                     if (auto* window = weak.get())
                                         window->repaint();
                                 });
}

// Content that is missing or has no guard never blocks closing.
bool GuardableDialogWindow::contentAllowsClose()
{
    auto* guard = dynamic_cast<CloseGuard*> (getContentComponent());
    return guard == nullptr || guard->canClose();
}

void GuardableDialogWindow::closeButtonPressed()
{
    if (contentAllowsClose())
        setVisible (false);
}

// An embedded dialog leaves the key unhandled. A desktop one reports it as handled even when the
// guard refuses, so Escape goes no further.
bool GuardableDialogWindow::escapeKeyPressed()
{
    if (embedded)
        return false;
    if (contentAllowsClose())
        setVisible (false);
    return true;
}

juce::Component* GuardableDialogWindow::defaultControl()
{
    auto* content = getContentComponent();
    // Content that is not showing cannot take the focus, so it offers no control.
    if (content == nullptr || !content->isShowing())
        return nullptr;
    const auto traverser = content->createKeyboardFocusTraverser();
    return traverser != nullptr ? traverser->getDefaultComponent (content) : nullptr;
}

bool GuardableDialogWindow::keyPressed (const juce::KeyPress& key)
{
    const bool tab = key.getKeyCode() == juce::KeyPress::tabKey;
    const bool enter = key.getKeyCode() == juce::KeyPress::returnKey && !key.getModifiers().isAnyModifierKeyDown();
    auto* focused = getCurrentlyFocusedComponent();
    // The window itself holding the focus does not count as inside; only a descendant does.
    const bool focusInside = focused != nullptr && focused != this && isParentOf (focused);
    // With no control focused yet, Tab lands on the default control instead of moving past it, and
    // a plain Enter also passes the key on to it. Once a control has the focus, both keys take the
    // normal route.
    if ((tab || enter) && !focusInside)
        if (auto* control = defaultControl())
        {
            // Moving the focus runs callbacks that may delete the control, so it is checked again
            // before the key is sent.
            juce::Component::SafePointer<juce::Component> safe (control);
            control->grabKeyboardFocus();
            if (enter && safe != nullptr)
                control->keyPressed (key); // a button clicks, a single-line editor submits
            return true;
        }
    return juce::DialogWindow::keyPressed (key);
}

void GuardableDialogWindow::focusGained (FocusChangeType)
{
    // Passes focus that landed on the window frame on to the default control, so typing works
    // without a click.
    if (getCurrentlyFocusedComponent() == this)
        if (auto* control = defaultControl())
            control->grabKeyboardFocus();
}

juce::DocumentWindow* launchWindow (std::unique_ptr<juce::Component> content, const juce::String& title,
                                    bool resizable, juce::Component* parent, int titleBarHeight,
                                    std::optional<juce::Point<int>> centreAt)
{
    return createWindow (std::move (content), title, resizable, parent, titleBarHeight, centreAt, nullptr);
}

juce::DocumentWindow* launchEmbedded (std::unique_ptr<juce::Component> content, const juce::String& title,
                                      juce::Component* host, int titleBarHeight)
{
    if (host == nullptr)
        return nullptr;
    // The host serves both as the parent, for scale and centring, and as the component the window
    // is added to.
    return createWindow (std::move (content), title, false, host, titleBarHeight, std::nullopt, host);
}

int openTopLevelDialogCount()
{
    return openTopLevelDialogs;
}

void setTopLevelDialogListener (std::function<void (bool)> listener)
{
    topLevelDialogListener = std::move (listener);
    // A listener set while dialogs are already open hears of them at once, as the step from zero
    // has passed. Setting an empty function stops the reports.
    if (topLevelDialogListener && openTopLevelDialogs > 0)
        topLevelDialogListener (true);
}
} // namespace Virodad::ThemedDialog
