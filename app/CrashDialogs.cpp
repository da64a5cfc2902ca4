/*
 * Leads the user from the crash dialog through an optional contact address and the upload to a
 * result dialog, then records the outcome and reports back. CrashDialogFlow owns one window at a
 * time, and assigning a new one deletes the old. A click handler therefore must not replace its
 * own window: it posts the next step to the message thread and returns first. Posted steps hold a
 * weak pointer to the flow's alive flag and check it, then finished, before they touch the flow.
 * Apart from the upload itself, which runs on its own thread, everything here belongs to the
 * message thread.
 */
#include "app/CrashDialogs.h"

#include "app/CrashDialogTexts.h"
#include "app/CrashReporter.h"

namespace CrashReporter
{
namespace
{
const juce::Colour dialogBackground (0xffffffff);
const juce::Colour buttonStrip (0xfff0f0f0);
const juce::Colour instructionColour (0xff003399);
const juce::Colour textColour (0xff1e1e1e);
const int dialogWidth = 620;
const int margin = 16;

juce::Font textFont()
{
    return juce::Font (15.0f);
}

// A plain light look, whatever theme the program's windows use: these windows
// stand alone, with no main window to match.
class DialogLook final : public juce::LookAndFeel_V4
{
public:
    DialogLook() : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getLightColourScheme())
    {
        setColour (juce::TextButton::buttonColourId, juce::Colour (0xffe1e1e1));
        setColour (juce::TextButton::textColourOffId, textColour);
        setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
        setColour (juce::TextEditor::textColourId, textColour);
        setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff7a7a7a));
        setColour (juce::DocumentWindow::textColourId, textColour);
    }
};

DialogLook& dialogLook()
{
    // Shared by all dialogs and kept until the process ends. The windows detach themselves from it
    // in their destructors, since JUCE expects no component to use a look that is being destroyed.
    static DialogLook look;
    return look;
}

int textHeight (const juce::String& text, const juce::Font& font, int width)
{
    juce::AttributedString attributed (text);
    attributed.setFont (font);
    attributed.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) width);
    // The laid-out height is rounded up and given 6 pixels to spare: 100.2 becomes 107.
    return (int) std::ceil (layout.getHeight()) + 6;
}

// Colours and font first: a text editor keeps the colour its text was added in.
void configureReadOnlyText (juce::TextEditor& editor, const juce::String& text, const juce::Font& font, bool framed)
{
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setCaretVisible (false);
    editor.setScrollbarsShown (true);
    editor.setFont (font);
    editor.setColour (juce::TextEditor::backgroundColourId, framed ? juce::Colour (0xfffafafa) : dialogBackground);
    editor.setColour (juce::TextEditor::outlineColourId, framed ? juce::Colour (0xffc8c8c8) : juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId,
                      framed ? juce::Colour (0xffc8c8c8) : juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, textColour);
    // The false keeps the editor from sending a change message for text that the program itself
    // put in.
    editor.setText (text, false);
}

void configureWindow (juce::DocumentWindow& window)
{
    window.setLookAndFeel (&dialogLook());
    // The program's own title bar: the title shows even without a window manager.
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (28);
    window.setColour (juce::DocumentWindow::backgroundColourId, dialogBackground);
}

void drawIcon (juce::Graphics& g, juce::Rectangle<float> area, TaskDialogWindow::Setup::Icon icon)
{
    using Icon = TaskDialogWindow::Setup::Icon;
    if (icon == Icon::none)
        return;
    g.setColour (icon == Icon::error ? juce::Colour (0xffd32f2f) : juce::Colour (0xff1565c0));
    g.fillEllipse (area);
    g.setColour (juce::Colours::white);
    if (icon == Icon::error)
    {
        // The inset is 30 percent on each side, so a 32-pixel icon gets a cross about 13 pixels
        // wide.
        const auto cross = area.reduced (area.getWidth() * 0.3f);
        g.drawLine ({cross.getTopLeft(), cross.getBottomRight()}, 3.0f);
        g.drawLine ({cross.getTopRight(), cross.getBottomLeft()}, 3.0f);
    }
    else
    {
        g.setFont (juce::Font (area.getHeight() * 0.7f, juce::Font::bold));
        g.drawText ("i", area, juce::Justification::centred, false);
    }
}
} // namespace

