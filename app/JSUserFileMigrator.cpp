#include "app/JSUserFileMigrator.h"

#include <QJSEngine>
#include <QJSValue>
#include <QQmlEngine>
#include <QString>

#include <optional>

#include <rapidjson/document.h>

#include "app/JSUserFileMigratorNotificationHandler.h"
#include "velmor/data/JsonText.h"
#include "velmor/logging/Log.h"

namespace velmor {
namespace {

using Result = tidewheel::migration::UserFileMigrator::Result;

constexpr const char* kParse = "(function(json_string) { return JSON.parse(json_string); })";
constexpr const char* kStringify = "(function(migrated_object) { return JSON.stringify(migrated_object); })";

Result Failure(std::string error) { return Result{std::move(error), {}, {}}; }

// "User file migration: <context>: Error at line <n>: <error as text>".
std::string DescribeError(const char* context, const QJSValue& error) {
  const int line = error.property("lineNumber").toInt();
  return "User file migration: " + std::string(context) + ": Error at line " + std::to_string(line) + ": " +
         error.toString().toStdString();
}

// Logs where a text that the script engine refused fails to parse.
void LogJsonFault(const std::string& text) {
  rapidjson::Document document;
  data::ParseJson(document, text);
}

// One migration: its engine, the notes the scripts add, and the chain of scripts.
class Migration {
 public:
  explicit Migration(const char* functionName)
      : functionName_(functionName),
        handler_([this](const std::string& id) { notes_.push_back(qtTrId(id.c_str()).toStdString()); }) {
    // The handler stays this object's: the engine must never collect it.
    QQmlEngine::setObjectOwnership(&handler_, QQmlEngine::CppOwnership);
    engine_.globalObject().setProperty("notification_handler", engine_.newQObject(&handler_));
  }
  Migration(const Migration&) = delete;
  Migration& operator=(const Migration&) = delete;

  Result Run(const std::string& json, const std::vector<std::string>& scripts,
             const std::vector<std::string>& metadata) {
    QJSValue parse = engine_.evaluate(kParse, QString(), 1);
    QJSValue document = parse.call({QString::fromStdString(json)});
    if (document.isError()) {
      LogJsonFault(json);
      return Failure("Syntax error in input JSON");
    }
    if (!document.isObject()) return Failure("Unable to parse input json");
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      const QJSValue metadataValue = ParseMetadata(parse, i < metadata.size() ? metadata[i] : std::string());
      VELMOR_LOG_INFO(Engine) << "Evaluating migration script number: " << i;
      QJSValue function = engine_.evaluate(QString::fromStdString(scripts[i] + " " + functionName_), QString(), 1);
      if (function.isError()) return Failure(DescribeError("Script", function));
      if (!function.isCallable()) return Failure("Function for migration type '" + functionName_ + "' is not callable");
      document = function.call({document, metadataValue});
      if (document.isError()) return Failure(DescribeError("Function call", document));
      if (!document.isObject()) {
        return Failure("Function call for migration type '" + functionName_ + "' did not return an object");
      }
    }
    const QJSValue text = engine_.evaluate(kStringify, QString(), 1).call({document});
    if (text.isError()) return Failure(DescribeError("Function call", text));
    if (!text.isString()) return Failure("Failed to convert migrated data back to a string");
    return Result{{}, text.toString().toUtf8().toStdString(), std::move(notes_)};
  }

 private:
  // The script's metadata argument: undefined without a text, else whatever parsing gives,
  // logged when that is not an object.
  QJSValue ParseMetadata(QJSValue& parse, const std::string& text) {
    if (text.empty()) return QJSValue(QJSValue::UndefinedValue);
    QJSValue value = parse.call({QString::fromStdString(text)});
    if (value.isError()) {
      LogJsonFault(text);
      VELMOR_LOG_ERROR(Application) << "Syntax error in input metadata JSON";
    } else if (!value.isObject()) {
      VELMOR_LOG_ERROR(Application) << "Unable to parse input metadata json";
    }
    return value;
  }

  std::string functionName_;
  std::vector<std::string> notes_;
  QJSEngine engine_;
  // Declared after the engine so that it is destroyed before it.
  JSUserFileMigratorNotificationHandler handler_;
};

Result Migrate(const char* functionName, const std::string& json, const std::vector<std::string>& scripts,
               const std::vector<std::string>& metadata) {
  VELMOR_LOG_INFO(Engine) << "Migrate data with " << scripts.size() << " scripts for type: " << functionName;
  if (scripts.empty()) return Result{{}, json, {}};
  Migration migration(functionName);
  return migration.Run(json, scripts, metadata);
}

}  // namespace

Result JSUserFileMigrator::Upgrade(const std::string& json, const std::vector<std::string>& scripts,
                                   const std::vector<std::string>& metadata) {
  return Migrate("upgrade", json, scripts, metadata);
}

Result JSUserFileMigrator::Downgrade(const std::string& json, const std::vector<std::string>& scripts) {
  return Migrate("downgrade", json, scripts, {});
}

}  // namespace velmor
