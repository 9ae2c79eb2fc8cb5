/*
 * Turns a report document into a checksummed byte file and back. Saving serialises the whole
 * document into one payload in memory first, because the header in front of it carries the
 * payload's length and CRC. Loading checks the magic, the version, the length and the CRC in that
 * order, and parses the payload only when they all agree. The write and read functions mirror one
 * another field by field, so a change on one side needs the same change on the other and a new
 * FormatVersion.
 */
#include "platform/report/prepared_report.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <zlib.h>

#include <limits>

namespace ledgrix::report {

namespace {

constexpr char Magic[8] = {'L', 'G', 'X', 'R', 'P', 'R', 'E', 'P'};
constexpr quint32 FormatVersion = 1;
// 24 bytes: magic 8, version 4, payload length 8 and CRC 4, in the order savePreparedReport writes
// them.
constexpr qsizetype HeaderSize = 8 + 4 + 8 + 4;
// Bounds a damaged count may not pass (the payload's CRC guards the rest).
constexpr quint32 MaxCount = 10'000'000;

// The inner call with Z_NULL yields zlib's starting value, from which the outer call runs over the
// bytes.
quint32 crcOf(const QByteArray& bytes) {
    return static_cast<quint32>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

// Writer and reader must both call this before the first field: QDataStream is big endian by
// default, and its encoding of some types depends on the version set.
void setVersion(QDataStream& s) {
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::LittleEndian);
}

void write(QDataStream& s, const Rect& r) { s << qint32(r.x) << qint32(r.y) << qint32(r.width) << qint32(r.height); }

void write(QDataStream& s, const Font& f) {
    s << f.family << f.size << f.bold << f.italic << f.underline << f.fixedPitch;
}

void write(QDataStream& s, const Element& e) {
    // Enums go out as one byte and ints as 32 bits, so the layout does not depend on the width of
    // int.
    s << quint8(e.kind);
    write(s, e.rect);
    s << e.text;
    write(s, e.font);
    s << quint8(e.align) << e.wordWrap << qint32(e.penWidth) << e.color.red << e.color.green << e.color.blue
      << e.item;
}

bool read(QDataStream& s, Rect& r) {
    qint32 x = 0, y = 0, w = 0, h = 0;
    s >> x >> y >> w >> h;
    r = {x, y, w, h};
    return s.status() == QDataStream::Ok;
}

bool read(QDataStream& s, Font& f) {
    s >> f.family >> f.size >> f.bold >> f.italic >> f.underline >> f.fixedPitch;
    return s.status() == QDataStream::Ok;
}

bool read(QDataStream& s, Element& e) {
    quint8 kind = 0, align = 0;
    qint32 pen = 0;
    s >> kind;
    // The byte is checked before the cast, so no value outside the enum is stored. At the end of
    // the stream kind reads as 0, and the rectangle's read then reports the failure.
    if (kind > quint8(Element::Kind::Box) || !read(s, e.rect))
        return false;
    e.kind = static_cast<Element::Kind>(kind);
    s >> e.text;
    if (!read(s, e.font))
        return false;
    s >> align >> e.wordWrap >> pen >> e.color.red >> e.color.green >> e.color.blue >> e.item;
    if (align > quint8(Align::Right))
        return false;
    e.align = static_cast<Align>(align);
    e.penWidth = pen;
    return s.status() == QDataStream::Ok;
}

QByteArray payloadOf(const Document& document) {
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    setVersion(s);
    const PageSetup& setup = document.setup();
    s << document.name() << document.caption() << quint8(setup.orientation) << qint32(setup.margins.left)
      << qint32(setup.margins.top) << qint32(setup.margins.right) << qint32(setup.margins.bottom);
    // Pages, bands and elements each follow their count, which tells documentOf where a list ends.
    s << quint32(document.pageCount());
    for (const Page& page : document.pages()) {
        s << quint32(page.bands.size());
        for (const PlacedBand& band : page.bands) {
            s << quint8(band.kind) << band.name << qint32(band.top) << qint32(band.height)
              << quint32(band.elements.size());
            for (const Element& e : band.elements)
                write(s, e);
        }
    }
    return payload;
}

// Gives nullptr at the first bad count, enum value or stream error, so a partly filled document is
// not handed out.
std::shared_ptr<const Document> documentOf(const QByteArray& payload) {
    QDataStream s(payload);
    setVersion(s);
    QString name, caption;
    quint8 orientation = 0;
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    quint32 pageCount = 0;
    s >> name >> caption >> orientation >> left >> top >> right >> bottom >> pageCount;
    if (s.status() != QDataStream::Ok || orientation > quint8(Orientation::Landscape) || pageCount > MaxCount)
        return nullptr;
    PageSetup setup;
    setup.orientation = static_cast<Orientation>(orientation);
    setup.margins = {left, top, right, bottom};
    std::vector<Page> pages;
    // Nothing is reserved from the count; the vectors grow as entries are read, so a count that is
    // too high ends at the first read past the payload.
    for (quint32 p = 0; p < pageCount; ++p) {
        quint32 bandCount = 0;
        s >> bandCount;
        if (s.status() != QDataStream::Ok || bandCount > MaxCount)
            return nullptr;
        Page page;
        for (quint32 b = 0; b < bandCount; ++b) {
            PlacedBand band;
            quint8 kind = 0;
            qint32 bandTop = 0, height = 0;
            quint32 elementCount = 0;
            s >> kind >> band.name >> bandTop >> height >> elementCount;
            if (s.status() != QDataStream::Ok || kind > quint8(BandKind::PageFooter) || elementCount > MaxCount)
                return nullptr;
            band.kind = static_cast<BandKind>(kind);
            band.top = bandTop;
            band.height = height;
            for (quint32 i = 0; i < elementCount; ++i) {
                Element e;
                if (!read(s, e))
                    return nullptr;
                band.elements.push_back(std::move(e));
            }
            page.bands.push_back(std::move(band));
        }
        pages.push_back(std::move(page));
    }
    // Bytes left after the last page mean the counts do not describe this payload, so it is
    // refused too.
    if (!s.atEnd())
        return nullptr;
    return std::make_shared<const Document>(name, caption, setup, std::move(pages));
}

}  // namespace

bool savePreparedReport(const Document& document, const QString& path, QString& error) {
    const QByteArray payload = payloadOf(document);
    QByteArray header;
    {
        QDataStream s(&header, QIODevice::WriteOnly);
        setVersion(s);
        s.writeRawData(Magic, sizeof Magic);
        s << FormatVersion << quint64(payload.size()) << crcOf(payload);
    }
    QSaveFile file(path);
    // The chain stops at the first failure, before commit; QSaveFile then drops its temporary file
    // and leaves what was at the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size() || file.write(payload) != payload.size()
        || !file.commit()) {
        error = QStringLiteral("Unable to write the file ") + QDir::toNativeSeparators(path);
        return false;
    }
    return true;
}

