/*
 * Copies the state and moves the given record into the copy, so the caller's state stays as it
 * was.
 */
#include "store/reducer/TransportAndViewSteps.h"

namespace VirodadStore
{
AppState withTransport (const AppState& state, TransportState transport)
{
    auto next = state;
    next.transport = std::move (transport);
    return next;
}

AppState withEditorView (const AppState& state, EditorViewState editorView)
{
    auto next = state;
    next.editorView = std::move (editorView);
    return next;
}
} // namespace VirodadStore
