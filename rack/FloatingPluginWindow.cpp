/*
 * Shows a plug-in editor or other component in a window with a drawn title bar, either inside a
 * native container made for the owner's window or on the desktop by itself. The constructors size
 * the window before showing it, as the container is made at that size. Positions pass through
 * getWindowPosition and setWindowPosition, which hide the difference between the two modes.
 * Placing a window records its bounds, and the destructor reports them if they have changed since.
 * syncWithOwner brings visibility, stacking and position back in line with the owner, and also
 * runs after a title drag.
 */
#include "rack/FloatingPluginWindow.h"

#include "Common/AppLog.h"
#include "plugins/clap/ClapPluginEditor.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogLookAndFeel.h"

#include <atomic>

namespace
{
// Shared by the whole program and read when a window is constructed, so a change affects windows
// opened afterwards and leaves open ones in their mode.
std::atomic<bool> detachedModeSetting{true};

juce::String boundsText (juce::Rectangle<int> b)
{
    return juce::String (b.getX()) + " " + juce::String (b.getY()) + " " + juce::String (b.getWidth()) + " "
           + juce::String (b.getHeight());
}

// The peer belongs to the top-level component, hence the climb. The result is 0 for a null
// component or one that is not on the desktop, and 0 means "no window" throughout this code.
Virodad::Platform::NativeWindowId nativeIdOf (juce::Component* c)
{
    auto* top = c != nullptr ? c->getTopLevelComponent() : nullptr;
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    return peer != nullptr ? (Virodad::Platform::NativeWindowId) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}
} // namespace

// Computes the size from the bounds at the press plus the whole drag distance, not step by step,
// so a size that was refused or adjusted on the way leaves no error behind.
class FloatingPluginWindow::CornerResizer : public juce::ResizableCornerComponent
{
public:
    explicit CornerResizer (FloatingPluginWindow& w) : juce::ResizableCornerComponent (&w, w.getConstrainer()), window (w) {}

    void mouseDown (const juce::MouseEvent&) override
    {
        start = window.getBounds();
        if (auto* c = window.getConstrainer())
            c->resizeStart();
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        // Dragging beyond the top left corner would make the size negative, so it stops at 0.
        auto r = start.withSize (juce::jmax (0, start.getWidth() + e.getDistanceFromDragStartX()),
                                 juce::jmax (0, start.getHeight() + e.getDistanceFromDragStartY()));
        // An editor with sizes of its own answers the content size the drag asks for.
        if (auto* editor = dynamic_cast<Virodad::HostedEditorSizeNegotiator*> (window.getContentComponent()))
        {
            // The editor negotiates its content size, so the frame is taken off before the
            // question and added back after it. With a border of 2 x 28, a drag to 802 x 628 asks
            // for 800 x 600; an answer of 780 x 585 makes the window 782 x 613.
            const auto border = window.getContentComponentBorder();
            const auto [w, h] = editor->negotiateEditorSize (juce::jmax (1, r.getWidth() - border.getLeftAndRight()),
                                                             juce::jmax (1, r.getHeight() - border.getTopAndBottom()));
            // An answer without a positive width and height is ignored and the size of the drag
            // stands.
            if (w > 0 && h > 0)
                r.setSize (w + border.getLeftAndRight(), h + border.getTopAndBottom());
        }
        // The flags say that the bottom and right edges are being stretched, so the limits are
        // applied there and the top left corner stays put.
        if (auto* c = window.getConstrainer())
            c->setBoundsForComponent (&window, r, false, false, true, true);
        else
            window.setBounds (r);
    }
    void mouseUp (const juce::MouseEvent&) override
    {
        if (auto* c = window.getConstrainer())
            c->resizeEnd();
    }

private:
    FloatingPluginWindow& window;
    juce::Rectangle<int> start;
};

void FloatingPluginWindow::setDetachedMode (bool d) { detachedModeSetting.store (d); }
bool FloatingPluginWindow::isDetachedMode() { return detachedModeSetting.load(); }

