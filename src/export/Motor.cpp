#include "Motor.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "../platform/Errores.h"
#include "../platform/Sistema.h"
#include "../platform/Texto.h"

namespace velorina::motor {

namespace {

// A test under the prompt that also tells whether it ran cleanly, so that an
// answer reached through an ignored error is never kept for the run.
template <class F>
bool Prueba(Guardia& g, bool& limpio, F&& condicion) {
  bool resultado = true;
  if (!g.Paso([&] { resultado = static_cast<bool>(condicion()); })) limpio = false;
  return resultado;
}

template <class F>
void Paso(Guardia& g, bool& limpio, F&& paso) {
  if (!g.Paso(std::forward<F>(paso))) limpio = false;
}

constexpr const char* kSqlNit = "SELECT NIT_NOM,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT WHERE NIT_NIT=?";
constexpr const char* kSqlAgencia = "SELECT AGE_NOM FROM AGENCIAS WHERE AGE_COD=? AND AGE_NIT=?";
constexpr const char* kSqlRecibo = "SELECT REC_CLI AS NITCLIE FROM RECIBOS WHERE REC_NUM=? AND REC_TIP='REC' AND REC_CIA=?";
constexpr const char* kSqlNota = "SELECT NOT_CLI AS NITCLIE FROM NOTAS WHERE NOT_NUM=? AND NOT_TIP=? AND NOT_CIA=?";

}  // namespace

std::string NombreBase(const MdMovi& cfg, std::string_view base, const Fecha& FecIni) {
  std::string nombre(base);
  if (EsJet(cfg)) nombre += FormatoAA(FecIni) + ".mdb";
  return nombre;
}

std::string CondicionFecha(const MdMovi& cfg, const Fecha& FecIni, const Fecha& FecFin) {
  if (EsJet(cfg)) {
    if (FecIni == FecFin) return "=#" + FormatoMM_DD_AAAA(FecIni) + "#";
    return " BETWEEN #" + FormatoMM_DD_AAAA(FecIni) + "# AND #" + FormatoMM_DD_AAAA(FecFin) + "#";
  }
  if (FecIni == FecFin) return "='" + FormatoAAAAMMDD(FecIni) + "'";
  return " BETWEEN '" + FormatoAAAAMMDD(FecIni) + "' AND '" + FormatoAAAAMMDD(FecFin) + "'";
}

void ExigeNombreValido(const std::string& ruta) {
  const std::string dispositivo = sistema::NombreDispositivo(ruta);
  if (dispositivo.empty()) return;
  throw ErrorEjecucion(ErrNombreArchivo, std::string(DescripcionClasica(ErrNombreArchivo)) + ": '" + ruta + "': " +
                                             dispositivo +
                                             " es el nombre de un dispositivo de Windows, no puede ser un "
                                             "archivo. Elija otro nombre.");
}

void AceptaReemplazo(Guardia& g, const ContextoExportacion& ctx, const std::string& titulo, const std::string& ruta) {
  if (ctx.descriptor >= 0) return;
  // Refused before anything is read: a device would take every line and fail at the end.
  Imprescindible(g, [&] { ExigeNombreValido(ruta); });
  bool existe = false;
  sistema::Info info;
  // Not knowing whether a file would be replaced, the run does not go on.
  Imprescindible(g, [&] {
    existe = sistema::Consulta(ruta, info) == 0;
    if (!existe && errno != ENOENT && errno != ENOTDIR) throw ErrorDeArchivo(errno, ruta);
  });
  if (!existe) return;
  // A read-only file is said so: replaced, it stays read-only.
  const std::string como = EsSoloLectura(info) ? "' existe y es de sólo lectura !" : "' existe !";
  if (!g.interlocutor().PreguntaSiNo(titulo, "El archivo '" + ruta + como + "\r\n" + " ¿ Desea reemplazarlo ?"))
    throw Detenida{Desenlace::Cancelado};
}

bool EsSoloLectura(const sistema::Info& info) { return info.normal && (info.modo & 0222) == 0; }

void AbreSalida(Guardia& g, ArchivoSalida& archivo, const ContextoExportacion& ctx, const std::string& titulo,
                const std::string& ruta) {
  bool aparte = true;
  Imprescindible(g, [&] {
    if (ctx.descriptor >= 0) archivo.AbreDescriptor(ctx.descriptor, ruta);
    else aparte = archivo.Abre(ruta);
  });
  if (aparte) return;
  if (!g.interlocutor().PreguntaEnSitio(titulo, "El archivo '" + ruta +
                                                    "' solo puede escribirse en su lugar: si la exportación no "
                                                    "termina, quedará incompleto." +
                                                    "\r\n" + " ¿ Desea reemplazarlo sin copia de seguridad ?"))
    throw Detenida{Desenlace::Cancelado, true};
  Imprescindible(g, [&] { archivo.AbreEnSitio(); });
}

Respuesta InterlocutorMedido::AvisoError(int numero, const std::string& descripcion) {
  return Mide([&] { return otro_.AvisoError(numero, descripcion); });
}

bool InterlocutorMedido::PreguntaSiNo(const std::string& titulo, const std::string& texto) {
  return Mide([&] { return otro_.PreguntaSiNo(titulo, texto); });
}

bool InterlocutorMedido::PreguntaEnSitio(const std::string& titulo, const std::string& texto) {
  return Mide([&] { return otro_.PreguntaEnSitio(titulo, texto); });
}

std::string AniosSinLeer(const MdMovi& cfg, const Fecha& FecIni, const Fecha& FecFin) {
  if (!EsJet(cfg) || FecFin.anio <= FecIni.anio) return {};
  std::string anios = std::to_string(FecIni.anio + 1);
  if (FecFin.anio > FecIni.anio + 1) anios += " a " + std::to_string(FecFin.anio);
  return "no se leyeron los movimientos de " + anios + " (con archivos de Access solo se leen los de " +
         std::to_string(FecIni.anio) + ")";
}

Medida::Medida(ContextoExportacion& ctx, const std::string& ruta, const Fecha& FecIni, const Fecha& FecFin)
    : ctx_(ctx), medido_(ctx.interlocutor), inicio_(std::chrono::steady_clock::now()) {
  ctx.lineas = 0;
  ctx.resumen = Resumen{};
  ctx.resumen.ruta = ruta;
  ctx.resumen.aviso = AniosSinLeer(ctx.cfg, FecIni, FecFin);
  sistema::Info info;
  ctx.resumen.existia = ctx.descriptor < 0 && sistema::Consulta(ruta, info) == 0;
}

Medida::~Medida() {
  ctx_.resumen.registros = ctx_.lineas;
  ctx_.resumen.espera = medido_.segundos();
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
  ctx_.resumen.segundos = std::max(0.0, total - ctx_.resumen.espera);
}

void Medida::Corre(ArchivoSalida& archivo, const std::function<void()>& trabajo) {
  Resumen& r = ctx_.resumen;
  try {
    trabajo();
    r.desenlace = Desenlace::Escrito;
  } catch (const Detenida& d) {
    r.desenlace = d.desenlace;
    r.sinCopia = d.sinCopia;
  } catch (const Abortado&) {
    const bool cancelada = ctx_.cancelar && ctx_.cancelar->load();
    r.desenlace = cancelada ? Desenlace::Cancelado : Desenlace::Anulado;
  }
  if (r.desenlace != Desenlace::Escrito) archivo.Descarta();
  r.intacto = !archivo.Tocado();
}

void Suma(Resumen& r, Moneda& total, Moneda monto) {
  if (__builtin_add_overflow(total.diezmilesimas, monto.diezmilesimas, &total.diezmilesimas)) r.fueraDeRango = true;
}

void AbreBase(Guardia& g, Conexion& cnn, const MdMovi& cfg, const std::string& nombre, ConexionPrevia* previa) {
  Imprescindible(g, [&] {
    std::string cadena = ArmaConexion(cfg, nombre);
    if (previa && previa->cnn.Abierta() && previa->cadena == cadena) {
      cnn.Close();
      cnn.Toma(previa->cnn);
      return;
    }
    cnn.Open(cadena);
  });
}

std::string_view VistaTexto(const Valor& v, std::string& auxiliar) {
  if (const std::string* s = v.Texto()) return *s;
  auxiliar.clear();
  AgregaTexto(v, auxiliar);
  return auxiliar;
}

namespace {

// The length of a key part, in decimal digits, before its text.
void AgregaLargo(std::size_t n, std::string& destino) {
  char b[20];
  char* p = std::end(b);
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  destino.append(p, static_cast<std::size_t>(std::end(b) - p));
}

}  // namespace

bool TablaMemoria::Holgada(std::string_view parte, std::string& destino) const {
  if (reglas_.conocidas) {
    if (reglas_.sinBlancosFinales)
      while (!parte.empty() && parte.back() == ' ') parte.remove_suffix(1);
    // Beyond ASCII an engine that sets case or blanks aside may also equate
    // other letters (accents, widths, ligatures): such keys go to the query.
    const bool holgado = reglas_.sinMayusculas || reglas_.sinBlancosFinales;
    AgregaLargo(parte.size(), destino);
    destino += ':';
    const std::size_t desde = destino.size();
    destino += parte;
    if (!holgado) return true;
    // The part's bytes are in; letters raised in place.
    for (std::size_t i = desde; i < destino.size(); ++i) {
      const char c = destino[i];
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x7F) return false;
      if (reglas_.sinMayusculas && c >= 'a' && c <= 'z') destino[i] = static_cast<char>(c - 'a' + 'A');
    }
    return true;
  }
  std::string t = UCase(Trim(parte));
  bool digitos = !t.empty();
  for (char c : t) digitos = digitos && c >= '0' && c <= '9';
  if (digitos) {
    std::size_t ceros = 0;
    while (ceros + 1 < t.size() && t[ceros] == '0') ++ceros;
    t.erase(0, ceros);
  }
  Exacta(t, destino);
  return true;
}

