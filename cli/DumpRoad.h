#pragma once

#include "CliOptions.h"
#include "engine/dump/PrivateServer.h"
#include "engine/run/ConversionRun.h"

#include <atomic>
#include <iosfwd>
#include <string>
#include <utility>

namespace larchway::cli {

/// The road for blogs whose databases are only reachable as files (shared hosting): a private
/// server holds the loaded --source-dump and a fresh Typecho schema for --target-dump, and the
/// run is handed ordinary settings that point at it. The server stops when this goes.
class DumpRoad
{
public:
    /// \a prefixPlace: where the operator gives the source's table prefix, told when the file
    /// holds several Emlog table sets.
    explicit DumpRoad(std::string prefixPlace = "--source-prefix")
        : prefixPlace_(std::move(prefixPlace))
    {
    }

    /// True when either side is a file.
    static bool Wanted(const CliOptions& options);

    /// Starts the server, loads the source file and makes the target schema, then points the
    /// file sides of \a options at them. Returns the exit status that ends the program (the
    /// reason told on \a err), or -1 to go on.
    int Prepare(CliOptions& options, std::ostream& err, const std::atomic<bool>* cancel);

    /// After the run: writes the target file when the run completed. Returns \a status, or the
    /// status of a file that could not be written.
    int Finish(const CliOptions& options, const RunOutcome& outcome, std::ostream& err, int status);

private:
    int LoadSource(CliOptions& options, const std::string& text, std::ostream& err,
                   const std::atomic<bool>* cancel);
    int MakeTarget(CliOptions& options, std::ostream& err);

    std::string prefixPlace_;
    PrivateServer server_;
};

} // namespace larchway::cli
