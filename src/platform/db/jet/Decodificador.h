// What differs between the versions of Jet's on-disk format, behind one small
// interface: the module, the file and the provider read pages and rows only
// through it.
//
// A decoder supplies
//  - its page size and where a data page keeps its row count (the row table
//    follows it, entries of two bytes with the deleted and moved flags);
//  - a reader of its rows (FilaJet): where each column's bytes lie;
//  - its text: a Text or Memo value's bytes as UTF-8.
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
  Decodificador(std::size_t pagina, std::size_t cuentaFilas) : pagina_(pagina), cuentaFilas_(cuentaFilas) {}
  virtual ~Decodificador() = default;
  Decodificador(const Decodificador&) = delete;
  Decodificador& operator=(const Decodificador&) = delete;

  std::size_t TamanoPagina() const { return pagina_; }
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
};

}  // namespace velorina::jet
