#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace Virodad
{
// The face through which the shell, the editor container and the clip
// selection drive the three clip editors ("pianoroll", "sampleeditor",
// "beatseditor").
class IContentEditor
{
public:
    virtual ~IContentEditor() = default;

    virtual juce::String getEditorId() const = 0;
    virtual bool handlesKind (int kind) const = 0; // 1 piano roll, 2 sample editor, 3 beats editor
    virtual void setContent (juce::int64 contentId) = 0;
    virtual juce::int64 getContent() const = 0; // 0 for none
    virtual void setTitle (const juce::String& title) = 0;
    virtual juce::String getTitle() const = 0;
    virtual void setActive (bool active) = 0;
    virtual bool isActive() const = 0;
    virtual juce::Component* getComponent() = 0;
    virtual void setTrackColour (juce::Colour colour) = 0;
    virtual void setPlayheadPosition (double seconds) = 0; // negative hides it
    virtual void clearLoopRange() = 0;
    virtual std::pair<double, double> getLoopRange() const = 0; // {0, -1} for none
    virtual void setLoopRange (double startSeconds, double endSeconds) = 0;
    virtual bool hasLoopRange() const = 0;
    virtual int getKindCode() const = 0; // what a loop audition plays: 1 notes, 2 audio
    virtual void contentRemoved (juce::int64 contentId) = 0; // empties itself when it shows that clip

    // Filled by the container.
    std::function<void (double start, double end)> onLoopRangeChanged;
    std::function<void (const juce::String& newName)> onRenamed;
};
} // namespace Virodad
