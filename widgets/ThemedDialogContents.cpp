#include "widgets/ThemedDialogContents.h"

#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"
#include "widgets/ThemedDialogStyles.h"

#include <cmath>

namespace Virodad::ThemedDialog::detail
{
namespace
{
constexpr int padding = 16;

void setupLabel (juce::Component& owner, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, ThemePalette::instance().dialog.titleText);
    label.setFont (13.0f);
    label.setJustificationType (juce::Justification::topLeft);
    label.setMinimumHorizontalScale (1.0f);
    owner.addAndMakeVisible (label);
}

juce::String orDefault (const juce::String& text, const char* fallback)
{
    return text.isNotEmpty() ? text : juce::String (fallback);
}

void closeWith (juce::Component& content, int result)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

// Focus now when showing, and again until the window is on screen with the
// keys: the content joins its window before the window is shown, and on a busy
// machine the window's own focus arrives later and takes the keys from the
// button. Each try gives the focus back only when nothing inside has it.
template <typename Content, typename Focus>
void focusUntilOnScreen (juce::Component::SafePointer<Content> safe, Focus focus, int triesLeft)
{
    auto* c = safe.getComponent();
    if (c == nullptr)
        return;
    if (c->isShowing() && !c->hasKeyboardFocus (true))
        focus (*c);
    const auto* peer = c->getPeer();
    const bool settled = c->isShowing() && peer != nullptr && peer->isFocused() && c->hasKeyboardFocus (true);
    if (!settled && triesLeft > 0)
        juce::Timer::callAfterDelay (16, [safe, focus, triesLeft] { focusUntilOnScreen (safe, focus, triesLeft - 1); });
}

template <typename Content, typename Focus>
void focusWhenShown (Content& content, Focus focus)
{
    if (content.isShowing())
        focus (content);
    juce::Component::SafePointer<Content> safe (&content);
    juce::MessageManager::callAsync ([safe, focus] { focusUntilOnScreen (safe, focus, 60); });
}

juce::Rectangle<int> placeLabelAbove (juce::Rectangle<int> area, juce::Label& label, int gap)
{
    area.removeFromBottom (juce::jmin (area.getHeight(), gap));
    label.setBounds (area);
    return area;
}
} // namespace

int detailsLineCount (const juce::String& details)
{
    juce::StringArray lines;
    lines.addLines (details);
    const int count = lines.size();
    return count <= 2 ? 3 : juce::jmin (count, 12);
}

// Message --------------------------------------------------------------------

MessageDialogContent::MessageDialogContent (const juce::String& text, const juce::String& buttonText)
{
    setupLabel (*this, message, text);
    setupPrimaryButton (*this, okButton, orDefault (buttonText, "OK"), {}, [this] { closeWith (*this, 1); });
    okButton.setExplicitFocusOrder (1);
    setSize (440, measureMessageHeight (text, 408, 40) + 64);
}

MessageDialogContent::~MessageDialogContent() = default;

void MessageDialogContent::parentHierarchyChanged()
{
    focusWhenShown (*this, [] (MessageDialogContent& c) { c.okButton.grabKeyboardFocus(); });
}

void MessageDialogContent::resized()
{
    auto area = getLocalBounds().reduced (padding);
    auto row = area.removeFromBottom (juce::jmin (22, area.getHeight()));
    okButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), measureButtonWidth (juce::Font (12.0f), okButton))));
    area.removeFromBottom (juce::jmin (area.getHeight(), 8));
    message.setBounds (area);
}

