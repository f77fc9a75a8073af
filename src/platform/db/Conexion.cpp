#include "Conexion.h"

#include "../Errores.h"
#include "CadenaConexion.h"
#include "Proveedor.h"
#include "Volcado.h"

namespace velorina {

namespace {

[[noreturn]] void ErrorCerrado() {
  throw ErrorClasico(ErrObjetoCerrado);
}

}  // namespace

// ---- the navigation shared by the providers

void CursorProveedor::Empieza() {
  mayusculas_.clear();
  for (const std::string& n : nombres_) mayusculas_.push_back(MayusculasAscii(n));
  actual_ = Avanza();
  hayFilas_ = actual_;
  enPrimera_ = actual_;
}

void CursorProveedor::ExigeFila() const {
  if (!actual_)
    throw ErrorClasico(ErrSinRegistroActual);
}

void CursorProveedor::ExigeIndice(int indice) const {
  if (indice < 0 || static_cast<std::size_t>(indice) >= nombres_.size())
    throw ErrorClasico(ErrItemNoEncontrado);
}

void CursorProveedor::MoveNext() {
  ExigeFila();
  actual_ = Avanza();
  enPrimera_ = false;
}

void CursorProveedor::MoveFirst() {
  if (enPrimera_ || !hayFilas_) return;
  // Forward-only rows: going back means asking again.
  Reinicia();
  actual_ = Avanza();
  enPrimera_ = actual_;
}

int CursorProveedor::Indice(std::string_view nombre) {
  std::string buscado = MayusculasAscii(nombre);
  for (std::size_t i = 0; i < mayusculas_.size(); ++i)
    if (mayusculas_[i] == buscado) return static_cast<int>(i);
  ExigeIndice(-1);
  return -1;
}

const Valor& CursorProveedor::Campo(int indice) {
  // Every value read passes here: the checks call out only when they fail.
  if (indice < 0 || static_cast<std::size_t>(indice) >= nombres_.size()) ExigeIndice(indice);
  if (!actual_) ExigeFila();
  return ValorEn(indice);
}

const std::string& CursorProveedor::NombreCampo(int indice) const {
  ExigeIndice(indice);
  return nombres_[static_cast<std::size_t>(indice)];
}

// ---- Conexion

Conexion::Conexion() = default;
Conexion::~Conexion() { Close(); }

void Conexion::Open(const std::string& cadena) {
  Close();
  proveedor_ = AbreProveedor(cadena);
}

bool Conexion::Abierta() const noexcept { return proveedor_ != nullptr; }

void Conexion::Close() noexcept { proveedor_.reset(); }

void Conexion::Toma(Conexion& otra) noexcept { proveedor_ = std::move(otra.proveedor_); }

ReglasTexto Conexion::Reglas() { return proveedor_ ? proveedor_->Reglas() : ReglasTexto{}; }

ReglasTexto Conexion::ReglasDe(const std::string& tabla, const std::vector<std::string>& columnas) {
  return proveedor_ ? proveedor_->ReglasDe(tabla, columnas) : ReglasTexto{};
}

// ---- Recordset

Recordset::Recordset() = default;
Recordset::~Recordset() { Close(); }

void Recordset::Open(const std::string& sql, Conexion& cnn, const std::vector<Valor>& parametros) {
  Close();
  if (!cnn.Abierta())
    throw ErrorClasico(ErrConexionNoValida);
  cursor_ = cnn.proveedor()->Ejecuta(sql, parametros);
}

bool Recordset::Abierto() const noexcept { return cursor_ != nullptr; }

void Recordset::Close() noexcept { cursor_.reset(); }

void Recordset::Toma(Recordset& otro) noexcept { cursor_ = std::move(otro.cursor_); }

void Recordset::Vuelca() {
  if (cursor_) cursor_ = velorina::Vuelca(std::move(cursor_));
}

long Recordset::RecordCount() {
  if (!cursor_) ErrorCerrado();
  return cursor_->HayFilas() ? 1 : 0;
}

void Recordset::MoveFirst() {
  if (!cursor_) ErrorCerrado();
  cursor_->MoveFirst();
}

bool Recordset::Eof() {
  if (!cursor_) ErrorCerrado();
  return cursor_->Eof();
}

void Recordset::MoveNext() {
  if (!cursor_) ErrorCerrado();
  cursor_->MoveNext();
}

const Valor& Recordset::Campo(std::string_view nombre) {
  if (!cursor_) ErrorCerrado();
  return cursor_->Campo(cursor_->Indice(nombre));
}

int Recordset::Indice(std::string_view nombre) {
  if (!cursor_) ErrorCerrado();
  return cursor_->Indice(nombre);
}

const Valor& Recordset::Campo(int indice) {
  if (!cursor_) ErrorCerrado();
  return cursor_->Campo(indice);
}

std::size_t Recordset::NumeroCampos() {
  if (!cursor_) ErrorCerrado();
  return cursor_->NumeroCampos();
}

const std::string& Recordset::NombreCampo(int indice) {
  if (!cursor_) ErrorCerrado();
  return cursor_->NombreCampo(indice);
}

}  // namespace velorina

namespace velorina {

Valor MonedaDeTexto(std::string_view texto) {
  try {
    if (auto m = LeeMoneda(texto)) return Valor(*m);
  } catch (const ErrorEjecucion&) {
    // Too large for currency: handed over as text.
  }
  return Valor(std::string(texto));
}

Valor FechaDeTexto(std::string_view texto) {
  if (auto f = LeeFechaISO(texto)) return Valor(*f);
  return Valor(std::string(texto));
}

}  // namespace velorina