void TablaMemoria::Exacta(std::string_view parte, std::string& destino) {
  AgregaLargo(parte.size(), destino);
  destino += ':';
  destino += parte;
}

void TablaMemoria::Vacia() {
  cargada_ = false;
  arena_ = {};
  entradas_ = {};
  ranuras_ = {};
}

std::size_t TablaMemoria::Ranura(std::string_view holgada, std::size_t huella) const {
  const std::size_t mascara = ranuras_.size() - 1;
  const auto corta = static_cast<std::uint32_t>(huella);
  std::size_t i = huella & mascara;
  while (ranuras_[i].entrada != 0 &&
         (ranuras_[i].huella != corta || ClaveDe(entradas_[ranuras_[i].entrada - 1]) != holgada))
    i = (i + 1) & mascara;
  return i;
}

void TablaMemoria::Crece() {
  ranuras_.assign(std::max<std::size_t>(4096, ranuras_.size() * 4), Casilla{0, 0});
  for (std::uint32_t k = 0; k < entradas_.size(); ++k) {
    const std::size_t huella = std::hash<std::string_view>{}(ClaveDe(entradas_[k]));
    const std::size_t i = Ranura(ClaveDe(entradas_[k]), huella);
    ranuras_[i] = {k + 1, static_cast<std::uint32_t>(huella)};
  }
}

