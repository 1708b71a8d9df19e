#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

namespace velmor::tidewheel {

// Loads `prefix` + the locale's name (for example "tidewheel_de_DE") from `directory` with Qt's
// default search delimiters and suffix into the translator and installs it in the application.
// When that file is missing, logs a WARNING on View and tries English (en_US) instead; when that
// is missing too, logs an ERROR on View and leaves the texts untranslated. The translator stays
// the caller's and must outlive its installation. Main thread, with the application object alive.
void InstallTranslator(QTranslator& translator, const QString& prefix, const QString& directory,
                       const QLocale& systemLocale = QLocale::system());

}  // namespace velmor::tidewheel
