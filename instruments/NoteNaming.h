#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The note-naming service's change notice: views that show note names
// subscribe while they exist and hear when the naming changes. Message thread.
namespace NoteNaming
{
struct Listener
{
    virtual ~Listener() = default;
    virtual void noteNamingChanged() = 0;
};

// The one process-wide list; a listener already in it is not added twice,
// and one may leave while a notification runs.
juce::ListenerList<Listener>& listeners();
void notifyNamingChanged();

// Subscribed from construction to destruction.
class ScopedSubscription : public Listener
{
public:
    explicit ScopedSubscription (std::function<void()> onChange);
    ~ScopedSubscription() override;
    void noteNamingChanged() override;

private:
    std::function<void()> onChange;
};
} // namespace NoteNaming
