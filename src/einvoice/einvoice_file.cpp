#include "einvoice/einvoice_file.h"

#include "core/atomic_file.h"
#include "einvoice/einvoice_check.h"
#include "einvoice/ubl_writer.h"
#include "invoice/invoice_files.h"
#include "locale/simple_translator.h"

QString einvoice_file_name(const QString& number)
{
    return QStringLiteral("invoice_") + invoice_file_stem(number) + QStringLiteral(".xml");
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
    if (missing)
        *missing = gaps;
    if (!gaps.isEmpty())
        return Status::failure(gaps.join('\n').toStdString());
    const QByteArray xml = ubl_document(invoice, seller, buyer, *chosen);
    return atomic_file::replace(path, std::string_view(xml.constData(), size_t(xml.size())));
}
