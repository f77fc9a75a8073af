#include "Idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velorina {

QTranslator* InstalaEspanol(QCoreApplication& app) {
  auto* traductor = new QTranslator(&app);
  // qtbase holds the widgets' texts; the language file of one country would
  // be tried first, then plain Spanish.
  if (!traductor->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(traductor)) {
    delete traductor;
    return nullptr;
  }
  return traductor;
}

}  // namespace velorina
