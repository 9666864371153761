#pragma once

#include "engine/model/ConnectionSettings.h"

namespace larchway {

/// What both front ends offer before the operator changes anything: 127.0.0.1, port 3306,
/// user root, no password, character set UTF8, and each blog's usual database and prefix.
ConnectionSettings DefaultSourceSettings();
ConnectionSettings DefaultTargetSettings();

} // namespace larchway
