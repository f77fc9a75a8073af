// What the fault tests share: small fixtures, runs of the two exports as
// their windows make them, a prompt that acts when it is shown, and
// file systems mounted for one test.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "export/Exportadores.h"
#include "platform/Aviso.h"
#include "platform/db/Conexion.h"
#include "InterlocutorGuion.h"

namespace velorina::fallos {

inline constexpr Fecha kDia{2026, 3, 16};

// One MOVIMIENTO row, in the schema's column order.
std::vector<Valor> Movimiento(const std::string& tip, int num, const std::string& doc, const std::string& det,
                              const std::string& nit, const std::string& age, const std::string& tdc = "REC");
// Column position in a MOVIMIENTO or FACTURAS row.
std::size_t Col(const std::string& tabla, const std::string& columna);

// `lineas` receipt lines of company 01 on kDia, one voucher each, agency
// "N" (no look-up); and one payment voucher with its EGRESOS row.
prueba::Fixtura Movimientos(int lineas);

using prueba::Escribe;
using prueba::Lee;
bool Existe(const std::string& ruta);
std::vector<std::string> Lineas(const std::string& bytes);  // split at CR LF

// True when this process holds a descriptor open on the file: after a run
// neither its output file nor its own database files may stay open.
bool AbiertoAqui(const std::string& ruta);
// The data files that a run opens itself (not dbpar.mdb, which is CnnPar's).
std::vector<std::string> ArchivosDeLaCorrida(const MdMovi& cfg);

// CnnPar as the export windows open it.
void AbreCnnPar(Conexion& CnnPar, const MdMovi& cfg);

// A prompt that acts when it is shown: the test may cut the server or free
// disk space, then answers. Overwrite questions are answered `si`.
class InterlocutorAccion : public Interlocutor {
 public:
  using Accion = std::function<Respuesta(int numero, const std::string& descripcion)>;
  explicit InterlocutorAccion(Accion accion, bool si = true) : accion_(std::move(accion)), si_(si) {}
  Respuesta AvisoError(int numero, const std::string& descripcion) override {
    avisos.push_back({numero, descripcion});
    return accion_(numero, descripcion);
  }
  bool PreguntaSiNo(const std::string&, const std::string&) override {
    ++preguntas;
    return si_;
  }
  std::vector<InterlocutorGuion::Aviso> avisos;
  int preguntas = 0;

 private:
  Accion accion_;
  bool si_;
};

// Every prompt, one a line, for failure messages.
std::string Texto(const std::vector<InterlocutorGuion::Aviso>& avisos);

// The two exports, run as the windows run them.
bool Contable(const MdMovi& cfg, Conexion& CnnPar, Interlocutor& io, const std::string& ruta,
              std::int16_t tipo = Todos, FiltroZona filtro = {});
bool Creditos(const MdMovi& cfg, Conexion& CnnPar, Interlocutor& io, const std::string& ruta,
              FiltroZona filtro = {});

// A tmpfs mounted on a directory for one test and unmounted when it goes.
class Montaje {
 public:
  // nullopt, with the reason, where the machine does not allow it.
  static std::optional<Montaje> Tmpfs(const std::string& dir, const std::string& opciones, bool soloLectura,
                                      std::string& razon);
  Montaje(Montaje&& o) noexcept : dir_(std::move(o.dir_)) { o.dir_.clear(); }
  Montaje& operator=(Montaje&& o) noexcept {
    std::swap(dir_, o.dir_);
    return *this;
  }
  ~Montaje();

 private:
  explicit Montaje(std::string dir) : dir_(std::move(dir)) {}
  std::string dir_;
};

}  // namespace velorina::fallos
