/*
 * Keeps one row's values by slot, each as a form and a text, and turns them into the parenthesised
 * row part of an insert statement. The setters choose the form, and AppendRow later follows the
 * template's columns, taking fixed text from the template and the rest from the slots. Only the
 * Text form is quoted and escaped; numbers are copied as they are, so they must already be valid
 * SQL. RowBound makes the same walk to give an upper limit for the length without needing a
 * connection.
 */
#include "engine/insert/InsertValues.h"

#include <stdexcept>

namespace larchway {

// Grows the slots on demand, so they can be set in any order. The reference holds only until a
// later call grows the vector, and a negative slot would turn into a huge index.
InsertValues::Slot& InsertValues::At(int slot)
{
    const auto index = static_cast<std::size_t>(slot);
    if (index >= slots_.size())
        slots_.resize(index + 1);
    return slots_[index];
}

void InsertValues::Null(int slot)
{
    Slot& value = At(slot);
    value.form = Form::Null;
    // Clearing keeps the string's capacity for a later text in this slot.
    value.text.clear();
}

void InsertValues::Text(int slot, std::string_view text)
{
    Slot& value = At(slot);
    value.form = Form::Text;
    value.text.assign(text.data(), text.size());
}

void InsertValues::Text(int slot, std::string&& text)
{
    Slot& value = At(slot);
    value.form = Form::Text;
    // A short text goes into the room already there; a long one is taken over.
    if (text.size() <= value.text.capacity())
        value.text.assign(text);
    else
        value.text = std::move(text);
}

void InsertValues::Number(int slot, std::string_view digits)
{
    Slot& value = At(slot);
    value.form = Form::Number;
    value.text.assign(digits.data(), digits.size());
}

template <typename Value> void InsertValues::SourceTyped(int slot, const Value& value)
{
    // Null is tested first, because a null value still has a type, which may well ask for quotes.
    if (value.is_null())
        Null(slot);
    else if (value.type().quote_q())
        Text(slot, std::string_view(value.data(), value.length()));
    else
        Number(slot, std::string_view(value.data(), value.length()));
}

void InsertValues::Source(int slot, const SourceValue& value)
{
    SourceTyped(slot, value);
}

void InsertValues::Source(int slot, const mysqlpp::String& value)
{
    SourceTyped(slot, value);
}

void InsertValues::Source(int slot, const mysqlpp::SQLTypeAdapter& value)
{
    // The adapter answers quote_q() itself and has no type() to ask, so it cannot go through
    // SourceTyped.
    if (value.is_null())
        Null(slot);
    else if (value.quote_q())
        Text(slot, std::string_view(value.data(), value.length()));
    else
        Number(slot, std::string_view(value.data(), value.length()));
}

void InsertValues::EmptyIfNull(int slot, const SourceValue& value)
{
    // An empty text is written as '' and not as NULL, for columns that must hold a value.
    if (value.is_null())
        Text(slot, std::string_view());
    else
        Source(slot, value);
}

void InsertValues::NullIfEmpty(int slot, std::string_view text)
{
    if (text.empty())
        Null(slot);
    else
        Text(slot, text);
}

void InsertValues::Clear()
{
    // The strings stay allocated for the next row. Their old text cannot leak into it, as
    // AppendRow throws for an unset slot.
    for (Slot& slot : slots_)
        slot.form = Form::Unset;
}

void InsertValues::AppendRow(std::string& out, const sql::InsertTemplate& statement,
                             const mysqlpp::Query& escaper) const
{
    out += '(';
    for (std::size_t i = 0; i < statement.columnCount; ++i) {
        if (i > 0)
            out += ", ";
        const sql::InsertColumn& column = statement.columns[i];
        if (column.value == sql::kFixed) {
            out += column.fixed;
            continue;
        }
        const auto index = static_cast<std::size_t>(column.value);
        // A slot beyond the end was never set and counts as Unset.
        const Form form = index < slots_.size() ? slots_[index].form : Form::Unset;
        switch (form) {
        case Form::Unset:
            // By now out already holds the opening bracket and the earlier columns, so after this
            // exception the caller has a partial row in it.
            throw std::logic_error(std::string("no value for column ") + column.name);
        case Form::Null:
            out += "NULL";
            break;
        case Form::Number:
            out += slots_[index].text;
            break;
        case Form::Text: {
            const std::string& text = slots_[index].text;
            out += '\'';
            // The escaped text takes at most twice the bytes, and the library ends it with a NUL.
            const std::size_t at = out.size();
            // For it's, 4 bytes long, this makes room for 9; the escaped form takes 5, and the
            // second resize cuts off the rest with the NUL.
            out.resize(at + text.size() * 2 + 1);
            const std::size_t written = escaper.escape_string(&out[at], text.data(), text.size());
            out.resize(at + written);
            out += '\'';
            break;
        }
        }
    }
    out += ')';
}

std::size_t InsertValues::RowBound(const sql::InsertTemplate& statement) const
{
    // Brackets and separators: three columns need 2 + 2 * 2 = 6 bytes. The test keeps the unsigned
    // subtraction from wrapping when there are no columns.
    std::size_t bytes = 2 + (statement.columnCount > 0 ? 2 * (statement.columnCount - 1) : 0);
    for (std::size_t i = 0; i < statement.columnCount; ++i) {
        const sql::InsertColumn& column = statement.columns[i];
        if (column.value == sql::kFixed) {
            bytes += std::char_traits<char>::length(column.fixed);
            continue;
        }
        const auto index = static_cast<std::size_t>(column.value);
        // An unset value adds nothing here, since AppendRow writes no row for it.
        if (index >= slots_.size())
            continue;
        const Slot& slot = slots_[index];
        if (slot.form == Form::Null)
            bytes += 4;
        else if (slot.form == Form::Number)
            bytes += slot.text.size();
        else if (slot.form == Form::Text) {
            // Only these bytes are ever escaped, each into two: the special ones, and in a
            // character set of several bytes a lead byte of no valid character.
            std::size_t escaped = 0;
            // The text it's counts 4 + 1 + 2 = 7 bytes, exactly its quoted form. Bytes from 0x80
            // up count double even when they pass unchanged, so a valid two-byte character counts
            // 4 and the result may be too high.
            for (const char c : slot.text) {
                if (static_cast<unsigned char>(c) >= 0x80 || c == '\0' || c == '\n' || c == '\r' ||
                    c == '\\' || c == '\'' || c == '"' || c == '\032')
                    ++escaped;
            }
            bytes += slot.text.size() + escaped + 2;
        }
    }
    return bytes;
}

std::string SingleRowStatement(const std::string& head, const sql::InsertTemplate& statement,
                               const InsertValues& values, const mysqlpp::Query& escaper)
{
    // Works on a copy, so the caller can use the same head for the next try.
    std::string text = head;
    values.AppendRow(text, statement, escaper);
    return text;
}

} // namespace larchway