//==============================================================================
class TaskDialogWindow::Content final : public juce::Component
{
public:
    // Keeps its own copy of the setup, since painting and laying out read it long after the
    // constructor. The handler answers a button id with true to keep the window open and false to
    // hide it.
    Content (const Setup& s, std::function<bool (int)> handler) : setup (s), onButton (std::move (handler))
    {
        instruction.setText (setup.mainInstruction, juce::dontSendNotification);
        instruction.setFont (juce::Font (20.0f));
        instruction.setColour (juce::Label::textColourId, instructionColour);
        addAndMakeVisible (instruction);

        configureReadOnlyText (text, setup.content, textFont(), false);
        addAndMakeVisible (text);

        if (setup.expandedInformation.isNotEmpty())
        {
            expander.setButtonText ("Show details");
            expander.onClick = [this] { setExpanded (!expanded); };
            addAndMakeVisible (expander);
            configureReadOnlyText (details, setup.expandedInformation, juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, 0), true);
            // Added without being shown; layOut makes it visible once the details are opened.
            addChildComponent (details);
        }
        footer.setText (setup.footer, juce::dontSendNotification);
        footer.setFont (textFont());
        footer.setColour (juce::Label::textColourId, textColour);
        addAndMakeVisible (footer);

        for (const auto& b : setup.buttons)
        {
            auto* button = buttons.add (new juce::TextButton (b.caption));
            // The id is stored as text in the component ID, which is where findButton looks for
            // it.
            button->setComponentID (juce::String (b.id));
            // The id is copied into the lambda, because b refers to the loop's element of
            // setup.buttons.
            button->onClick = [this, id = b.id] { press (id); };
            if (b.id == setup.defaultButton)
                button->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
            addAndMakeVisible (button);
        }
        setWantsKeyboardFocus (true);
        // Comes last, as it needs the buttons and texts in place. It also sets the size that the
        // window adopts from its content.
        layOut();
    }

    juce::TextButton* findButton (int id) const
    {
        for (auto* b : buttons)
            if (b->getComponentID() == juce::String (id))
                return b;
        return nullptr;
    }

    // The close box and Escape act as the last button (the one that closes).
    void cancel()
    {
        // The order of setup.buttons therefore carries meaning: the closing button has to be last.
        // Without buttons nothing happens.
        if (!setup.buttons.empty())
            press (setup.buttons.back().id);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key == juce::KeyPress::escapeKey)
        {
            cancel();
            return true;
        }
        return false;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (dialogBackground);
        drawIcon (g, iconArea.toFloat(), setup.icon);
        g.setColour (buttonStrip);
        // stripTop comes from layOut, so the strip and its line follow when the details open or
        // close.
        g.fillRect (getLocalBounds().withTop (stripTop));
        g.setColour (juce::Colour (0xffdfdfdf));
        g.drawHorizontalLine (stripTop, 0.0f, (float) getWidth());
        if (footer.isVisible() && setup.footer.isNotEmpty())
            g.drawHorizontalLine (footer.getY() - 6, 0.0f, (float) getWidth());
    }

    // Works downwards with y as the next free line and ends by setting the height from it. Called
    // again whenever the details are toggled. The width is fixed at dialogWidth.
    void layOut()
    {
        const bool hasIcon = setup.icon != Setup::Icon::none;
        // With an icon the text starts at 16 + 44 = 60 and is 620 - 60 - 16 = 544 wide; without
        // one it starts at 16 and is 588 wide.
        const int left = margin + (hasIcon ? 44 : 0);
        const int width = dialogWidth - left - margin;
        int y = margin;
        iconArea = {margin, y, 32, 32};
        if (setup.mainInstruction.isNotEmpty())
        {
            instruction.setBounds (left - 4, y, width + 4, 28);
            y += 36;
        }
        // The text is measured 16 pixels narrower than the editor will be, which leaves room for
        // the editor's own borders. Above 360 pixels the editor scrolls instead of growing.
        const int contentHeight = juce::jmin (360, textHeight (setup.content, textFont(), width - 12));
        text.setBounds (left - 4, y, width + 4, contentHeight);
        y += contentHeight + 8;
        if (setup.expandedInformation.isNotEmpty())
        {
            expander.setBounds (left, y, 130, 26);
            y += 34;
            details.setVisible (expanded);
            if (expanded)
            {
                details.setBounds (left, y, width, 220);
                y += 228;
            }
        }
        if (setup.footer.isNotEmpty())
        {
            y += 8;
            footer.setBounds (margin, y, dialogWidth - 2 * margin, 24);
            y += 30;
        }
        stripTop = y;
        int x = dialogWidth - margin;
        // Placed from the right edge leftwards in reverse order, so the last button of the setup
        // stands rightmost. Two buttons of the minimum width of 90 start at 620 - 16 - 90 = 514
        // and 514 - 8 - 90 = 416.
        for (int i = buttons.size(); --i >= 0;)
        {
            auto* b = buttons[i];
            const int w = juce::jmax (90, textFont().getStringWidth (b->getButtonText()) + 32);
            x -= w;
            b->setBounds (x, y + 12, w, 28);
            x -= 8;
        }
        // 52 is the button strip: 12 above the buttons, 28 for them and 12 below.
        setSize (dialogWidth, y + 52);
    }

    juce::Label instruction, footer;
    juce::TextEditor text, details;
    juce::TextButton expander;

