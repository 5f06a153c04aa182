/*
 * Turns an issued document into e-invoice XML and saves it, and reads the settings that pick its
 * format. The settings functions ask config() on every call, so a changed choice counts at once.
 * einvoice_xml is the gate: the profile name must suit the syntax, then einvoice_gaps must find
 * nothing, and only then does a writer run. write_einvoice goes through that gate before it
 * touches the disk.
 */
#include "einvoice/einvoice_file.h"

#include "core/atomic_file.h"
#include "einvoice/cii_writer.h"
#include "einvoice/einvoice_check.h"
#include "einvoice/einvoice_profile.h"
#include "einvoice/ubl_writer.h"
#include "invoice/invoice_files.h"
#include "locale/simple_translator.h"
#include "settings/config.h"

#include <QDir>
#include <QFileInfo>

QString einvoice_file_name(const QString& number)
{
    return QStringLiteral("invoice_") + invoice_file_stem(number) + QStringLiteral(".xml");
}

QString einvoice_beside(const QString& pdf_path, const QString& number)
{
    return QFileInfo(pdf_path).dir().filePath(einvoice_file_name(number));
}

const QStringList& einvoice_formats()
{
    static const QStringList formats = profile_names() + QStringList{QStringLiteral("facturx")};
    return formats;
}

QString chosen_einvoice_format()
{
    const QString stored = config().get_qstring("einvoice_profile").trimmed().toLower();
    // A stored " XRechnung " is read as "xrechnung"; a value outside einvoice_formats falls back
    // to "en16931".
    return einvoice_formats().contains(stored) ? stored : profile_name(EinvoiceProfile::En16931);
}

QString chosen_einvoice_profile()
{
    const QString format = chosen_einvoice_format();
    // "facturx" is a format but no profile, so profile_named finds nothing and "en16931" is given.
    return profile_named(format) ? format : profile_name(EinvoiceProfile::En16931);
}

bool facturx_chosen() { return chosen_einvoice_format() == QLatin1String("facturx"); }

bool einvoice_beside_pdf()
{
    const json::Value& beside = config().get("einvoice_beside_pdf");
    return beside.IsBool() && beside.GetBool();
}

std::optional<QByteArray> einvoice_xml(const Invoice& invoice, const Party& seller, const Party& buyer,
    const QString& profile, EinvoiceSyntax syntax, QStringList* missing)
{
    const std::optional<EinvoiceProfile> named = profile_named(profile);
    // CII is written in the EN 16931 and XRechnung profiles.
    const bool written_in_syntax = named
        && (syntax != EinvoiceSyntax::Cii || *named == EinvoiceProfile::En16931 || *named == EinvoiceProfile::XRechnung);
    // `named` is tested first, so it is dereferenced only when set. "sef" with CII is refused here
    // just like a name nobody knows.
    if (!written_in_syntax) {
        if (missing)
            *missing = QStringList{fill(translator().tr(QStringLiteral("einvoice.unknown_profile")), {profile})};
        return std::nullopt;
    }
    const EinvoiceProfile chosen = *named;
    const QStringList gaps = gap_texts(einvoice_gaps(invoice, seller, buyer, chosen));
    // Assigned on success too, so a list the caller reuses ends up empty.
    if (missing)
        *missing = gaps;
    if (!gaps.isEmpty())
        return std::nullopt;
    return syntax == EinvoiceSyntax::Cii ? cii_document(invoice, seller, buyer, chosen)
                                         : ubl_document(invoice, seller, buyer, chosen);
}

Status write_einvoice(const Invoice& invoice, const Party& seller, const Party& buyer, const QString& profile,
    const QString& path, QStringList* missing, EinvoiceSyntax syntax)
{
    // A list of its own, because the failure text needs the gaps even when the caller passes no
    // `missing`.
    QStringList gaps;
    const std::optional<QByteArray> xml = einvoice_xml(invoice, seller, buyer, profile, syntax, &gaps);
    if (missing)
        *missing = gaps;
    if (!xml)
        return Status::failure(gaps.join('\n').toStdString());
    return atomic_file::replace(path, std::string_view(xml->constData(), size_t(xml->size())));
}
