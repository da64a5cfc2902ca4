// Markdown from outside (a manual file, news bodies) styled and laid out at a
// width the input picks: it finishes, and every link lies inside the text.

#include "fuzz/FuzzInput.h"

#include "dialogs/MarkdownText.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int width = 1 + ((data[0] << 8) | data[1]) % 2000;
    const auto text = VirodadFuzz::textFromBytes (data + 2, size - 2);
    const auto styled = Virodad::MarkdownText::style (text, {});
    const int length = styled.text.getText().length();
    for (const auto& link : styled.links)
        VirodadFuzz::check (link.start >= 0 && link.start < link.end && link.end <= length, "a link inside the text");
    for (const auto& link : styled.links)
        // A written link to anything but an openable address is dropped; an autolink shows its own text
        // (the click opens only openable ones).
        VirodadFuzz::check (Virodad::MarkdownText::isOpenableLink (link.url)
                                || styled.text.getText().substring (link.start, link.end) == link.url,
                            "only openable links and autolinks are kept");
    juce::TextLayout layout;
    layout.createLayout (styled.text, (float) width);
    VirodadFuzz::check (std::isfinite (layout.getHeight()) && layout.getHeight() >= 0.0f, "a finite height");
    return 0;
}
