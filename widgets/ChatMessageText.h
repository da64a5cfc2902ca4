#pragma once

#include "Common/ChatAttachment.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// How chat messages are shown: the attachment kinds' short labels and
// colours, and the light rich text of a bubble. Reads outside input (a
// collaborator's text); message thread.
namespace Virodad::WhatsAppChat
{
juce::String attachmentKindLabel (int kind);
juce::Colour attachmentKindColour (int kind);

// The light rich text of a message: "- " and "* " bullets, "#", "##" and
// "###" headings, "**bold**" spans; laid out for the width.
juce::TextLayout formatMessageText (const juce::String& text, float maxWidth, juce::Colour colour, float fontHeight);
} // namespace Virodad::WhatsAppChat
