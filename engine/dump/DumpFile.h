#pragma once

#include <string>

namespace larchway {

/// The SQL text of a dump file as the user has it: Emlog's backup (a .zip holding one .sql),
/// a gzip-compressed export (.sql.gz) or plain SQL. The kind is told by the file's first
/// bytes, not its name. A UTF-8 byte order mark at the start is dropped.
struct DumpText
{
    bool ok = false;
    std::string text;
    std::string error; ///< an operator's message naming the file
};

DumpText ReadDumpFile(const std::string& path);

} // namespace larchway
