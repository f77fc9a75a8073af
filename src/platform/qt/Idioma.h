// Qt's own texts (file dialogs, the text fields' menus, standard buttons) in
// Spanish, as the system the program replaces shows them.
#pragma once

class QCoreApplication;
class QTranslator;

namespace velorina {

// Installs Qt's Spanish translations from the system's Qt translations
// folder. The translator belongs to `app`; none when they are not installed
// (our own boxes carry their Spanish captions anyway).
QTranslator* InstalaEspanol(QCoreApplication& app);

}  // namespace velorina
