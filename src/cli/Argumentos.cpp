/*
 * Parses the velorina-export command line into the Argumentos held by a Lectura, and reports
 * problems as text in r.error rather than as exceptions. The first argument picks the order. A
 * first pass looks only for --help, skipping each option's value, and a second pass applies each
 * option given as --name=value or as --name value. Connection options and export options go
 * through separate helpers, and final checks require the dates and the output path. Uso and
 * ErrorDeUso build the text shown to the user.
 */
#include "Argumentos.h"

#include <string_view>

#include "platform/Sistema.h"

namespace velorina::cli {

namespace {

// Option names with a value, by order; the rest are switches.
bool LlevaValor(Orden orden, std::string_view nombre) {
  // --tipo and --ini take a value in every order, but --tipo means the connection kind for
  // conexion and the voucher kind for the exports.
  if (nombre == "--tipo" || nombre == "--ini") return true;
  if (orden == Orden::Conexion)
    return nombre == "--ubicacion" || nombre == "--servidor" || nombre == "--base" || nombre == "--usuario";
  // Every order other than Conexion gets the export options, Historial included; for Historial
  // this only serves the first pass's value skipping.
  return nombre == "--desde" || nombre == "--hasta" || nombre == "--salida" || nombre == "--zona" ||
         nombre == "--subzona" || nombre == "--revision";
}

// A password on the command line would stay in the shell's history and in
// the process list: these names are refused with a word on where it goes.
bool EsClave(std::string_view nombre) {
  return nombre == "--clave" || nombre == "--contrasena" || nombre == "--contraseña" || nombre == "--password" ||
         nombre == "--pwd";
}

bool EsAyuda(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// "0".."4" only: the positions of the kind list.
bool LeeTipo(const std::string& texto, int& tipo) {
  // Exactly one digit: "04" and "" both fail, and tipo is left untouched on failure.
  if (texto.size() != 1 || texto[0] < '0' || texto[0] > '4') return false;
  tipo = texto[0] - '0';
  return true;
}

std::string AplicaConexion(Argumentos& a, std::string_view nombre, const std::string& valor) {
  if (nombre == "--tipo") {
    std::string t;
    // Lower-casing is ASCII only, so "JET" and "Sql" are accepted while the error quotes the value
    // as typed.
    for (char c : valor) t += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (t != "jet" && t != "sql") return "tipo de conexión no válido: '" + valor + "' (jet o sql)";
    a.tipoConexion = t;
  } else if (nombre == "--ubicacion") a.ubicacion = valor;
  else if (nombre == "--servidor") a.servidor = valor;
  else if (nombre == "--base") a.base = valor;
  else if (nombre == "--usuario") a.usuario = valor;
  else if (nombre == "--ini") a.ini = valor;
  // An empty string means the option was applied.
  return {};
}

// The options of the other type are refused rather than dropped.
std::string ChecaConexion(const Argumentos& a) {
  // Checked only when --tipo was given: without it neither --servidor nor --ubicacion is refused.
  if (!a.tipoConexion) return {};
  if (*a.tipoConexion == "jet" && a.servidor) return "--servidor es solo para --tipo sql (use --ubicacion)";
  if (*a.tipoConexion == "sql" && a.ubicacion) return "--ubicacion es solo para --tipo jet (use --servidor)";
  return {};
}

std::string Aplica(Argumentos& a, std::string_view nombre, const std::string& valor) {
  // Conexion is handled apart, so --tipo there never reaches LeeTipo.
  if (a.orden == Orden::Conexion) return AplicaConexion(a, nombre, valor);
  if (nombre == "--desde") a.desde = valor;
  else if (nombre == "--hasta") a.hasta = valor;
  else if (nombre == "--salida") a.salida = valor;
  else if (nombre == "--zona") a.zona = valor;
  else if (nombre == "--subzona") a.subzona = valor;
  else if (nombre == "--ini") a.ini = valor;
  else if (nombre == "--revision") {
    // --revision and --tipo are refused for creditos rather than ignored.
    if (a.orden == Orden::Creditos) return "la opción --revision es solo de comprobantes";
    if (valor.empty()) return "falta la ruta de --revision";
    a.revision = valor;
  } else if (nombre == "--tipo") {
    if (a.orden == Orden::Creditos) return "la opción --tipo es solo de comprobantes";
    if (!LeeTipo(valor, a.tipo)) return "tipo de comprobante no válido: '" + valor + "' (0 a 4)";
  }
  return {};
}

}  // namespace

Lectura LeeArgumentos(const std::vector<std::string>& args) {
  Lectura r;
  Argumentos& a = r.argumentos;
  // Help as the very first argument wins even before the order is read.
  if (!args.empty() && EsAyuda(args[0])) {
    a.ayuda = true;
    return r;
  }
  if (args.empty()) {
    r.error = "falta la orden (comprobantes, creditos, conexion o historial)";
    return r;
  }
  if (args[0] == "comprobantes") a.orden = Orden::Comprobantes;
  else if (args[0] == "creditos") a.orden = Orden::Creditos;
  else if (args[0] == "conexion") a.orden = Orden::Conexion;
  else if (args[0] == "historial") a.orden = Orden::Historial;
  else {
    r.error = "orden desconocida: '" + args[0] + "'";
    return r;
  }
  // --help in the place of an option wins over anything else on the line.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (EsAyuda(args[i])) {
      // The whole Argumentos is reset, the order included, leaving only ayuda set.
      a = Argumentos{};
      a.ayuda = true;
      return r;
    }
    // A value is skipped, so "--salida --help" names a file called --help instead of asking for
    // help.
    if (LlevaValor(a.orden, args[i])) ++i;
  }
  if (a.orden == Orden::Historial) {
    // Historial takes no arguments: any extra one is an error, with its own message for --ini in
    // either form.
    if (args.size() > 1) {
      const std::string_view arg = args[1];
      r.error = arg == "--ini" || arg.rfind("--ini=", 0) == 0
                    ? "historial no usa --ini: el historial está en la carpeta de datos del usuario"
                    : "historial no lleva opciones: '" + args[1] + "'";
    }
    return r;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string nombre(arg), valor;
    bool conIgual = false;
    // The = split applies only to arguments starting with --; "-x=1" stays whole and is then
    // reported as unknown.
    if (auto igual = arg.find('='); arg.rfind("--", 0) == 0 && igual != std::string_view::npos) {
      nombre = std::string(arg.substr(0, igual));
      valor = std::string(arg.substr(igual + 1));
      conIgual = true;
    }
    // A switch written with =, as "--reemplazar=1", falls through and is reported as unknown;
    // conexion has no switches.
    if ((nombre == "--reemplazar" || nombre == "--resumen") && !conIgual && a.orden != Orden::Conexion) {
      (nombre == "--reemplazar" ? a.reemplazar : a.resumen) = true;
      continue;
    }
    // Tested before the unknown-option check so a password name gets the standard-input message;
    // in the export orders it is just unknown.
    if (a.orden == Orden::Conexion && EsClave(nombre)) {
      r.error = "la contraseña no se da en la línea de órdenes: se lee de la entrada estándar";
      return r;
    }
    if (!LlevaValor(a.orden, nombre)) {
      r.error = "opción desconocida: '" + std::string(arg) + "'";
      return r;
    }
    if (!conIgual) {
      if (i + 1 >= args.size()) {
        r.error = "falta el valor de " + nombre;
        return r;
      }
      // The next argument is taken whatever it looks like, even when it starts with --.
      valor = args[++i];
    }
    // A repeated option overwrites the earlier value.
    if (std::string e = Aplica(a, nombre, valor); !e.empty()) {
      r.error = e;
      return r;
    }
  }
  if (a.orden == Orden::Conexion) {
    // Conexion needs no dates or output; only the cross-type check applies.
    r.error = ChecaConexion(a);
    return r;
  }
  // Checked in this order, and only the first failure is reported.
  if (a.desde.empty()) r.error = "falta --desde";
  else if (a.hasta.empty()) r.error = "falta --hasta";
  else if (a.salida.empty()) r.error = "falta --salida";
  else if (a.revision && *a.revision == "-" && a.salida == "-")
    r.error = "--revision y --salida no pueden ir las dos a la salida estándar";
  else if (a.revision && *a.revision == a.salida) r.error = "--revision no puede ser la ruta de --salida";
  return r;
}

