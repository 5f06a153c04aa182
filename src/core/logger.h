#pragma once
#include <QString>
#include <memory>
#include <string_view>

namespace spdlog { class logger; }

// Configures the logger "InvoiceApp": INFO and above to logs/app.log (appended),
// WARNING and above to standard error. A second call adds no second set of outputs.
std::shared_ptr<spdlog::logger> setup_logger();

// The process-wide logger, set up on first use.
spdlog::logger& app_logger();

void log_info(std::string_view message);
void log_warning(std::string_view message);
void log_error(std::string_view message);
inline void log_info(const char* m) { log_info(std::string_view(m)); }
inline void log_warning(const char* m) { log_warning(std::string_view(m)); }
inline void log_error(const char* m) { log_error(std::string_view(m)); }
inline void log_info(const QString& m) { log_info(m.toStdString()); }
inline void log_warning(const QString& m) { log_warning(m.toStdString()); }
inline void log_error(const QString& m) { log_error(m.toStdString()); }

// Drops the process-wide logger's outputs so the next use sets it up afresh
// (for a new app-data folder in tests).
void reset_logger();

// One progress line on standard output.
void print_line(std::string_view line);
