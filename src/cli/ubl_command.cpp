/*
 * Writes one saved document as an e-invoice, in UBL or CII, through a single path that both
 * commands share. The words are parsed, the record is read and refused if it does not read as it
 * was saved, and only then are the settings loaded to settle the document, its parties, the
 * profile and the output name. write_einvoice does the writing and reports what the profile lacks.
 * Standard output gets the written file's name or the help; complaints go to standard error.
 */
#include "cli/ubl_command.h"

#include "cli/quiet_progress.h"
#include "core/clock.h"
#include "core/regular_file.h"

#include "einvoice/einvoice_file.h"
#include "einvoice/einvoice_profile.h"
#include "invoice/document_parties.h"
#include "invoice/invoice_files.h"
#include "locale/simple_translator.h"
#include "settings/config.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

// What the words said. The syntax is set by the caller before parsing; an empty record, profile or
// output means that none was given.
struct UblArguments {
    EinvoiceSyntax syntax = EinvoiceSyntax::Ubl;
    QString record;
    QString profile;
    QString output;
    // The command's own word, used as the prefix of its error messages.
    const char* name() const { return syntax == EinvoiceSyntax::Cii ? "cii" : "ubl"; }
};

const char ubl_usage[]
    = "Usage: tillory ubl RECORD.json [--profile en16931|xrechnung|sef|peppol] [-o OUT.xml]\n"
      "Writes a saved issued document (invoice, advance invoice, credit note) as a UBL 2.1\n"
      "e-invoice in the profile named, else the one chosen in Settings. OUT.xml defaults to\n"
      "invoice_<number>.xml beside the record. What the profile needs and the document lacks\n"
      "is listed on standard error, and nothing is written.\n";
const char cii_usage[]
    = "Usage: tillory cii RECORD.json [--profile en16931|xrechnung] [-o OUT.xml]\n"
      "Writes a saved issued document (invoice, advance invoice, credit note) as a UN/CEFACT\n"
      "Cross Industry Invoice (D16B) in the profile named, else EN 16931 (XRechnung when\n"
      "Settings chose it). OUT.xml defaults to invoice_<number>.cii.xml beside the record.\n"
      "What the profile needs and the document lacks is listed on standard error, and\n"
      "nothing is written.\n";

void print_error(const UblArguments& a, const QString& text)
{
    std::fprintf(stderr, "tillory %s: %s\n", a.name(), text.toLocal8Bit().constData());
}

int misused(const UblArguments& a, const QString& reason)
{
    print_error(a, reason);
    std::fputs(a.syntax == EinvoiceSyntax::Cii ? cii_usage : ubl_usage, stderr);
    return 2;
}

// The profiles a syntax is written in.
bool known_profile(EinvoiceSyntax syntax, const QString& name)
{
    const std::optional<EinvoiceProfile> profile = profile_named(name);
    if (!profile)
        return false;
    // UBL takes whatever profile_named knows, CII only two of them: "sef" is therefore refused for
    // cii even though the ubl command offers it.
    return syntax == EinvoiceSyntax::Ubl || *profile == EinvoiceProfile::En16931 || *profile == EinvoiceProfile::XRechnung;
}

// Fills `parsed`; an exit code when the arguments end the command (help, misuse).
std::optional<int> parse(const QStringList& args, UblArguments& parsed)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& word = args[i];
        if (word == QLatin1String("-h") || word == QLatin1String("--help")) {
            std::fputs(parsed.syntax == EinvoiceSyntax::Cii ? cii_usage : ubl_usage, stdout);
            return 0;
        }
        const bool takes_value = word == QLatin1String("--profile") || word == QLatin1String("-o");
        // Checked before either option steps to the next word, so that args[++i] below stays
        // within the list.
        if (takes_value && i + 1 >= args.size())
            return misused(parsed, word + " needs a value");
        if (word == QLatin1String("--profile")) {
            parsed.profile = args[++i];
            if (!known_profile(parsed.syntax, parsed.profile))
                return misused(parsed, "unknown profile " + parsed.profile);
        } else if (word == QLatin1String("-o")) {
            parsed.output = args[++i];
        } else if (word.startsWith('-') && word.size() > 1) {
            // A lone "-" does not come here, being one character long: it is taken as the record's
            // name.
            return misused(parsed, "unknown option " + word);
        } else if (!parsed.record.isEmpty()) {
            // A second record is refused, unlike a repeated --profile or -o, where the last one
            // counts.
            return misused(parsed, "one record at a time");
        } else {
            parsed.record = word;
        }
    }
    if (parsed.record.isEmpty())
        return misused(parsed, "which record?");
    return std::nullopt;
}

} // namespace

