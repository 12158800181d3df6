#pragma once
// The steps of start-up that need more than a line of main().
struct AppConfig;
struct AppContext;
class Prompt;
class TDM;

#include <QString>
#include <functional>
#include <optional>

// Shows a failure the user may try again: true for 重试, false for 退出
// (MessageBoxPrompt::retryOrQuit in the program).
using AskRetry = std::function<bool(const QString& message)>;

// Opens the data module with the configuration `readConfig` gives (read
// again on every try, so a corrected Config.ini counts). When the database
// cannot be opened, says which one and why and asks 重试 or 退出. The
// configuration that opened, or nothing when the user chose 退出.
std::optional<AppConfig> openDataModule(TDM& dm, const std::function<AppConfig()>& readConfig,
                                        const AskRetry& askRetry);

// The message of a failed start: the database tried (driver, server,
// database, user; never the password), the reason in our own words and where
// the log is.
QString databaseFailureText(const AppConfig& config, const QString& driverError);

// The reason of a driver's error message, in Chinese.
QString databaseFailureReason(const QString& driverError);

// The login sequence: on an empty user table the administrator is created
// first, then the login window runs modally. True when a user logged in.
bool runLogin(AppContext& ctx);

// The windows' font: the desktop's own, with Simplified Chinese faces behind
// it, so that Chinese never falls back to a Japanese-shaped face.
void installUiFont();
