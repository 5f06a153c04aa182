/*
 * Makes a report of the saved invoices for a period and writes it as PDF or CSV. The words are
 * parsed into ReportArguments first, so help and misuse end the command before the application or
 * the settings are touched. Then the current folder's invoices are visited, a PeriodReport is
 * computed from them, and it goes to the CSV or the PDF writer with the texts of the Settings'
 * language. Results leave through C stdio, which the silencing of std::cout does not reach.
 */
#include "cli/report_command.h"

#include "cli/headless_app.h"
#include "cli/quiet_progress.h"
#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/logger.h"
#include "invoice/saved_invoices.h"
#include "locale/i18n.h"
#include "reports/period_report.h"
#include "reports/report_csv.h"
#include "reports/report_page.h"
#include "settings/config.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <optional>

namespace {

const char report_usage[]
    = "Usage: tillory report --from DATE --to DATE [--csv] [-o OUT]\n"
      "       [--separator comma|semicolon|tab] [--decimal point|comma]\n"
      "The report of the saved documents in the current folder dated from DATE to DATE\n"
      "(yyyy-mm-dd, both included), per currency: the documents of each kind, net, VAT per\n"
      "rate and ground of 0 %, gross, paid, still owed, revenue per client, open items by age.\n"
      "A PDF in the Settings' language (OUT defaults to report_<from>_<to>.pdf), or with --csv\n"
      "CSV (UTF-8, RFC 4180; on standard output unless -o names a file), its separator and\n"
      "decimal mark those of a spreadsheet in that language unless given.\n";

int fail(const QString& text)
{
    // The text goes in as an argument, not as the format, so a percent sign in a file name is
    // printed as it stands.
    std::fprintf(stderr, "tillory report: %s\n", text.toLocal8Bit().constData());
    return 1;
}

int misused(const QString& reason)
{
    std::fprintf(stderr, "tillory report: %s\n", reason.toLocal8Bit().constData());
    std::fputs(report_usage, stderr);
    return 2;
}

// What parse found. A null date is one not given, which parse refuses at its end; an empty
// separator or decimal mark leaves the choice to csv_style, by language.
struct ReportArguments {
    QDate from, to;
    bool csv = false;
    QString output, separator, decimal;
};

// An exit code when the words end the command, nullopt when it should go on. Words are taken in
// order: a repeated option keeps its last value, and help counts only if no bad word stands before
// it.
std::optional<int> parse(const QStringList& args, ReportArguments& a)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(report_usage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--csv")) {
            a.csv = true;
            continue;
        }
        const bool valued = arg == QLatin1String("--from") || arg == QLatin1String("--to") || arg == QLatin1String("-o")
                            || arg == QLatin1String("--output") || arg == QLatin1String("--separator")
                            || arg == QLatin1String("--decimal");
        if (!valued)
            return misused("unknown argument " + arg);
        if (i + 1 >= args.size())
            return misused(arg + " needs a value");
        // The next word is the value whatever it looks like: "-o --csv" names a file "--csv", and
        // "--from --to" fails as a date.
        const QString value = args[++i];
        if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
            const QDate day = QDate::fromString(value, Qt::ISODate);
            // The length check refuses a date with more after it, such as 2024-01-31T10:00, even
            // where Qt would read the day from its start.
            if (!day.isValid() || value.size() != 10)
                return misused("not a date (yyyy-mm-dd): " + value);
            (arg == QLatin1String("--from") ? a.from : a.to) = day;
        } else if (arg == QLatin1String("--separator")) {
            if (value != QLatin1String("comma") && value != QLatin1String("semicolon") && value != QLatin1String("tab"))
                return misused("unknown separator " + value);
            a.separator = value;
        } else if (arg == QLatin1String("--decimal")) {
            if (value != QLatin1String("point") && value != QLatin1String("comma"))
                return misused("unknown decimal mark " + value);
            a.decimal = value;
        } else {
            a.output = value;
        }
    }
    if (!a.from.isValid() || !a.to.isValid())
        return misused("which period? --from and --to are both needed");
    // Equal dates pass: they make a period of one day.
    if (a.to < a.from)
        return misused("the period ends before it begins");
    return std::nullopt;
}

} // namespace

int run_report_command(const QStringList& args)
{
    ReportArguments a;
    if (const std::optional<int> done = parse(args, a))
        return *done;
    const auto app = command_app();
    // Must live until the command returns, as its destructor gives std::cout its buffer back.
    QuietProgress quiet;
    app_logger();
    Config& settings = config();
    const QString language = settings.language();
    const auto texts = i18n().texts_of(language.toStdString());
    PeriodReport report;
    visit_saved_invoices(QDir::currentPath(), [&](const std::vector<SavedInvoice>& saved) {
        report = period_report(saved, a.from, a.to, Clock::today());
    });
    if (a.csv) {
        const QByteArray csv = report_csv(report, texts, csv_style(language, a.separator, a.decimal));
        if (a.output.isEmpty()) {
            // Written by length, byte for byte, and no file name follows, so that a redirected
            // output holds nothing but the CSV.
            std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
            return 0;
        }
        // For a regular file the bytes go to a temporary that is then renamed, so a failed write
        // leaves an earlier report as it was.
        if (Status saved = atomic_file::replace(a.output, std::string_view(csv.constData(), size_t(csv.size()))); !saved)
            return fail("cannot write " + a.output + ": " + QString::fromStdString(saved.error));
    } else {
        // From 2024-01-01 to 2024-03-31 gives report_2024-01-01_2024-03-31.pdf in the current
        // folder. It is stored back in the arguments because the last line prints the name from
        // there.
        if (a.output.isEmpty())
            a.output = QStringLiteral("report_%1_%2.pdf").arg(a.from.toString(Qt::ISODate), a.to.toString(Qt::ISODate));
        const QString seller = QString::fromStdString(json::string_member(settings.get_company_info(), "name"));
        if (Status made = write_report_pdf(report, seller, a.output, texts, language); !made)
            return fail(QString::fromStdString(made.error));
    }
    std::fprintf(stdout, "%s\n", a.output.toLocal8Bit().constData());
    return 0;
}