void TablaMemoria::Carga(Conexion& cnn, const char* sql, std::string_view sondas, const Resume& resume,
                         const ReglasTexto& reglas, std::size_t tope) {
  Vacia();
  reglas_ = reglas;
  try {
    if (!Lee(cnn, sql, sondas, resume, tope)) {
      Vacia();
      reglas_ = {};
      Lee(cnn, sql, sondas, resume, tope);
    }
  } catch (const ErrorEjecucion&) {
    Vacia();
  } catch (const std::bad_alloc&) {
    Vacia();
  }
}

bool TablaMemoria::Lee(Conexion& cnn, const char* sql, std::string_view sondas, const Resume& resume,
                       std::size_t tope) {
  Recordset rs;
  rs.Open(sql, cnn);
  // Room for the largest table kept, reserved and not written: a page is
  // taken only when a row reaches it, and the table is never copied as it
  // grows.
  entradas_.reserve(tope);
  arena_.reserve(tope * kBytesPorFila);
  std::string auxiliar;
  std::size_t leidas = 0;
  for (bool hay = rs.RecordCount() > 0; hay && !rs.Eof(); rs.MoveNext()) {
    if (++leidas > tope) {
      Vacia();
      return true;
    }
    holgada_.clear();
    exacta_.clear();
    bool nula = false;
    for (std::size_t i = 0; i < sondas.size(); ++i) {
      const Valor& v = rs.Campo(static_cast<int>(i));
      if (v.EsNulo()) {
        nula = true;  // a Null key equals nothing
        break;
      }
      if (reglas_.conocidas && !(sondas[i] == 'E' ? v.Entero() != nullptr : v.Texto() != nullptr)) return false;
      std::string_view t = VistaTexto(v, auxiliar);
      if (!reglas_.conocidas) Exacta(t, exacta_);
      if (!Holgada(t, holgada_)) return false;
    }
    if (nula) continue;
    const Dato dato = resume(rs, auxiliar);
    // Up to seven tenths full: a slot and its hash share a cache line with
    // their neighbours, so a longer probe costs little.
    if ((entradas_.size() + 1) * 10 > ranuras_.size() * 7) Crece();
    const std::size_t huella = std::hash<std::string_view>{}(holgada_);
    const std::size_t ranura = Ranura(holgada_, huella);
    if (ranuras_[ranura].entrada != 0) {
      Entrada& otra = entradas_[ranuras_[ranura].entrada - 1];
      if (otra.nulo != dato.nulo || DatoDe(otra) != dato.texto) otra.varias = true;
      continue;
    }
    Entrada e{static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(holgada_.size()), kMisma,
              static_cast<std::uint32_t>(dato.texto.size()), dato.nulo, false};
    arena_ += holgada_;
    if (!reglas_.conocidas && exacta_ != holgada_) {
      e.largoExacta = static_cast<std::uint32_t>(exacta_.size());
      arena_ += exacta_;
    }
    arena_ += dato.texto;
    entradas_.push_back(e);
    ranuras_[ranura] = {static_cast<std::uint32_t>(entradas_.size()), static_cast<std::uint32_t>(huella)};
  }
  // Not shrunk: at most twice what it holds, and a copy of a large table
  // costs its pages again.
  cargada_ = true;
  return true;
}

