#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The end-user licence agreement in a themed, resizable window with Close
// (Help menu). Message thread.
namespace Virodad::LicenseAgreementDialog
{
void show (juce::Component* parent);
// The page itself (for tests): the agreement text and Close.
std::unique_ptr<juce::Component> makeContent();
juce::String agreementText();
} // namespace Virodad::LicenseAgreementDialog
