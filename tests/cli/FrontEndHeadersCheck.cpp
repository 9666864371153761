// Compiles the headers the front ends include: they must not pull in the client library,
// which stays inside the engine. A change that breaks this fails the build here.
#include "CliMain.h"
#include "CliOptions.h"
#include "CliPage.h"
#include "RedirectCommand.h"
#include "Summary.h"
#include "SummaryJson.h"
#include "engine/model/ConversionPage.h"
#include "engine/model/DefaultSettings.h"
#include "engine/run/ConversionRun.h"

#ifdef MYSQLPP_MYSQLPP_H
#error "a front-end header includes MySQL++; keep it behind the engine's own files"
#endif
