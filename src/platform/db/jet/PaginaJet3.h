// The Jet 3 (Access 97) decoder: 2048-byte pages, rows with one-byte counts
// and offsets (their high part in a jump table), text of one byte a
// character in the file's Windows code page.
#pragma once

#include "Decodificador.h"

namespace velorina::jet {

inline constexpr std::size_t kPagina3 = 2048;

// The decoder of Jet 3 files whose text is in Windows code page `codigo`
// (0, not recorded, reads as 1252): one per code page, for the life of the
// program. Throws ErrorJet for a code page that is not of one byte a
// character or that the system does not know.
const Decodificador& Jet3(int codigo);

}  // namespace velorina::jet
