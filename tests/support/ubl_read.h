#pragma once
// Reading an e-invoice back in tests: its values by path, and the verdict of
// the validation kit beside the project (../shared/einvoice/validate).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The kit's folder, or empty when it or xmllint is not there.
QString einvoice_kit();

// The kit's verdict on a file: whether it ran and found no fatal fault, and what it printed.
struct KitVerdict {
    bool valid = false;
    QString output;
};
// Several files in one run (one start of the kit's tools for them all); with
// `xrechnung`, also by XRechnung's rules where the kit has them installed.
KitVerdict validate_einvoice(const QString& kit, const QStringList& paths, bool xrechnung = false);
// The same with the kit's own options ("--peppol", "--xrechnung").
KitVerdict validate_einvoice_with(const QString& kit, const QStringList& paths, const QStringList& options);
inline KitVerdict validate_einvoice(const QString& kit, const QString& path, bool xrechnung = false)
{
    return validate_einvoice(kit, QStringList{path}, xrechnung);
}

// Every element of a UBL document with its path below the root
// ("cac:TaxTotal/cac:TaxSubtotal/cbc:TaxAmount"), its text and its attributes.
class UblRead {
public:
    explicit UblRead(const QByteArray& xml);
    QString root() const { return root_name; }
    QStringList values(const QString& path) const;
    QString value(const QString& path) const; // the first, or empty
    QString attribute(const QString& path, const QString& name) const;
    bool ok() const { return well_formed; }

private:
    struct Element {
        QString path, text;
        QStringList attributes; // name=value
    };
    QVector<Element> elements;
    QString root_name;
    bool well_formed = false;
};
