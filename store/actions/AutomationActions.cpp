/*
 * Fills the undo head on construction, leaving the payload at its defaults.
 */
#include "store/actions/AutomationActions.h"

#include "store/ActionKinds.h"

namespace VirodadStore
{
ReplaceAutomationRangeAction::ReplaceAutomationRangeAction()
    : undo (makeActionUndoInfoFor<ReplaceAutomationRangeAction>())
{
}
} // namespace VirodadStore