// Has to run first in the constructors, because their size calculations use the border and title
// bar set up here.
void FloatingPluginWindow::commonSettings()
{
    const auto& p = ThemePalette::instance();
    setBackgroundColour (p.dialog.background);
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
    setUsingNativeTitleBar (false);
    setDropShadowEnabled (false);
    setTitleBarHeight (titleBarHeight);
    // Turns off the framework's own resizers; resizing is left to the corner component of this
    // class.
    setResizable (false, false);
}

void FloatingPluginWindow::addCornerResizer()
{
    resizer = std::make_unique<CornerResizer> (*this);
    // The qualified call is needed: in debug builds ResizableWindow hides this method with one
    // that asserts, to steer children into the content component, whereas the resizer belongs to
    // the window itself.
    Component::addAndMakeVisible (*resizer);
}

void FloatingPluginWindow::addPresetButtons()
{
    previousPresetButton.setTooltip ("Previous preset");
    nextPresetButton.setTooltip ("Next preset");
    // The callback is looked up at the click, so it may be set after construction or left empty.
    previousPresetButton.onClick = [this] {
        if (onPreviousPreset)
            onPreviousPreset();
    };
    nextPresetButton.onClick = [this] {
        if (onNextPreset)
            onNextPreset();
    };
    Component::addAndMakeVisible (previousPresetButton);
    Component::addAndMakeVisible (nextPresetButton);
}

FloatingPluginWindow::FloatingPluginWindow (juce::Component& o, const juce::String& name, juce::Component& content,
                                            int width, int height)
    : juce::DocumentWindow (name, juce::Colours::black, 0, false), owner (&o), detached (isDetachedMode()),
      baseTitle (name)
{
    // The caller keeps ownership of the content in this constructor. A request for 300 x 200 gives
    // a content area of 320 x 200, since the minimum is 320 x 160 before the frame is added.
    commonSettings();
    // The component keeps the size asked for; the frame and the title bar come around it.
    const auto across = getBorderThickness().getLeftAndRight();
    const auto border = getBorderThickness().getTopAndBottom() + titleBarHeight;
    setContentNonOwned (&content, false);
    setSize (juce::jmax (320, width) + across, juce::jmax (160, height) + border);
    setResizeLimits (320 + across, 160 + border, 8192, 8192);
    addCornerResizer();
    // Added but left invisible: only the editor constructor shows the preset buttons and connects
    // them.
    Component::addChildComponent (previousPresetButton);
    Component::addChildComponent (nextPresetButton);
    attachToDesktopAndShow (o, name);
}

FloatingPluginWindow::FloatingPluginWindow (juce::Component& o, const juce::String& name,
                                            std::unique_ptr<juce::AudioProcessorEditor> editor)
    : juce::DocumentWindow (name, juce::Colours::black, 0, false), owner (&o), detached (isDetachedMode()),
      baseTitle (name)
{
    commonSettings();
    if (editor == nullptr || editor->isResizable())
        addCornerResizer();
    resized();
    addPresetButtons();
    if (editor != nullptr)
    {
        // Noted before the window takes over the editor, because that and the attaching may change
        // its size; repairAttachSize compares against this value.
        initialContentSize = {editor->getWidth(), editor->getHeight()};
        auto* processor = editor->getAudioProcessor();
        // A plain pointer is kept because the release on the next line empties the unique_ptr.
        listenedContent = editor.get();
        setContentOwned (editor.release(), true);
        // Listening starts once the content is in place, so the initial layout by setContentOwned
        // is not logged.
        listenedContent->addComponentListener (this);
        if (processor != nullptr)
        {
            listenedProcessor = processor;
            processor->addListener (this);
            updateProgramTitle();
        }
    }
    attachToDesktopAndShow (o, name);
    // The window may be closed before the delay has passed; the weak reference is null by then and
    // the repair is dropped.
    juce::WeakReference<FloatingPluginWindow> self (this);
    juce::Timer::callAfterDelay (sizeRepairDelayMs, [self] {
        if (self != nullptr)
            self->repairAttachSize();
    });
}

