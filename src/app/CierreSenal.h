// SIGTERM, SIGINT and SIGHUP close the frame as a click on its close box
// would: each window runs its own closing routine and the program ends with
// status 0. A desktop session or a service manager stops it that way.
#pragma once

class QWidget;

namespace velorina {

// Once, after the frame exists. The handler only writes a byte to a pipe;
// the frame closes in the event loop.
void CierraConSenal(QWidget& marco);

}  // namespace velorina
