#pragma once

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

// Restored or altered source databases hold NULL in columns that the source engine declares
// NOT NULL; such a value reads as the column's empty value.

/// The value's text, empty for NULL.
inline std::string TextOrEmpty(const mysqlpp::String& value)
{
    return value.is_null() ? std::string() : std::string(value.data(), value.length());
}

/// The other way round, for the target's optional columns: an empty text is sent as NULL.
inline mysqlpp::SQLTypeAdapter NullIfEmpty(const std::string& text)
{
    return text.empty() ? mysqlpp::SQLTypeAdapter(mysqlpp::null) : mysqlpp::SQLTypeAdapter(text);
}

} // namespace larchway
