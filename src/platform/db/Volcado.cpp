#include "Volcado.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../Archivo.h"
#include "../Errores.h"

namespace velorina {

namespace {

// A value in the file: its kind, then its bytes.
enum : unsigned char { kNulo, kTexto, kEntero, kFecha, kMoneda, kErrorValor };

// Rows go to the file in pieces of about this size, and come back so.
constexpr std::size_t kPieza = std::size_t{1} << 16;

template <class T>
void Pon(std::string& d, T x) {
  char b[sizeof x];
  std::memcpy(b, &x, sizeof x);
  d.append(b, sizeof x);
}

void PonTexto(std::string& d, unsigned char clase, std::string_view s) {
  d.push_back(static_cast<char>(clase));
  Pon(d, static_cast<std::uint32_t>(s.size()));
  d.append(s);
}

// One value, or the error reading it raised (raised again where it is read).
void PonValor(std::string& d, CursorProveedor& origen, int i) {
  try {
    const Valor& v = origen.Campo(i);
    if (const std::string* s = v.Texto()) {
      PonTexto(d, kTexto, *s);
    } else if (const std::int64_t* n = v.Entero()) {
      d.push_back(static_cast<char>(kEntero));
      Pon(d, *n);
    } else if (const Fecha* f = v.ComoFechaSiEs()) {
      d.push_back(static_cast<char>(kFecha));
      Pon(d, static_cast<std::int32_t>(f->anio));
      Pon(d, static_cast<std::int32_t>(f->mes));
      Pon(d, static_cast<std::int32_t>(f->dia));
    } else if (const Moneda* m = v.ComoMonedaSiEs()) {
      d.push_back(static_cast<char>(kMoneda));
      Pon(d, m->diezmilesimas);
    } else {
      d.push_back(static_cast<char>(kNulo));
    }
  } catch (const ErrorEjecucion& e) {
    d.push_back(static_cast<char>(kErrorValor));
    Pon(d, static_cast<std::int32_t>(e.numero()));
    Pon(d, static_cast<std::uint32_t>(e.descripcion().size()));
    d.append(e.descripcion());
  }
}

class CursorVolcado final : public CursorProveedor {
 public:
  CursorVolcado(std::unique_ptr<CursorProveedor>& origen, std::FILE* archivo) : archivo_(archivo) {
    for (std::size_t i = 0; i < origen->NumeroCampos(); ++i)
      nombres_.push_back(origen->NombreCampo(static_cast<int>(i)));
    fila_.resize(nombres_.size());
    errores_.resize(nombres_.size());
    hilo_ = std::thread([this, o = origen.get()] { Escribe(*o); });  // may throw: the caller keeps it
    origen_ = std::move(origen);
  }
  ~CursorVolcado() override {
    parar_ = true;
    hilo_.join();
    std::fclose(archivo_);
  }
  CursorVolcado(const CursorVolcado&) = delete;
  CursorVolcado& operator=(const CursorVolcado&) = delete;

 protected:
  // The next row: all of it is in the file once its first byte is.
  bool Avanza() override {
    if (pos_ == pieza_.size() && !Rellena()) {
      if (error_) std::rethrow_exception(error_);
      return false;
    }
    for (Valor& v : fila_) LeeValor(v);
    return true;
  }

  // Every row stays in the file: going back needs no new query.
  void Reinicia() override {
    std::lock_guard<std::mutex> g(m_);
    leido_ = 0;
    pieza_.clear();
    pos_ = 0;
  }

  const Valor& ValorEn(int indice) override {
    const auto i = static_cast<std::size_t>(indice);
    if (errores_[i].hubo) throw ErrorEjecucion(errores_[i].numero, *fila_[i].Texto());
    return fila_[i];
  }

 private:
  // ---- the writer's side, on its thread

  void Escribe(CursorProveedor& origen) {
    std::string pieza;
    std::exception_ptr error;
    try {
      const int columnas = static_cast<int>(nombres_.size());
      for (; !origen.Eof() && !parar_; origen.MoveNext()) {
        for (int i = 0; i < columnas; ++i) PonValor(pieza, origen, i);
        if (pieza.size() >= kPieza && !Entrega(pieza)) return;
      }
    } catch (...) {
      error = std::current_exception();
    }
    Entrega(pieza);
    std::lock_guard<std::mutex> g(m_);
    if (!error_) error_ = error;
    terminado_ = true;
    cv_.notify_all();
  }

  // Appends whole rows to the file; false when it could not.
  bool Entrega(std::string& pieza) {
    std::lock_guard<std::mutex> g(m_);
    const bool bien = pieza.empty() || (std::fseek(archivo_, 0, SEEK_END) == 0 &&
                                        std::fwrite(pieza.data(), 1, pieza.size(), archivo_) == pieza.size());
    if (bien) {
      escritos_ += pieza.size();
    } else if (!error_) {
      error_ = std::make_exception_ptr(ErrorEjecucion(
          ErrProveedorSinNumero, "No se pudo guardar el resultado de la consulta en un archivo temporal."));
      terminado_ = true;
    }
    pieza.clear();
    cv_.notify_all();
    return bien;
  }

