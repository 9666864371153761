#include "engine/source/SourceSnapshot.h"

#include <cstring>

namespace larchway {

namespace {

// Rows are packed into blocks of this size; a row larger than a quarter of it gets a block
// of its own, so that little of any block stays unused.
constexpr std::size_t kBlockBytes = 1024 * 1024;

} // namespace

void SourceRows::SetColumns(std::vector<mysqlpp::mysql_type_info> types)
{
    Clear();
    types_ = std::move(types);
}

void SourceRows::Clear()
{
    blocks_.clear();
    largeRows_.clear();
    blockUsed_ = blockSize_ = 0;
    rowStarts_.clear();
    ends_.clear();
    nulls_.clear();
}

void SourceRows::Append(SourceRows&& other)
{
    if (types_.empty())
        types_ = other.types_;
    for (std::unique_ptr<char[]>& block : other.blocks_)
        blocks_.push_back(std::move(block));
    for (std::unique_ptr<char[]>& row : other.largeRows_)
        largeRows_.push_back(std::move(row));
    // The rows point into the blocks they were made in, which keep their place in memory.
    rowStarts_.insert(rowStarts_.end(), other.rowStarts_.begin(), other.rowStarts_.end());
    ends_.insert(ends_.end(), other.ends_.begin(), other.ends_.end());
    nulls_.insert(nulls_.end(), other.nulls_.begin(), other.nulls_.end());
    // The next row starts a block of its own: the last one moved may belong to no row here.
    blockUsed_ = blockSize_ = 0;
    other.Clear();
}

void SourceRows::ShrinkToFit()
{
    rowStarts_.shrink_to_fit();
    ends_.shrink_to_fit();
    nulls_.shrink_to_fit();
}

void SourceRows::AddRow(const char* const* values, const unsigned long* lengths)
{
    // The client library reads a SQL NULL as the text "NULL"; so does this table.
    static const char kNull[] = "NULL";
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < types_.size(); ++i)
        bytes += (values[i] ? lengths[i] : sizeof kNull - 1) + 1;

    char* start;
    if (bytes > kBlockBytes / 4) {
        largeRows_.push_back(std::unique_ptr<char[]>(new char[bytes]));
        start = largeRows_.back().get();
    } else {
        if (blockSize_ - blockUsed_ < bytes) {
            blocks_.push_back(std::unique_ptr<char[]>(new char[kBlockBytes]));
            blockSize_ = kBlockBytes;
            blockUsed_ = 0;
        }
        start = blocks_.back().get() + blockUsed_;
        blockUsed_ += bytes;
    }

    rowStarts_.push_back(start);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < types_.size(); ++i) {
        const bool null = values[i] == nullptr;
        const char* data = null ? kNull : values[i];
        const std::size_t length = null ? sizeof kNull - 1 : lengths[i];
        std::memcpy(start + offset, data, length);
        offset += length;
        start[offset] = '\0';
        ends_.push_back(static_cast<std::uint32_t>(offset));
        nulls_.push_back(null);
        ++offset;
    }
}

} // namespace larchway
