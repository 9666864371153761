#pragma once

#include "engine/model/ConnectionSettings.h"

#include <mysql++/mysql++.h>

namespace larchway {

/// Hands the client library what a side's settings ask of it besides the connect call's own
/// parameters: the option file to read (its [client] group) and TLS. Call before connect().
/// Without a defaults file no option file is read, not even ~/.my.cnf.
void ApplyClientOptions(mysqlpp::Connection& connection, const ConnectionSettings& settings);

/// The connect call's server parameter: the socket when one is given, else the host; null
/// when neither is, so that the option file or the library's default decides.
const char* ServerArgument(const ConnectionSettings& settings);

/// The connect call's password parameter: null when none was given, so that the option file's
/// password is used.
const char* PasswordArgument(const ConnectionSettings& settings);

/// After a connect that read an option file: throws std::runtime_error with a message for the
/// operator when the file overrode what the side's settings asked for, because the library
/// reads the file last: its default-character-set replaced the character set (the rows would
/// be read or written in another encoding), or its host took a given socket's place. Returns
/// true otherwise.
bool KeepsSettings(mysqlpp::Connection& connection, const ConnectionSettings& settings);

} // namespace larchway
