#pragma once

// Finishing steps of the transport and view cases. Neither touches isDirty:
// the transport record and the editor view are no part of the project.

#include "store/AppState.h"

namespace VirodadStore
{
// The state with the whole transport record replaced.
AppState withTransport (const AppState& state, TransportState transport);

// The state with the whole editor view replaced.
AppState withEditorView (const AppState& state, EditorViewState editorView);

// withTransport and withEditorView for a case that edits the current record:
// the state is copied once and its record changed in place.
template <typename Edit> AppState editTransport (const AppState& state, Edit edit)
{
    auto next = state;
    edit (next.transport);
    return next;
}

template <typename Edit> AppState editEditorView (const AppState& state, Edit edit)
{
    auto next = state;
    edit (next.editorView);
    return next;
}
} // namespace VirodadStore
