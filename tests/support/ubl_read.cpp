/*
 * Runs the e-invoice validation kit as a separate process, and flattens a UBL document for lookup
 * by path. The folder found by einvoice_kit is what the validating functions take; an empty one
 * means there is nothing to run. UblRead parses the document once, in its constructor, into a list
 * in document order, and the lookups only search that list, so a repeated path gives its values in
 * the order written.
 */
#include "ubl_read.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

QString einvoice_kit()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        return {};
    // The environment comes first and so overrides the folders near the project; an unset variable
    // gives an empty entry, which the loop skips.
    QStringList candidates{qEnvironmentVariable("EINVOICE_KIT")};
#ifdef TILLORY_PROJECT_DIR
    // The project's root, or a work tree one folder further down.
    candidates << QStringLiteral(TILLORY_PROJECT_DIR "/../shared/einvoice")
               << QStringLiteral(TILLORY_PROJECT_DIR "/../../shared/einvoice");
#endif
    for (const QString& folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder + QStringLiteral("/validate")).isFile())
            return QDir(folder).absolutePath();
    return {};
}

KitVerdict validate_einvoice(const QString& kit, const QStringList& paths, bool xrechnung)
{
    return validate_einvoice_with(kit, paths, xrechnung ? QStringList{QStringLiteral("--xrechnung")} : QStringList{});
}

KitVerdict validate_einvoice_with(const QString& kit, const QStringList& paths, const QStringList& kit_options)
{
    QStringList options = QStringList{QStringLiteral("--quiet")} + kit_options;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("python3"), QStringList{kit + QStringLiteral("/validate")} + options + paths);
    // Also false when python3 cannot be started, so that case returns the same text as two minutes
    // without an end.
    if (!process.waitForFinished(120000))
        return {false, QStringLiteral("validate did not finish")};
    const QString output = QString::fromUtf8(process.readAll());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

UblRead::UblRead(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    QStringList stack;
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString ns = reader.namespaceUri().toString();
            // The namespace decides, not the prefix used in the document, so paths read the same
            // whatever prefixes it declares.
            const QString prefix = ns.endsWith(QLatin1String("CommonAggregateComponents-2")) ? "cac:"
                : ns.endsWith(QLatin1String("CommonBasicComponents-2"))                      ? "cbc:"
                                                                                             : "";
            // The root is named but not put on the stack: paths start below it, and its end tag
            // finds the stack empty.
            if (root_name.isEmpty()) {
                root_name = reader.name().toString();
                continue;
            }
            stack << prefix + reader.name().toString();
            Element element{stack.join('/'), {}, {}};
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element.attributes << attribute.name().toString() + '=' + attribute.value().toString();
            elements << element;
            text.clear();
        } else if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isEndElement() && !stack.isEmpty()) {
            // Repeated elements share a path, so the search runs from the end: the second
            // cac:InvoiceLine/cbc:ID gets its own text instead of overwriting the first one's.
            for (auto it = elements.rbegin(); it != elements.rend(); ++it)
                if (it->path == stack.join('/')) {
                    it->text = text.trimmed();
                    break;
                }
            stack.removeLast();
            // Cleared here as well, so a parent gets only the characters after its last child, in
            // an indented document just white space that trims to nothing.
            text.clear();
        }
    }
    well_formed = !reader.hasError() && !root_name.isEmpty();
}

QStringList UblRead::values(const QString& path) const
{
    QStringList found;
    for (const Element& element : elements)
        if (element.path == path)
            found << element.text;
    return found;
}

QString UblRead::value(const QString& path) const
{
    const QStringList found = values(path);
    return found.isEmpty() ? QString() : found.first();
}

QString UblRead::attribute(const QString& path, const QString& name) const
{
    for (const Element& element : elements)
        if (element.path == path)
            for (const QString& attribute : element.attributes)
                if (attribute.startsWith(name + '='))
                    return attribute.mid(name.size() + 1);
    return {};
}
