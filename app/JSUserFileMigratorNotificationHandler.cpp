#include "app/JSUserFileMigratorNotificationHandler.h"

#include <utility>

namespace velmor {

JSUserFileMigratorNotificationHandler::JSUserFileMigratorNotificationHandler(
    std::function<void(const std::string&)> addNote)
    : addNote_(std::move(addNote)) {}

void JSUserFileMigratorNotificationHandler::AddMigrationCompleteNotification(const QString& message_id) {
  addNote_(message_id.toUtf8().toStdString());
}

}  // namespace velmor