FloatingPluginWindow::FloatingPluginWindow (juce::Component& o, const juce::String& name,
                                            std::unique_ptr<juce::Component> content)
    : juce::DocumentWindow (name, juce::Colours::black, 0, false), owner (&o), detached (isDetachedMode()),
      baseTitle (name)
{
    commonSettings();
    // Both sizes must be read before the release below, which leaves the pointer null.
    const int w = content != nullptr ? content->getWidth() : 0, h = content != nullptr ? content->getHeight() : 0;
    setContentOwned (content.release(), true);
    if (w > 0 && h > 0)
    {
        const auto bw = getBorderThickness().getLeftAndRight(), bh = getBorderThickness().getTopAndBottom() + titleBarHeight;
        setSize (w + bw, h + bh);
        // The minimum is never larger than the opening size: content of 500 x 150 may shrink to
        // 320 x 150, plus the frame.
        setResizeLimits (bw + juce::jmin (w, 320), bh + juce::jmin (h, 200), 8192, 8192);
    }
    addCornerResizer();
    Component::addChildComponent (previousPresetButton);
    Component::addChildComponent (nextPresetButton);
    attachToDesktopAndShow (o, name);
}

// The order matters. Bounds are read while the container still exists, listeners go before the
// content they watch, and the window leaves the desktop before the container that holds its peer
// is destroyed.
FloatingPluginWindow::~FloatingPluginWindow()
{
    if (onRememberBounds && hasLastPlacedBounds)
    {
        // Compared with the last placement, not the last position, so a drag or resize since then
        // counts as a change and an untouched window reports nothing.
        const auto now = juce::Rectangle<int> (getWindowPosition().x, getWindowPosition().y, getWidth(), getHeight());
        if (now != lastPlacedBounds)
            onRememberBounds (now, isAttached());
    }
    if (listenedProcessor != nullptr)
        listenedProcessor->removeListener (this);
    if (listenedContent != nullptr)
        listenedContent->removeComponentListener (this);
    // Follows the removal of the processor listener, so no new update can be queued after the
    // cancel.
    cancelPendingUpdate();
    // Deletes content that the window owns; content handed over as not owned is merely detached.
    clearContentComponent();
    setLookAndFeel (nullptr);
    if (isOnDesktop())
        removeFromDesktop();
    Virodad::Platform::destroyNativeWindow (containerWindow);
}

// Attaching needs a native owner window and a container. If either is missing, the window goes to
// the desktop, and since it was not meant to be detached it is then kept on top whatever the
// application's state.
void FloatingPluginWindow::attachToDesktopAndShow (juce::Component& o, const juce::String& name)
{
    const auto ownerWindow = nativeIdOf (&o);
    if (!detached && ownerWindow != 0)
    {
        parentNativeWindow = ownerWindow;
        containerWindow = Virodad::Platform::createContainerWindow (parentNativeWindow, getWidth(), getHeight(), name);
        if (containerWindow != 0)
        {
            addToDesktop (0, (void*) (juce::pointer_sized_uint) containerWindow);
            fitContainerToOwner();
            setVisible (true);
            applyNativeWindowBounds();
            return;
        }
    }
    // Detached, or no window to attach to.
    setAlwaysOnTop (!detached || Virodad::Platform::isApplicationForeground());
    addToDesktop (getDesktopWindowStyleFlags(), nullptr);
    setVisible (true);
    applyNativeWindowBounds();
}

// Inside a container the peer needs no window style of its own. On the desktop it gets no taskbar
// entry and no native resize frame, as the corner component does the resizing.
int FloatingPluginWindow::getDesktopWindowStyleFlags() const
{
    if (containerWindow != 0)
        return 0;
    return juce::DocumentWindow::getDesktopWindowStyleFlags()
           & ~(juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowIsTemporary
               | juce::ComponentPeer::windowIsResizable);
}

// Changes no bounds: it raises the container, or brings a desktop window to the front and gives it
// the focus.
void FloatingPluginWindow::applyNativeWindowBounds()
{
    if (containerWindow != 0)
        Virodad::Platform::raiseNativeWindow (containerWindow);
    else if (isOnDesktop())
        toFront (true);
}

