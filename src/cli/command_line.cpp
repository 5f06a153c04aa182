/*
 * Decides from the arguments whether the process answers at once, runs a command without a window,
 * or goes on to open the window. run_command_line comes first: an exit code from it ends the
 * program, and an empty result hands over to the window. window_record then reads the same
 * arguments again to find the record to open, relying on the checks already made. Both drop Qt's
 * own options through one shared filter, so they agree on what is left. One table of commands
 * feeds both the dispatch and the help text.
 */
#include "cli/command_line.h"

#include "cli/commands.h"
#include "cli/report_command.h"
#include "cli/ubl_command.h"
#include "cli/verify_command.h"
#include "core/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// The name is matched exactly, case included, and run's result becomes the exit code. A purpose
// may span lines, but its later lines must carry their own six-space indent, since usage() indents
// just the first.
struct Command {
    const char* name;
    const char* synopsis;
    const char* purpose;
    int (*run)(const QStringList& args);
};

// One row per command.
const Command commands[] = {
    {"pdf", "pdf RECORD.json [--facturx [en16931|xrechnung]] [-o OUT.pdf]",
     "Print a saved invoice record as PDF in its own format, language, currency and kind,\n"
     "      with its parties as saved; OUT.pdf defaults to the record's name with .pdf. With\n"
     "      --facturx, an issued document as Factur-X / ZUGFeRD (PDF/A-3b, its CII inside).",
     run_pdf_command},
    {"ubl", "ubl RECORD.json [--profile en16931|xrechnung|sef|peppol] [-o OUT.xml]",
     "Write a saved invoice, advance invoice or credit note as an e-invoice (UBL 2.1) in the\n"
     "      profile given, else the Settings' one; OUT.xml defaults to invoice_<number>.xml beside it.",
     run_ubl_command},
    {"cii", "cii RECORD.json [--profile en16931|xrechnung] [-o OUT.xml]",
     "Write the same as a UN/CEFACT Cross Industry Invoice (D16B), the XML of Factur-X and\n"
     "      ZUGFeRD; OUT.xml defaults to invoice_<number>.cii.xml beside it.",
     run_cii_command},
    {"verify", "verify [FOLDER]",
     "Check the seals of every series of issued records in FOLDER (the current folder by\n"
     "      default); exit 1 naming each record that no longer fits its seal or is missing.",
     run_verify_command},
    {"report", "report --from DATE --to DATE [--csv] [-o OUT]",
     "The period's report of the saved documents here: per currency the documents of each kind,\n"
     "      net, VAT per rate, gross, paid, still owed, revenue per client, open items by age;\n"
     "      a PDF in the Settings' language, or CSV for a spreadsheet.",
     run_report_command},
};

// Qt's own options of a windowed program (a session manager restarts it with
// -session): they still start the window.
bool is_window_option(const QString& arg)
{
    // An option added here that is followed by a value must also go into takes_value, or its value
    // would be counted as a record or an unknown argument.
    static const QStringList options{"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-display",
                                     "-geometry", "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-reverse",
                                     "-session", "-style", "-stylesheet", "-widgetcount", "-nograb", "-dograb", "-sync"};
    return options.contains(arg) || arg.startsWith(QLatin1String("-style=")) || arg.startsWith(QLatin1String("-stylesheet="));
}

// The window options followed by a value of their own.
bool takes_value(const QString& option)
{
    // The joined forms, such as -style=fusion, are left out because they carry their value
    // themselves; listing them would swallow the argument after them.
    static const QStringList options{"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-display",
                                     "-geometry", "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-session",
                                     "-style", "-stylesheet"};
    return options.contains(option);
}

// The arguments that are neither Qt's window options nor their values.
QStringList plain_arguments(int argc, char* argv[])
{
    QStringList plain;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        // For "-style fusion a.json" the index steps over "fusion" and the list holds a.json
        // alone. A value option at the very end just moves the index past argc and the loop stops.
        if (is_window_option(arg))
            i += takes_value(arg) ? 1 : 0;
        else
            plain << arg;
    }
    return plain;
}

// A saved record to open: a file, or a name a record has (a file manager
// passes files; a mistyped name is told rather than taken for a command).
bool names_a_record(const QString& arg)
{
    // An existing file counts whatever its extension, while a .json name counts even when nothing
    // is there, so that the caller can report a missing record instead of an unknown command.
    return !arg.startsWith('-') && (QFileInfo(arg).isFile() || arg.endsWith(QLatin1String(".json"), Qt::CaseInsensitive));
}

QString usage()
{
    QString text = QStringLiteral("Usage: tillory [COMMAND [ARGUMENTS] | RECORD.json]\n"
                                  "With no command, opens the window; given a saved record, opens it there,\n"
                                  "with the record's folder as the data folder.\n\nCommands:\n");
    // Both texts go into a single arg() call, so a percent sign followed by a digit in a synopsis
    // could not be taken for the second placeholder.
    for (const Command& command : commands)
        text += QStringLiteral("  %1\n      %2\n").arg(QLatin1String(command.synopsis), QString::fromUtf8(command.purpose));
    text += QStringLiteral("\nOptions:\n  -h, --help     show this help\n  -v, --version  show the version\n");
    return text;
}

} // namespace

std::optional<int> run_command_line(int argc, char* argv[])
{
    if (argc < 2)
        return std::nullopt;
    const QString first = QFile::decodeName(argv[1]);
    // With a Qt option in front, no command is looked for: "-style fusion pdf" goes to the window
    // checks below, where "pdf" is refused unless a file of that name exists.
    if (!is_window_option(first)) {
        if (first == QLatin1String("-h") || first == QLatin1String("--help")) {
            std::fputs(usage().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
            std::fputs("Tillory " TILLORY_VERSION "\n", stdout);
            return 0;
        }
        // Commands are tried before records, so a file named "report" in the current folder has to
        // be given as ./report to be opened.
        for (const Command& command : commands) {
            if (first != QLatin1String(command.name))
                continue;
            // The command gets everything after its name unfiltered, Qt's options included, and
            // judges it itself.
            QStringList args;
            for (int i = 2; i < argc; ++i)
                args << QFile::decodeName(argv[i]);
            // Ctrl+C during an export leaves no half-written temporary beside its file.
            atomic_file::remove_temporaries_on_signals();
            return command.run(args);
        }
        if (!names_a_record(first)) {
            std::fprintf(stderr, "tillory: unknown command \"%s\"\n\n%s", argv[1], usage().toLocal8Bit().constData());
            return 2;
        }
    }
    // The window: Qt's own options and at most one record.
    const QStringList plain = plain_arguments(argc, argv);
    if (plain.isEmpty())
        return std::nullopt;
    // Two records end here, and so does anything beside a record, such as "a.json --help". That is
    // misuse, exit 2, while a well-formed name with no file behind it gives 1 below.
    if (plain.size() > 1 || !names_a_record(plain.first())) {
        std::fprintf(stderr, "tillory: the window opens one saved record at a time\n\n%s",
                     usage().toLocal8Bit().constData());
        return 2;
    }
    if (!QFileInfo(plain.first()).isFile()) {
        std::fprintf(stderr, "tillory: no such record: %s\n", plain.first().toLocal8Bit().constData());
        return 1;
    }
    // The record itself is not handed back; the caller gets it from window_record.
    return std::nullopt;
}

QString window_record(int argc, char* argv[])
{
    const QStringList plain = plain_arguments(argc, argv);
    // A relative name is resolved against the current folder at the time of the call, so call this
    // before the working folder changes.
    return plain.size() == 1 ? QFileInfo(plain.first()).absoluteFilePath() : QString();
}
