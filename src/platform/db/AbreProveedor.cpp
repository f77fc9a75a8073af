#include "../Errores.h"
#include "ArchivoDatos.h"
#include "../Texto.h"
#include "CadenaConexion.h"
#include "Proveedor.h"
#include "ProveedorJet.h"
#include "ProveedorOdbc.h"
#include "ProveedorSqlite.h"

namespace velorina {

namespace {

// The data directory's file, read by the provider its first bytes call for.
// The database password of an Access file is not used.
std::unique_ptr<Proveedor> AbreArchivoDatos(const CadenaConexion& c) {
  std::string ruta = c.ValorO("Data Source");
  if (FormaDeArchivo(ruta) == FormaArchivo::Jet4) return AbreJet(ruta);
  return AbreSqlite(c);
}

}  // namespace

std::unique_ptr<Proveedor> AbreProveedor(const std::string& cadena) {
  CadenaConexion c(cadena);
  std::string nombre = MayusculasAscii(Trim(c.ValorO("Provider")));
  if (nombre.rfind("MICROSOFT.JET.OLEDB", 0) == 0 || nombre.rfind("MICROSOFT.ACE.OLEDB", 0) == 0)
    return AbreArchivoDatos(c);
  if (nombre == "SQLOLEDB" || nombre.rfind("SQLOLEDB.", 0) == 0 || nombre.rfind("SQLNCLI", 0) == 0 ||
      nombre.rfind("MSOLEDBSQL", 0) == 0)
    return AbreOdbc(c);
  throw ErrorEjecucion(ErrProveedorNoEncontrado, "Provider cannot be found. It may not be properly installed.");
}

}  // namespace velorina