private:
    void setExpanded (bool shouldExpand)
    {
        expanded = shouldExpand;
        expander.setButtonText (expanded ? "Hide details" : "Show details");
        // Opening adds 228 pixels to the height, and the window follows its content's new size.
        layOut();
    }

    void press (int id)
    {
        // This runs inside the button's own click, so the window is hidden here and not deleted;
        // its owner deletes it later.
        if (onButton (id))
            return;
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setVisible (false);
    }

    Setup setup;
    std::function<bool (int)> onButton;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::Rectangle<int> iconArea;
    // The y position where the button strip begins, set by layOut and read by paint.
    int stripTop = 0;
    bool expanded = false;
};

TaskDialogWindow::TaskDialogWindow (const Setup& setup, std::function<bool (int)> onButton)
    : juce::DocumentWindow (setup.title, dialogBackground, juce::DocumentWindow::closeButton, true)
{
    configureWindow (*this);
    // The raw pointer gives access to the content's own methods; the window owns the object from
    // the next call on.
    content = new Content (setup, std::move (onButton));
    // The true makes the window take its size from the content, now and after later changes. The
    // centring below relies on that size.
    setContentOwned (content, true);
    centreWithSize (getWidth(), getHeight());
    setAlwaysOnTop (true);
    setVisible (true);
    toFront (true);
    // Without the focus, Escape and Return would not reach the content and its buttons.
    content->grabKeyboardFocus();
}

