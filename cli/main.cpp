#include "CliMain.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    larchway::cli::Terminal terminal;
    terminal.inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    terminal.errorIsTerminal = ::isatty(STDERR_FILENO) == 1;
    terminal.inputDescriptor = terminal.inputIsTerminal ? STDIN_FILENO : -1;
    return larchway::cli::CliMain(arguments, std::cin, std::cout, std::cerr, terminal);
}
