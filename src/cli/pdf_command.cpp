// tillory pdf RECORD.json [-o OUT.pdf]: a saved record printed as it was
// issued, without the window.
#include "cli/commands.h"
#include "cli/quiet_progress.h"
#include "core/clock.h"

#include "cli/headless_app.h"
#include "core/logger.h"
#include "core/regular_file.h"
#include "delivery/hybrid_pdf.h"
#include "invoice/document_parties.h"
#include "invoice/invoice_files.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "page/invoice_page.h"
#include "settings/config.h"

#include <QDate>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <streambuf>

namespace {

const char pdf_usage[] = "Usage: tillory pdf RECORD.json [--facturx [en16931|xrechnung]] [-o OUT.pdf]\n"
                         "Prints a saved invoice record as PDF: in the record's format, language, currency\n"
                         "and kind, with its seller and buyer as saved. What the record lacks comes from the\n"
                         "settings (and the buyer from clients.json beside the record). OUT.pdf defaults to\n"
                         "the record's name with .pdf, beside it. With --facturx, an issued document is\n"
                         "written as Factur-X / ZUGFeRD: a PDF/A-3b with its e-invoice (CII, EN 16931 or\n"
                         "XRechnung) inside; what that e-invoice needs and the document lacks is listed on\n"
                         "standard error, and nothing is written.\n";

// Standard output carries the path of the finished PDF, while notes and errors go to standard
// error, so a script can read the path without filtering.
void say(std::FILE* to, const QString& text) { std::fputs((text + '\n').toLocal8Bit().constData(), to); }

int fail(const QString& reason)
{
    say(stderr, "tillory pdf: " + reason);
    return 1;
}

int misused(const QString& reason)
{
    say(stderr, "tillory pdf: " + reason);
    std::fputs(pdf_usage, stderr);
    return 2;
}

// Once parse returns nothing, record and output are both non-empty.
struct Arguments {
    QString record;
    QString output;
    QString facturx; // the level asked for; empty: a plain PDF
};

// Fills `parsed`; an exit code when the arguments end the command (help, misuse).
std::optional<int> parse(const QStringList& args, Arguments& parsed)
{
    // Options and record may come in any order, and a repeated option overrides the earlier one.
    // Arguments are judged left to right, so the first help request or mistake ends the parse.
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(pdf_usage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--facturx")) {
            parsed.facturx = QStringLiteral("en16931");
            // The level is optional, so the next argument is consumed just when it is one of the
            // two known names. In "--facturx r.json" the level stays en16931 and r.json is still
            // read as the record.
            if (i + 1 < args.size() && (args[i + 1] == QLatin1String("en16931") || args[i + 1] == QLatin1String("xrechnung")))
                parsed.facturx = args[++i];
        } else if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (i + 1 >= args.size())
                return misused(arg + " needs a file name");
            parsed.output = args[++i];
        } else if (arg.startsWith(QLatin1String("--output="))) {
            // Nine is the length of "--output=". With nothing after it, the output stays empty and
            // the default below applies.
            parsed.output = arg.mid(9);
        } else if (arg.startsWith('-') && arg.size() > 1) {
            return misused("unknown option " + arg);
        } else if (!parsed.record.isEmpty()) {
            return misused("one record at a time");
        } else {
            parsed.record = arg;
        }
    }
    if (parsed.record.isEmpty())
        return misused("which record?");
    if (parsed.output.isEmpty()) {
        const QFileInfo record(parsed.record);
        // Just the last extension is dropped: out/inv.1.json gives out/inv.1.pdf. For a bare
        // r.json the path is ".", and cleanPath turns ./r.pdf into r.pdf.
        parsed.output = QDir::cleanPath(record.path() + '/' + record.completeBaseName() + ".pdf");
    }
    return std::nullopt;
}

} // namespace

int run_pdf_command(const QStringList& args)
{
    Arguments arguments;
    if (const std::optional<int> done = parse(args, arguments))
        return *done;
    const QString& path = arguments.record;
    // Checked before anything is read or written, since a mistaken "-o r.json" would otherwise
    // cost the user the saved record.
    if (regular_file::same_file(path, arguments.output))
        return fail("the PDF would replace the record itself: " + arguments.output);

    StoredInvoice stored;
    if (!QFileInfo(path).isFile())
        return fail("no such record: " + path);
    if (Status read = read_stored_invoice(path, stored); !read)
        return fail("cannot read " + path + ": " + QString::fromStdString(read.error));
    if (!holds_invoice_record(stored))
        return fail(path + " is not an invoice record");
    // Changes made while reading are reported but do not stop the printing or alter the exit code.
    for (const ReadChange& change : stored.changes)
        say(stderr, "tillory pdf: " + path + ": " + change_text(change));

    // The application must exist before the logger, settings and pages that follow, and being
    // declared first it is destroyed after the other locals. The refusals above return without
    // creating it.
    const auto app = command_app();
    QuietProgress quiet;
    app_logger();
    Config& settings = config();
    // Today's date and the settings' currency and format are passed along for what the record
    // itself lacks.
    Invoice invoice = stored_document(stored, Clock::today(), settings.currency(), settings.invoice_format());
    stored = StoredInvoice(); // its lines are the invoice's now: not held twice while the pages are made
    const QString language = invoice_page::document_language(invoice, settings.language());
    const Party seller = printed_seller(invoice, settings.get_company_info());
    std::string register_error;
    // The register is looked up beside the record, not in the current folder: for a/r.json it is
    // a/clients.json.
    const QString clients = QFileInfo(path).dir().filePath(QStringLiteral("clients.json"));
    invoice.buyer =
        printed_buyer(invoice, buyer_from_register(clients, invoice.client, invoice.swift, &register_error));
    // A register that cannot be used is a warning; the buyer is then printed from what could be
    // gathered.
    if (!register_error.empty())
        say(stderr, "tillory pdf: " + clients + ": " + QString::fromStdString(register_error));

    // The page texts follow the document's language, which may differ from the interface language
    // set below for messages.
    const auto texts = page_texts(language.toStdString());
    if (!arguments.facturx.isEmpty()) {
        // What the e-invoice inside is said in the interface's language.
        set_language(settings.language());
        QStringList missing;
        const Status made = write_hybrid_pdf(invoice, seller, invoice.buyer, arguments.output, texts, language,
                                             arguments.facturx, &missing);
        for (const QString& gap : missing)
            say(stderr, "tillory pdf: " + gap);
        // When gaps were listed they already explain the failure, so just the exit code is
        // returned; with none listed, the error text is the sole explanation and has to be
        // printed.
        if (!made)
            return missing.isEmpty() ? fail(QString::fromStdString(made.error)) : 1;
        log_info("Factur-X PDF printed from the command line: " + arguments.output);
        say(stdout, arguments.output);
        return 0;
    }
    const Status made = invoice_page::build(invoice, seller, arguments.output, texts, language);
    if (!made)
        return fail(QString::fromStdString(made.error));
    log_info("PDF printed from the command line: " + arguments.output);
    // Printed after the build has succeeded, so a path on standard output means the PDF was
    // written.
    say(stdout, arguments.output);
    return 0;
}
