#pragma once

#include "engine/model/ConnectionSettings.h"

#include <string>

namespace larchway {

struct UndoOutcome
{
    bool undone = false;
    std::string message; ///< what was done, or why nothing was, for the operator
};

/// Puts the tables that the last completed run replaced back in place of the live ones, in one
/// RENAME TABLE, and keeps the run's tables in their place, so that a second undo brings them
/// back. Nothing changes when there is nothing to undo, the settings are wrong, or a run holds
/// the target.
UndoOutcome UndoLastRun(const ConnectionSettings& target,
                        const ConnectionTimeouts& timeouts = ConnectionTimeouts{});

} // namespace larchway
