// What the two export engines share: database names by year, the date
// condition, the overwrite question, the client's zone and the agency names.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../platform/Aviso.h"
#include "../platform/Fecha.h"
#include "../platform/Sistema.h"
#include "../platform/Valor.h"
#include "../platform/db/Conexion.h"
#include "../settings/MdMovi.h"
#include "Escritor.h"
#include "Exportadores.h"

namespace velorina::motor {

// "dbcon" + yy + ".mdb" on Access files (yy of the first day), "dbcon" on a server.
std::string NombreBase(const MdMovi& cfg, std::string_view base, const Fecha& FecIni);

// The date condition after "MOV_FEC"/"FAC_FEC": an equality for one day,
// otherwise an inclusive BETWEEN; Access literals #mm-dd-yyyy#, server 'yyyymmdd'.
std::string CondicionFecha(const MdMovi& cfg, const Fecha& FecIni, const Fecha& FecFin);

// How a run stops before its end, besides Abortado: the outcome it ends in
// (a question answered other than Yes, or a step that the run cannot do
// without, skipped after Omitir).
struct Detenida {
  Desenlace desenlace;
  bool sinCopia = false;
};

// A step the run cannot go on without (opening a connection, a query or the
// output, putting the file in place): skipped after Omitir, the run ends as
// not written. One prompt, never a cascade of errors on what did not open.
template <class F>
void Imprescindible(Guardia& g, F&& paso) {
  if (!g.Paso(std::forward<F>(paso))) throw Detenida{Desenlace::NoEscrito};
}

// A move to the next row: skipped after Omitir, the run could only go round
// the same row again, so it ends as not written.
template <class F>
void Avanza(Guardia& g, F&& paso) {
  if (!g.Avanza(std::forward<F>(paso))) throw Detenida{Desenlace::NoEscrito};
}

// A name the system keeps for a device (Windows' "con.txt") is no output
// file: Error 52 naming the file and why.
void ExigeNombreValido(const std::string& ruta);
// A file nobody may write (Windows' R attribute; no write permission at all).
bool EsSoloLectura(const sistema::Info& info);
// Before a file is replaced the user is asked, told when it is read-only;
// any answer but Yes ends the run, cancelled. A device name is refused
// first. Nothing is asked for a descriptor.
void AceptaReemplazo(Guardia& g, const ContextoExportacion& ctx, const std::string& titulo, const std::string& ruta);

// Opens the run's output: the path, or the context's descriptor. Where the
// file could only be written in place, without a copy of the old one, the
// user is asked first, and the run ends cancelled unless the answer is Yes.
void AbreSalida(Guardia& g, ArchivoSalida& archivo, const ContextoExportacion& ctx, const std::string& titulo,
                const std::string& ruta);

// The user's answers, timed: the time spent waiting on them is not the
// export's.
class InterlocutorMedido : public Interlocutor {
 public:
  explicit InterlocutorMedido(Interlocutor& otro) : otro_(otro) {}
  Respuesta AvisoError(int numero, const std::string& descripcion) override;
  bool PreguntaSiNo(const std::string& titulo, const std::string& texto) override;
  bool PreguntaEnSitio(const std::string& titulo, const std::string& texto) override;
  double segundos() const { return std::chrono::duration<double>(espera_).count(); }

 private:
  template <class F>
  auto Mide(F&& pregunta) {
    const auto inicio = std::chrono::steady_clock::now();
    struct Suma {
      std::chrono::steady_clock::duration& espera;
      std::chrono::steady_clock::time_point inicio;
      ~Suma() { espera += std::chrono::steady_clock::now() - inicio; }
    } suma{espera_, inicio};
    return pregunta();
  }

  Interlocutor& otro_;
  std::chrono::steady_clock::duration espera_{};
};

// On Access files a range that reaches into a later year reads only the
// first year's files: the words that say which movements were not read
// ("no se leyeron los movimientos de 2027 ..."); empty otherwise.
std::string AniosSinLeer(const MdMovi& cfg, const Fecha& FecIni, const Fecha& FecFin);

// The summary of one run, kept as it goes: from its construction (which
// starts ctx.resumen and the count afresh) to its destruction (which sets
// the count and the time, however the run ended). The run asks through
// interlocutor(), so that the time spent waiting is kept apart.
class Medida {
 public:
  Medida(ContextoExportacion& ctx, const std::string& ruta, const Fecha& FecIni, const Fecha& FecFin);
  ~Medida();
  Medida(const Medida&) = delete;
  Medida& operator=(const Medida&) = delete;

  Interlocutor& interlocutor() { return medido_; }
  // Runs the export's work and records how it ended: written when it comes
  // to its end (the file is then in place); otherwise the output is
  // discarded and the summary tells whether the old file is as it was.
  void Corre(ArchivoSalida& archivo, const std::function<void()>& trabajo);

