// The command-line exporter's argument reader on any argument list: it never
// throws, never crashes, and what it accepts is a complete, consistent order.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Propiedad.h"
#include "cli/Argumentos.h"

using namespace velorina::cli;

namespace {

// Arguments mostly from the real vocabulary, so the reader gets deep.
std::vector<std::string> Lista(FuzzedDataProvider& in) {
  static const char* const kPalabras[] = {"comprobantes", "creditos", "--desde", "--hasta", "--tipo",
                                          "--salida", "--zona", "--subzona", "--reemplazar", "--resumen", "--ini",
                                          "--help", "historial", "--revision", "01-01-2024", "31-12-2024",
                                          "4", "-1", "", "--",
                                          "--tipo=2", "/tmp/salida.txt", "-"};
  std::vector<std::string> args;
  int n = in.ConsumeIntegralInRange<int>(0, 14);
  for (int k = 0; k < n; ++k) {
    if (in.ConsumeBool())
      args.push_back(kPalabras[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPalabras) - 1)]);
    else
      args.push_back(in.ConsumeRandomLengthString(32));
  }
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<std::string> args = Lista(in);
  Lectura l;
  try {
    l = LeeArgumentos(args);
  } catch (...) {
    EXIGE(!"LeeArgumentos lanzó una excepción");
  }
  if (!l.Valida() || l.argumentos.ayuda) return 0;
  // The settings order has no dates or output; the program checks it.
  if (l.argumentos.orden == Orden::Conexion) return 0;
  // The history order takes nothing.
  if (l.argumentos.orden == Orden::Historial) {
    EXIGE(args.size() == 1);
    return 0;
  }
  const Argumentos& a = l.argumentos;
  EXIGE(a.orden == Orden::Comprobantes || a.orden == Orden::Creditos);
  EXIGE(a.tipo >= 0 && a.tipo <= 4);
  EXIGE(!a.salida.empty() && !a.desde.empty() && !a.hasta.empty());
  // Every value accepted was one of the arguments, untouched.
  auto esArgumento = [&](const std::string& v) {
    for (const std::string& s : args)
      if (s == v || (s.size() > v.size() && s.compare(s.size() - v.size(), v.size(), v) == 0)) return true;
    return false;
  };
  EXIGE(esArgumento(a.salida) && esArgumento(a.desde) && esArgumento(a.hasta));
  if (a.zona) EXIGE(esArgumento(*a.zona));
  if (a.subzona) EXIGE(esArgumento(*a.subzona));
  if (a.ini) EXIGE(esArgumento(*a.ini));
  if (a.revision) EXIGE(a.orden == Orden::Comprobantes && esArgumento(*a.revision) && *a.revision != a.salida);

  // The same order written out plainly reads back the same.
  std::vector<std::string> llano = {a.orden == Orden::Comprobantes ? "comprobantes" : "creditos",
                                    "--desde", a.desde, "--hasta", a.hasta, "--salida", a.salida};
  if (a.orden == Orden::Comprobantes) llano.insert(llano.end(), {"--tipo", std::to_string(a.tipo)});
  if (a.zona) llano.insert(llano.end(), {"--zona", *a.zona});
  if (a.subzona) llano.insert(llano.end(), {"--subzona", *a.subzona});
  if (a.ini) llano.insert(llano.end(), {"--ini", *a.ini});
  if (a.revision) llano.insert(llano.end(), {"--revision", *a.revision});
  if (a.reemplazar) llano.push_back("--reemplazar");
  if (a.resumen) llano.push_back("--resumen");
  Lectura otra = LeeArgumentos(llano);
  EXIGE(otra.Valida() && !otra.argumentos.ayuda);
  const Argumentos& b = otra.argumentos;
  EXIGE(b.orden == a.orden && b.desde == a.desde && b.hasta == a.hasta && b.tipo == a.tipo &&
        b.salida == a.salida && b.zona == a.zona && b.subzona == a.subzona && b.ini == a.ini &&
        b.reemplazar == a.reemplazar && b.resumen == a.resumen && b.revision == a.revision);
  return 0;
}
