#include "../Errores.h"
#include "../Texto.h"
#include "CadenaConexion.h"
#include "Proveedor.h"
#include "ProveedorOdbc.h"
#include "ProveedorSqlite.h"

namespace velorina {

std::unique_ptr<Proveedor> AbreProveedor(const std::string& cadena) {
  CadenaConexion c(cadena);
  std::string nombre = MayusculasAscii(Trim(c.ValorO("Provider")));
  if (nombre.rfind("MICROSOFT.JET.OLEDB", 0) == 0 || nombre.rfind("MICROSOFT.ACE.OLEDB", 0) == 0)
    return AbreSqlite(c);
  if (nombre == "SQLOLEDB" || nombre.rfind("SQLOLEDB.", 0) == 0 || nombre.rfind("SQLNCLI", 0) == 0 ||
      nombre.rfind("MSOLEDBSQL", 0) == 0)
    return AbreOdbc(c);
  throw ErrorEjecucion(ErrProveedorNoEncontrado, "Provider cannot be found. It may not be properly installed.");
}

}  // namespace velorina