 private:
  ContextoExportacion& ctx_;
  InterlocutorMedido medido_;
  std::chrono::steady_clock::time_point inicio_;
};

// Adds an amount written to one of the summary's totals (exact; beyond the
// range of currency the summary says so).
void Suma(Resumen& r, Moneda& total, Moneda monto);

// Opens a database of the run: empty user and password, as the windows do.
// A connection opened ahead for the same database is taken instead. A
// connection that does not open, skipped, ends the run as not written.
void AbreBase(Guardia& g, Conexion& cnn, const MdMovi& cfg, const std::string& nombre,
              ConexionPrevia* previa = nullptr);

// Text of a column value without a copy when it already is text. Null and
// unreadable values raise as ComoTexto does.
std::string_view VistaTexto(const Valor& v, std::string& auxiliar);

// Answers of one look-up query kept for the run: the run sees the parameters
// database as it was when it started, so a repeated key gets the same answer
// without a round trip. Bounded: when full it starts afresh.
template <class V>
class Memoria {
 public:
  explicit Memoria(std::size_t tope = 1u << 15) : tope_(tope) {}
  const V* Busca(const std::string& clave) const {
    auto it = mapa_.find(clave);
    return it == mapa_.end() ? nullptr : &it->second;
  }
  void Guarda(const std::string& clave, V valor) {
    if (mapa_.size() >= tope_) mapa_.clear();
    mapa_.insert_or_assign(clave, std::move(valor));
  }

 private:
  std::size_t tope_;
  std::unordered_map<std::string, V> mapa_;
};

// A look-up table read once per run, so that most look-ups need no query.
// With the engine's rules for comparing text known (Conexion::Reglas), keys
// are kept as the engine compares them and the table answers as the query
// would; a key the rules cannot settle (letters beyond ASCII where case or
// blanks are set aside) is left to the query. With the rules unknown, keys
// are compared loosely (case, blanks and leading zeros of digits set aside),
// which every engine's equality is at least as strict as: a key with no
// loose match has no row; one byte-equal to the only row of its loose key has
// exactly that row; anything else is left to the real query. Rows of one key
// that keep the same text are one answer. Each row keeps one text (or Null)
// in a packed store; tables above `tope` rows are not kept, so memory stays
// bounded whatever the size of the data.
class TablaMemoria {
 public:
  enum class Hallazgo { Ninguna, Una, Consulta };
  struct Dato {
    bool nulo = false;
    std::string_view texto;
  };
  // What is kept of the current row besides its key; `auxiliar` may hold the text.
  using Resume = std::function<Dato(Recordset& rs, std::string& auxiliar)>;

  // Reads `sql`: its first columns are the key, one for each letter of
  // `sondas`, which says how the look-up passes that part: "T" as text, "E"
  // as a whole number. Any failure just leaves the table unused. Under known
  // `reglas` a stored key of another kind than its part, or one the rules
  // cannot settle, brings the whole table back to the loose comparison.
  void Carga(Conexion& cnn, const char* sql, std::string_view sondas, const Resume& resume, const ReglasTexto& reglas,
             std::size_t tope = kTopeFilas);
  bool Cargada() const { return cargada_; }
  // With Una, `dato` is the row's (valid until the next Carga).
  Hallazgo Busca(std::initializer_list<std::string_view> clave, Dato& dato);

  static constexpr std::size_t kTopeFilas = 150000;

 private:
  static constexpr std::uint32_t kMisma = 0xFFFFFFFFu;  // exact key equal to the loose one
  static constexpr std::size_t kBytesPorFila = 48;      // keys and text of a row, reserved ahead
  struct Entrada {
    std::uint32_t inicio;        // in arena_: loose key, exact key (unless kMisma), text
    std::uint32_t largoHolgada;
    std::uint32_t largoExacta;
    std::uint32_t largoDato;
    bool nulo;
    bool varias;  // more than one answer for the loose key
  };
  // The key part as the table keeps it; false when the rules cannot settle it.
  bool Holgada(std::string_view parte, std::string& destino) const;
  static void Exacta(std::string_view parte, std::string& destino);
  // True when done; false when the keys cannot be kept under the rules.
  bool Lee(Conexion& cnn, const char* sql, std::string_view sondas, const Resume& resume, std::size_t tope);
  void Vacia();
  // The slot of a key (its entry, or the empty slot where it would go).
  std::size_t Ranura(std::string_view holgada, std::size_t huella) const;
  void Crece();
  std::string_view ClaveDe(const Entrada& e) const { return {arena_.data() + e.inicio, e.largoHolgada}; }
  std::string_view DatoDe(const Entrada& e) const {
    return {arena_.data() + e.inicio + e.largoHolgada + (e.largoExacta == kMisma ? 0 : e.largoExacta), e.largoDato};
  }

