/*
 * Loads the PDF into an object table, runs the chosen jobs on it in a fixed order and writes it
 * out again; with no job chosen the bytes are not touched.
 */
#include "pdf/pdf_mend.h"

namespace pdf {

void tag_subset_names(ObjectTable& table)
{
    for (const FontObjects& f : type0_fonts(table)) {
        const QByteArray dict = dictionary_of(f.font->bytes);
        const QByteArray base = name_after(dict, "/BaseFont");
        const QByteArray cid_dict = dictionary_of(f.descendant->bytes);
        PdfObject* descriptor = table.object(reference(cid_dict, "/FontDescriptor"));
        const QByteArray tagged = descriptor ? name_after(dictionary_of(descriptor->bytes), "/FontName") : QByteArray();
        // The descriptor's name must be the base name behind six characters and a '+', seven bytes
        // more: 4 for Name, 11 for ABCDEF+Name. A missing descriptor gives an empty name and is
        // skipped here too.
        if (base.isEmpty() || tagged.size() != base.size() + 7 || !tagged.endsWith('+' + base))
            continue;
        const QByteArray from = "/BaseFont /" + base;
        const QByteArray to = "/BaseFont /" + tagged;
        // dictionary_of keeps each byte's place, so a position found in `dict` also holds in the
        // object's bytes.
        f.font->bytes.replace(dict.indexOf(from), from.size(), to);
        if (cid_dict.contains(from))
            f.descendant->bytes.replace(cid_dict.indexOf(from), from.size(), to);
    }
}

Status mend_pdf(QByteArray& pdf, const std::vector<FaceUse>& uses, const MendJobs& jobs)
{
    if (!jobs.subset_names && !jobs.text_maps && !jobs.compact_text)
        return Status::success();
    ObjectTable table;
    if (!table.read(pdf))
        return Status::failure("the PDF writer's output could not be read back");
    if (jobs.text_maps)
        map_text(table, uses);
    if (jobs.subset_names)
        tag_subset_names(table);
    if (jobs.compact_text)
        compact_text(table);
    pdf = table.write();
    return Status::success();
}

} // namespace pdf