TablaMemoria::Hallazgo TablaMemoria::Busca(std::initializer_list<std::string_view> clave, Dato& dato) {
  holgada_.clear();
  exacta_.clear();
  for (std::string_view parte : clave) {
    if (!reglas_.conocidas) Exacta(parte, exacta_);
    if (!Holgada(parte, holgada_)) return Hallazgo::Consulta;
  }
  const std::uint32_t ranura =
      ranuras_.empty() ? 0 : ranuras_[Ranura(holgada_, std::hash<std::string_view>{}(holgada_))].entrada;
  if (ranura == 0) return Hallazgo::Ninguna;
  const Entrada& e = entradas_[ranura - 1];
  if (e.varias) return Hallazgo::Consulta;
  if (!reglas_.conocidas) {
    // Loosely equal is not equal: only the row's own bytes are sure.
    const std::string_view exacta =
        e.largoExacta == kMisma ? ClaveDe(e) : std::string_view(arena_.data() + e.inicio + e.largoHolgada, e.largoExacta);
    if (exacta != exacta_) return Hallazgo::Consulta;
  }
  dato = {e.nulo, DatoDe(e)};
  return Hallazgo::Una;
}

namespace {

// The kept text of a row: the column after the key, or Null.
TablaMemoria::Resume TextoDe(int columna) {
  return [columna](Recordset& rs, std::string& auxiliar) {
    const Valor& v = rs.Campo(columna);
    if (v.EsNulo()) return TablaMemoria::Dato{true, {}};
    return TablaMemoria::Dato{false, VistaTexto(v, auxiliar)};
  };
}

// Reading a Null as text, at the step where the query's read would fail.
void LeeTexto(Guardia& g, bool& limpio, const TablaMemoria::Dato& dato, std::string& destino) {
  Paso(g, limpio, [&] {
    if (dato.nulo) throw ErrorClasico(ErrUsoInvalidoNull);
    destino.assign(dato.texto);
  });
}

}  // namespace