void FloatingPluginWindow::fitContainerToOwner()
{
    // The container is exactly the window's size, so it covers nothing of
    // the main window beside it; moving the window moves the container.
    if (containerWindow != 0)
        Virodad::Platform::resizeNativeWindow (containerWindow, getWidth(), getHeight());
}

// Container geometry is in native pixels and is divided by the scale to get the owner's units. At
// a scale of 1.5, a container at x = 300 is reported at 200, and setWindowPosition turns 200 back
// into 300.
juce::Point<int> FloatingPluginWindow::getWindowPosition() const
{
    if (containerWindow == 0)
        return getPosition();
    const auto g = Virodad::Platform::nativeWindowGeometry (containerWindow);
    const float scale = nativeScale();
    return {juce::roundToInt ((float) g.x / scale), juce::roundToInt ((float) g.y / scale)};
}

void FloatingPluginWindow::setWindowPosition (int x, int y)
{
    if (containerWindow == 0)
    {
        setTopLeftPosition (x, y);
        return;
    }
    const float scale = nativeScale();
    Virodad::Platform::moveNativeWindow (containerWindow, juce::roundToInt ((float) x * scale),
                                         juce::roundToInt ((float) y * scale));
}

// Derived from the owner's width in both units: 2880 native pixels for 1920 units give 1.5. If
// either width is missing the result is 1, so callers can always divide by it.
float FloatingPluginWindow::nativeScale() const
{
    auto* top = owner != nullptr ? owner->getTopLevelComponent() : nullptr;
    const auto g = Virodad::Platform::nativeWindowGeometry (parentNativeWindow);
    if (top == nullptr || top->getWidth() <= 0 || g.width <= 0)
        return 1.0f;
    return (float) g.width / (float) top->getWidth();
}

// Uses the same coordinates as getWindowPosition: relative to the owner when attached, the screen
// otherwise. For several displays it is the rectangle around their work areas, which can include
// gaps that no display covers.
juce::Rectangle<int> FloatingPluginWindow::getConstraintArea() const
{
    if (owner == nullptr)
        return {};
    if (containerWindow != 0)
        return owner->getLocalBounds();
    juce::RectangleList<int> all;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        all.add (d.userArea);
    return all.isEmpty() ? owner->getScreenBounds() : all.getBounds();
}

// Keeps 50 units of the width and the height of the title bar within the area, so the window can
// still be grasped. In an area 1000 wide, a window 400 wide may have x from -350 to 950. The inner
// jmax keeps the upper limit from falling below the lower one, which jlimit requires.
juce::Point<int> FloatingPluginWindow::clampToArea (juce::Point<int> p) const
{
    const auto area = getConstraintArea();
    const int x = juce::jlimit (area.getX() - getWidth() + 50, juce::jmax (area.getX() - getWidth() + 50, area.getRight() - 50), p.x);
    const int y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - titleBarHeight), p.y);
    return {x, y};
}

juce::Point<int> FloatingPluginWindow::dragTarget (juce::Point<int> start, juce::Point<int> movement) const
{
    return clampToArea (start + movement);
}

Virodad::WindowControlKind FloatingPluginWindow::attachedControlAt (juce::Point<float> position) const
{
    const auto kind = Virodad::findDocumentWindowControl (*this, position);
    return Virodad::isTopResizeControl (kind) ? Virodad::WindowControlKind::caption : kind;
}

// Only tests call it: the framework's window-control query (absent in this JUCE) is its caller; the drag asks attachedControlAt.
Virodad::WindowControlKind FloatingPluginWindow::findControlAtPoint (juce::Point<float> position) const
{
    const auto kind = attachedControlAt (position);
    return detached && kind == Virodad::WindowControlKind::caption ? Virodad::WindowControlKind::client : kind;
}

void FloatingPluginWindow::rememberPlacement()
{
    lastPlacedBounds = {getWindowPosition().x, getWindowPosition().y, getWidth(), getHeight()};
    hasLastPlacedBounds = true;
}

