#include "app/InstallTranslator.h"

#include <QCoreApplication>
#include <QTranslator>

#include "velmor/logging/Log.h"

namespace velmor::tidewheel {
namespace {

bool LoadAndInstall(QTranslator& translator, const QString& file, const QString& directory) {
  if (!translator.load(file, directory)) return false;
  QCoreApplication::installTranslator(&translator);
  return true;
}

}  // namespace

void InstallTranslator(QTranslator& translator, const QString& prefix, const QString& directory,
                       const QLocale& systemLocale) {
  if (LoadAndInstall(translator, prefix + systemLocale.name(), directory)) return;
  const QLocale fallback(QLocale::English, QLocale::AnyCountry);
  VELMOR_LOG_WARNING(View) << "Failed to initialize translations for " << systemLocale.name().toStdString()
                           << ", falling back to " << fallback.name().toStdString();
  if (LoadAndInstall(translator, prefix + fallback.name(), directory)) return;
  VELMOR_LOG_ERROR(View) << "Failed to initialize fall back translations for " << fallback.name().toStdString();
}

}  // namespace velmor::tidewheel
