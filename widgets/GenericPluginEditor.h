#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The editor of hosted plug-ins that have none (or when the generic one is
// asked for): the framework's parameter rows in the dialog look on the
// browser background. Message thread.
namespace Virodad
{
class GenericPluginEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit GenericPluginEditor (juce::AudioProcessor& processor);
    ~GenericPluginEditor() override;

    void paint (juce::Graphics&) override;
};

struct EditorCreation
{
    juce::AudioProcessorEditor* editor = nullptr; // owned by the caller
    bool isPluginEditor = false;
};

GenericPluginEditor* createGenericEditor (juce::AudioProcessor& processor);
// The plug-in's own editor, else the generic one.
EditorCreation createEditorFor (juce::AudioProcessor& processor);
juce::AudioProcessorEditor* createEditor (juce::AudioProcessor& processor, bool preferPluginEditor);
// Asks the plug-in once it answered yes; a no is asked again next time.
bool hasEditorCached (juce::AudioProcessor& processor, bool& cache);
} // namespace Virodad