// Stored bounds are meaningful only in the mode they were saved in, since attached positions are
// relative to the owner and detached ones to the screen. A different mode or empty bounds
// therefore centre the window instead.
void FloatingPluginWindow::placeWindow (juce::Rectangle<int> bounds, bool attached, bool applySize)
{
    if (owner == nullptr)
        return;
    if (attached == isAttached() && !bounds.isEmpty())
    {
        // The size goes first because the clamping below depends on the window's width.
        if (applySize)
            setSize (bounds.getWidth(), bounds.getHeight());
        if (getWidth() > 0 && getHeight() > 0)
        {
            const auto p = clampToArea (bounds.getPosition());
            setWindowPosition (p.x, p.y);
            rememberPlacement();
        }
        return;
    }
    centreOverOwner();
}

void FloatingPluginWindow::centreOverOwner()
{
    if (owner == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto o = isAttached() ? owner->getLocalBounds() : owner->getScreenBounds();
    // An extent of 1000 and a size of 400 give 500 - 200 = 300. A window larger than the owner
    // starts at the owner's edge, as jlimit would otherwise get a reversed range.
    const auto place = [] (int start, int extent, int size) {
        const int centred = start + extent / 2 - size / 2;
        return size > extent ? start : juce::jlimit (start, start + extent - size, centred);
    };
    setWindowPosition (place (o.getX(), o.getWidth(), getWidth()), place (o.getY(), o.getHeight(), getHeight()));
    rememberPlacement();
}

void FloatingPluginWindow::syncWithOwner()
{
    // During a title drag the mouse decides the position; mouseUp calls this again once the drag
    // is over.
    if (owner == nullptr || titleDragging)
        return;
    if (!isAttached())
    {
        if (!owner->isShowing() && isVisible())
        {
            // Marks that the window was hidden here, so one hidden for another reason does not
            // reappear with the owner.
            hiddenWithOwner = true;
            setVisible (false);
        }
        else if (owner->isShowing() && hiddenWithOwner)
        {
            hiddenWithOwner = false;
            setVisible (true);
        }
    }
    if (!alwaysOnTopLocked)
    {
        // A detached window stays on top only while the application is in the foreground, so it
        // does not cover other programs.
        const bool wanted = isAttached() || Virodad::Platform::isApplicationForeground();
        if (wanted != isAlwaysOnTop())
            setAlwaysOnTop (wanted);
    }
    if (!keepPlacement)
    {
        // Pulls the window back within reach when the owner has shrunk or a display has gone.
        const auto p = clampToArea (getWindowPosition());
        if (p != getWindowPosition())
            setWindowPosition (p.x, p.y);
    }
}

void FloatingPluginWindow::updateProgramTitle()
{
    juce::String name;
    if (listenedProcessor != nullptr)
    {
        const int current = listenedProcessor->getCurrentProgram();
        // The index is checked against the program count before the name is asked for; an invalid
        // index leaves the name empty and the title falls back to the base title.
        if (listenedProcessor->getNumPrograms() > 0 && current >= 0 && current < listenedProcessor->getNumPrograms())
            name = listenedProcessor->getProgramName (current).trim();
    }
    if (name == currentProgramName)
        return;
    currentProgramName = name;
    setName (name.isNotEmpty() ? baseTitle + " - " + name : baseTitle);
}

// Processors may send this from the audio thread, so the title is not touched here; the async
// update moves the work to the message thread.
void FloatingPluginWindow::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.programChanged)
        triggerAsyncUpdate();
}