std::shared_ptr<const Document> loadPreparedReport(const QString& path, QString& error) {
    const QString damaged = QStringLiteral("The file ") + QDir::toNativeSeparators(path)
                            + QStringLiteral(" is not a prepared report of this program, or it is damaged.");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Unable to read the file ") + QDir::toNativeSeparators(path);
        return nullptr;
    }
    const QByteArray head = file.read(HeaderSize);
    if (head.size() != HeaderSize || !head.startsWith(QByteArray(Magic, sizeof Magic))) {
        error = damaged;
        return nullptr;
    }
    QDataStream s(head.mid(sizeof Magic));
    setVersion(s);
    quint32 version = 0, crc = 0;
    quint64 length = 0;
    s >> version >> length >> crc;
    // Judged before length and CRC, so that a file of another version gets its own message instead
    // of being called damaged.
    if (version != FormatVersion) {
        error = QStringLiteral("The prepared report ") + QDir::toNativeSeparators(path)
                + QStringLiteral(" was saved by a version of this program that this one cannot read.");
        return nullptr;
    }
    // A file of 124 bytes must state a length of 100. This is settled before the payload is read
    // into memory.
    if (length != quint64(file.size() - HeaderSize)) {
        error = damaged;
        return nullptr;
    }
    const QByteArray payload = file.readAll();
    // The length is compared again with the bytes that arrived, since readAll can return fewer
    // after a read error. A nullptr from documentOf ends in the same message.
    std::shared_ptr<const Document> document =
        qsizetype(length) == payload.size() && crcOf(payload) == crc ? documentOf(payload) : nullptr;
    if (!document)
        error = damaged;
    return document;
}

}  // namespace ledgrix::report
