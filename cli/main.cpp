#include "CliMain.h"
#include "ReplacedFile.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {

std::atomic<bool> g_cancel{false};

// The first signal asks the run to stop at the next row or statement, so that it rolls
// back and reports; a second one ends the program at once.
extern "C" void OnStopSignal(int)
{
    if (g_cancel.exchange(true)) {
        // The earlier summary stays as it was; the new one's temporary file goes.
        larchway::cli::RemoveTemporaryFileAtExit();
        ::_exit(larchway::cli::kExitInterrupted);
    }
}

void InstallStopHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The run notices the flag between statements; a statement under way finishes.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs it");
    InstallStopHandlers();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    larchway::cli::Terminal terminal;
    terminal.inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    terminal.errorIsTerminal = ::isatty(STDERR_FILENO) == 1;
    terminal.inputDescriptor = terminal.inputIsTerminal ? STDIN_FILENO : -1;
    return larchway::cli::CliMain(arguments, std::cin, std::cout, std::cerr, terminal, &g_cancel);
}
