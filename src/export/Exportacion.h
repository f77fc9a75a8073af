// One export run, set up the same way by the export windows and by
// velorina-export: the values checked with their messages, the parameters
// database opened by its one rule (or the window's own lent), the run's
// first database logged on to ahead on a server meanwhile, then the engine.
// What the run is asked to do stays apart from what it leaves.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../platform/Aviso.h"
#include "../platform/Fecha.h"
#include "../platform/db/Conexion.h"
#include "../settings/MdMovi.h"
#include "Bases.h"
#include "Checas.h"
#include "Revision.h"
#include "Textos.h"

namespace velorina {

// What a run exports: taken whole before it starts, so that nothing the
// window or the settings change meanwhile reaches it.
struct Pedido {
  std::optional<std::int16_t> tipo;  // the accounting file's voucher kind; none for the credits file
  std::string ruta;                  // the file; with a descriptor, only its name in messages
  Fecha desde, hasta;
  FiltroZona filtro;
  // An open descriptor written instead of the path (the command line's
  // standard output): no question, no temporary file, left open.
  int descriptor = -1;
  bool Contable() const { return tipo.has_value(); }
};

// Where a run reports while it goes.
struct Enganches {
  Interlocutor& interlocutor;               // the replace questions and the error prompt
  std::function<void(long)> avance{};       // told the lines written now and then
  const std::atomic<bool>* cancelar = nullptr;  // set from another thread: the run stops before its next record
};

// What a run leaves.
struct Resultado {
  bool escrito = false;  // the file holds the records
  long lineas = 0;
  Resumen resumen;
  // An accounting file written: its review (vouchers that do not balance in
  // the file, amounts the format could not carry), settled.
  std::shared_ptr<const Revision> revision;
  // A written file that could not be noted in the history: the line that
  // says so. The file stands.
  std::string historial;
};

// The lines a front end shows after the run's summary: the review's, when
// it found something, and the history's, when the file was not noted.
std::vector<std::string> LineasAdicionales(const Resultado& r);

// The data source as the windows name it: "servidor.base", or the data
// directory "." its database on Access files.
std::string OrigenDatos(const MdMovi& cfg);

// "Ya exportado: 01/03/2026–31/03/2026 el 02/04/2026 10:14 — con-marzo.txt":
// the last export of the same kind (and voucher kind, "Todos" holding every
// one) whose days overlap those asked; "" when none, or when the history
// cannot be read.
std::string YaExportado(const std::optional<std::int16_t>& tipo, const Fecha& desde, const Fecha& hasta);

// The values' checks before a run, in the windows' order: the first and
// last day, then the zone boxes.
std::optional<RechazoExportacion> ChecaExportacion(const std::optional<Fecha>& desde,
                                                   const std::optional<Fecha>& hasta, const FiltroZona& filtro);

class Exportacion {
 public:
  Exportacion(const MdMovi& cfg, Pedido pedido);
  // Waits for the database logged on to ahead, and closes what it opened.
  ~Exportacion();
  Exportacion(const Exportacion&) = delete;
  Exportacion& operator=(const Exportacion&) = delete;

  // The parameters database: opened here under `g`, unless a window lends
  // its own (which then serves the run alone until it ends). On a server the
  // run's first database is logged on to meanwhile (each login waits on the
  // server's password exchange); a failure there is left to the run, which
  // opens it itself and reports. Abortado when the parameters database did
  // not open and the user gave up.
  void Abre(Guardia& g, Conexion* prestada = nullptr);
  Conexion& CnnPar() { return *CnnPar_; }
  // A zone or sub-zone code of the filter that is not in its list (ZONAS,
  // SUBZONAS), which a window's list would not offer: what to say, or none.
  std::optional<std::string> CodigoDesconocido(Guardia& g);

  // Runs the export once Abre has been called. Its own parameters
  // connection is closed after it. The result is kept however the run
  // ended, an error that left the engine included.
  const Resultado& Ejecuta(Enganches& enganches);
  const Resultado& resultado() const { return resultado_; }

 private:
  void Adelanta();
  void EsperaAdelantada();
  // The written file, one line more in the history.
  void Anota();

  MdMovi cfg_;
  Pedido pedido_;
  Conexion propia_;
  Conexion* CnnPar_ = &propia_;
  ConexionPrevia previa_;
  Resultado resultado_;
  std::future<void> abriendo_;  // last: waited for before the rest goes
};

}  // namespace velorina
