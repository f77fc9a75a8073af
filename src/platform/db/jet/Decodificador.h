// What differs between the versions of Jet's on-disk format, behind one small
// interface: the module, the file and the provider read pages and rows only
// through it.
//
// A decoder supplies
//  - its page size and where a data page keeps its row count (the row table
//    follows it, entries of two bytes with the deleted and moved flags);
//  - a reader of its rows (FilaJet): where each column's bytes lie;
//  - its text: a Text or Memo value's bytes as UTF-8 (and a column's name);
//  - where a table definition keeps what the catalog reader needs.
// The rest (the row table's entries, a page's owner, the values of numbers,
// dates, long values) is the same in every version and shared here or in
// ValoresJet.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ValoresJet.h"

namespace velorina::jet {

// Room for a page of any version.
inline constexpr std::size_t kPaginaMaxima = 4096;

// One entry of a data page's row table.
struct EntradaFila {
  Bytes fila;
  bool borrada = false;
  bool movida = false;  // the row holds a pointer to where it went
};

// Where a table definition keeps what the catalog reader needs. A
// definition starts on a page of its own (type 0x02, the page it goes on to
// at byte 4, 0 for none) and goes on past the 8-byte head of each next page.
// Offsets count from the definition's first byte.
struct FormaDefinicion {
  std::uint8_t version;  // the header's byte 0x14 in this format
  std::size_t filas;     // the row count
  // The table's type; after it the column counts, maximum (+1), variable
  // (+3) and all (+5), the real index count (+11), and the pointer to the
  // row holding the used-pages map (+15: row in the low byte, page above).
  std::size_t bloque;
  std::size_t columnas;  // the first entry of the real indexes, then the columns', then their names
  std::size_t indice;    // bytes per real index entry
  std::size_t columna;   // bytes per column entry
  // Within a column entry (its type at 0): its number, its place in the
  // offset table, the precision (the scale follows it), the flags, its
  // offset in the fixed area, its size; and where a second flags byte says
  // whether text is compressed (0: this format has none).
  std::size_t numero, variable, precision, marcas, fija, largo, marcasTexto;
  std::size_t largoNombre;  // bytes of a name's length; the name follows in the format's text
};

// A row's layout, read from its head and tail; values come by column.
class FilaJet {
 public:
  virtual ~FilaJet() = default;
  // `variablesTabla`: whether the table has variable columns (then the row
  // holds the offset table).
  virtual void Abre(Bytes fila, bool variablesTabla) = 0;
  // The column's bytes; false when it is Null or not in this row.
  virtual bool Campo(const ColumnaJet& c, Bytes& datos) const = 0;
  // The column's bit: set means present (for Yes/No: true).
  bool Bit(const ColumnaJet& c) const {
    auto byte = static_cast<std::size_t>(c.numero) / 8;
    return byte < nulos_.size() && (nulos_[byte] >> (c.numero % 8)) & 1;
  }

 protected:
  // A fixed column's bytes, which start after the row's `cabecera` bytes
  // (its column count); false when the row is older than the column.
  bool CampoFijo(const ColumnaJet& c, std::size_t cabecera, Bytes& datos) const;

  // Set by Abre.
  Bytes fila_;
  Bytes nulos_;  // the null bitmap, which ends every row
  int columnas_ = 0;
  int variables_ = 0;
  std::size_t finFijas_ = 0;  // end of the fixed area: start of the variable data
};

class Decodificador {
 public:
  Decodificador(std::size_t pagina, std::size_t cuentaFilas, const FormaDefinicion& definicion)
      : pagina_(pagina), cuentaFilas_(cuentaFilas), definicion_(definicion) {}
  virtual ~Decodificador() = default;
  Decodificador(const Decodificador&) = delete;
  Decodificador& operator=(const Decodificador&) = delete;

  std::size_t TamanoPagina() const { return pagina_; }
  const FormaDefinicion& Definicion() const { return definicion_; }
  virtual std::unique_ptr<FilaJet> NuevaFila() const = 0;
  virtual void Texto(Bytes datos, std::string& salida) const = 0;

  // The data page's owner when it is a data page; throws for any other kind.
  std::uint32_t DuenoPaginaDatos(Bytes pagina, std::uint32_t numero) const;
  int FilasEnPagina(Bytes pagina) const;
  // `destino`: the row another one moved to, read even though it is marked
  // deleted (so that a scan does not meet it twice).
  EntradaFila Entrada(Bytes pagina, int fila, bool destino = false) const;

 private:
  std::size_t pagina_;
  std::size_t cuentaFilas_;
  const FormaDefinicion& definicion_;
};

}  // namespace velorina::jet
