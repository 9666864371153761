/*
 * Turns a dump on disk into one string of SQL. ReadDumpFile looks at the first bytes to choose the
 * zip, gzip or plain reader, then treats the three results alike: a leading byte order mark is cut
 * off and a text of nothing but blanks is refused. The readers hold the complete text in memory
 * and report trouble as an operator's message, so a failed outcome is passed on unchanged.
 */
#include "engine/dump/DumpFile.h"

#include "engine/base/TextFormat.h"
#include "engine/dump/DumpMessages.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <zip.h>
#include <zlib.h>

namespace larchway {

namespace {

bool StartsWith(const std::string& text, const char* start)
{
    // Searching backwards from position 0 can match only there, so a large dump is not scanned to
    // its end.
    return text.rfind(start, 0) == 0;
}

bool EndsWithSql(const std::string& name)
{
    if (name.size() < 4)
        return false;
    return AsciiLower(name.substr(name.size() - 4)) == ".sql";
}

FailureOf<std::string> Failed(const std::string& path, const std::string& reason)
{
    return Fail(FormatText(message::kDumpUnreadable, {path, reason}));
}

Outcome<std::string> ReadGzip(const std::string& path)
{
    gzFile file = ::gzopen(path.c_str(), "rb");
    if (!file)
        return Failed(path, std::strerror(errno));
    std::string text;
    char buffer[1 << 16];
    int got = 0;
    while ((got = ::gzread(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    int code = Z_OK;
    // The message belongs to the stream, so it is copied before gzclose releases both.
    const std::string reason = got < 0 ? ::gzerror(file, &code) : "";
    // A stream cut short reads as its end without an error; only the close tells.
    const int closed = ::gzclose(file);
    if (got < 0 || closed != Z_OK)
        return Failed(path, reason.empty() ? message::kGzipDamaged : reason);
    return text;
}

Outcome<std::string> ReadZip(const std::string& path)
{
    int code = 0;
    // Every return below frees the archive through zip_discard, which drops it without writing
    // anything back.
    std::unique_ptr<zip_t, decltype(&::zip_discard)> archive(
        ::zip_open(path.c_str(), ZIP_RDONLY, &code), &::zip_discard);
    if (!archive) {
        zip_error_t error;
        ::zip_error_init_with_code(&error, code);
        const std::string reason = ::zip_error_strerror(&error);
        ::zip_error_fini(&error);
        return Failed(path, reason);
    }
    const zip_int64_t entries = ::zip_get_num_entries(archive.get(), 0);
    zip_int64_t found = -1;
    int count = 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = ::zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        // found keeps the last match and is used only when count is 1; with a.sql and b.sql count
        // is 2 and the file is refused.
        if (name && EndsWithSql(name)) {
            found = i;
            ++count;
        }
    }
    if (count != 1)
        return Fail(FormatText(message::kZipSqlCount, {path, std::to_string(count)}));
    zip_file_t* entry = ::zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(found), 0);
    if (!entry)
        return Failed(path, ::zip_strerror(archive.get()));
    std::string text;
    char buffer[1 << 16];
    zip_int64_t got = 0;
    while ((got = ::zip_fread(entry, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    const std::string reason = got < 0 ? ::zip_file_strerror(entry) : "";
    ::zip_fclose(entry);
    if (got < 0)
        return Failed(path, reason);
    return text;
}

Outcome<std::string> ReadPlain(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Failed(path, std::strerror(errno));
    // The parentheses around the second iterator make this an object; without them it would
    // declare a function named text.
    std::string text(std::istreambuf_iterator<char>(file), (std::istreambuf_iterator<char>()));
    if (file.bad())
        return Failed(path, std::strerror(errno));
    return text;
}

} // namespace

Outcome<std::string> ReadDumpFile(const std::string& path)
{
    std::string magic(4, '\0');
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return Failed(path, std::strerror(errno));
        file.read(magic.data(), 4);
        // A three-byte file leaves three bytes here, so padding zeros take no part in the
        // comparison.
        magic.resize(static_cast<std::size_t>(file.gcount()));
    }
    Outcome<std::string> dump = StartsWith(magic, "PK\x03\x04") ? ReadZip(path)
                                : StartsWith(magic, "\x1f\x8b") ? ReadGzip(path)
                                                                : ReadPlain(path);
    if (!dump)
        return dump;
    std::string& text = dump.Value();
    if (StartsWith(text, "\xEF\xBB\xBF"))
        text.erase(0, 3);
    // An empty text gives npos too, so a file of no bytes and one of blank lines end in the same
    // message.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return Fail(FormatText(message::kDumpEmpty, {path}));
    return dump;
}

} // namespace larchway