// Compares the editor with the size it had when it was handed over. No difference needs no repair,
// a small one is taken as an effect of attaching and undone, and a larger one is left as a
// deliberate resize.
void FloatingPluginWindow::repairAttachSize()
{
    auto* content = getContentComponent();
    if (content == nullptr || initialContentSize.x <= 0 || initialContentSize.y <= 0)
        return;
    const int dw = std::abs (content->getWidth() - initialContentSize.x);
    const int dh = std::abs (content->getHeight() - initialContentSize.y);
    // The log names the window as it was opened, whatever program it shows now.
    const auto prefix = "[PluginWindow:" + baseTitle + "] ";
    if (dw == 0 && dh == 0)
        Virodad::AppLog::write (prefix + "attach-size-fix skipped (editor stable at " + boundsText (content->getBounds()) + ")");
    else if (dw <= sizeRepairTolerance && dh <= sizeRepairTolerance)
    {
        // The detour through one pixel less guarantees a real size change, because setSize does
        // nothing when the size stays the same and the editor would not lay itself out again.
        content->setSize (initialContentSize.x - 1, initialContentSize.y - 1);
        content->setSize (initialContentSize.x, initialContentSize.y);
        Virodad::AppLog::write (prefix + "attach-size-fix applied (delta " + juce::String (dw) + "x" + juce::String (dh)
                                + ", landed at " + boundsText (content->getBounds()) + ")");
    }
    else
        Virodad::AppLog::write (prefix + "attach-size-fix skipped (delta " + juce::String (dw) + "x" + juce::String (dh)
                                + " exceeds " + juce::String (sizeRepairTolerance)
                                + " - assuming intentional resize, leaving editor at " + boundsText (content->getBounds()) + ")");
}

void FloatingPluginWindow::componentMovedOrResized (juce::Component& c, bool moved, bool wasResized)
{
    const auto what = moved && wasResized ? "moved+resized" : moved ? "moved" : "resized";
    Virodad::AppLog::write ("[PluginWindow:" + baseTitle + "] editor " + what + " bounds=" + boundsText (c.getBounds()));
}

void FloatingPluginWindow::resized()
{
    juce::DocumentWindow::resized();
    // In a window 400 wide the next button covers 344 to 368 and the previous one 316 to 340,
    // which leaves 32 at the right for the close button.
    nextPresetButton.setBounds (getWidth() - 56, 2, 24, titleBarHeight - 4);
    previousPresetButton.setBounds (getWidth() - 84, 2, 24, titleBarHeight - 4);
    // Resizing can happen before the corner exists, and a window with a fixed-size editor never
    // gets one.
    if (resizer != nullptr)
    {
        resizer->setBounds (getWidth() - 18, getHeight() - 18, 18, 18);
        resizer->toFront (false);
    }
    fitContainerToOwner();
}

// Drawn after the children, so the content cannot cover the frame line.
void FloatingPluginWindow::paintOverChildren (juce::Graphics& g)
{
    g.setColour (ThemePalette::instance().app.pluginWindow.frame);
    g.drawRect (getLocalBounds(), 1);
}

// The window does not close itself: it passes the request on, and without a callback the button
// has no effect.
void FloatingPluginWindow::closeButtonPressed()
{
    if (onCloseRequested)
        onCloseRequested();
}

void FloatingPluginWindow::mouseDown (const juce::MouseEvent& e)
{
    applyNativeWindowBounds();
    if (onBroughtToFront)
        onBroughtToFront();
    // The drag starts on the caption, the one a detached window answers as
    // client; its top edge is caption too, so a press there moves the window.
    if (e.eventComponent == this && e.getPosition().y < titleBarHeight
        && attachedControlAt (e.position) == Virodad::WindowControlKind::caption)
    {
        titleDragging = true;
        // Taken in screen coordinates because the window moves under the mouse, which would shift
        // positions measured relative to it.
        dragStartScreen = e.getScreenPosition();
        dragStartWindow = getWindowPosition();
    }
}

void FloatingPluginWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (suppressTitleDrag || !titleDragging || owner == nullptr)
        return;
    // A press at (500, 300) on a window at (100, 80), dragged to (530, 290), asks for (130, 70),
    // which is then clamped.
    const auto p = dragTarget (dragStartWindow, e.getScreenPosition() - dragStartScreen);
    setWindowPosition (p.x, p.y);
}

void FloatingPluginWindow::mouseUp (const juce::MouseEvent&)
{
    const bool wasDragging = titleDragging;
    // Cleared before the call below, since syncWithOwner returns at once while a drag is marked.
    titleDragging = false;
    if (wasDragging)
        syncWithOwner();
}
