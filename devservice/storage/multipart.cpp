/*
 * Splits a multipart/form-data request body into its parts without copying more than each part's
 * own bytes. The boundary comes from the Content-Type header through the anonymous parameter()
 * helper, and parseMultipart then walks the body from one delimiter to the next, reading each
 * part's Content-Disposition name and filename and its Content-Type. The whole body is rejected
 * with nullopt as soon as any delimiter, header block or closing line is out of place, so callers
 * never see a partial list.
 */
#include "storage/multipart.h"

namespace mirvane::devservice {

namespace {

// Finds `name=` among the `;`-separated pieces of a header value and returns it, with one pair of
// surrounding quotes removed; `name` must be given in lower case, because only the piece is
// lowered. For `form-data; name="file"`, looking up "name" gives `file`.
QByteArray parameter(const QByteArray &header, const QByteArray &name)
{
    for (QByteArray piece : header.split(';')) {
        piece = piece.trimmed();
        if (!piece.toLower().startsWith(name + '='))
            continue;
        QByteArray value = piece.mid(name.size() + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

std::optional<QList<FormPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    if (!contentType.toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = parameter(contentType, "boundary");
    if (boundary.isEmpty())
        return std::nullopt;
    // Each part is introduced by `--` plus the boundary: boundary `B` gives delimiter `--B`, and
    // `--B--` ends the body.
    const QByteArray delimiter = "--" + boundary;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    QList<FormPart> parts;
    while (true) {
        position += delimiter.size();
        // A delimiter followed by `--` is the closing one, so the parts gathered so far are the
        // result.
        if (body.mid(position, 2) == "--")
            return parts;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", position);
        if (headersEnd < 0)
            return std::nullopt;
        FormPart part;
        // Header lines are split on `\n` only; the trim removes the `\r` left at each line's end.
        for (const QByteArray &line : body.mid(position, headersEnd - position).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray key = header.left(colon).trimmed().toLower();
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                part.name = parameter(value, "name");
                part.fileName = parameter(value, "filename");
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headersEnd + 4;
        // The CRLF before the next delimiter belongs to the delimiter, not to the data. For
        // `--B\r\n...\r\n\r\nhello\r\n--B--`, the data is exactly `hello`.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        // Skipping the CRLF leaves `position` on the next `--B`, where the loop adds the delimiter
        // length again.
        position = next + 2;
    }
}

} // namespace mirvane::devservice
