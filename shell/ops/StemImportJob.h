#pragma once

// Decodes the files of a large audio import on its own thread behind the
// "Import Audio / Stems" window. The job owns its entries; they move to the
// completion on the message thread once the thread has ended. Made with new;
// deletes itself after the completion.

#include "shell/ops/SampleImportDecode.h"
#include "widgets/ThemedProgressWindow.h"

namespace Virodad
{
class StemImportJob final : public ThemedProgressWindow
{
public:
    using Completion = std::function<void (juce::Array<PreparedSampleImport>&& entries, bool cancelled)>;

    StemImportJob (juce::Array<PreparedSampleImport>&& entries, juce::Component* parent, Completion completion);

    void run() override;
    void finished (bool cancelled) override;

private:
    juce::Array<PreparedSampleImport> entries;
    Completion completion;
};
} // namespace Virodad
