#include "AjustesEnDisco.h"

#include "../platform/Sistema.h"

namespace velorina {

namespace {
// Nobody is asked: a file that cannot be read now is read next time.
class Callado : public Interlocutor {
 public:
  Respuesta AvisoError(int, const std::string&) override { return Respuesta::Abortar; }
  bool PreguntaSiNo(const std::string&, const std::string&) override { return false; }
};

bool Iguales(const MdMovi& a, const MdMovi& b) {
  return a.CnnCargada == b.CnnCargada && a.CnnTipo == b.CnnTipo && a.CnnServidor == b.CnnServidor &&
         a.CnnBase == b.CnnBase && a.CnnUsuario == b.CnnUsuario && a.CnnClave == b.CnnClave;
}
}  // namespace

bool ExisteIni(const MdMovi& cfg) {
  sistema::Info info;
  return sistema::Consulta(RutaIni(cfg), info) == 0 && info.normal && !info.oculto;
}

bool ReleeAjustes(MdMovi& cfg) {
  if (!ExisteIni(cfg)) return false;
  // From nothing, as at start-up: a key the file no longer has is empty.
  MdMovi leido;
  leido.RutaApp = cfg.RutaApp;
  leido.RutaConfig = cfg.RutaConfig;
  Callado nadie;
  if (!LeeConexion(leido, nadie) || Iguales(leido, cfg)) return false;
  cfg = std::move(leido);
  return true;
}

}  // namespace velorina
