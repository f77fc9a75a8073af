/*
 * Writes a repeatable sample database to a Destino. Generador emits zones, subzones, NIT, agencies
 * and movements, then the voucher-derived tables, the invoices, INFDOC and finally Termina. Each
 * client, voucher and invoice is built from its own Azar seeded by seed, kind and index, so a
 * later pass rebuilds the same item without storing it. The rows deliberately carry Nulls, empty
 * strings, blanks, "0", trailing blanks, negative amounts and missing cross-references.
 */
#include "Muestra.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace velorina::datos {

namespace {

// SplitMix64: small, fast and the same on every platform.
class Azar {
 public:
  explicit Azar(std::uint64_t semilla) : s_(semilla) {}
  std::uint64_t Siguiente() {
    // Advances the state by a fixed step, then scrambles it with shifts and multiplications, so
    // the state alone decides the sequence.
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  std::int64_t Hasta(std::int64_t n) { return static_cast<std::int64_t>(Siguiente() % static_cast<std::uint64_t>(n)); }
  // True with probability p percent.
  bool Por100(int p) { return Hasta(100) < p; }
  // Draws an index below N and returns that element of the fixed-size array.
  template <class T, std::size_t N>
  const T& De(const std::array<T, N>& a) {
    return a[static_cast<std::size_t>(Hasta(static_cast<std::int64_t>(N)))];
  }

 private:
  std::uint64_t s_;
};

// A generator for item `i` of a kind: the same item comes out the same in every pass.
Azar AzarDe(std::uint64_t semilla, std::uint64_t clase, std::uint64_t i) {
  // Mixes seed, kind (shifted into the top byte) and index into one state, then drops one draw, so
  // callers start from the second output.
  Azar a(semilla * 0x2545F4914F6CDD1Dull ^ (clase << 56) ^ i);
  a.Siguiente();
  return a;
}

const std::array<const char*, 8> NombresZona = {"Norte", "Sur", "Oriente", "Occidente",
                                          "Centro", "Ñuñoa", "Antioquia", "Bogotá D.C."};
const std::array<const char*, 12> Barrios = {"San José",  "La Candelaria", "El Peñón", "Chapinero",
                                             "Usaquén",   "Belén",         "Laureles", "Envigado",
                                             "Suba",      "Fontibón",      "Bosa",     "Engativá"};
const std::array<const char*, 10> Nombres = {"Ferretería", "Panadería",  "Droguería", "Papelería", "Almacén",
                                             "Distribuidora", "Cafetería", "Tienda", "Comercializadora", "Óptica"};
const std::array<const char*, 12> Apellidos = {"Núñez",  "Peña",    "Muñoz", "Gómez", "Martínez", "Sánchez",
                                               "Ibáñez", "Ordóñez", "Pérez", "Ramírez", "Castaño", "Echeverría"};
const std::array<const char*, 6> Sociedades = {"Ltda.", "S.A.S.", "& Cía.", "E.U.", "S.A.", "Hermanos"};
const std::array<const char*, 6> Ciudades = {"Medellín", "Bogotá", "Cúcuta", "Popayán", "Ibagué", "Santa Fé"};
const std::array<const char*, 8> Conceptos = {"Recaudo cartera",      "Abono factura",       "Consignación en efectivo",
                                              "Pago a proveedor",     "Devolución de cliente", "Nota crédito por descuento",
                                              "Traslado entre cuentas", "Comisión bancaria €"};
const std::array<const char*, 9> Cuentas = {"110505", "11100501", "130505", "13050501", "220505",
                                            "23359501", "41350501", "530505", "1105050101010101010"};

// Pairs the MOV_TIP and MOV_TDC codes; in this table both fields hold the same code for every
// kind.
struct TipoDoc {
  const char* tip;  // MOV_TIP
  const char* tdc;  // MOV_TDC
};
// Every voucher kind the export selects; DEG is picked by MOV_TIP only.
const std::array<TipoDoc, 8> Tipos = {{{"REC", "REC"},
                                       {"ODB", "ODB"},
                                       {"CNS", "CNS"},
                                       {"DVC", "DVC"},
                                       {"NCR", "NCR"},
                                       {"CEC", "CEC"},
                                       {"DCE", "DCE"},
                                       {"DEG", "DEG"}}};

// Zero-pads to two digits: 3 gives "03", 12 gives "12", and 100 gives "100".
std::string Dos(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class Generador {
 public:
  Generador(const OpcionesMuestra& o) : o_(o) {
    // For example, 1000 lines give 50 clients, 100 lines give 30 (the floor), and 2,000,000 lines
    // give 50000 (the ceiling).
    clientes_ = std::clamp<std::int64_t>(o.lineas / 20, 30, 50000);
    // The few busy days of the year, so that small ranges find rows.
    for (auto [m, d] : {std::pair{1, 15}, {3, 31}, {6, 30}, {9, 30}, {12, 15}}) dias_.push_back({o.anio, m, d});
    // Today becomes one more busy day, but only when it falls in the sample's year.
    if (o.hoy.anio == o.anio) dias_.push_back(o.hoy);
  }

  // Movimientos must run before Egresos, Recibos and Notas, because it sets comprobantes_, which
  // PorComprobante iterates.
  void Escribe(Destino& d) {
    Zonas(d);
    Subzonas(d);
    Nits(d);
    Agencias(d);
    Movimientos(d);
    Egresos(d);
    Recibos(d);
    Notas(d);
    Facturas(d);
    Infdoc(d);
    d.Termina();
  }

 private:
  const OpcionesMuestra& o_;
  std::int64_t clientes_;
  std::int64_t comprobantes_ = 0;  // set by the movement pass
  std::vector<Fecha> dias_;

  enum Clase : std::uint64_t { kCliente = 1, kComprobante, kFactura };

  // ---- clients: some listed in NIT with blanks after the number; 1 in 10 missing from NIT

  std::string NitCliente(std::int64_t i) const {
    // For example, i = 3 gives "800000021" plus two trailing blanks, since 3 % 17 == 3.
    std::string nit = std::to_string(800000000 + i * 7);
    if (i % 17 == 3) nit += "  ";
    return nit;
  }
  // With 50 clients the draw is 0..54, and indices 50..54 have no NIT row.
  std::int64_t ClienteAlAzar(Azar& a) const { return a.Hasta(clientes_ + clientes_ / 10); }
  bool EnNit(std::int64_t i) const { return i < clientes_; }

  Fecha FechaAlAzar(Azar& a) const {
    // Three times in four the date is a busy day; otherwise it is a uniform day, bounded by
    // DiasDelMes.
    if (a.Por100(75)) return dias_[static_cast<std::size_t>(a.Hasta(static_cast<std::int64_t>(dias_.size())))];
    int mes = static_cast<int>(a.Hasta(12)) + 1;
    return {o_.anio, mes, static_cast<int>(a.Hasta(DiasDelMes(o_.anio, mes))) + 1};
  }

  // Amounts with up to four decimals; a few end in .5 for the rounding rules.
  static Moneda Importe(Azar& a) {
    // The four forms are whole units, two decimals (multiples of 100), any four decimals, and an
    // exact half: k = 3 gives 7 × 5000 = 35000, that is 3,5000.
    switch (a.Hasta(4)) {
      case 0: return Moneda::Entera(a.Hasta(5000000) + 1);
      case 1: return Moneda{(a.Hasta(100000000) + 1) * 100};
      case 2: return Moneda{a.Hasta(10000000000) + 1};
      default: return Moneda{(a.Hasta(1000000) * 2 + 1) * 5000};
    }
  }

  static std::string Agencia(Azar& a) {
    // Seven times in ten the code is A01..A05; the other draws give "N", empty or one blank.
    switch (a.Hasta(10)) {
      case 0: return "N";
      case 1: return "";
      case 2: return " ";
      default: return "A0" + std::to_string(a.Hasta(5) + 1);
    }
  }

  void Zonas(Destino& d) {
    d.Tabla(TablaDe("ZONAS"));
    for (std::size_t z = 0; z < NombresZona.size(); ++z) d.Fila({Dos(static_cast<int>(z + 1)), NombresZona[z]});
  }

  void Subzonas(Destino& d) {
    d.Tabla(TablaDe("SUBZONAS"));
    for (std::size_t s = 0; s < Barrios.size(); ++s) {
      // For example, s = 9 gives zone 2, code "0210" and parent "02". The final "9901" row points
      // to zone "99", which ZONAS lacks.
      int zona = static_cast<int>(s % NombresZona.size()) + 1;
      d.Fila({Dos(zona) + Dos(static_cast<int>(s + 1)), Barrios[s], Dos(zona)});
    }
    d.Fila({"9901", "Sin zona conocida", "99"});
  }

  // Sub-zone s belongs to zone (s % 8) + 1.
  void Nits(Destino& d) {
    d.Tabla(TablaDe("NIT"));
    for (std::int64_t i = 0; i < clientes_; ++i) {
      // The draws come in a fixed order, so adding or moving one changes every later value of that
      // client.
      Azar a = AzarDe(o_.semilla, kCliente, static_cast<std::uint64_t>(i));
      std::int64_t s = a.Hasta(static_cast<std::int64_t>(Barrios.size()));
      int zona = static_cast<int>(s % static_cast<std::int64_t>(NombresZona.size())) + 1;
      std::string nombre = std::string(a.De(Nombres)) + " " + a.De(Apellidos) + " " + a.De(Sociedades);
      // CLI is Null 6% of the time; of the rest, 6% are 0 and all others are 1.
      Valor cli = a.Por100(6) ? Valor(Nulo{}) : a.Por100(6) ? Valor(0) : Valor(1);
      Valor zon = a.Por100(5) ? Valor(Nulo{}) : Valor(Dos(zona));
      Valor sub = a.Por100(8) ? Valor(Nulo{}) : Valor(Dos(zona) + Dos(static_cast<int>(s + 1)));
      d.Fila({NitCliente(i), std::move(nombre), std::move(cli), std::move(zon), std::move(sub)});
    }
  }

  void Agencias(Destino& d) {
    d.Tabla(TablaDe("AGENCIAS"));
    // Every third client gets two rows coded A0(k + i % 4): i = 0 gives A01 and A02, and i = 6
    // gives A03 and A04.
    for (std::int64_t i = 0; i < clientes_; i += 3)
      for (int k = 1; k <= 2; ++k)
        d.Fila({"A0" + std::to_string(k + i % 4), NitCliente(i),
                "Agencia " + std::string(Ciudades[static_cast<std::size_t>((i + k) % 6)])});
    // Client 0 gets an extra agency coded "N".
    d.Fila({"N", NitCliente(0), "No debe buscarse"});
  }

  // ---- vouchers: everything about voucher k comes from its own generator

  struct Comprobante {
    const TipoDoc* tipo;
    std::string cia;
    std::int64_t numero;
    Fecha fecha;
    std::int64_t cliente;
    std::int64_t documento;
    std::string cdc;  // MOV_CDC
    int lineas;
  };

  Comprobante ComprobanteDe(std::int64_t k) const {
    Azar a = AzarDe(o_.semilla, kComprobante, static_cast<std::uint64_t>(k));
    Comprobante c;
    c.tipo = &a.De(Tipos);
    std::int64_t r = a.Hasta(100);
    // The company is "01" for r below 45, "05" below 90, "02" below 95, and "03" otherwise.
    c.cia = r < 45 ? "01" : r < 90 ? "05" : r < 95 ? "02" : "03";
    c.numero = 1000 + k;
    c.fecha = FechaAlAzar(a);
    c.cliente = ClienteAlAzar(a);
    // 4% of vouchers get document 0, which Recibos and Notas then skip.
    c.documento = a.Por100(4) ? 0 : 5000 + k;
    r = a.Hasta(20);
    // cdc is empty for r 0, one blank for 1, "5" for 2, the voucher's own company for 3..11, and
    // for 12..19 "05" when the company is "01", else "01".
    c.cdc = r == 0 ? "" : r == 1 ? " " : r == 2 ? "5" : r < 12 ? c.cia : (c.cia == "01" ? "05" : "01");
    c.lineas = static_cast<int>(a.Hasta(3)) + 2;
    return c;
  }

  void Movimientos(Destino& d) {
    d.Tabla(TablaDe("MOVIMIENTO"));
    std::int64_t escritas = 0;
    std::vector<Valor> fila;
    // Stops once o_.lineas rows are written, even partway through a voucher; comprobantes_ then
    // includes that cut voucher.
    for (std::int64_t k = 0; escritas < o_.lineas; ++k) {
      Comprobante c = ComprobanteDe(k);
      // Line details come from a separate kind, so drawing them never shifts what ComprobanteDe
      // yields for the same k.
      Azar a = AzarDe(o_.semilla, kComprobante + 100, static_cast<std::uint64_t>(k));
      Moneda total = Importe(a);
      std::string nit = NitCliente(c.cliente);
      for (int l = 0; l < c.lineas && escritas < o_.lineas; ++l, ++escritas) {
        bool debito = l == 0;
        // Credits split the total with truncation: a total of 10001 over 3 lines gives two credits
        // of 5000.
        Moneda valor = debito ? total : Moneda{total.diezmilesimas / (c.lineas - 1)};
        Moneda cero{};
        // A few credits are negative, as reversals are in the real books.
        if (!debito && a.Por100(3)) valor.diezmilesimas = -valor.diezmilesimas;
        std::string detalle = std::string(a.De(Conceptos)) + " " + c.tipo->tip + " " + std::to_string(c.numero) +
                              " señor " + a.De(Apellidos);
        if (a.Por100(5))
          detalle += " — observación larga: el cliente solicitó aplicar el pago a las facturas más antiguas "
                     "pendientes de la sucursal de " +
                     std::string(a.De(Ciudades)) + ", según acta número " + std::to_string(a.Hasta(999)) + ".";
        std::int64_t r = a.Hasta(100);
        // MOV_NIT is Null for r below 4, "" for 4..5, "0" for 6..7, and the client's NIT
        // otherwise.
        Valor movNit = r < 4 ? Valor(Nulo{}) : r < 6 ? Valor("") : r < 8 ? Valor("0") : Valor(nit);
        fila = {c.tipo->tip,
                c.numero,
                c.cia,
                c.fecha,
                a.De(Cuentas),
                std::to_string(c.documento),
                std::move(detalle),
                std::move(movNit),
                debito ? valor : cero,
                debito ? cero : valor,
                c.tipo->tdc,
                c.cdc,
                Agencia(a)};
        d.Fila(fila);
      }
      comprobantes_ = k + 1;
    }
  }

  template <class F>
  void PorComprobante(F&& f) {
    for (std::int64_t k = 0; k < comprobantes_; ++k) f(ComprobanteDe(k));
  }

  void Egresos(Destino& d) {
    d.Tabla(TablaDe("EGRESOS"));
    PorComprobante([&](const Comprobante& c) {
      std::string_view t = c.tipo->tip;
      // Only the CEC, DCE and DEG kinds count; numbers that are multiples of 5 get no row, and
      // multiples of 7 get a Null NIT.
      if (t != "CEC" && t != "DCE" && t != "DEG") return;
      if (c.numero % 5 == 0) return;  // some payments have no EGRESOS row
      Valor nit = c.numero % 7 == 0 ? Valor(Nulo{}) : Valor(NitCliente(c.cliente));
      d.Fila({c.tipo->tip, c.numero, c.cia, std::move(nit)});
    });
  }

  // The document company as the export works it out: MOV_CDC unless shorter than 2.
  static std::string CompaniaDoc(const Comprobante& c) {
    // "", " " and "5" are all shorter than 2, so they fall back to the voucher's company.
    return c.cdc.size() < 2 || c.cdc == "  " ? c.cia : c.cdc;
  }

  std::string ClienteDoc(const Comprobante& c) const {
    // For example, number 23 gives "0", number 24 gives "", and any other number gives the
    // client's NIT.
    switch (c.numero % 23) {
      case 0: return "0";
      case 1: return "";
      default: return NitCliente(c.cliente);
    }
  }

  void Recibos(Destino& d) {
    d.Tabla(TablaDe("RECIBOS"));
    PorComprobante([&](const Comprobante& c) {
      // Recibos keeps only REC vouchers with a positive document, skipping numbers that are
      // multiples of 11.
      if (std::string_view(c.tipo->tdc) != "REC" || c.documento <= 0 || c.numero % 11 == 0) return;
      d.Fila({c.documento, "REC", CompaniaDoc(c), ClienteDoc(c)});
    });
  }

  void Notas(Destino& d) {
    d.Tabla(TablaDe("NOTAS"));
    PorComprobante([&](const Comprobante& c) {
      std::string_view t = c.tipo->tdc;
      if ((t != "ODB" && t != "NCR") || c.documento <= 0 || c.numero % 11 == 0) return;
      d.Fila({c.documento, c.tipo->tdc, CompaniaDoc(c), ClienteDoc(c)});
    });
  }

  // ---- invoices: one for every ten movement lines

  struct Factura {
    const char* tipo;
    std::int64_t numero;
    std::string cia;
    Fecha fecha;
    std::string cliente;
    std::string agencia;
    Moneda neto;
  };

  // Never fewer than 12 invoices, even for a handful of lines.
  std::int64_t NumeroFacturas() const { return std::max<std::int64_t>(o_.lineas / 10, 12); }

  Factura FacturaDe(std::int64_t i) const {
    Azar a = AzarDe(o_.semilla, kFactura, static_cast<std::uint64_t>(i));
    Factura f;
    std::int64_t r = a.Hasta(100);
    // The kind is FCR for r below 75, FCO below 90, and FAC otherwise.
    f.tipo = r < 75 ? "FCR" : r < 90 ? "FCO" : "FAC";
    r = a.Hasta(100);
    f.cia = r < 45 ? "01" : r < 90 ? "05" : "02";
    // For example, i = 49 gives number 12345727, eight digits; the others get 1 + i.
    f.numero = i % 50 == 49 ? 12345678 + i : 1 + i;  // a few longer than seven digits
    f.fecha = FechaAlAzar(a);
    f.cliente = NitCliente(ClienteAlAzar(a));
    f.agencia = Agencia(a);
    f.neto = Importe(a);
    if (a.Por100(4)) f.neto.diezmilesimas = -f.neto.diezmilesimas;
    return f;
  }

  void Facturas(Destino& d) {
    d.Tabla(TablaDe("FACTURAS"));
    for (std::int64_t i = 0; i < NumeroFacturas(); ++i) {
      Factura f = FacturaDe(i);
      d.Fila({f.tipo, f.numero, f.cia, f.fecha, f.cliente, f.agencia, f.neto});
    }
  }

  // DOC_DEV 1 marks a returned invoice; a few invoices have no record.
  void Infdoc(Destino& d) {
    d.Tabla(TablaDe("INFDOC"));
    for (std::int64_t i = 0; i < NumeroFacturas(); ++i) {
      // Skips i = 7, 26, 45 and so on; DOC_DEV is 1 when i % 6 == 5.
      if (i % 19 == 7) continue;
      Factura f = FacturaDe(i);
      d.Fila({f.tipo, f.numero, f.cia, i % 6 == 5 ? 1 : 0});
    }
  }
};

}  // namespace

// The Generador keeps a reference to `o`, so `o` must outlive this call.
void GeneraMuestra(const OpcionesMuestra& o, Destino& destino) { Generador(o).Escribe(destino); }

}  // namespace velorina::datos
