#pragma once

#include "engine/source/SiteSnapshot.h"
#include "engine/source/SourceLayout.h"
#include "engine/source/SourceSelects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mysql++/mysql++.h>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace larchway {

/// One value of a source row: its bytes (followed by a NUL) in its table's buffer, and its
/// column's SQL type, which decides how the target statements quote it. Reads like the
/// client library's value: a SQL NULL holds the text "NULL" and is_null() says so.
class SourceValue
{
public:
    SourceValue(const char* data, std::size_t length, const mysqlpp::mysql_type_info& type,
                bool null)
        : data_(data), length_(length), type_(&type), null_(null)
    {
    }

    const char* data() const { return data_; }
    const char* c_str() const { return data_; }
    std::size_t length() const { return length_; }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    bool is_null() const { return null_; }
    const mysqlpp::mysql_type_info& type() const { return *type_; }

    /// As the client library compares a value with a text: over the longer of the two.
    int compare(const char* other) const
    {
        return std::strncmp(data_, other, std::max(length_, std::strlen(other)));
    }

    /// A library value of the same bytes, type and NULL-ness (a copy of the bytes), for
    /// template parameters: %Nq quotes it by its type.
    operator mysqlpp::String() const { return mysqlpp::String(data_, length_, *type_, null_); }
    operator mysqlpp::SQLTypeAdapter() const
    {
        return mysqlpp::SQLTypeAdapter(mysqlpp::String(data_, length_, *type_, null_));
    }

private:
    const char* data_;
    std::size_t length_;
    const mysqlpp::mysql_type_info* type_;
    bool null_;
};

class SourceRows;

/// One row of a SourceRows table; row[i] gives its values by position.
class SourceRow
{
public:
    SourceRow(const SourceRows& table, std::size_t index) : table_(&table), index_(index) {}
    SourceValue operator[](std::size_t column) const;
    std::size_t size() const;

private:
    const SourceRows* table_;
    std::size_t index_;
};

/// The rows of one source statement, held compactly: the bytes of each row side by side in
/// large blocks, one end offset and one NULL bit per value, one type per column.
class SourceRows
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SourceRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = SourceRow;

        const_iterator(const SourceRows& table, std::size_t index) : table_(&table), index_(index)
        {
        }
        SourceRow operator*() const { return SourceRow(*table_, index_); }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

    private:
        const SourceRows* table_;
        std::size_t index_;
    };

    /// Starts an empty table whose rows have these column types.
    void SetColumns(std::vector<mysqlpp::mysql_type_info> types);
    /// Appends a row of values as the client library hands them over: a null pointer is a
    /// SQL NULL.
    void AddRow(const char* const* values, const unsigned long* lengths);
    /// Moves \a other's rows, which have the same columns, after these; \a other is left
    /// empty. No row's bytes are copied.
    void Append(SourceRows&& other);
    /// Gives back the room kept for more rows, once the last row is in.
    void ShrinkToFit();
    void Clear();

    std::size_t num_rows() const { return rowStarts_.size(); }
    std::size_t size() const { return rowStarts_.size(); }
    bool empty() const { return rowStarts_.empty(); }
    std::size_t num_fields() const { return types_.size(); }

    SourceRow operator[](std::size_t row) const { return SourceRow(*this, row); }
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, num_rows()); }

    SourceValue Value(std::size_t row, std::size_t column) const;

private:
    std::vector<mysqlpp::mysql_type_info> types_;
    std::vector<std::unique_ptr<char[]>> blocks_; ///< the last one is being filled
    std::vector<std::unique_ptr<char[]>> largeRows_;
    std::size_t blockUsed_ = 0;
    std::size_t blockSize_ = 0;
    std::vector<const char*> rowStarts_;
    std::vector<std::uint32_t> ends_; ///< per value: its end, from its row's start
    std::vector<bool> nulls_;
};

inline SourceValue SourceRow::operator[](std::size_t column) const
{
    return table_->Value(index_, column);
}

inline std::size_t SourceRow::size() const
{
    return table_->num_fields();
}

inline SourceValue SourceRows::Value(std::size_t row, std::size_t column) const
{
    const std::size_t at = row * types_.size() + column;
    const std::size_t start = column == 0 ? 0 : ends_[at - 1] + 1;
    return SourceValue(rowStarts_[row] + start, ends_[at] - start, types_[column], nulls_[at]);
}

/// A row of one source select whose values are reached by that select's roles only: a role
/// of another select, or a bare position, does not compile.
template <typename Role> class RoleRow
{
public:
    explicit RoleRow(SourceRow row) : row_(row) {}
    SourceValue operator[](Role role) const { return row_[role]; }
    /// Every value in column order, for what reads all of them alike.
    const SourceRow& Values() const { return row_; }

private:
    SourceRow row_;
};

/// The rows of one source select, each a RoleRow.
template <typename Role> class RoleRows
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RoleRow<Role>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RoleRow<Role>;

        explicit const_iterator(SourceRows::const_iterator at) : at_(at) {}
        RoleRow<Role> operator*() const { return RoleRow<Role>(*at_); }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        SourceRows::const_iterator at_;
    };

    RoleRows() = default;
    explicit RoleRows(SourceRows rows) : rows_(std::move(rows)) {}

    std::size_t num_rows() const { return rows_.num_rows(); }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    RoleRow<Role> operator[](std::size_t row) const { return RoleRow<Role>(rows_[row]); }
    const_iterator begin() const { return const_iterator(rows_.begin()); }
    const_iterator end() const { return const_iterator(rows_.end()); }

private:
    SourceRows rows_;
};

/// The rows of source_select::kCategories, kPosts and kComments.
using CategoryRow = RoleRow<column::Category>;
using PostRow = RoleRow<column::Post>;
using CommentRow = RoleRow<column::Comment>;
using CategoryRows = RoleRows<column::Category>;
using PostRows = RoleRows<column::Post>;
using CommentRows = RoleRows<column::Comment>;

/// A tag with the posts it is on. Tags get new ids in the target, so the source id is
/// not carried.
struct TagRecord
{
    mysqlpp::String tagName;
    std::vector<mysqlpp::String> postIds; ///< in text order, duplicates kept
};

/// Post id text to the number of its comments that the source shows, as decimal text. The
/// first value stored for a key stays.
using CommentCountMap = std::map<std::string, std::string>;

/// Everything one run reads from the source, held until the run ends. Values keep their
/// column's SQL type so that the target statements quote them by type.
struct SourceSnapshot
{
    CategoryRows categoryRows;
    std::vector<TagRecord> tagRecords;
    PostRows postRows;
    CommentCountMap commentCounts;
    CommentRows commentRows;
    /// Comments written as replies to nobody: their parents would close a loop.
    std::unordered_set<std::string> commentLoopsCut;
    SiteSnapshot site; ///< accounts, settings, attachments, authorship
    SourceLayout layout;
};

/// A value's bytes as plain text, for keys and log lines.
inline std::string ValueText(const mysqlpp::String& value)
{
    return std::string(value.data(), value.length());
}

inline std::string ValueText(const SourceValue& value)
{
    return std::string(value.data(), value.length());
}

/// The same bytes viewed where the rows hold them, for keys that live no longer than the rows.
inline std::string_view ValueView(const SourceValue& value)
{
    return std::string_view(value.data(), value.length());
}

/// The source marks a post without category with the category id -1 (or NULL).
inline bool HasCategory(const PostRow& post)
{
    return !post[column::kSortId].is_null() && post[column::kSortId].compare("-1") != 0;
}

} // namespace larchway
