#pragma once

// Stands in for the Windows credential store: the program's secrets in one
// file that only the user can read (mode 0600 in a 0700 folder), where no
// keyring runs. The file is replaced whole through a temporary file.

#include <juce_core/juce_core.h>

namespace Virodad
{
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // False when the store cannot be read; `value` is empty for a missing entry.
    virtual bool read (const juce::String& name, juce::String& value) = 0;
    // False when the entry could not be stored; an empty value removes it.
    virtual bool write (const juce::String& name, const juce::String& value) = 0;
};

class FileCredentialStore final : public CredentialStore
{
public:
    explicit FileCredentialStore (juce::File file);

    bool read (const juce::String& name, juce::String& value) override;
    bool write (const juce::String& name, const juce::String& value) override;

    const juce::File& getFile() const noexcept { return file; }

    // The entries of a credential file's text; false when it is damaged.
    static bool parseEntries (const juce::String& text, juce::StringPairArray& entries);

private:
    bool load (juce::StringPairArray& entries);

    juce::File file;
};

// "credentials.json" in the application-data folder "Virodad".
juce::File defaultCredentialFile();
} // namespace Virodad
