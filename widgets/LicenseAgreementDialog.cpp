/*
 * Shows the licence text from the embedded resources in a read-only editor above a Close button.
 * show wraps the page from makeContent in a themed window, and Close ends that window's modal
 * state with result 0.
 */
#include "widgets/LicenseAgreementDialog.h"

#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad::LicenseAgreementDialog
{
namespace
{
class LicenseDialogContent : public juce::Component, public ThemedDialog::CloseGuard
{
public:
    LicenseDialogContent()
    {
        text.setName ("license.text");
        ThemedDialog::styleTextEditor (text, true);
        text.setReadOnly (true);
        text.setCaretVisible (false);
        text.setScrollbarsShown (true);
        // Passing false sets the text without a change message; the caret then goes to 0 so the
        // page opens at its beginning.
        text.setText (agreementText(), false);
        text.setCaretPosition (0);
        addAndMakeVisible (text);
        ThemedDialog::setupPrimaryButton (*this, close, juce::translate ("Close"), "license.close",
                                          [this]
                                          {
                                              // The page can also exist without a window, as
                                              // makeContent hands it out alone; Close then does
                                              // nothing.
                                              if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
                                                  window->exitModalState (0);
                                          });
        // Comes last because it triggers resized, which places both children.
        setSize (660, 560);
    }

    // Nothing here can be lost, so closing is always allowed.
    bool canClose() override { return true; }

    void resized() override
    {
        auto area = ThemedDialog::layoutButtonRow (getLocalBounds().reduced (16), close);
        area.removeFromBottom (juce::jmin (area.getHeight(), 12));
        text.setBounds (area);
    }

    void paint (juce::Graphics& g) override
    {
        ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
    }

private:
    juce::TextEditor text;
    juce::TextButton close;
};
} // namespace

juce::String agreementText()
{
    // The byte count is passed along, so the length doesn't depend on a terminator.
    return juce::String::fromUTF8 (BinaryData::License_txt, BinaryData::License_txtSize);
}

std::unique_ptr<juce::Component> makeContent()
{
    return std::make_unique<LicenseDialogContent>();
}

void show (juce::Component* parent)
{
    ThemedDialog::launchWindow (makeContent(), juce::translate ("License Agreement"), true, parent, 28);
}
} // namespace Virodad::LicenseAgreementDialog
