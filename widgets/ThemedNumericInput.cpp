/*
 * Asks for a number in a small modal window and hands the typed text to a callback.
 * showNumericInput() builds the content, gives it to a dialog window that owns it, and returns
 * while the window is still open. The buttons and the Return and Escape keys lead to confirm() or
 * cancel(), which both close the window; only confirm() calls onOk. The text is not checked or
 * parsed on the way out, so the receiver has to cope with input that is not a number.
 */
#include "widgets/ThemedNumericInput.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedButtons.h"

#include <cmath>

namespace Virodad::ThemedDialog
{
NumericInputDialogContent::NumericInputDialogContent (const juce::String& promptText, const juce::String& initialText,
                                                      double wheelStep, int places)
    : step (wheelStep), decimals (places)
{
    setLookAndFeel (&getLookAndFeel());
    const auto& palette = ThemePalette::instance();

    prompt.setText (promptText, juce::dontSendNotification);
    prompt.setJustificationType (juce::Justification::topLeft);
    prompt.setColour (juce::Label::textColourId, palette.dialog.titleText);
    prompt.setFont (13.0f);

    // false keeps the initial text from being announced as a change; the wheel handler passes
    // true, because that is an edit.
    editor.setText (initialText, false);
    editor.setFont (13.0f);
    editor.setSelectAllWhenFocused (true);
    editor.setColour (juce::TextEditor::backgroundColourId, palette.dialog.inputBg);
    editor.setColour (juce::TextEditor::textColourId, palette.dialog.titleText);
    editor.setColour (juce::TextEditor::outlineColourId, palette.combo.outline);
    // Capturing this is sound because the field and the buttons are members and cannot outlive the
    // content.
    editor.onReturnKey = [this] { confirm(); };
    editor.onEscapeKey = [this] { cancel(); };

    okButton.setColour (juce::TextButton::buttonColourId, palette.accent.primary);
    okButton.setColour (juce::TextButton::textColourOffId, palette.dialog.okButtonText);
    cancelButton.setColour (juce::TextButton::buttonColourId, palette.dialog.inputBg);
    cancelButton.setColour (juce::TextButton::textColourOffId, palette.dialog.titleText);
    okButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };

    for (auto* c : std::initializer_list<juce::Component*>{&prompt, &editor, &okButton, &cancelButton})
        addAndMakeVisible (c);
    // The dialog window takes its size from the content, so this decides how large the window
    // opens.
    setSize (380, 120);
}

NumericInputDialogContent::~NumericInputDialogContent()
{
    setLookAndFeel (nullptr);
}

// Ends the modal state with 0 for OK and Cancel alike; the outcome is told only by whether onOk
// runs. Does nothing when the content is not inside a DialogWindow.
void NumericInputDialogContent::closeWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void NumericInputDialogContent::confirm()
{
    const auto text = editor.getText().trim();
    // Text and callback are copied to locals first, because closing the window leads to the
    // deletion of this object. Nothing after closeWindow() touches a member.
    auto callback = onOk;
    closeWindow();
    // Runs after closing, so the callback may open another window. " 440 " arrives as "440"; a
    // field with only spaces closes the window without a call.
    if (callback && text.isNotEmpty())
        callback (text);
}

void NumericInputDialogContent::cancel()
{
    closeWindow();
}

// Each wheel event moves the value by one step, however large its delta. Text that is not a number
// counts as 0. With step 0.5 and one decimal, "1.5" goes up to "2.0", and "0.2" goes down to -0.3,
// which is raised to "0.0". There is no upper limit.
void NumericInputDialogContent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    double value = editor.getText().getDoubleValue() + (wheel.deltaY > 0.0f ? step : -step);
    if (value < 0.0)
        value = 0.0;
    // The step has to survive this rounding: with step 0.2 and no decimals, 3 becomes 3.2 and is
    // written back as 3.
    editor.setText (decimals > 0 ? juce::String (value, decimals) : juce::String (std::llround (value)), true);
}

// JUCE calls this when the content or one of its parents gets a new place in the hierarchy, which
// includes the time before the window is on screen.
void NumericInputDialogContent::parentHierarchyChanged()
{
    if (!isShowing())
        return;
    editor.grabKeyboardFocus();
    // Focus can still move while the window is being opened, so it is taken once more from the
    // message queue. The safe pointer covers a window that is closed before that message arrives.
    juce::Component::SafePointer<NumericInputDialogContent> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            if (auto* content = safe.getComponent(); content != nullptr && content->isShowing())
            {
                content->editor.grabKeyboardFocus();
                // Selected after taking focus, so the first key typed replaces the initial text.
                content->editor.selectAll();
            }
        });
}

// Works from the bottom up and leaves the rest to the prompt. At 380 x 120 the inset area is 348 x
// 88; buttons, gaps and field take 28, 10, 26 and 10, which leaves 14 px for the prompt. The
// minimums stop a smaller window from taking more than is left.
void NumericInputDialogContent::resized()
{
    auto area = getLocalBounds().reduced (16);
    auto buttons = area.removeFromBottom (28);
    cancelButton.setBounds (buttons.removeFromRight (78));
    buttons.removeFromRight (8);
    okButton.setBounds (buttons.removeFromRight (78));
    area.removeFromBottom (std::min (area.getHeight(), 10));
    editor.setBounds (area.removeFromBottom (std::min (area.getHeight(), 26)));
    area.removeFromBottom (std::min (area.getHeight(), 10));
    prompt.setBounds (area);
}

void NumericInputDialogContent::paint (juce::Graphics& g)
{
    // Read from the palette at each paint, unlike the control colours, which were copied in the
    // constructor.
    g.fillAll (ThemePalette::instance().dialog.background);
}

void showNumericInput (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                       double step, int decimals, std::function<void (const juce::String&)> onOk,
                       juce::Component* parent)
{
    auto content = std::make_unique<NumericInputDialogContent> (prompt, initialText, step, decimals);
    // Set before release(), after which the window owns the content.
    content->onOk = std::move (onOk);
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content.release());
    options.dialogTitle = title;
    options.dialogBackgroundColour = ThemePalette::instance().dialog.background;
    options.componentToCentreAround = parent;
    // Covers Escape when a button has the focus; the field handles the key itself through
    // onEscapeKey.
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    // The window is already open and modal here, and deletes itself when dismissed, so the pointer
    // must not be kept. The height applies because JUCE draws this title bar itself.
    if (auto* window = options.launchAsync())
        window->setTitleBarHeight (28);
}
} // namespace Virodad::ThemedDialog
