// The pieces of a Jet 3 (Access 97) file read without libmdb: its 2048-byte
// data pages, their rows and its single-byte text. What Jet 3 shares with
// Jet 4 (numbers, dates, the long-value header, moved-row pointers) is read
// by PaginaJet.h. Pure functions over byte buffers: whatever the bytes, they
// read inside the buffer they are given or throw ErrorJet.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "../PaginaJet.h"

namespace velorina::jet3 {

using jet::Bytes;
using jet::ColumnaJet;
using jet::EntradaFila;

inline constexpr std::size_t kPagina = 2048;

// The data page's owner when it is a data page; throws for any other kind.
std::uint32_t DuenoPaginaDatos(Bytes pagina, std::uint32_t numero);
int FilasEnPagina(Bytes pagina);
// As jet::Entrada: `destino` reads a row another one moved to, though it is
// marked deleted.
EntradaFila Entrada(Bytes pagina, int fila, bool destino = false);

// A Jet 3 row: one-byte column count, variable-column offsets of one byte
// each whose high part comes from a jump table (one entry per 256 bytes of
// row, naming the first column at or past that boundary).
class FilaJet3 {
 public:
  void Abre(jet::Bytes fila, bool variablesTabla);
  // The column's bytes; false when it is Null or not in this row.
  bool Campo(const ColumnaJet& c, Bytes& datos) const;
  // The column's bit: set means present (for Yes/No: true).
  bool Bit(const ColumnaJet& c) const;

 private:
  Bytes fila_;
  Bytes nulos_;
  int columnas_ = 0;
  int variables_ = 0;
  std::size_t finFijas_ = 0;   // start of the variable data
  std::size_t eod_ = 0;        // where the offset table starts: its last entry
  std::size_t primera_ = 0;    // entry 0 of the offset table (entries run backwards)
  std::size_t saltos_ = 0;     // jump table entries
  std::size_t inicioSaltos_ = 0;  // the first one read (they run backwards too)
  std::size_t Desplazamiento(int k) const;
};

// Single-byte text in a Windows code page, as UTF-8.
class CodigoJet3 {
 public:
  // Throws ErrorJet for a code page that is not single-byte or not known.
  // 0 (not recorded) reads as Windows-1252.
  explicit CodigoJet3(int codigo);
  int Codigo() const { return codigo_; }
  void Utf8(Bytes datos, std::string& salida) const;

 private:
  int codigo_;
  // Each byte's UTF-8: length, then up to three bytes.
  std::array<std::array<char, 4>, 256> tabla_{};
};

}  // namespace velorina::jet3
