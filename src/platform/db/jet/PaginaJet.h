// The Jet 4 (Access 2000-2003) decoder: 4096-byte pages, rows with two-byte
// counts and offsets, text in UCS-2 or its compressed form.
#pragma once

#include <string>

#include "Decodificador.h"

namespace velorina::jet {

inline constexpr std::size_t kPagina = 4096;

const Decodificador& Jet4();

// Text as Jet 4 stores it (UCS-2 LE, or "compressed": FF FE then one-byte
// characters, a 00 switching to two-byte ones and back) in UTF-8.
void TextoUtf8(Bytes datos, std::string& salida);

}  // namespace velorina::jet
