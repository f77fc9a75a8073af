// The settings file as it is on disk now: read at start-up, and again
// before each export, so that a file edited while the program runs is the
// one the next run follows.
#pragma once

#include "../settings/MdMovi.h"

namespace velorina {

// The settings file of the run is there as a normal file: a hidden one
// counts as absent.
bool ExisteIni(const MdMovi& cfg);

// Reads the settings file again, silently, and takes its values when they
// differ from those in memory. True when they were replaced. A file that is
// missing, or that cannot be read, leaves the settings as they are.
bool ReleeAjustes(MdMovi& cfg);

}  // namespace velorina
