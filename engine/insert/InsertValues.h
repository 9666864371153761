#pragma once

#include "engine/base/Statements.h"
#include "engine/source/SourceSnapshot.h"

#include <mysql++/mysql++.h>
#include <string>
#include <string_view>
#include <vector>

namespace larchway {

/// One row's values for an insert, each in its slot (a sql::*::Slot name of the statement).
/// A slot written again keeps the room of its earlier text, so that one object filled row
/// after row allocates little.
class InsertValues
{
public:
    void Null(int slot);
    void Text(int slot, std::string_view text);
    void Text(int slot, std::string&& text);
    void Text(int slot, const char* text) { Text(slot, std::string_view(text)); }
    /// Digits the program made or the server gave for a numeric column, written bare.
    void Number(int slot, std::string_view digits);
    /// A source value as the library would send it: NULL as NULL, a value of a numeric
    /// column bare, any other as text.
    void Source(int slot, const SourceValue& value);
    void Source(int slot, const mysqlpp::String& value);
    void Source(int slot, const mysqlpp::SQLTypeAdapter& value);
    /// An empty text where the source holds NULL.
    void EmptyIfNull(int slot, const SourceValue& value);
    /// NULL for an empty text.
    void NullIfEmpty(int slot, std::string_view text);

    /// Forgets the values and keeps the room.
    void Clear();
    bool Empty() const { return slots_.empty(); }

    /// Appends "(v1, v2, ...)" for \a statement's columns, texts escaped by \a escaper's
    /// connection straight into \a out. Throws std::logic_error when a slot the statement
    /// uses was never set.
    void AppendRow(std::string& out, const sql::InsertTemplate& statement,
                   const mysqlpp::Query& escaper) const;
    /// At least the bytes AppendRow writes for \a statement, whatever the connection's
    /// character set and escaping mode.
    std::size_t RowBound(const sql::InsertTemplate& statement) const;

private:
    /// A value that knows its column's type (a snapshot's or a result's): NULL, text or digits.
    template <typename Value> void SourceTyped(int slot, const Value& value);

    enum class Form : unsigned char
    {
        Unset,
        Null,
        Text,
        Number,
    };
    struct Slot
    {
        Form form = Form::Unset;
        std::string text;
    };
    Slot& At(int slot);

    std::vector<Slot> slots_;
};

/// The single-row statement: \a head (its prefix filled in), then the row.
std::string SingleRowStatement(const std::string& head, const sql::InsertTemplate& statement,
                               const InsertValues& values, const mysqlpp::Query& escaper);

} // namespace larchway
