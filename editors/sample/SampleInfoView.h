#pragma once

#include "editors/sample/SampleInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Virodad
{
// The "Audio file" block of the sample editor's side panel: seven rows about
// the file behind the shown clip and a button that reveals it. The rows are
// made once; a new record only changes texts. Message thread only.
class SampleInfoView : public juce::Component
{
public:
    static constexpr int titleHeight = 22;
    static constexpr int rowHeight = 18;
    static constexpr int nameWidth = 82;
    static constexpr int showButtonWidth = 52;

    SampleInfoView();

    void setInfo (const SampleInfo& info);
    int getPreferredHeight (int width) const;
    void applyTheme();

    // Reveals the file in the file manager unless replaced.
    std::function<void (const juce::File&)> onRevealFile;

    const juce::File& getFileToReveal() const noexcept { return fileToReveal; }
    juce::String getValueText (int row) const;
    juce::Button& getShowButton() noexcept { return showButton; }

    void resized() override;

private:
    int layoutFilenameText (int width) const;

    juce::Label title;
    std::vector<std::pair<std::unique_ptr<juce::Label>, std::unique_ptr<juce::Label>>> rows;
    juce::TextButton showButton{"Show"};
    juce::File fileToReveal;
    juce::String lastValue; // the file name, kept whole for wrapping
};
} // namespace Virodad