// Returns 0 once the file is written or help was asked for, 1 when the document cannot be read or
// written, 2 for misuse.
int run_einvoice_command(const QStringList& args, EinvoiceSyntax syntax)
{
    UblArguments arguments;
    // Set before parse, which picks the usage text, the message prefix and the allowed profiles by
    // it.
    arguments.syntax = syntax;
    if (const std::optional<int> done = parse(args, arguments))
        return *done;
    StoredInvoice stored;
    if (const Status read = read_stored_invoice(arguments.record, stored); !read) {
        print_error(arguments, arguments.record + ": " + QString::fromStdString(read.error));
        return 1;
    }
    // An e-invoice says what the record says: never one written from a guess.
    if (!stored.changes.isEmpty()) {
        print_error(arguments, arguments.record + ": does not read as it was saved; no e-invoice is written from it:");
        for (const QString& change : change_texts(stored.changes))
            print_error(arguments, arguments.record + ": " + change);
        return 1;
    }
    // Stands before config(), so that progress lines printed while the services load do not mix
    // with the file name on standard output. Errors go through stderr and are still seen.
    const QuietProgress quiet;
    Config& settings = config();
    // What is missing is said in the interface's language.
    set_language(settings.language());
    const Invoice invoice
        = stored_document(stored, Clock::today(), settings.currency(), settings.invoice_format());
    // The parties as saved with the document; for a record saved without them,
    // the company block and the client of clients.json beside it, as now.
    const Party seller = printed_seller(invoice, settings.get_company_info());
    // Looked for in the record's folder, not the current one: for 2024/invoice_7.json it is
    // 2024/clients.json.
    const QString clients = QFileInfo(arguments.record).dir().filePath(QStringLiteral("clients.json"));
    const Party buyer = printed_buyer(invoice, buyer_from_register(clients, invoice.client, invoice.swift));
    // CII takes the Settings' profile where it is one of its own, else EN 16931.
    QString profile = arguments.profile.isEmpty() ? chosen_einvoice_profile() : arguments.profile;
    // A profile given with --profile has already passed this test in parse, so the fallback only
    // ever replaces the one from Settings, for instance "peppol" when CII is written.
    if (!known_profile(syntax, profile))
        profile = profile_name(EinvoiceProfile::En16931);
    const QString beside = einvoice_beside(arguments.record, invoice.number);
    // An explicit -o wins. Otherwise CII swaps the last four characters, ".xml", for its own
    // ending: invoice_7.xml becomes invoice_7.cii.xml, so the two syntaxes of one record do not
    // overwrite each other. This relies on einvoice_beside giving a name that ends in ".xml".
    const QString output = !arguments.output.isEmpty()   ? arguments.output
                           : syntax == EinvoiceSyntax::Ubl ? beside
                                                           : beside.chopped(4) + QStringLiteral(".cii.xml");
    // The record is what the e-invoice is made from: never written over, by any of its names.
    if (regular_file::same_file(arguments.record, output)) {
        print_error(arguments, "the e-invoice would replace the record itself: " + output);
        return 1;
    }
    // Tells two failures apart: with entries in it, the document lacks something and each gap gets
    // its own line; left empty, the status's own error is printed with the output's name.
    QStringList missing;
    const Status written = write_einvoice(invoice, seller, buyer, profile, output, &missing, syntax);
    if (!written) {
        if (missing.isEmpty())
            print_error(arguments, output + ": " + QString::fromStdString(written.error));
        for (const QString& gap : missing)
            print_error(arguments, gap);
        return 1;
    }
    std::printf("%s\n", output.toLocal8Bit().constData());
    return 0;
}

// Both commands differ in the syntax alone; defaults, checks and exit codes follow from it.
int run_ubl_command(const QStringList& args) { return run_einvoice_command(args, EinvoiceSyntax::Ubl); }

int run_cii_command(const QStringList& args) { return run_einvoice_command(args, EinvoiceSyntax::Cii); }
