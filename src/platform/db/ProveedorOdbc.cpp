#include "ProveedorOdbc.h"

#include "../Errores.h"

namespace velorina {

std::unique_ptr<Proveedor> AbreOdbc(const CadenaConexion&) {
  throw ErrorEjecucion(ErrProveedorNoEncontrado, "Provider cannot be found. It may not be properly installed.");
}

}  // namespace velorina
