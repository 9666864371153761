#pragma once

#include "CliOptions.h"
#include "engine/run/ConversionRun.h"

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

namespace larchway::cli {

struct Terminal
{
    bool inputIsTerminal = false;
    bool errorIsTerminal = false;
    /// The terminal whose echo a password prompt switches off; -1: none to switch.
    int inputDescriptor = -1;
};

/// The whole program without its process: arguments after the program name in, exit
/// status out. \a cancel, when given, is set (by a signal handler) to stop the run.
int CliMain(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
            std::ostream& err, Terminal terminal, const std::atomic<bool>* cancel = nullptr);

/// The lines that name target tables which cannot hold 4-byte characters, with the rows
/// that will fail and the statement that fixes each table.
std::string NarrowTableLines(const std::vector<NarrowTable>& tables);

/// Rows the target refused, or that a stopped run never sent: not rows left out on purpose.
std::size_t RowsRefused(const WriteReport& report);

/// The exit status for how a run ended.
int ExitStatusFor(const RunOutcome& outcome, bool dryRun);

} // namespace larchway::cli