  // ---- the reader's side

  // The next piece of the file; false at its end.
  bool Rellena() {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [&] { return escritos_ > leido_ || terminado_; });
    if (escritos_ == leido_) return false;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kPieza, escritos_ - leido_));
    pieza_.resize(n);
    if (leido_ > static_cast<std::uint64_t>(LONG_MAX) ||
        std::fseek(archivo_, static_cast<long>(leido_), SEEK_SET) != 0 ||
        std::fread(pieza_.data(), 1, n, archivo_) != n) {
      if (!error_)
        error_ = std::make_exception_ptr(ErrorEjecucion(
            ErrProveedorSinNumero, "No se pudo leer el resultado de la consulta de su archivo temporal."));
      pieza_.clear();
      pos_ = 0;
      return false;
    }
    leido_ += n;
    pos_ = 0;
    return true;
  }

  void Lee(void* d, std::size_t n) {
    // Most reads lie within the piece at hand.
    if (n <= pieza_.size() - pos_) {
      std::memcpy(d, pieza_.data() + pos_, n);
      pos_ += n;
      return;
    }
    LeeEntrePiezas(d, n);
  }

  void LeeEntrePiezas(void* d, std::size_t n) {
    auto* p = static_cast<char*>(d);
    while (n > 0) {
      if (pos_ == pieza_.size() && !Rellena())
        throw ErrorEjecucion(ErrProveedorSinNumero, "El archivo temporal de la consulta terminó a mitad de una fila.");
      const std::size_t k = std::min(n, pieza_.size() - pos_);
      std::memcpy(p, pieza_.data() + pos_, k);
      pos_ += k;
      p += k;
      n -= k;
    }
  }

  template <class T>
  T LeeDe() {
    T x;
    Lee(&x, sizeof x);
    return x;
  }

  void LeeValor(Valor& v) {
    const std::size_t i = static_cast<std::size_t>(&v - fila_.data());
    errores_[i].hubo = false;
    switch (LeeDe<unsigned char>()) {
      case kNulo: v = Valor(Nulo{}); return;
      case kEntero: v = Valor(LeeDe<std::int64_t>()); return;
      case kMoneda: v = Valor(Moneda{LeeDe<std::int64_t>()}); return;
      case kFecha: {
        Fecha f;
        f.anio = LeeDe<std::int32_t>();
        f.mes = LeeDe<std::int32_t>();
        f.dia = LeeDe<std::int32_t>();
        v = Valor(f);
        return;
      }
      case kErrorValor: errores_[i] = {true, LeeDe<std::int32_t>()}; break;
      case kTexto: break;
      default: throw ErrorEjecucion(ErrProveedorSinNumero, "El archivo temporal de la consulta está dañado.");
    }
    // Text in place: the value keeps its buffer from row to row.
    const auto n = LeeDe<std::uint32_t>();
    std::string* s = std::get_if<std::string>(&v.dato());
    if (!s) {
      v = Valor(std::string());
      s = std::get_if<std::string>(&v.dato());
    }
    s->resize(n);
    Lee(s->data(), n);
  }

  std::FILE* archivo_;
  std::unique_ptr<CursorProveedor> origen_;  // read by the writer only
  std::thread hilo_;
  std::atomic<bool> parar_{false};

  std::mutex m_;
  std::condition_variable cv_;
  std::uint64_t escritos_ = 0;  // bytes of whole rows in the file
  bool terminado_ = false;
  std::exception_ptr error_;   // the error that ended the rows, raised after the last one

  std::uint64_t leido_ = 0;  // bytes of the file taken into pieza_
  std::string pieza_;
  std::size_t pos_ = 0;
  std::vector<Valor> fila_;
  struct ErrorDeValor {
    bool hubo = false;
    int numero = 0;
  };
  std::vector<ErrorDeValor> errores_;  // per column: reading its value raised this (its text is the message)
};

}  // namespace

std::unique_ptr<CursorProveedor> Vuelca(std::unique_ptr<CursorProveedor> origen) {
  if (!origen) return origen;
  // Past a file size limit a write fails instead of ending the program.
  IgnoraSenalTamano();
  std::FILE* archivo = std::tmpfile();
  if (!archivo) return origen;
  std::unique_ptr<CursorVolcado> volcado;
  try {
    volcado = std::make_unique<CursorVolcado>(origen, archivo);
  } catch (...) {
    std::fclose(archivo);  // no thread to spare: read as it is
    return origen;
  }
  volcado->Empieza();
  return volcado;
}

}  // namespace velorina