void MessageDialogContent::paint (juce::Graphics& g)
{
    fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

// Message with details ---------------------------------------------------------

MessageWithDetailsDialogContent::MessageWithDetailsDialogContent (const juce::String& text,
                                                                  const juce::String& detailText,
                                                                  const juce::String& buttonText)
{
    const int lines = detailsLineCount (detailText);
    detailsHeight = 17 * lines + 10;
    setupLabel (*this, message, text);

    const auto& palette = ThemePalette::instance();
    details.setMultiLine (true, true);
    details.setReadOnly (true);
    details.setCaretVisible (false);
    details.setScrollbarsShown (true);
    details.setFont (13.0f);
    details.setColour (juce::TextEditor::backgroundColourId, palette.dialog.inputBg);
    details.setColour (juce::TextEditor::outlineColourId, palette.combo.outline);
    details.setColour (juce::TextEditor::focusedOutlineColourId, palette.accent.primary);
    details.setColour (juce::TextEditor::textColourId, palette.dialog.titleText);
    details.setColour (juce::TextEditor::highlightColourId, palette.dialog.accentDark);
    details.setColour (juce::TextEditor::highlightedTextColourId, palette.dialog.titleText);
    details.setColour (juce::CaretComponent::caretColourId, palette.dialog.titleText);
    details.setText (detailText, false);
    addAndMakeVisible (details);

    setupPrimaryButton (*this, okButton, orDefault (buttonText, "OK"), {}, [this] { closeWith (*this, 1); });
    okButton.setExplicitFocusOrder (1);
    details.setExplicitFocusOrder (2);
    setSize (500, measureMessageHeight (text, 468, 40) + 17 * lines + 84);
}

MessageWithDetailsDialogContent::~MessageWithDetailsDialogContent() = default;

void MessageWithDetailsDialogContent::parentHierarchyChanged()
{
    focusWhenShown (*this, [] (MessageWithDetailsDialogContent& c) { c.okButton.grabKeyboardFocus(); });
}

void MessageWithDetailsDialogContent::resized()
{
    auto area = getLocalBounds().reduced (padding);
    auto row = area.removeFromBottom (juce::jmin (22, area.getHeight()));
    okButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), measureButtonWidth (juce::Font (12.0f), okButton))));
    area.removeFromBottom (juce::jmin (area.getHeight(), 8));
    details.setBounds (area.removeFromBottom (juce::jmin (detailsHeight, area.getHeight())));
    placeLabelAbove (area, message, 10);
}

