/*
 * Checks the seals of the issued records in one folder and reports the outcome as text and exit
 * code. The records are read from their files into one list, sorted by date and handed whole to
 * check_seals. Unreadable records and seal faults go to standard error, the summary and the
 * unsealed records to standard output.
 */
#include "cli/verify_command.h"

#include "invoice/read_changes.h"
#include "invoice/record_seal.h"
#include "invoice/saved_invoices.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

void say(std::FILE* to, const QString& text) { std::fputs((text + '\n').toLocal8Bit().constData(), to); }

// The folder's saved records, newest first as the list shows them, each read now.
std::vector<SavedInvoice> read_folder(const QString& folder)
{
    std::vector<SavedInvoice> saved;
    // The order by name matters beyond this loop: the stable sort below keeps it among records of
    // the same date, so the result does not depend on how the system lists the folder.
    const QStringList names = QDir(folder).entryList({QStringLiteral("invoice_*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (std::optional<SavedInvoice> read = read_saved_invoice(folder, name))
            saved.push_back(std::move(*read));
    // The series' tips are found newest first, as in the window.
    std::stable_sort(saved.begin(), saved.end(), [](const SavedInvoice& a, const SavedInvoice& b) {
        return a.invoice_date > b.invoice_date;
    });
    return saved;
}

} // namespace

int run_verify_command(const QStringList& args)
{
    if (args.size() == 1 && (args[0] == QLatin1String("-h") || args[0] == QLatin1String("--help"))) {
        say(stdout, QStringLiteral("Usage: tillory verify [FOLDER]\nChecks the seals of every series of issued "
                                   "records in FOLDER (the current folder by default)."));
        return 0;
    }
    // A word that begins with "-" is taken for an unknown option; a folder so named can be given
    // as ./-name.
    if (args.size() > 1 || (!args.isEmpty() && args[0].startsWith('-'))) {
        say(stderr, QStringLiteral("tillory verify: usage: tillory verify [FOLDER]"));
        return 2;
    }
    const QString folder = args.isEmpty() ? QDir::currentPath() : args[0];
    if (!QFileInfo(folder).isDir()) {
        say(stderr, "tillory verify: no such folder: " + folder);
        return 1;
    }
    const std::vector<SavedInvoice> saved = read_folder(folder);
    const SealCheck check = check_seals(saved);
    for (const SavedInvoice& s : saved)
        if (!s.readable)
            say(stderr, "tillory verify: " + s.file_name + ": cannot be read: " + s.problem);
    // A fault carries a key and arguments like a read change, so change_text words both.
    for (const SealFault& fault : check.faults)
        say(stderr, "tillory verify: " + change_text(ReadChange{fault.key, fault.args}));
    say(stdout, QStringLiteral("%1 sealed records checked: %2").arg(check.sealed).arg(
                    check.faults.empty() ? QStringLiteral("every series holds")
                                         : QStringLiteral("%1 broken").arg(check.faults.size())));
    if (!check.unsealed.isEmpty())
        say(stdout, QStringLiteral("%1 unsealed, saved before seals: %2")
                        .arg(check.unsealed.size())
                        .arg(check.unsealed.join(QStringLiteral(", "))));
    const bool unreadable = std::any_of(saved.begin(), saved.end(), [](const SavedInvoice& s) { return !s.readable; });
    // An unreadable record fails the check even when no seal is broken, while unsealed records are
    // only listed and leave the code at 0.
    return check.faults.empty() && !unreadable ? 0 : 1;
}
