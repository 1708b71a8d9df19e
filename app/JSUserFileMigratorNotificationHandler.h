#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace velmor {

// The object migration scripts see as the global "notification_handler": each note they add
// is handed to the callable as a UTF-8 message id. Lives for one migration, on the thread that
// runs it, and goes before the script engine that exposes it.
class JSUserFileMigratorNotificationHandler : public QObject {
  Q_OBJECT

 public:
  explicit JSUserFileMigratorNotificationHandler(std::function<void(const std::string&)> addNote);

  // For the scripts: asks for the translated text of the id to be shown once the migration
  // has completed.
  Q_INVOKABLE void AddMigrationCompleteNotification(const QString& message_id);

 private:
  std::function<void(const std::string&)> addNote_;
};

}  // namespace velmor
