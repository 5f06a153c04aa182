/*
 * Sends log lines to a file and to standard error through one spdlog logger registered under
 * kLoggerName. The log functions go through app_logger, which runs setup_logger on first use and
 * keeps the result in instance. reset_logger clears both the outputs and that kept pointer, so the
 * next line logged runs the set-up again and fits new outputs to the same registered logger.
 * print_line goes round the logger, straight to standard output.
 */
#include "core/logger.h"
#include "core/paths.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <iostream>

namespace {

constexpr const char* kLoggerName = "InvoiceApp";

// Debian's compiled spdlog ignores SPDLOG_LEVEL_NAMES, so the level name is a flag of our own.
class LevelNameFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override
    {
        const std::string_view name = level_name(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog copies a pattern formatter by cloning its custom flags, so each copy gets a flag
    // object of its own.
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelNameFlag>(); }

private:
    static std::string_view level_name(spdlog::level::level_enum level)
    {
        switch (level) {
        case spdlog::level::trace: return "TRACE";
        case spdlog::level::debug: return "DEBUG";
        case spdlog::level::info: return "INFO";
        case spdlog::level::warn: return "WARNING";
        case spdlog::level::err: return "ERROR";
        case spdlog::level::critical: return "CRITICAL";
        default: return "NOTSET";
        }
    }
};

std::unique_ptr<spdlog::formatter> line_layout()
{
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag is added before set_pattern, which compiles the pattern and must already know '*'.
    // A line then ends like "InvoiceApp - WARNING - text".
    formatter->add_flag<LevelNameFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S - %n - %* - %v");
    return formatter;
}

std::shared_ptr<spdlog::logger>& instance()
{
    static std::shared_ptr<spdlog::logger> logger;
    return logger;
}

} // namespace

std::shared_ptr<spdlog::logger> setup_logger()
{
    bool dirs_ok = true;
    const QString log_file = ensure_app_dirs(&dirs_ok) + "/logs/app.log";

    // A logger registered earlier is taken up again; registering a second one under the same name
    // would throw.
    auto logger = spdlog::get(kLoggerName);
    if (!logger) {
        logger = std::make_shared<spdlog::logger>(kLoggerName);
        spdlog::register_logger(logger);
    }
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::info); // a crash must not take the last lines with it

    std::vector<spdlog::sink_ptr> sinks;
    try {
        auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(log_file.toStdString(), false);
        file->set_level(spdlog::level::info);
        file->set_formatter(line_layout());
        sinks.push_back(file);
    } catch (const spdlog::spdlog_ex& e) {
        static bool said = false; // once per process, however often the set-up runs
        // Written with fprintf because a logger without outputs could not pass the message on.
        if (!said && logger->sinks().empty())
            std::fprintf(stderr, "Tillory: cannot open the log file %s (%s); running without it\n",
                         log_file.toLocal8Bit().constData(), e.what());
        said = true;
    }
    auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    // The logger itself lets INFO through, so this sink's own level is what keeps such lines off
    // standard error.
    console->set_level(spdlog::level::warn);
    console->set_formatter(line_layout());
    sinks.push_back(console);

    // Outputs go only to a logger that has none; on a repeated set-up the ones just built are
    // dropped, and no line is written twice.
    if (logger->sinks().empty())
        logger->sinks() = std::move(sinks);
    return logger;
}

spdlog::logger& app_logger()
{
    auto& logger = instance();
    if (!logger)
        logger = setup_logger();
    return *logger;
}

// The message is an argument to "{}", not the format itself, so braces in it are printed as they
// stand.
void log_info(std::string_view message) { app_logger().info("{}", message); }
void log_warning(std::string_view message) { app_logger().warn("{}", message); }
void log_error(std::string_view message) { app_logger().error("{}", message); }

void reset_logger()
{
    // The registered logger outlives the reset, so its sinks must be emptied here; otherwise
    // setup_logger would find them and keep the old log file.
    if (auto logger = spdlog::get(kLoggerName))
        logger->sinks().clear();
    instance().reset();
}

void print_line(std::string_view line)
{
    // Flushed at once, so a progress line also shows without delay when the output is a pipe or a
    // file.
    std::cout << line << '\n' << std::flush;
}