  bool cargada_ = false;
  ReglasTexto reglas_;  // conocidas false: the loose comparison
  std::string arena_;
  std::vector<Entrada> entradas_;
  // Open addressing. A slot and its key's hash side by side: a probe reads
  // one cache line, not two.
  struct Casilla {
    std::uint32_t entrada;  // 0 empty, else entry + 1
    std::uint32_t huella;   // the hash of its key, compared first
  };
  std::vector<Casilla> ranuras_;
  std::string holgada_, exacta_;
};

// The client of a receipt (RECIBOS) or a note (NOTAS) on the movements
// database: NITCLIE of the first row, or unchanged when there is none.
class Documentos {
 public:
  explicit Documentos(Conexion& cnnMov) : cnn_(cnnMov) {}
  // Reads the receipts and notes tables (once).
  void Prepara();
  // `cliente` keeps its value for a step that failed and was ignored; a query that does not
  // open ends the run (Imprescindible).
  void Cliente(Guardia& g, bool recibo, std::int32_t numero, const std::string& tipo, std::string_view compania,
               std::string& cliente);

 private:
  Conexion& cnn_;
  Recordset rs_;
  TablaMemoria recibos_, notas_;
  bool leidos_ = false;
  std::string numero_;
};

// The zone rule for a client NIT, through NIT on CnnPar: a client without a
// record, or with NIT_CLI 0 or Null, passes; any other passes when its
// sub-zone matches a ticked sub-zone box or its zone a ticked zone box.
class ZonaClientes {
 public:
  ZonaClientes(Conexion& CnnPar, const FiltroZona& filtro) : cnn_(CnnPar), filtro_(filtro) {}
  bool Activo() const { return filtro_.zona || filtro_.subzona; }
  // Reads the NIT table (once).
  void Prepara();
  // `escribe` keeps its value for a step that failed and was ignored; a query that does not
  // open ends the run (Imprescindible).
  void Decide(Guardia& g, std::string_view nit, bool& escribe);

 private:
  bool Regla(std::string_view zona, std::string_view subzona) const;

  Conexion& cnn_;
  const FiltroZona& filtro_;
  Recordset rs_;
  Memoria<bool> memoria_;
  TablaMemoria tabla_;
  bool leida_ = false;
  std::string clave_;
};

// AGE_NOM of the first AGENCIAS row for an agency code and a NIT, both as
// read; empty when none.
class Agencias {
 public:
  explicit Agencias(Conexion& CnnPar) : cnn_(CnnPar) {}
  // Reads the AGENCIAS table (once).
  void Prepara();
  // `nombre` keeps its value for a step that failed and was ignored; a query that does not
  // open ends the run (Imprescindible).
  void Nombre(Guardia& g, const std::string& codigo, const std::string& nit, std::string& nombre);

 private:
  Conexion& cnn_;
  Recordset rs_;
  Memoria<std::string> memoria_;
  TablaMemoria tabla_;
  bool leida_ = false;
  std::string clave_;
};

// Look-up tables read on another thread while the run's main query starts.
// Until Espera the work owns the connections it reads (never the main
// query's) and never reaches the user; a table it cannot read is just not
// kept. The destructor waits as well.
class Precarga {
 public:
  explicit Precarga(std::function<void()> trabajo);
  ~Precarga();
  Precarga(const Precarga&) = delete;
  Precarga& operator=(const Precarga&) = delete;
  void Espera();

 private:
  std::future<void> futuro_;
};

// A later query of the run opened ahead, on a connection and a thread of
// its own, while the run reads an earlier one: on a server its plan (a sort,
// most often) runs there meanwhile. Nothing of it reaches the user: the run
// takes it when it gets to that query, and opens the query as usual when the
// early open failed. The destructor waits for the open, then closes it.
class ConsultaAdelantada {
 public:
  ConsultaAdelantada(const MdMovi& cfg, const std::string& nombre, std::string sql);
  ~ConsultaAdelantada();
  ConsultaAdelantada(const ConsultaAdelantada&) = delete;
  ConsultaAdelantada& operator=(const ConsultaAdelantada&) = delete;
  // Hands over the query when it was opened with `sql`, its connection to
  // `cnn`; false otherwise.
  bool Toma(const std::string& sql, Recordset& rs, Conexion& cnn);

 private:
  std::string sql_;
  Conexion cnn_;
  Recordset rs_;
  std::future<void> futuro_;
};

// Column position of a query, looked up once; -1 when the step was ignored
// (reading at -1 then raises the recordset's own error).
int Columna(Guardia& g, Recordset& rs, std::string_view nombre);

}  // namespace velorina::motor
