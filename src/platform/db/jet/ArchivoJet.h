// A Jet file open for reading: its tables' structure, read once when it is
// opened (CatalogoJet.h), and its pages, read with pread and decoded by its
// version's decoder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Decodificador.h"

namespace velorina::jet {

struct TablaJet {
  std::string nombre;
  std::uint32_t definicion = 0;  // the page of its definition; its data pages name it
  std::uint32_t filas = 0;       // an estimate: the definition's count, at least the pages it takes
  bool variables = false;        // rows carry the variable-column offset table
  std::vector<ColumnaJet> columnas;
  std::vector<std::uint8_t> mapa;  // the usage map: which pages hold its rows
};

// A buffer for one page of any version.
using Pagina = std::array<std::uint8_t, kPaginaMaxima>;

class ArchivoJet {
 public:
  // Checks the header against `formato`, reads the catalog and every user
  // table's definition; throws ErrorEjecucion.
  // `formato` decodes its pages and rows and outlives the file.
  ArchivoJet(std::string ruta, const Decodificador& formato);
  ~ArchivoJet();
  ArchivoJet(const ArchivoJet&) = delete;
  ArchivoJet& operator=(const ArchivoJet&) = delete;

  const std::string& Ruta() const { return ruta_; }
  const Decodificador& Formato() const { return formato_; }
  const std::vector<TablaJet>& Tablas() const { return tablas_; }
  // The tables whose definition could not be read, with why: the others
  // stay readable.
  const std::vector<std::pair<std::string, std::string>>& Danadas() const { return danadas_; }
  // Page `n`, whole, read into `pagina`; throws ErrorJet past the end of the file.
  Bytes Lee(std::uint32_t n, Pagina& pagina) const;
  // Pages `n` to `n + k - 1`, as many as the file holds (at least `n`), read
  // into `destino` in one call; how many were read.
  std::uint32_t LeeVarias(std::uint32_t n, std::uint32_t k, std::uint8_t* destino) const;
  // The pages the file had when it was opened.
  std::uint64_t NumeroPaginas() const { return paginas_; }

 private:
  std::string ruta_;
  const Decodificador& formato_;
  int fd_ = -1;
  std::vector<TablaJet> tablas_;
  std::vector<std::pair<std::string, std::string>> danadas_;
  void LeeTablas();
  void CompruebaCabecera() const;
  std::uint64_t paginas_ = 0;  // in the file
  std::uint32_t Paginas(const TablaJet& t) const;
  bool EnElArchivo(const std::vector<std::uint8_t>& mapa) const;
};

// "El archivo '…' está dañado: …." naming the file and what is wrong.
std::string MensajeDanado(const std::string& ruta, const std::string& que);

// The pages of a scan, read ahead: pages asked for one after another are
// read more at a time (up to 128 KiB a call), and a jump starts again from
// one, so a table spread among others' pages costs no more than before.
class Ventana {
 public:
  // Page `n`, valid until the next call.
  Bytes Lee(const ArchivoJet& archivo, std::uint32_t n);

 private:
  static constexpr std::size_t kBytes = 128 * 1024;
  std::vector<std::uint8_t> datos_;
  std::uint32_t primera_ = 0;
  std::uint32_t cuantas_ = 0;  // pages held, from `primera_`
  std::uint32_t largo_ = 1;    // pages the next read asks for
};

// The pages a usage map marks, in order: an inline bitmap (type 0) or a list
// of map pages, each a bitmap of its own stretch of the file (type 1).
class MapaPaginas {
 public:
  MapaPaginas(const ArchivoJet& archivo, const std::vector<std::uint8_t>& mapa);
  // The next page, or 0 after the last one.
  std::uint32_t Siguiente();

 private:
  const ArchivoJet& archivo_;
  Bytes mapa_;
  std::uint32_t bit_ = 0;  // next bit to look at, over the whole map
  std::uint32_t bitsHoja_ = 0;  // pages one map page covers
  std::uint32_t paginaMapa_ = UINT32_MAX;  // which map page `hoja_` holds
  Pagina buffer_{};
  Bytes hoja_;
  bool BitEn(std::uint32_t bit, bool& fin);
};

// The live rows of one table, in the order of its usage map: a page the map
// still names after another table took it is skipped, deleted rows too, and
// a moved row is read where it went.
class Recorrido {
 public:
  // Throws ErrorJet for a map of unknown form.
  Recorrido(const ArchivoJet& archivo, const TablaJet& tabla);
  // Moves to the next row; false after the last. Throws ErrorJet. Inline:
  // a scan calls it for every row.
  bool Siguiente() {
    while (true) {
      if (++ranura_ >= filas_) {
        if (!OtraPagina()) return false;
        continue;
      }
      EntradaFila e = formato_.Entrada(pagina_, ranura_);
      if (e.borrada) continue;
      fila_ = e.movida ? Resuelve(e) : e.fila;
      return true;
    }
  }
  // The row's bytes, valid until the next call.
  Bytes Fila() const { return fila_; }
  // Where the map has it: page << 8 | slot.
  std::int64_t Id() const { return static_cast<std::int64_t>(numero_) << 8 | ranura_; }

 private:
  const ArchivoJet& archivo_;
  const TablaJet& tabla_;
  const Decodificador& formato_;
  MapaPaginas mapa_;
  Ventana ventana_;   // the pages the map names
  Pagina bufOtra_{};  // where a moved row went
  Bytes pagina_;
  Bytes fila_;
  std::uint32_t numero_ = 0;
  int filas_ = 0;
  int ranura_ = 0;
  bool OtraPagina();
  Bytes Resuelve(EntradaFila e);
};

}  // namespace velorina::jet
