// Prints where a run started from this executable would put its log, then creates the log
// there, so a test can copy this program into any folder and look.
#include "engine/base/Platform.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/LogLocation.h"

#include <cstdio>
#include <string>

int main()
{
    const std::string path = larchway::DefaultLogPath();
    std::printf("%s\n%s\n", larchway::platform::ExecutableFolder().c_str(), path.c_str());
    larchway::ConversionLog log;
    std::string reason;
    if (!log.Open(path, &reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    log.Write("probe\n");
    return 0;
}
