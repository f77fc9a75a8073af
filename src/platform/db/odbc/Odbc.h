// The ODBC headers as each system needs them: Windows' declare their types
// with <windows.h>'s, which must come first.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
