#include "LogLocation.h"

#include "Platform.h"

namespace larchway {

std::string DefaultLogPath()
{
    const std::string folder = platform::ExecutableFolder();
    if (platform::FolderIsWritable(folder))
        return folder + "log.txt";
    std::string reason;
    const std::string stateFolder = platform::UserStateFolder(&reason);
    // Without a state folder the open beside the executable fails and reports the reason.
    return (stateFolder.empty() ? folder : stateFolder) + "log.txt";
}

} // namespace larchway
