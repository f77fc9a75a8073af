#include "../Errores.h"
#include "ArchivoDatos.h"
#include "../Texto.h"
#include "CadenaConexion.h"
#include "Proveedor.h"
#include "jet/PaginaJet.h"
#include "jet/PaginaJet3.h"
#include "jet/ProveedorJet.h"
#include "odbc/ProveedorOdbc.h"
#include "sqlite/ProveedorSqlite.h"

namespace velorina {

namespace {

// Jet's "Not a valid password."
constexpr int ErrContrasenaNoValida = -2147217843;

// The data directory's file, read by the provider its first bytes call for.
// An Access file with a database password opens only with that password, as
// Jet does (one without a password ignores whatever is given); the password
// is never shown.
std::unique_ptr<Proveedor> AbreArchivoDatos(const CadenaConexion& c) {
  std::string ruta = c.ValorO("Data Source");
  std::string clave;
  int codigo = 0;
  FormaArchivo forma = FormaDeArchivo(ruta, &clave, &codigo);
  if (forma == FormaArchivo::Sqlite) return AbreSqlite(c);
  if (!clave.empty() && clave != c.ValorO("Jet OLEDB:Database Password"))
    throw ErrorEjecucion(ErrContrasenaNoValida, "El archivo '" + ruta +
                                                    "' está protegido con una contraseña y la de la conexión no es "
                                                    "esa: escriba en las opciones la contraseña de la base de datos.");
  return AbreJet(ruta, forma == FormaArchivo::Jet3 ? jet::Jet3(codigo) : jet::Jet4());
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
  throw ErrorClasico(ErrProveedorNoEncontrado);
}

}  // namespace velorina