void MessageWithDetailsDialogContent::paint (juce::Graphics& g)
{
    fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

// OK / Cancel --------------------------------------------------------------------

OkCancelDialogContent::OkCancelDialogContent (const juce::String& text, const juce::String& okText,
                                              const juce::String& cancelText)
{
    setupLabel (*this, message, text);
    setupPrimaryButton (*this, okButton, orDefault (okText, "OK"), {}, [this] { finish (true); });
    setupSecondaryButton (*this, cancelButton, orDefault (cancelText, "Cancel"), {}, [this] { finish (false); });
    okButton.setExplicitFocusOrder (1);
    cancelButton.setExplicitFocusOrder (2);
    setSize (460, measureMessageHeight (text, 428, 40) + 64);
}

OkCancelDialogContent::~OkCancelDialogContent() = default;

void OkCancelDialogContent::finish (bool result)
{
    auto callback = onResult;
    closeWith (*this, result ? 1 : 0);
    if (callback)
        callback (result);
}

void OkCancelDialogContent::parentHierarchyChanged()
{
    focusWhenShown (*this, [] (OkCancelDialogContent& c) { c.okButton.grabKeyboardFocus(); });
}

void OkCancelDialogContent::resized()
{
    message.setBounds (layoutButtonRow (getLocalBounds().reduced (padding), okButton, &cancelButton));
}

void OkCancelDialogContent::paint (juce::Graphics& g)
{
    fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

// Text input ---------------------------------------------------------------------

TextInputDialogContent::TextInputDialogContent (const juce::String& promptText, const juce::String& initialText,
                                                const juce::String& okText, const juce::String& cancelText,
                                                bool multiLine)
    : editorHeight (multiLine ? 104 : 26)
{
    setupLabel (*this, prompt, promptText);
    styleTextEditor (editor, multiLine);
    if (multiLine)
        editor.setScrollbarsShown (true);
    else
        editor.setSelectAllWhenFocused (true);
    editor.setText (initialText, true);
    editor.onReturnKey = [this, multiLine]
    {
        if (!multiLine)
            submit();
    };
    addAndMakeVisible (editor);
    setupPrimaryButton (*this, okButton, orDefault (okText, "OK"), {}, [this] { submit(); });
    setupSecondaryButton (*this, cancelButton, orDefault (cancelText, "Cancel"), {}, [this] { cancel(); });
    editor.setExplicitFocusOrder (1);
    okButton.setExplicitFocusOrder (2);
    cancelButton.setExplicitFocusOrder (3);
    setSize (380, measureMessageHeight (promptText, 348, 20) + editorHeight + 74);
}

TextInputDialogContent::~TextInputDialogContent() = default;

void TextInputDialogContent::submit()
{
    const auto text = editor.getText().trim();
    std::function<void (const juce::String&)> callback;
    if (text.isNotEmpty())
        callback = onOk;
    closeWith (*this, 1);
    if (callback)
        callback (text);
}

void TextInputDialogContent::cancel()
{
    closeWith (*this, 0);
}

void TextInputDialogContent::parentHierarchyChanged()
{
    focusWhenShown (*this, [] (TextInputDialogContent& c) { c.editor.grabKeyboardFocus(); });
}

void TextInputDialogContent::resized()
{
    auto area = layoutButtonRow (getLocalBounds().reduced (padding), okButton, &cancelButton);
    editor.setBounds (area.removeFromBottom (juce::jmin (editorHeight, area.getHeight())));
    placeLabelAbove (area, prompt, 10);
}

void TextInputDialogContent::paint (juce::Graphics& g)
{
    fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

// Numeric input ------------------------------------------------------------------

NumericInputDialogContent::NumericInputDialogContent (const juce::String& promptText, const juce::String& initialText,
                                                      double wheelStep, int places, const juce::String& okText,
                                                      const juce::String& cancelText)
    : step (wheelStep), decimals (places)
{
    setupLabel (*this, prompt, promptText);
    styleTextEditor (editor, false);
    editor.setText (initialText, false);
    editor.setSelectAllWhenFocused (true);
    editor.onReturnKey = [this] { submit(); };
    addAndMakeVisible (editor);
    setupPrimaryButton (*this, okButton, orDefault (okText, "OK"), {}, [this] { submit(); });
    setupSecondaryButton (*this, cancelButton, orDefault (cancelText, "Cancel"), {}, [this] { cancel(); });
    editor.setExplicitFocusOrder (1);
    okButton.setExplicitFocusOrder (2);
    cancelButton.setExplicitFocusOrder (3);
    setSize (380, measureMessageHeight (promptText, 348, 20) + 100);
}

NumericInputDialogContent::~NumericInputDialogContent() = default;

void NumericInputDialogContent::submit()
{
    const auto text = editor.getText().trim();
    std::function<void (const juce::String&)> callback;
    if (text.isNotEmpty())
        callback = onOk;
    closeWith (*this, 1);
    if (callback)
        callback (text);
}

void NumericInputDialogContent::cancel()
{
    closeWith (*this, 0);
}

void NumericInputDialogContent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    double value = editor.getText().getDoubleValue() + (wheel.deltaY > 0.0f ? step : -step);
    if (value < 0.0)
        value = 0.0;
    editor.setText (decimals > 0 ? juce::String (value, decimals) : juce::String (std::llround (value)), true);
}

void NumericInputDialogContent::parentHierarchyChanged()
{
    focusWhenShown (*this,
                    [] (NumericInputDialogContent& c)
                    {
                        c.editor.grabKeyboardFocus();
                        c.editor.selectAll();
                    });
}

void NumericInputDialogContent::resized()
{
    auto area = layoutButtonRow (getLocalBounds().reduced (padding), okButton, &cancelButton);
    editor.setBounds (area.removeFromBottom (juce::jmin (26, area.getHeight())));
    placeLabelAbove (area, prompt, 10);
}

void NumericInputDialogContent::paint (juce::Graphics& g)
{
    fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}
} // namespace Virodad::ThemedDialog::detail

namespace Virodad::ThemedDialog
{
void focusWhenShown (juce::Component& content, std::function<void()> focus)
{
    detail::focusWhenShown (content, [focus = std::move (focus)] (juce::Component&) { focus(); });
}
} // namespace Virodad::ThemedDialog
