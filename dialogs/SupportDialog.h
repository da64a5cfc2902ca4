#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The Help menu's "Support" window: a title, a line of text and the link to
// the donation page. Message thread.
namespace Virodad::SupportDialog
{
// The donation page; the link shows it without its scheme.
inline constexpr const char* donationPageUrl = "https://virodad.app/donate";

// 440 x 190, ready for the shell's launcher.
std::unique_ptr<juce::Component> makeContent();
} // namespace Virodad::SupportDialog
