#include "Conexion.h"

#include "../Errores.h"
#include "../Texto.h"
#include "CadenaConexion.h"
#include "Proveedor.h"
#include "Volcado.h"

namespace velorina {

namespace {

// A data access error about a connection, named when it is known.
[[noreturn]] void ErrorDeConexion(int numero, const std::string& etiqueta) {
  std::string d = DescripcionClasica(numero);
  if (!etiqueta.empty()) d += " Conexión: '" + etiqueta + "'.";
  throw ErrorEjecucion(numero, std::move(d));
}

// What a connection string reaches, for messages: the file of an Access
// connection, "server.database" (or the server alone) otherwise. Never a
// credential.
std::string EtiquetaDe(const std::string& cadena) {
  CadenaConexion c(cadena);
  std::string origen = c.ValorO("Data Source");
  const std::string proveedor = MayusculasAscii(Trim(c.ValorO("Provider")));
  if (proveedor.rfind("MICROSOFT.JET", 0) == 0 || proveedor.rfind("MICROSOFT.ACE", 0) == 0) return origen;
  const std::string base = c.ValorO("Initial Catalog");
  return base.empty() ? origen : origen + "." + base;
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

const std::string& CursorProveedor::NombreCampo(int indice) const {
  ExigeIndice(indice);
  return nombres_[static_cast<std::size_t>(indice)];
}

// ---- Conexion

Conexion::Conexion() = default;
Conexion::~Conexion() { Close(); }

void Conexion::Open(const std::string& cadena) {
  Close();
  etiqueta_ = EtiquetaDe(cadena);
  proveedor_ = AbreProveedor(cadena);
}

bool Conexion::Abierta() const noexcept { return proveedor_ != nullptr; }

void Conexion::Close() noexcept { proveedor_.reset(); }

void Conexion::Toma(Conexion& otra) noexcept {
  proveedor_ = std::move(otra.proveedor_);
  etiqueta_.swap(otra.etiqueta_);
}

ReglasTexto Conexion::Reglas() { return proveedor_ ? proveedor_->Reglas() : ReglasTexto{}; }

ReglasTexto Conexion::ReglasDe(const std::string& tabla, const std::vector<std::string>& columnas) {
  return proveedor_ ? proveedor_->ReglasDe(tabla, columnas) : ReglasTexto{};
}

// ---- Recordset

Recordset::Recordset() = default;
Recordset::~Recordset() { Close(); }

void Recordset::Open(const std::string& sql, Conexion& cnn, const std::vector<Valor>& parametros) {
  Close();
  etiqueta_ = cnn.Etiqueta();
  if (!cnn.Abierta()) ErrorDeConexion(ErrConexionNoValida, etiqueta_);
  cursor_ = cnn.proveedor()->Ejecuta(sql, parametros);
}

bool Recordset::Abierto() const noexcept { return cursor_ != nullptr; }

void Recordset::Close() noexcept {
  cursor_.reset();
  etiqueta_.clear();
}

void Recordset::Toma(Recordset& otro) noexcept {
  cursor_ = std::move(otro.cursor_);
  etiqueta_.swap(otro.etiqueta_);
}

void Recordset::ErrorCerrado() const { ErrorDeConexion(ErrObjetoCerrado, etiqueta_); }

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

std::string MensajeTablaNoEncontrada(std::string_view tabla, LugarTabla lugar, std::string_view nombre) {
  std::string m = "No se encuentra la tabla o consulta de entrada '" + std::string(tabla) + "'";
  if (!nombre.empty())
    m += (lugar == LugarTabla::Archivo ? " en el archivo '" : " en la base de datos '") + std::string(nombre) + "'";
  return m + ". Compruebe que existe y que su nombre está bien escrito.";
}

void ErrorTablaNoEncontrada(std::string_view tabla, LugarTabla lugar, std::string_view nombre) {
  throw ErrorEjecucion(ErrTablaNoEncontrada, MensajeTablaNoEncontrada(tabla, lugar, nombre));
}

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