TaskDialogWindow::~TaskDialogWindow()
{
    // The content goes first, while the window around it is still whole. After that the window
    // lets go of the shared look before its base classes are destroyed.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

juce::TextButton* TaskDialogWindow::findButton (int id) const
{
    return content != nullptr ? content->findButton (id) : nullptr;
}

void TaskDialogWindow::closeButtonPressed()
{
    if (content != nullptr)
        content->cancel();
}

//==============================================================================
class ContactDialogWindow::Content final : public juce::Component
{
public:
    explicit Content (std::function<void (bool, juce::String)> handler) : onDone (std::move (handler))
    {
        prompt.setText ("Your email address (optional).\n\n"
                        "Add it if we may contact you about this crash - to ask what you were doing, or to tell you "
                        "when it is fixed. It is sent with the report and used only for that.\n\n"
                        "Leave it empty to send the report without it.",
                        juce::dontSendNotification);
        prompt.setFont (textFont());
        prompt.setJustificationType (juce::Justification::topLeft);
        prompt.setColour (juce::Label::textColourId, textColour);
        addAndMakeVisible (prompt);

        field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
        field.setColour (juce::TextEditor::textColourId, textColour);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff7a7a7a));
        field.setColour (juce::TextEditor::highlightedTextColourId, textColour);
        field.setFont (textFont());
        // Limits what can be typed or pasted; done cuts to the same length again when it reads the
        // field.
        field.setInputRestrictions (254);
        field.setTextToShowWhenEmpty ("name@example.com", juce::Colour (0xff9a9a9a));
        // The field has the focus from the start. Leaving these two keys unconsumed lets Return
        // reach the send button's shortcut and Escape reach keyPressed.
        field.setEscapeAndReturnKeysConsumed (false);
        addAndMakeVisible (field);

        send.setButtonText ("Send report");
        send.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
        send.onClick = [this] { done (true); };
        addAndMakeVisible (send);
        back.setButtonText ("Back");
        back.onClick = [this] { done (false); };
        addAndMakeVisible (back);

        sending.setFont (textFont());
        sending.setColour (juce::Label::textColourId, textColour);
        addChildComponent (sending);
        // Calls resized, which places the children, so it stands after they have been added.
        setSize (460, 212);
    }

    void resized() override
    {
        // Fixed places for a content of 460 by 212. The two buttons end at 448, level with the
        // prompt and the field, and the sending note takes the free space to their left.
        prompt.setBounds (12, 12, 436, 116);
        field.setBounds (12, 132, 436, 28);
        send.setBounds (244, 172, 100, 28);
        back.setBounds (348, 172, 100, 28);
        sending.setBounds (12, 172, 224, 28);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key == juce::KeyPress::escapeKey)
        {
            done (false);
            return true;
        }
        return false;
    }

    void done (bool sendIt)
    {
        // The first answer is the one that counts, and answered is not reset. Once sending has
        // begun, the close box and Escape therefore do nothing, even though both still arrive
        // here.
        if (answered)
            return;
        answered = true;
        // Going back hands over an empty text, so an address already typed is not passed on.
        onDone (sendIt, sendIt ? field.getText().substring (0, 254) : juce::String());
    }

    // Locks the field and both buttons while the upload runs and shows the note beside them.
    void setSending (bool isSending)
    {
        sending.setText (isSending ? "Sending the report..." : "", juce::dontSendNotification);
        sending.setVisible (isSending);
        send.setEnabled (!isSending);
        back.setEnabled (!isSending);
        field.setEnabled (!isSending);
    }

    juce::Label prompt, sending;
    juce::TextEditor field;
    juce::TextButton send, back;

private:
    std::function<void (bool, juce::String)> onDone;
    bool answered = false;
};

ContactDialogWindow::ContactDialogWindow (const juce::String& title, std::function<void (bool, juce::String)> onDone)
    : juce::DocumentWindow (title, dialogBackground, juce::DocumentWindow::closeButton, true)
{
    configureWindow (*this);
    content = new Content (std::move (onDone));
    setContentOwned (content, true);
    centreWithSize (getWidth(), getHeight());
    setAlwaysOnTop (true);
    setVisible (true);
    toFront (true);
    // The user can type at once; the field passes Return and Escape on.
    content->field.grabKeyboardFocus();
}

ContactDialogWindow::~ContactDialogWindow()
{
    clearContentComponent();
    setLookAndFeel (nullptr);
}

juce::TextEditor& ContactDialogWindow::addressField()
{
    return content->field;
}

juce::TextButton& ContactDialogWindow::sendButton()
{
    return content->send;
}

juce::TextButton& ContactDialogWindow::backButton()
{
    return content->back;
}

void ContactDialogWindow::setSending (bool sending)
{
    content->setSending (sending);
}

void ContactDialogWindow::closeButtonPressed()
{
    // The close box acts as Back, not as the end of the flow.
    content->done (false);
}

