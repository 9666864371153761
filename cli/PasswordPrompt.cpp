#include "PasswordPrompt.h"

#include <istream>
#include <ostream>
#include <termios.h>

namespace larchway::cli {

namespace {

/// Switches the terminal's echo off for its lifetime and back to what it was afterwards.
class EchoOff
{
public:
    explicit EchoOff(int descriptor) : descriptor_(descriptor)
    {
        if (descriptor_ < 0 || ::tcgetattr(descriptor_, &saved_) != 0) {
            descriptor_ = -1;
            return;
        }
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Drain what was typed ahead, so that it is neither echoed nor taken as the password.
        ::tcsetattr(descriptor_, TCSAFLUSH, &quiet);
    }
    ~EchoOff()
    {
        // Now, not with a flush: an answer typed ahead for the next question stays.
        if (descriptor_ >= 0)
            ::tcsetattr(descriptor_, TCSANOW, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int descriptor_;
    termios saved_{};
};

} // namespace

bool ReadPassword(std::istream& in, std::ostream& err, int terminalDescriptor,
                  const std::string& prompt, std::string& password)
{
    bool read = false;
    {
        // Echo goes off before the prompt shows: what is typed once it shows is never flushed.
        const EchoOff echoOff(terminalDescriptor);
        err << prompt << std::flush;
        read = static_cast<bool>(std::getline(in, password));
    }
    // The Enter key was not echoed either.
    err << '\n' << std::flush;
    return read;
}

} // namespace larchway::cli
