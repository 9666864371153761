/*
 * Holds one row's values by slot number and renders them as a parenthesised SQL value list. The
 * setters record a form (NULL, text or number) with the bytes, and quoting and escaping wait until
 * AppendRow walks the statement's columns. The slots are meant to be reused from row to row, with
 * Clear in between. A column whose slot was not set since then makes AppendRow throw.
 */
#include "engine/InsertValues.h"

#include <stdexcept>

namespace larchway {

InsertValues::Slot& InsertValues::At(int slot)
{
    // Slots may be set in any order, since an index past the end grows the container. Don't keep
    // the returned reference across another At call, which may move the slots.
    const auto index = static_cast<std::size_t>(slot);
    if (index >= slots_.size())
        slots_.resize(index + 1);
    return slots_[index];
}

void InsertValues::Null(int slot)
{
    Slot& value = At(slot);
    value.form = Form::Null;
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

void InsertValues::Source(int slot, const SourceValue& value)
{
    if (value.is_null())
        Null(slot);
    else if (value.type().quote_q())
        Text(slot, std::string_view(value.data(), value.length()));
    else
        Number(slot, std::string_view(value.data(), value.length()));
}

void InsertValues::Source(int slot, const mysqlpp::String& value)
{
    // NULL is tested first so that it doesn't turn into an empty text. After that the column type
    // decides: 42 from an INT column goes in bare, from a VARCHAR column as '42'.
    if (value.is_null())
        Null(slot);
    else if (value.type().quote_q())
        Text(slot, std::string_view(value.data(), value.length()));
    else
        Number(slot, std::string_view(value.data(), value.length()));
}

void InsertValues::Source(int slot, const mysqlpp::SQLTypeAdapter& value)
{
    if (value.is_null())
        Null(slot);
    else if (value.quote_q())
        Text(slot, std::string_view(value.data(), value.length()));
    else
        Number(slot, std::string_view(value.data(), value.length()));
}

void InsertValues::EmptyIfNull(int slot, const SourceValue& value)
{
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
    // The strings keep their room for the next row. Their old bytes do no harm, because AppendRow
    // looks at the form before it reads the text.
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
        // A slot past the end was not set for this row, so it counts as Unset instead of being
        // read out of range.
        const Form form = index < slots_.size() ? slots_[index].form : Form::Unset;
        switch (form) {
        case Form::Unset:
            // By now out holds the bracket and any earlier columns, so a caller that catches this
            // can't use the text as it stands.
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
            out.resize(at + text.size() * 2 + 1);
            const std::size_t written = escaper.escape_string(&out[at], text.data(), text.size());
            // Cuts off the unused room and the NUL: a'b has 3 bytes, gets room for 7 and takes 4
            // once escaped.
            out.resize(at + written);
            out += '\'';
            break;
        }
        }
    }
    out += ')';
}

std::string SingleRowStatement(const std::string& head, const sql::InsertTemplate& statement,
                               const InsertValues& values, const mysqlpp::Query& escaper)
{
    std::string text = head;
    values.AppendRow(text, statement, escaper);
    return text;
}

} // namespace larchway
