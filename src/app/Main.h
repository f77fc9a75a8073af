// Start-up: the application directory, movi.ini when it is there, the frame.
#pragma once

#include <QString>
#include <memory>

#include "../platform/Aviso.h"
#include "../settings/MdMovi.h"
#include "MDIFormMovi.h"

namespace velorina {

// Runs the start-up for an executable in `directorio` and shows the frame.
// None when the user answered Abort: the program then ends.
std::unique_ptr<MDIFormMovi> Main(MdMovi& cfg, Interlocutor& interlocutor, const QString& directorio);

}  // namespace velorina