std::string Uso() {
  // The history and ini locations and the interruption wording come from sistema constants, not
  // from this text.
  return "Uso:\n"
         "  velorina-export comprobantes --desde DD-MM-AAAA --hasta DD-MM-AAAA [--tipo N] --salida RUTA\n"
         "                               [--zona COD] [--subzona COD] [--reemplazar] [--resumen]\n"
         "                               [--revision RUTA] [--ini RUTA]\n"
         "  velorina-export creditos     --desde DD-MM-AAAA --hasta DD-MM-AAAA --salida RUTA\n"
         "                               [--zona COD] [--subzona COD] [--reemplazar] [--resumen]\n"
         "                               [--ini RUTA]\n"
         "  velorina-export conexion     --tipo jet --ubicacion DIR [--base NOMBRE] [--ini RUTA]\n"
         "  velorina-export conexion     --tipo sql --servidor NOMBRE --usuario NOMBRE [--base NOMBRE]\n"
         "                               [--ini RUTA]\n"
         "  velorina-export historial\n"
         "  velorina-export --help\n"
         "  velorina-export --version\n"
         "\n"
         "Órdenes:\n"
         "  comprobantes   escribe el Archivo de Contabilidad (movimientos contables)\n"
         "  creditos       escribe el Archivo de Créditos (facturas a crédito)\n"
         "  conexion       guarda la conexión en movi.ini, como \"Opciones de Conexión\"\n"
         "  historial      lista las exportaciones hechas, una por línea; el historial está en\n"
         "                 " + std::string(sistema::kAyudaHistorial) + " (--ini no lo cambia)\n"
         "\n"
         "Opciones:\n"
         "  --desde FECHA    primer día, DD-MM-AAAA\n"
         "  --hasta FECHA    último día, DD-MM-AAAA\n"
         "  --tipo N         tipo de comprobante: 0 Recibos de caja, 1 Consignaciones, 2 Egresos,\n"
         "                   3 Transferencias, 4 Todos (por defecto 4)\n"
         "  --salida RUTA    ruta completa del archivo a escribir; - es la salida estándar\n"
         "  --zona COD       solo los clientes de la zona COD (un código de ZONAS)\n"
         "  --subzona COD    solo los clientes de la sub-zona COD (un código de SUBZONAS)\n"
         "  --reemplazar     reemplaza el archivo si ya existe\n"
         "  --resumen        escribe el resumen de la exportación en la salida de errores\n"
         "                   (en una terminal se escribe siempre)\n"
         "  --revision RUTA  (comprobantes) escribe en RUTA, como CSV, los comprobantes que no\n"
         "                   cuadran en el archivo y las líneas con débito y crédito o con un\n"
         "                   importe cortado a 13 dígitos; - es la salida estándar\n"
         "  --ini RUTA       archivo de conexión (por defecto movi.ini junto al programa si\n"
         "                   existe, si no " + std::string(sistema::kAyudaIniUsuario) + ")\n"
         "  --help           muestra esta ayuda\n"
         "\n"
         "Opciones de conexión:\n"
         "  --tipo jet|sql      archivos de Access en un directorio, o un servidor SQL\n"
         "  --ubicacion DIR     directorio de datos (jet)\n"
         "  --servidor NOMBRE   nombre del servidor (sql)\n"
         "  --usuario NOMBRE    usuario del servidor (sql)\n"
         "  --base NOMBRE       nombre de la base (por defecto dbcon, o dbconAA.mdb para jet)\n"
         "  La contraseña se lee de la entrada estándar (en una terminal se pide sin eco),\n"
         "  nunca de la línea de órdenes.\n"
         "\n"
         "El archivo se escribe en un temporal oculto de la misma carpeta (.NOMBRE.XXXXXX.parcial)\n"
         "que lo reemplaza solo al terminar: un error, " + sistema::kAyudaInterrupciones + " dejan el archivo\n"
         "anterior como estaba.\n"
         "\n"
         "Estado de salida: 0 correcto, 1 error durante la exportación, 2 uso, conexión, fechas o\n"
         "zonas incorrectas, 3 el archivo existe y no se pidió --reemplazar; " + sistema::kAyudaEstadoInterrumpido +
         "\n";
}

std::string ErrorDeUso(const std::string& problema) {
  // The problem is given without a final period; this adds the program name, the period and the
  // pointer to --help.
  return "velorina-export: " + problema + ". Use --help para ver el uso.";
}

}  // namespace velorina::cli
