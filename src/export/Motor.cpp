#include "Motor.h"

#include "Salida.h"

namespace velorina::motor {

Motor::Motor(ContextoExportacion& ctx, const char* titulo, std::string ruta, const Fecha& FecIni, const Fecha& FecFin)
    : ctx_(ctx),
      medida_(ctx, ruta, FecIni, FecFin),
      g_(medida_.interlocutor()),
      ruta_(std::move(ruta)),
      FecIni_(FecIni),
      FecFin_(FecFin),
      titulo_(titulo) {}

void Motor::Adelanta(std::function<void()> lecturas) { precarga_.emplace(std::move(lecturas)); }

bool Motor::Genera() {
  // The reading thread uses the engine's members: it ends before they go,
  // however the run ends.
  struct Espera {
    std::optional<Precarga>& precarga;
    ~Espera() { precarga.reset(); }
  } espera{precarga_};
  medida_.Corre(archivo_, [this] {
    AtiendeCancelar(ctx_);
    AceptaReemplazo(g_, ctx_, titulo_, ruta_);
    Abre();
    AbreSalida(g_, archivo_, ctx_, titulo_, ruta_);
    if (precarga_) precarga_->Espera();
    Recorre();
    // The file is complete, and takes the place of the old one, only once
    // its buffer is on disk.
    AtiendeCancelar(ctx_);
    Imprescindible(g_, [&] { archivo_.Cierra(); });
  });
  return ctx_.resumen.desenlace == Desenlace::Escrito;
}

bool Motor::Escribe(const std::string& linea, Moneda& total, Moneda monto) {
  if (!g_.Paso([&] { archivo_.EscribeLinea(linea); })) {
    ++ctx_.resumen.omitidos;
    return false;
  }
  LineaEscrita(ctx_);
  Suma(ctx_.resumen, total, monto);
  return true;
}

}  // namespace velorina::motor
