// Chat messages from collaborators: the bytes as an attachment's JSON and as
// a message's text. Whatever they hold, the attachment reads into sane fields
// and the text lays out within its width.

#include "fuzz/FuzzInput.h"

#include "widgets/ChatMessageText.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Virodad::WhatsAppChat;
    const auto attachment = attachmentFromVar (VirodadFuzz::jsonFromBytes (data, size));
    if (attachment.kind < 0 || attachment.kind > 7 || !std::isfinite (attachment.clipLengthBeats))
        VirodadFuzz::fail ("attachment fields out of range");
    attachmentKindLabel (attachment.kind);

    const auto text = VirodadFuzz::textFromBytes (data, juce::jmin<std::size_t> (size, 4096));
    const auto layout = formatMessageText (text, 200.0f, juce::Colours::white, 14.0f);
    // Words stay inside the width; only a run of blanks at a line's end may
    // reach past it (the layout never breaks inside blanks; they draw nothing).
    const juce::Font widest (18.0f, juce::Font::bold);
    float blanks = 0.0f, run = 0.0f;
    for (auto c : text)
    {
        const bool blank = juce::CharacterFunctions::isWhitespace (c);
        run = blank ? run + widest.getStringWidthFloat (juce::String::charToString (c)) : 0.0f;
        blanks = juce::jmax (blanks, run);
    }
    if (layout.getWidth() > 200.5f + blanks)
        VirodadFuzz::fail ("text wider than its layout width");
    return 0;
}
