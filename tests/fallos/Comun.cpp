/*
 * Shared helpers for the fault tests. They build MOVIMIENTO fixtures, split output at CR LF, and
 * run the two exports through a ContextoExportacion the way the windows do. They also find open
 * descriptors through /proc/self/fd and mount a tmpfs for the length of one test. Contable and
 * Creditos need a CnnPar opened with AbreCnnPar first. ArchivosDeLaCorrida and AbiertoAqui
 * together check that a run closed its own data files.
 */
#include "Comun.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include "Esquema.h"
#include "InterlocutorGuion.h"

namespace velorina::fallos {

std::vector<Valor> Movimiento(const std::string& tip, int num, const std::string& doc, const std::string& det,
                              const std::string& nit, const std::string& age, const std::string& tdc) {
  // The values are positional and must follow the schema's column order: company "01", date kDia,
  // account "110505", a fixed debit and zero credit.
  return {tip, num, "01", kDia, "110505", doc, det, nit, Moneda{1505000}, Moneda{0}, tdc, "01", age};
}

// This is a linear search. An unknown column throws out_of_range carrying its name, so a
// misspelling fails the test instead of overwriting another slot.
std::size_t Col(const std::string& tabla, const std::string& columna) {
  const auto& cols = datos::TablaDe(tabla).columnas;
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (columna == cols[i].nombre) return i;
  throw std::out_of_range(columna);
}

prueba::Fixtura Movimientos(int lineas) {
  prueba::Fixtura f;
  f.anio = kDia.anio;
  prueba::FilasDe mov{"MOVIMIENTO", {}};
  // Numbering starts at 1, so voucher number and document both equal i.
  for (int i = 1; i <= lineas; ++i)
    mov.filas.push_back(Movimiento("REC", i, std::to_string(i), "Recibo de caja número " + std::to_string(i),
                                   "800123456", "N"));
  // This is one payment voucher in company 05 with a credit and no debit. It needs its EGRESOS row
  // below.
  mov.filas.push_back({"DEG", 1, "05", kDia, "2205", "77", "Pago a proveedor", "900100200", Moneda{0},
                       Moneda{2500000}, "CEC", "05", "N"});
  f.tablas.push_back(std::move(mov));
  f.tablas.push_back({"EGRESOS", {{"DEG", 1, "05", "900100200"}}});
  return f;
}


bool Existe(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0;
}

// A final CR LF yields no trailing empty element, so "a\r\nb\r\n" gives {"a", "b"}. Text after the
// last CR LF is kept, an empty input gives an empty vector, and lone LFs stay inside lines.
std::vector<std::string> Lineas(const std::string& bytes) {
  std::vector<std::string> r;
  std::size_t p = 0;
  while (p < bytes.size()) {
    std::size_t fin = bytes.find("\r\n", p);
    if (fin == std::string::npos) {
      r.push_back(bytes.substr(p));
      break;
    }
    r.push_back(bytes.substr(p, fin - p));
    p = fin + 2;
  }
  return r;
}

bool AbiertoAqui(const std::string& ruta) {
  std::error_code e;
  // Targets under /proc/self/fd are absolute resolved paths, so the wanted path is resolved the
  // same way. If the directory cannot be listed, the loop is empty and the result is false.
  auto buscado = std::filesystem::weakly_canonical(ruta, e);
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", e)) {
    std::error_code e2;
    // Entries whose link cannot be read, such as a descriptor closed meanwhile, are skipped.
    auto destino = std::filesystem::read_symlink(fd.path(), e2);
    if (!e2 && destino == buscado) return true;
  }
  return false;
}

std::vector<std::string> ArchivosDeLaCorrida(const MdMovi& cfg) {
  return {cfg.CnnServidor + datos::NombreArchivo(datos::BaseDatos::Con, kDia.anio),
          cfg.CnnServidor + datos::NombreArchivo(datos::BaseDatos::Mov, kDia.anio)};
}

void AbreCnnPar(Conexion& CnnPar, const MdMovi& cfg) {
  // A Jet configuration opens the file dbpar.mdb; the other providers open a database named dbpar.
  CnnPar.Open(ArmaConexion(cfg, EsJet(cfg) ? "dbpar.mdb" : "dbpar"));
}

std::string Texto(const std::vector<InterlocutorGuion::Aviso>& avisos) {
  std::string s;
  for (const auto& a : avisos) s += "Error No." + std::to_string(a.numero) + ": " + a.descripcion + "\n";
  return s;
}

bool Contable(const MdMovi& cfg, Conexion& CnnPar, Interlocutor& io, const std::string& ruta, std::int16_t tipo,
              FiltroZona filtro) {
  // Both dates are kDia, so every run covers that single day.
  ContextoExportacion ctx{cfg, CnnPar, std::move(filtro), io};
  return GeneraContable(ctx, tipo, ruta, kDia, kDia);
}

bool Creditos(const MdMovi& cfg, Conexion& CnnPar, Interlocutor& io, const std::string& ruta, FiltroZona filtro) {
  ContextoExportacion ctx{cfg, CnnPar, std::move(filtro), io};
  return GeneraCreditos(ctx, ruta, kDia, kDia);
}

std::optional<Montaje> Montaje::Tmpfs(const std::string& dir, const std::string& opciones, bool soloLectura,
                                      std::string& razon) {
  // With soloLectura the mount is read-only, which refuses writes even to root.
  unsigned long flags = MS_NOSUID | MS_NODEV | MS_NOEXEC | (soloLectura ? MS_RDONLY : 0);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", flags, opciones.c_str()) != 0) {
    // errno is read straight after the failing mount, before any other call can change it.
    razon = std::string("no se puede montar un tmpfs aquí: ") + std::strerror(errno);
    return std::nullopt;
  }
  return Montaje(dir);
}

Montaje::~Montaje() {
  // A moved-from Montaje has an empty dir_, so only one object unmounts. MNT_DETACH detaches even
  // while files are still open there.
  if (!dir_.empty()) ::umount2(dir_.c_str(), MNT_DETACH);
}

}  // namespace velorina::fallos
