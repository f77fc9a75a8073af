// The tables of a Jet file as SQLite virtual tables: "CREATE VIRTUAL TABLE t
// USING velorina_jet(k)" is the file's k-th table, scanned page by page in
// the order of its usage map. Values are decoded only when SQLite asks for them.
#include "ModuloJet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../../Moneda.h"

namespace velorina::jet {

namespace {

// One table of the file.
struct TablaVirtual {
  sqlite3_vtab base{};
  const ArchivoJet* archivo = nullptr;
  const TablaJet* tabla = nullptr;
};

// A column's text as last decoded. SQLite asks for a column once for each
// place the query names it, and consecutive rows often repeat a value (a
// date, a company): the text is decoded once per row, and not at all when
// its bytes are the previous row's.
struct Hecho {
  std::uint64_t serie = 0;  // the row the answer below is for
  bool nulo = false;
  bool conocido = false;  // `texto` is what `crudo` decodes to
  std::string texto;
  std::vector<std::uint8_t> crudo;
};

// A date column compared with a constant, checked by the scan itself (SQLite
// then leaves it out): rows outside a period are skipped before any other
// column is read. The test is SQLite's own for the column's TEXT affinity and
// BINARY collation.
struct CondicionFecha {
  std::size_t columna = 0;
  int op = 0;        // SQLITE_INDEX_CONSTRAINT_EQ, _GT, _LE, _LT or _GE
  int tipo = 0;      // the constant's SQLite type
  std::string valor;  // its text
};

// A scan of one table.
struct CursorJet {
  sqlite3_vtab_cursor base{};
  const ArchivoJet* archivo = nullptr;
  const TablaJet* tabla = nullptr;
  const Decodificador* formato = nullptr;
  std::unique_ptr<Recorrido> recorrido;
  Pagina bufLargo{};  // a long value's own: the row may still lie in the scan's buffers
  bool fin = true;
  Bytes actual;
  bool abierta = false;
  std::unique_ptr<FilaJet> cruda;
  std::string texto;
  std::vector<Hecho> hechos;  // one per column
  std::vector<CondicionFecha> condiciones;
  std::uint64_t serie = 0;  // which row the cursor is on, counted from 1
  std::vector<std::uint8_t> largo;
  sqlite3_int64 id = 0;
};

std::string Citado(const std::string& nombre) {
  std::string s = "\"";
  for (char c : nombre) s += c == '"' ? std::string("\"\"") : std::string(1, c);
  return s + '"';
}

// The declared type: its words tell the client how to read the column (as
// the stand-in's), and its affinity, the same in a table's temporary copy,
// rewrites no value: texts have TEXT affinity (a Memo "00123" stays text),
// and exact numbers none ("BLOB"), so an amount handed over as its exact
// text is not cut to a double's 15 digits. Dates, handed over as text, have
// TEXT affinity too: compared with a date's text they compare as text, as
// they would with NUMERIC, without trying each value as a number first.
std::string Declarado(const ColumnaJet& c) {
  switch (c.tipo) {
    case kSiNo: case kByte: case kEntero: case kLargo: return "INTEGER";
    case kMoneda: return "CURRENCY BLOB";
    case kSimple: return "FLOAT";
    case kDoble: return "DOUBLE";
    case kFechaHora: return "DATETIME TEXT";
    case kTexto: return "VARCHAR(" + std::to_string(c.tamano / 2) + ") COLLATE NOCASE";
    case kMemo: return "LONGTEXT COLLATE NOCASE";
    case kGuid: return "GUID COLLATE NOCASE";
    case kNumerico: return "DECIMAL BLOB";
    default: return "BLOB";
  }
}

std::string Mensaje(const CursorJet& c, const char* que) {
  return MensajeDanado(c.archivo->Ruta(), std::string(que) + " (tabla " + c.tabla->nombre + ")");
}

// Runs `f`, turning a damaged file into the virtual table's error: a plain
// SQLITE_ERROR with our message (SQLITE_CORRUPT inside a table copy's
// savepoint would leave the connection refusing its next writes).
template <class F>
int Protegido(CursorJet* c, F&& f) {
  try {
    f();
    return SQLITE_OK;
  } catch (const ErrorJet& e) {
    sqlite3_free(c->base.pVtab->zErrMsg);
    c->base.pVtab->zErrMsg = sqlite3_mprintf("%s", Mensaje(*c, e.what()).c_str());
    return SQLITE_ERROR;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

bool Cumple(CursorJet& c);

// Moves to the next live row that meets the scan's conditions.
void Avanza(CursorJet& c) {
  c.abierta = false;
  ++c.serie;
  while (true) {
    if (!c.recorrido->Siguiente()) {
      c.fin = true;
      return;
    }
    c.actual = c.recorrido->Fila();
    c.id = c.recorrido->Id();
    if (c.condiciones.empty() || Cumple(c)) return;
    c.abierta = false;
    ++c.serie;
  }
}

// A long value's bytes: inline, on one row elsewhere, or along a chain of rows.
Bytes Largo(CursorJet& c, Bytes d) {
  Memo m = MemoDe(d);
  if (m.tipo == 0) return m.enLinea;
  c.largo.clear();
  Puntero p = m.primero;
  for (std::uint32_t saltos = 0; c.largo.size() < m.largo; ++saltos) {
    if (p.pagina == 0 || saltos > m.largo / 64 + 2) throw ErrorJet("un campo memo termina antes de tiempo");
    Bytes hoja = c.archivo->Lee(p.pagina, c.bufLargo);
    c.formato->DuenoPaginaDatos(hoja, p.pagina);
    if (p.fila >= c.formato->FilasEnPagina(hoja)) throw ErrorJet("un campo memo apunta fuera de su página");
    Bytes f = c.formato->Entrada(hoja, p.fila, true).fila;
    if (m.tipo == 2) {
      p = PunteroDe(f);
      f = f.subspan(4);
    }
    std::size_t falta = m.largo - c.largo.size();
    c.largo.insert(c.largo.end(), f.begin(), f.begin() + static_cast<std::ptrdiff_t>(std::min(falta, f.size())));
    if (m.tipo == 1) break;
  }
  if (c.largo.size() != m.largo) throw ErrorJet("un campo memo es más corto de lo que dice");
  return c.largo;
}

void Texto(sqlite3_context* ctx, const std::string& s) {
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Currency (and a Decimal that fits it) goes to SQLite as a number the
// client reads back exactly (a whole number, or a double that is the nearest
// one to the amount), else as its exact decimal text.
void ResultadoMoneda(sqlite3_context* ctx, std::int64_t n, std::string& texto) {
  if (n % 10000 == 0) return sqlite3_result_int64(ctx, n / 10000);
  double d = static_cast<double>(n) / 10000.0;
  if (std::fabs(d) < 1e11 && std::llround(d * 10000.0) == n) return sqlite3_result_double(ctx, d);
  texto.clear();
  AgregaTextoPlano(Moneda{n}, texto);
  Texto(ctx, texto);
}

// A Decimal: exact currency when it is one, else its exact decimal text (the
// client reads it with its own conversions, never through a double).
void ResultadoDecimal(sqlite3_context* ctx, const Decimal& d, int escala, std::string& texto) {
  std::int64_t n = 0;
  if (DiezmilesimasDe(d, escala, n)) return ResultadoMoneda(ctx, n, texto);
  TextoDecimal(d, escala, texto);
  Texto(ctx, texto);
}

bool EsTexto(int tipo) { return tipo == kTexto || tipo == kMemo || tipo == kGuid; }

// The column's text for this row from its bytes `d`. `repite`: whether the
// same bytes always give the same text; not so for a Memo, whose bytes may
// only point to where its text lies.
template <class F>
void Decodifica(CursorJet& c, Hecho& h, Bytes d, bool repite, F&& decodifica) {
  bool mismo = repite && h.conocido && h.crudo.size() == d.size() &&
               (d.empty() || std::memcmp(h.crudo.data(), d.data(), d.size()) == 0);
  if (!mismo) {
    h.conocido = false;
    decodifica(h.texto);
    if (repite) {
      h.crudo.assign(d.begin(), d.end());
      h.conocido = true;
    }
  }
  h.nulo = false;
  h.serie = c.serie;
}

template <class F>
void TextoDe(CursorJet& c, sqlite3_context* ctx, Hecho& h, Bytes d, bool repite, F&& decodifica) {
  Decodifica(c, h, d, repite, decodifica);
  Texto(ctx, h.texto);
}

void AbreFila(CursorJet& c) {
  if (!c.abierta) {
    c.cruda->Abre(c.actual, c.tabla->variables);
    c.abierta = true;
  }
}

// A date column's text in this row; null for Null.
const std::string* FechaDe(CursorJet& c, std::size_t k) {
  Hecho& h = c.hechos[k];
  if (h.serie != c.serie) {
    AbreFila(c);
    Bytes d;
    if (c.cruda->Campo(c.tabla->columnas[k], d)) {
      Decodifica(c, h, d, true, [&](std::string& s) { TextoFecha(Doble(d), s); });
    } else {
      h.nulo = true;
      h.serie = c.serie;
    }
  }
  return h.nulo ? nullptr : &h.texto;
}

// Whether the row passes every date condition, as SQLite would answer: a
// Null on either side fails, text compares byte by byte, a blob is greater
// than any text.
bool Cumple(CursorJet& c) {
  for (const CondicionFecha& k : c.condiciones) {
    const std::string* f = FechaDe(c, k.columna);
    if (f == nullptr || k.tipo == SQLITE_NULL) return false;
    int r = -1;
    if (k.tipo != SQLITE_BLOB) {
      std::size_t n = std::min(f->size(), k.valor.size());
      r = n == 0 ? 0 : std::memcmp(f->data(), k.valor.data(), n);
      if (r == 0) r = f->size() < k.valor.size() ? -1 : f->size() > k.valor.size() ? 1 : 0;
    }
    bool pasa = false;
    switch (k.op) {
      case SQLITE_INDEX_CONSTRAINT_EQ: pasa = r == 0; break;
      case SQLITE_INDEX_CONSTRAINT_GT: pasa = r > 0; break;
      case SQLITE_INDEX_CONSTRAINT_GE: pasa = r >= 0; break;
      case SQLITE_INDEX_CONSTRAINT_LT: pasa = r < 0; break;
      case SQLITE_INDEX_CONSTRAINT_LE: pasa = r <= 0; break;
    }
    if (!pasa) return false;
  }
  return true;
}

void DaValor(CursorJet& c, sqlite3_context* ctx, int i) {
  auto k = static_cast<std::size_t>(i);
  const ColumnaJet& col = c.tabla->columnas[k];
  Hecho& h = c.hechos[k];
  if (h.serie == c.serie) return h.nulo ? sqlite3_result_null(ctx) : Texto(ctx, h.texto);
  if (col.tipo == kFechaHora) {
    const std::string* f = FechaDe(c, k);
    return f ? Texto(ctx, *f) : sqlite3_result_null(ctx);
  }
  AbreFila(c);
  if (col.tipo == kSiNo) return sqlite3_result_int(ctx, c.cruda->Bit(col) ? -1 : 0);
  Bytes d;
  if (!c.cruda->Campo(col, d)) {
    if (EsTexto(col.tipo)) {
      h.nulo = true;
      h.serie = c.serie;
    }
    return sqlite3_result_null(ctx);
  }
  switch (col.tipo) {
    case kByte: case kEntero: case kLargo: return sqlite3_result_int64(ctx, Entero64(d));
    case kMoneda: return ResultadoMoneda(ctx, Entero64(d), c.texto);
    case kNumerico: return ResultadoDecimal(ctx, DecimalDe(d), col.escala, c.texto);
    case kSimple: return sqlite3_result_double(ctx, Simple(d));
    case kDoble: return sqlite3_result_double(ctx, Doble(d));
    case kTexto: return TextoDe(c, ctx, h, d, true, [&](std::string& s) { c.formato->Texto(d, s); });
    case kMemo: return TextoDe(c, ctx, h, d, false, [&](std::string& s) { c.formato->Texto(Largo(c, d), s); });
    case kGuid: return TextoDe(c, ctx, h, d, true, [&](std::string& s) { TextoGuid(d, s); });
    case kOle: d = Largo(c, d); [[fallthrough]];
    case kBinario: return sqlite3_result_blob(ctx, d.data(), static_cast<int>(d.size()), SQLITE_TRANSIENT);
    default: {
      std::string m = "la columna " + col.nombre + " es de un tipo de Access que no se lee (" +
                      std::to_string(col.tipo) + ")";
      sqlite3_result_error(ctx, m.c_str(), -1);
    }
  }
}

// xCreate, xConnect: declares the table's columns.
int Conecta(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** vt, char** error) {
  auto* archivo = static_cast<const ArchivoJet*>(aux);
  std::size_t k = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : SIZE_MAX;
  if (k >= archivo->Tablas().size()) {
    *error = sqlite3_mprintf("tabla de Access desconocida");
    return SQLITE_ERROR;
  }
  const TablaJet& t = archivo->Tablas()[k];
  int rc = sqlite3_declare_vtab(db, ("CREATE TABLE x" + ColumnasDeclaradas(t)).c_str());
  if (rc != SQLITE_OK) return rc;
  auto* v = new (std::nothrow) TablaVirtual;
  if (v == nullptr) return SQLITE_NOMEM;
  v->archivo = archivo;
  v->tabla = &t;
  *vt = &v->base;
  return SQLITE_OK;
}

bool Comparacion(int op) {
  return op == SQLITE_INDEX_CONSTRAINT_EQ || op == SQLITE_INDEX_CONSTRAINT_GT || op == SQLITE_INDEX_CONSTRAINT_LE ||
         op == SQLITE_INDEX_CONSTRAINT_LT || op == SQLITE_INDEX_CONSTRAINT_GE;
}

// xBestIndex: always a full scan, its cost the table's size. A date column
// compared with a text constant (a period's bounds) is checked by the scan:
// the plan names each as "column:operator ", in the order of xFilter's values.
int MejorIndice(sqlite3_vtab* vt, sqlite3_index_info* info) {
  const TablaJet& t = *reinterpret_cast<TablaVirtual*>(vt)->tabla;
  auto filas = static_cast<double>(t.filas);
  std::string plan;
  int n = 0;
  try {
    for (int i = 0; i < info->nConstraint; ++i) {
      const auto& k = info->aConstraint[i];
      if (!k.usable || k.iColumn < 0 || !Comparacion(k.op)) continue;
      if (t.columnas[static_cast<std::size_t>(k.iColumn)].tipo != kFechaHora) continue;
      sqlite3_value* constante = nullptr;
      if (sqlite3_vtab_rhs_value(info, i, &constante) != SQLITE_OK || sqlite3_value_type(constante) != SQLITE_TEXT)
        continue;
      if (sqlite3_stricmp(sqlite3_vtab_collation(info, i), "BINARY") != 0) continue;
      info->aConstraintUsage[i].argvIndex = ++n;
      info->aConstraintUsage[i].omit = 1;
      plan += std::to_string(k.iColumn) + ":" + std::to_string(k.op) + " ";
    }
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
  if (n > 0) {
    info->idxStr = sqlite3_mprintf("%s", plan.c_str());
    if (info->idxStr == nullptr) return SQLITE_NOMEM;
    info->needToFreeIdxStr = 1;
  }
  // The same scan either way; checking conditions here is a little cheaper.
  info->estimatedCost = 10.0 + filas - n;
  info->estimatedRows = static_cast<sqlite3_int64>(filas) + 1;
  return SQLITE_OK;
}

// The conditions a plan names, with xFilter's values.
std::vector<CondicionFecha> Condiciones(const char* plan, int argc, sqlite3_value** argv) {
  std::vector<CondicionFecha> v;
  for (int j = 0; plan != nullptr && *plan != '\0' && j < argc; ++j) {
    char* fin = nullptr;
    CondicionFecha k;
    k.columna = std::strtoul(plan, &fin, 10);
    k.op = static_cast<int>(std::strtol(fin + 1, &fin, 10));
    plan = fin + 1;
    k.tipo = sqlite3_value_type(argv[j]);
    // A number is compared as its text, as the column's TEXT affinity makes it.
    if (k.tipo != SQLITE_NULL && k.tipo != SQLITE_BLOB) {
      const unsigned char* s = sqlite3_value_text(argv[j]);
      if (s == nullptr) throw std::bad_alloc();
      k.valor.assign(reinterpret_cast<const char*>(s), static_cast<std::size_t>(sqlite3_value_bytes(argv[j])));
    }
    v.push_back(std::move(k));
  }
  return v;
}

// xDisconnect, xDestroy.
int Desconecta(sqlite3_vtab* vt) {
  delete reinterpret_cast<TablaVirtual*>(vt);
  return SQLITE_OK;
}

// xOpen.
int Abre(sqlite3_vtab* vt, sqlite3_vtab_cursor** cur) {
  auto* v = reinterpret_cast<TablaVirtual*>(vt);
  try {
    auto c = std::make_unique<CursorJet>();
    c->archivo = v->archivo;
    c->tabla = v->tabla;
    c->formato = &v->archivo->Formato();
    c->cruda = c->formato->NuevaFila();
    c->hechos.resize(v->tabla->columnas.size());
    *cur = &c.release()->base;
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

// xClose.
int Cierra(sqlite3_vtab_cursor* cur) {
  delete reinterpret_cast<CursorJet*>(cur);
  return SQLITE_OK;
}

// xFilter: starts the scan again from the map's first page.
int Filtra(sqlite3_vtab_cursor* cur, int, const char* plan, int argc, sqlite3_value** argv) {
  auto* c = reinterpret_cast<CursorJet*>(cur);
  return Protegido(c, [&] {
    c->condiciones = Condiciones(plan, argc, argv);
    c->fin = true;
    c->actual = {};  // it lay in the scan replaced here
    c->recorrido = std::make_unique<Recorrido>(*c->archivo, *c->tabla);
    c->fin = false;
    Avanza(*c);
  });
}

// xNext.
int Siguiente(sqlite3_vtab_cursor* cur) {
  auto* c = reinterpret_cast<CursorJet*>(cur);
  return Protegido(c, [&] { Avanza(*c); });
}

// xEof.
int Fin(sqlite3_vtab_cursor* cur) { return reinterpret_cast<CursorJet*>(cur)->fin; }

// xColumn.
int Columna(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i) {
  auto* c = reinterpret_cast<CursorJet*>(cur);
  try {
    DaValor(*c, ctx, i);
  } catch (const ErrorJet& e) {
    sqlite3_result_error(ctx, Mensaje(*c, e.what()).c_str(), -1);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
  return SQLITE_OK;
}

// xRowid: the row's page and slot.
int IdFila(sqlite3_vtab_cursor* cur, sqlite3_int64* id) {
  *id = reinterpret_cast<CursorJet*>(cur)->id;
  return SQLITE_OK;
}

sqlite3_module Modulo() {
  sqlite3_module m{};
  m.xCreate = Conecta;
  m.xConnect = Conecta;
  m.xBestIndex = MejorIndice;
  m.xDisconnect = Desconecta;
  m.xDestroy = Desconecta;
  m.xOpen = Abre;
  m.xClose = Cierra;
  m.xFilter = Filtra;
  m.xNext = Siguiente;
  m.xEof = Fin;
  m.xColumn = Columna;
  m.xRowid = IdFila;
  return m;
}

const sqlite3_module kModulo = Modulo();

}  // namespace

std::string ColumnasDeclaradas(const TablaJet& t) {
  std::string s = "(";
  for (const ColumnaJet& c : t.columnas) s += (s.size() > 1 ? "," : "") + Citado(c.nombre) + " " + Declarado(c);
  return s + ")";
}

std::string NombreCitado(const std::string& nombre) { return Citado(nombre); }

int RegistraModuloJet(sqlite3* db, std::unique_ptr<ArchivoJet> archivo) {
  return sqlite3_create_module_v2(db, "velorina_jet", &kModulo, archivo.release(),
                                  [](void* a) { delete static_cast<ArchivoJet*>(a); });
}

}  // namespace velorina::jet