bool ZonaClientes::Regla(std::string_view zona, std::string_view subzona) const {
  return (filtro_.subzona && Trim(subzona) == Trim(filtro_.codSubzona)) ||
         (filtro_.zona && Trim(zona) == Trim(filtro_.codZona));
}

void ZonaClientes::Prepara() {
  if (leida_) return;
  leida_ = true;
  // The filter is the same for the whole run: each client's answer is kept.
  tabla_.Carga(
      cnn_, "SELECT NIT_NIT,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT", "T",
      [this](Recordset& rs, std::string&) {
        std::string zona = TextoONulo(rs.Campo(2)), subzona = TextoONulo(rs.Campo(3));
        const bool pasa = EsNuloOCero(rs.Campo(1)) || Regla(zona, subzona);
        return TablaMemoria::Dato{false, pasa ? "1" : "0"};
      },
      cnn_.ReglasDe("NIT", {"NIT_NIT"}));
}

void ZonaClientes::Decide(Guardia& g, std::string_view nit, bool& escribe) {
  clave_.assign(Trim(nit));
  Prepara();
  if (tabla_.Cargada()) {
    TablaMemoria::Dato dato;
    switch (tabla_.Busca({clave_}, dato)) {
      case TablaMemoria::Hallazgo::Ninguna: escribe = true; return;
      case TablaMemoria::Hallazgo::Una: escribe = dato.texto == "1"; return;
      case TablaMemoria::Hallazgo::Consulta: break;
    }
  }
  if (const bool* visto = memoria_.Busca(clave_)) {
    escribe = *visto;
    return;
  }
  bool limpio = true;
  Imprescindible(g, [&] { rs_.Open(kSqlNit, cnn_, {Valor(clave_)}); });
  if (!Prueba(g, limpio, [&] { return rs_.RecordCount() > 0; })) {
    escribe = true;
  } else {
    std::string zona, subzona;
    Paso(g, limpio, [&] { zona = TextoONulo(rs_.Campo("NIT_ZON")); });
    Paso(g, limpio, [&] { subzona = TextoONulo(rs_.Campo("NIT_SUB")); });
    escribe = Prueba(g, limpio, [&] { return EsNuloOCero(rs_.Campo("NIT_CLI")); }) || Regla(zona, subzona);
  }
  rs_.Close();
  if (limpio) memoria_.Guarda(clave_, escribe);
}

void Agencias::Prepara() {
  if (leida_) return;
  leida_ = true;
  tabla_.Carga(cnn_, "SELECT AGE_COD,AGE_NIT,AGE_NOM FROM AGENCIAS", "TT", TextoDe(2),
               cnn_.ReglasDe("AGENCIAS", {"AGE_COD", "AGE_NIT"}));
}

void Agencias::Nombre(Guardia& g, const std::string& codigo, const std::string& nit, std::string& nombre) {
  Prepara();
  bool limpio = true;
  if (tabla_.Cargada()) {
    TablaMemoria::Dato dato;
    switch (tabla_.Busca({codigo, nit}, dato)) {
      case TablaMemoria::Hallazgo::Ninguna: return;
      case TablaMemoria::Hallazgo::Una: LeeTexto(g, limpio, dato, nombre); return;
      case TablaMemoria::Hallazgo::Consulta: break;
    }
  }
  clave_.clear();
  clave_ += std::to_string(codigo.size());
  clave_ += ':';
  clave_ += codigo;
  clave_ += nit;
  if (const std::string* visto = memoria_.Busca(clave_)) {
    nombre = *visto;
    return;
  }
  Imprescindible(g, [&] { rs_.Open(kSqlAgencia, cnn_, {Valor(codigo), Valor(nit)}); });
  if (Prueba(g, limpio, [&] { return rs_.RecordCount() > 0; }))
    Paso(g, limpio, [&] { nombre = ComoTexto(rs_.Campo("AGE_NOM")); });
  rs_.Close();
  if (limpio) memoria_.Guarda(clave_, nombre);
}