//==============================================================================
namespace
{
// Sends one report; the answer is posted to the message thread. The flow
// joins the thread when it goes, after the answer arrived (or, at the end of
// the process, waits the upload's time-outs out).
class UploadThread final : public juce::Thread
{
public:
    // Takes its own copies of the setup and the address, so the thread does not read the flow's
    // members while it runs.
    UploadThread (CrashDialogFlow::Setup s, juce::String contact, std::function<void (UploadResult)> done)
        : juce::Thread ("crash report upload"), setup (std::move (s)), address (std::move (contact)),
          onDone (std::move (done))
    {
    }

    void run() override
    {
        // Blocks this thread until the upload has an answer or has failed; the windows stay
        // responsive meanwhile.
        auto result = uploadReport (setup.report, setup.applicationName, setup.applicationVersion, address);
        // The callback and the result are copied into the message, which can thus be delivered
        // after this thread object is gone.
        juce::MessageManager::callAsync ([done = onDone, result] { done (result); });
    }

private:
    CrashDialogFlow::Setup setup;
    juce::String address;
    std::function<void (UploadResult)> onDone;
};
} // namespace

CrashDialogFlow::CrashDialogFlow (Setup s, std::function<void()> finishedCallback)
    : setup (std::move (s)), onFinished (std::move (finishedCallback))
{
}

CrashDialogFlow::~CrashDialogFlow()
{
    *alive = false;
    // Waits up to 70 seconds for the upload thread to end, because the thread object must not be
    // destroyed while run is still working.
    if (uploader != nullptr)
        uploader->stopThread (70000);
    // The window's handlers point to this flow, so it is deleted here while the other members
    // still exist.
    window.reset();
}

juce::String CrashDialogFlow::title() const
{
    return setup.applicationName + " - Crash Report";
}

juce::Component* CrashDialogFlow::currentWindow() const
{
    return window.get();
}

void CrashDialogFlow::start()
{
    showCrashDialog();
}

// Also called again when the user comes back from the contact window, so it builds the whole
// dialog anew from setup each time.
void CrashDialogFlow::showCrashDialog()
{
    TaskDialogWindow::Setup s;
    s.title = title();
    s.mainInstruction = setup.applicationName + " has crashed!";
    s.content = crashDialogContent (setup.report, setup.logFile);
    s.expandedInformation = "Crash details:\n\n" + crashSummary (setup.report);
    s.footer = "You can send this report to help diagnose crashes.";
    // Close stands last, which makes it the answer to Escape and the close box as well.
    s.buttons = {{sendId, "Send crash report"}, {copyId, "Copy to clipboard"}, {closeId, "Close"}};
    // Return closes the dialog; sending takes a deliberate choice of the other button.
    s.defaultButton = closeId;
    // The new window is built before the assignment deletes the one it replaces, such as the
    // contact window.
    window = std::make_unique<TaskDialogWindow> (s, [this] (int id) { return onCrashDialogButton (id); });
    // Nothing can be shown: the next start offers the log instead.
    if (window->getPeer() == nullptr)
        finish (false, false);
}

// Returns true to keep the dialog open, which is the case for copying, and false to hide it.
// Sending and closing are carried out by a posted step.
bool CrashDialogFlow::onCrashDialogButton (int id)
{
    if (id == copyId)
    {
        // Copies the whole report, not the shortened summary on display.
        juce::SystemClipboard::copyTextToClipboard (setup.report);
        if (auto* dialog = dynamic_cast<TaskDialogWindow*> (window.get()))
            if (auto* button = dialog->findButton (copyId))
            {
                button->setButtonText ("Copied!");
                // The dialog may be closed within the 1.5 seconds. The SafePointer then turns null
                // and the caption is left alone.
                juce::Component::SafePointer<juce::TextButton> safe (button);
                juce::Timer::callAfterDelay (1500, [safe] {
                    if (safe != nullptr)
                        safe->setButtonText ("Copy to clipboard");
                });
            }
        return true;
    }
    // The window goes once its click has returned.
    juce::MessageManager::callAsync ([this, id, alive = std::weak_ptr<bool> (alive)] {
        // The alive test must stand first: if the flow is gone, reading finished would already
        // touch freed memory. The finished test stops a second posted step from opening a window
        // after the end.
        if (alive.expired() || finished)
            return;
        if (id == sendId)
            showContactDialog();
        else
            finish (true, false);
    });
    // The dialog disappears at once, while its object lives on until the posted step replaces or
    // resets it.
    return false;
}

