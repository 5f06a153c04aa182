/*
 * Names, places and writes e-invoice files, and reads the two settings that steer them.
 * write_einvoice resolves the profile name, collects what the document lacks and builds the XML
 * only when that list is empty. The same list, joined by line breaks, is the failure text.
 */
#include "einvoice/einvoice_file.h"

#include "core/atomic_file.h"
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

QString chosen_einvoice_profile()
{
    const QString stored = config().get_qstring("einvoice_profile");
    // A known name goes back trimmed and lower-cased, so " SEF " is returned as "sef".
    return profile_named(stored) ? stored.trimmed().toLower() : profile_name(EinvoiceProfile::En16931);
}

bool einvoice_beside_pdf()
{
    const json::Value& beside = config().get("einvoice_beside_pdf");
    return beside.IsBool() && beside.GetBool();
}

Status write_einvoice(const Invoice& invoice, const Party& seller, const Party& buyer, const QString& profile,
    const QString& path, QStringList* missing)
{
    QStringList gaps;
    const std::optional<EinvoiceProfile> chosen = profile_named(profile);
    if (!chosen)
        gaps << fill(translator().tr(QStringLiteral("einvoice.unknown_profile")), {profile});
    else
        gaps = gap_texts(einvoice_gaps(invoice, seller, buyer, *chosen));
    // Set on success too, so a list left from an earlier call is emptied.
    if (missing)
        *missing = gaps;
    if (!gaps.isEmpty())
        return Status::failure(gaps.join('\n').toStdString());
    // An unknown profile has put an entry in gaps and returned above, so chosen holds a value
    // here.
    const QByteArray xml = ubl_document(invoice, seller, buyer, *chosen);
    return atomic_file::replace(path, std::string_view(xml.constData(), size_t(xml.size())));
}
