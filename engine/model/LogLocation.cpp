#include "engine/model/LogLocation.h"

#include "engine/base/Platform.h"

namespace larchway {

std::string LogPathFor(const std::string& executableFolder, const std::string& installedFolder)
{
    // Even where it may write there (run as root), an installed program keeps its log out
    // of the shared bin folder.
    const bool installed = !executableFolder.empty() && executableFolder == installedFolder;
    if (!installed && platform::FolderIsWritable(executableFolder))
        return executableFolder + "log.txt";
    std::string reason;
    const std::string stateFolder = platform::UserStateFolder(&reason);
    // Without a state folder the open beside the executable fails and reports the reason.
    return (stateFolder.empty() ? executableFolder : stateFolder) + "log.txt";
}

std::string DefaultLogPath()
{
    return LogPathFor(platform::ExecutableFolder(), LARCHWAY_INSTALLED_BINDIR);
}

} // namespace larchway