void CrashDialogFlow::showContactDialog()
{
    // On sending, the contact window stays up, locked, until the result dialog takes its place. On
    // going back, the new dialog is posted, because showing it deletes the very window whose
    // handler is running.
    window = std::make_unique<ContactDialogWindow> (title(), [this] (bool sendIt, juce::String address) {
        if (sendIt)
        {
            if (auto* contact = dynamic_cast<ContactDialogWindow*> (window.get()))
                contact->setSending (true);
            startUpload (address);
            return;
        }
        juce::MessageManager::callAsync ([this, alive = std::weak_ptr<bool> (alive)] {
            if (!alive.expired() && !finished)
                showCrashDialog();
        });
    });
}

void CrashDialogFlow::startUpload (const juce::String& address)
{
    // The callback arrives on the message thread, posted by the upload thread, and is dropped if
    // the flow has ended by then.
    uploader = std::make_unique<UploadThread> (setup, address,
                                               [this, alive = std::weak_ptr<bool> (alive)] (UploadResult result) {
                                                   if (!alive.expired() && !finished)
                                                       uploadFinished (result);
                                               });
    uploader->startThread();
}

void CrashDialogFlow::uploadFinished (const UploadResult& result)
{
    // Kept for the moment when the result dialog is closed and finish needs to know the outcome.
    lastSent = result.sent;
    resultText = uploadResultText (result, setup.logFile);
    // Written before the result dialog opens, so the record does not depend on how or when the
    // user closes it.
    appendUploadResultRecord (setup.logFile, result.sent, resultText);

    TaskDialogWindow::Setup s;
    s.title = title();
    s.content = resultText;
    if (result.sent)
    {
        s.icon = TaskDialogWindow::Setup::Icon::information;
        s.buttons = {{1, "OK"}};
        s.defaultButton = 1;
    }
    else
    {
        s.icon = TaskDialogWindow::Setup::Icon::error;
        s.mainInstruction = "Failed to send crash report";
        s.buttons = {{copyDetailsId, "Copy details to clipboard"}, {closeId, "Close"}};
        s.defaultButton = closeId;
    }
    // Runs from a posted message and not from a click in the contact window, so that window can be
    // deleted here by the assignment. In the new dialog, any button other than the copy button
    // ends the flow.
    window = std::make_unique<TaskDialogWindow> (s, [this] (int id) {
        if (id == copyDetailsId)
        {
            // The result text ends by promising the report can be copied here: the whole report goes.
            juce::SystemClipboard::copyTextToClipboard (setup.report);
            // The caption stays at "Copied!" here, as no timer sets it back.
            if (auto* dialog = dynamic_cast<TaskDialogWindow*> (window.get()))
                if (auto* button = dialog->findButton (copyDetailsId))
                    button->setButtonText ("Copied!");
            return true;
        }
        juce::MessageManager::callAsync ([this, alive = std::weak_ptr<bool> (alive)] {
            if (!alive.expired() && !finished)
                finish (true, lastSent);
        });
        return false;
    });
}

// The single end of the flow. The arguments are false, false when no window could be shown, true,
// false when the user closed the crash dialog, and true with the upload's outcome after a result
// dialog.
void CrashDialogFlow::finish (bool sendOffered, bool reportSent)
{
    if (finished)
        return;
    // Set before anything else, so that steps still waiting in the message queue find the flow
    // ended and do nothing.
    finished = true;
    appendNotificationRecord (setup.logFile, sendOffered, reportSent);
    // The window is gone before the callback runs, and no member is used after the callback has
    // returned.
    window.reset();
    if (onFinished)
        onFinished();
}
} // namespace CrashReporter