void Documentos::Prepara() {
  if (leidos_) return;
  leidos_ = true;
  recibos_.Carga(cnn_, "SELECT REC_NUM,REC_TIP,REC_CIA,REC_CLI FROM RECIBOS", "ETT", TextoDe(3),
                 cnn_.ReglasDe("RECIBOS", {"REC_TIP", "REC_CIA"}));
  notas_.Carga(cnn_, "SELECT NOT_NUM,NOT_TIP,NOT_CIA,NOT_CLI FROM NOTAS", "ETT", TextoDe(3),
               cnn_.ReglasDe("NOTAS", {"NOT_TIP", "NOT_CIA"}));
}

void Documentos::Cliente(Guardia& g, bool recibo, std::int32_t numero, const std::string& tipo,
                         std::string_view compania, std::string& cliente) {
  TablaMemoria& tabla = recibo ? recibos_ : notas_;
  Prepara();
  numero_ = std::to_string(numero);
  bool limpio = true;
  TablaMemoria::Dato dato;
  const auto hallazgo = !tabla.Cargada()             ? TablaMemoria::Hallazgo::Consulta
                        : recibo                     ? tabla.Busca({numero_, "REC", compania}, dato)
                                                     : tabla.Busca({numero_, tipo, compania}, dato);
  if (hallazgo == TablaMemoria::Hallazgo::Una) {
    LeeTexto(g, limpio, dato, cliente);
  } else if (hallazgo == TablaMemoria::Hallazgo::Consulta) {
    Imprescindible(g, [&] {
      const Valor num(std::int64_t{numero}), cia{std::string(compania)};
      if (recibo) rs_.Open(kSqlRecibo, cnn_, {num, cia});
      else rs_.Open(kSqlNota, cnn_, {num, Valor(tipo), cia});
    });
    if (g.Prueba([&] { return rs_.RecordCount() > 0; })) g.Paso([&] { cliente = ComoTexto(rs_.Campo("NITCLIE")); });
    rs_.Close();
  }
}

Precarga::Precarga(std::function<void()> trabajo) {
  auto seguro = [t = std::move(trabajo)] {
    try {
      t();
    } catch (...) {
      // A table not read is a table not kept: its look-ups go to the query.
    }
  };
  try {
    futuro_ = std::async(std::launch::async, seguro);
  } catch (const std::system_error&) {
    seguro();  // no thread to spare: read them now
  }
}

Precarga::~Precarga() { Espera(); }

void Precarga::Espera() {
  if (futuro_.valid()) futuro_.get();
}

ConsultaAdelantada::ConsultaAdelantada(const MdMovi& cfg, const std::string& nombre, std::string sql)
    : sql_(std::move(sql)) {
  std::string cadena;
  try {
    cadena = ArmaConexion(cfg, nombre);
  } catch (...) {
    return;  // the run meets the same failure in its turn
  }
  auto abre = [this, cadena = std::move(cadena)] {
    try {
      cnn_.Open(cadena);
      rs_.Open(sql_, cnn_);
      // Its rows are read while the run still waits for the earlier query's.
      rs_.Vuelca();
    } catch (...) {
      // Opened again in its turn, where a failure reaches the user.
      rs_.Close();
    }
  };
  try {
    futuro_ = std::async(std::launch::async, std::move(abre));
  } catch (const std::system_error&) {
    // No thread to spare: the query is opened in its turn.
  }
}

ConsultaAdelantada::~ConsultaAdelantada() {
  if (futuro_.valid()) futuro_.wait();
}

bool ConsultaAdelantada::Toma(const std::string& sql, Recordset& rs, Conexion& cnn) {
  if (!futuro_.valid()) return false;
  futuro_.get();
  if (!rs_.Abierto() || sql != sql_) return false;
  cnn.Close();
  cnn.Toma(cnn_);
  rs.Close();
  rs.Toma(rs_);
  return true;
}

int Columna(Guardia& g, Recordset& rs, std::string_view nombre) {
  int indice = -1;
  g.Paso([&] { indice = rs.Indice(nombre); });
  return indice;
}

}  // namespace velorina::motor
