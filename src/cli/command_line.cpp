#include "cli/command_line.h"

#include "cli/commands.h"
#include "cli/ubl_command.h"
#include "core/atomic_file.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

struct Command {
    const char* name;
    const char* synopsis;
    const char* purpose;
    int (*run)(const QStringList& args);
};

// One row per command.
const Command commands[] = {
    {"pdf", "pdf RECORD.json [-o OUT.pdf]",
     "Print a saved invoice record as PDF in its own format, language, currency and kind,\n"
     "      with its parties as saved; OUT.pdf defaults to the record's name with .pdf.",
     run_pdf_command},
    {"ubl", "ubl RECORD.json [--profile en16931|xrechnung|sef] [-o OUT.xml]",
     "Write a saved invoice, advance invoice or credit note as an e-invoice (UBL 2.1) in the\n"
     "      profile given, else the Settings' one; OUT.xml defaults to invoice_<number>.xml beside it.",
     run_ubl_command},
};

// Qt's own options of a windowed program (a session manager restarts it with
// -session): they still start the window.
bool is_window_option(const QString& arg)
{
    static const QStringList options{"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-display",
                                     "-geometry", "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-reverse",
                                     "-session", "-style", "-stylesheet", "-widgetcount", "-nograb", "-dograb", "-sync"};
    return options.contains(arg) || arg.startsWith(QLatin1String("-style=")) || arg.startsWith(QLatin1String("-stylesheet="));
}

QString usage()
{
    QString text = QStringLiteral("Usage: tillory [COMMAND [ARGUMENTS]]\n"
                                  "With no command, opens the window.\n\nCommands:\n");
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
    if (is_window_option(first))
        return std::nullopt;
    if (first == QLatin1String("-h") || first == QLatin1String("--help")) {
        std::fputs(usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        std::fputs("Tillory " TILLORY_VERSION "\n", stdout);
        return 0;
    }
    for (const Command& command : commands) {
        if (first != QLatin1String(command.name))
            continue;
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QFile::decodeName(argv[i]);
        // Ctrl+C during an export leaves no half-written temporary beside its file.
        atomic_file::remove_temporaries_on_signals();
        return command.run(args);
    }
    std::fprintf(stderr, "tillory: unknown command \"%s\"\n\n%s", argv[1], usage().toLocal8Bit().constData());
    return 2;
}
