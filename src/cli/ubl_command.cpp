#include "cli/ubl_command.h"

#include "cli/quiet_progress.h"
#include "core/clock.h"
#include "core/regular_file.h"

#include "einvoice/einvoice_file.h"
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

struct UblArguments {
    QString record;
    QString profile;
    QString output;
};

void print_error(const QString& text) { std::fprintf(stderr, "tillory ubl: %s\n", text.toLocal8Bit().constData()); }

const char* const kUsage = "usage: tillory ubl RECORD.json [--profile en16931|xrechnung|sef] [-o OUT.xml]";

std::optional<UblArguments> parse(const QStringList& args)
{
    UblArguments parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& word = args[i];
        const bool takes_value = word == QLatin1String("--profile") || word == QLatin1String("-o");
        if (takes_value && i + 1 >= args.size())
            return std::nullopt;
        if (word == QLatin1String("--profile"))
            parsed.profile = args[++i];
        else if (word == QLatin1String("-o"))
            parsed.output = args[++i];
        else if (word.startsWith('-') || !parsed.record.isEmpty())
            return std::nullopt;
        else
            parsed.record = word;
    }
    if (parsed.record.isEmpty())
        return std::nullopt;
    return parsed;
}

} // namespace

int run_ubl_command(const QStringList& args)
{
    const std::optional<UblArguments> parsed = parse(args);
    if (!parsed) {
        print_error(QString::fromLatin1(kUsage));
        return 2;
    }
    StoredInvoice stored;
    if (const Status read = read_stored_invoice(parsed->record, stored); !read) {
        print_error(parsed->record + ": " + QString::fromStdString(read.error));
        return 1;
    }
    const QuietProgress quiet;
    Config& settings = config();
    // What is missing is said in the interface's language.
    set_language(settings.language());
    const Invoice invoice
        = stored_document(stored, Clock::today(), settings.currency(), settings.invoice_format());
    // The parties as saved with the document; for a record saved without them,
    // the company block and the client of clients.json beside it, as now.
    const Party seller = printed_seller(invoice, settings.get_company_info());
    const QString clients = QFileInfo(parsed->record).dir().filePath(QStringLiteral("clients.json"));
    const Party buyer = printed_buyer(invoice, buyer_from_register(clients, invoice.client, invoice.swift));
    const QString profile = parsed->profile.isEmpty() ? chosen_einvoice_profile() : parsed->profile;
    const QString output = parsed->output.isEmpty() ? einvoice_beside(parsed->record, invoice.number) : parsed->output;
    // The record is what the e-invoice is made from: never written over, by any of its names.
    if (regular_file::same_file(parsed->record, output)) {
        print_error("the e-invoice would replace the record itself: " + output);
        return 1;
    }
    QStringList missing;
    const Status written = write_einvoice(invoice, seller, buyer, profile, output, &missing);
    if (!written) {
        if (missing.isEmpty())
            print_error(output + ": " + QString::fromStdString(written.error));
        for (const QString& gap : missing)
            print_error(gap);
        return 1;
    }
    std::printf("%s\n", output.toLocal8Bit().constData());
    return 0;
}
