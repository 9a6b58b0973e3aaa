/*
 * Keeps the virtual register's paper tape as a PNG or multi-page PDF file. update reads the newest
 * tape id and, when it differs from the one last written, renders at most the newest kMaxItems
 * items inside the same engine transaction. The file is written through QSaveFile, so the old
 * picture stays until the new one is complete.
 */
#include "emulator/server/PaperFile.h"

#include "emulator/engine/Engine.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/tape/TapeRenderer.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace emu {
namespace {

// The printer's dot pitch: 8 dots a millimetre.
constexpr int kDotsPerInch = 203;
// A PDF page holds this many dot lines of the tape.
constexpr int kPdfPageDots = 2400;

bool writePdf(const QImage &tape, QIODevice *device)
{
    QPdfWriter pdf(device);
    pdf.setResolution(kDotsPerInch);
    const int pageDots = std::min(kPdfPageDots, std::max(1, tape.height()));
    pdf.setPageSize(QPageSize(QSizeF(tape.width() * 25.4 / kDotsPerInch, pageDots * 25.4 / kDotsPerInch),
                              QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    for (int top = 0; top < tape.height(); top += pageDots) {
        if (top > 0 && !pdf.newPage())
            return false;
        painter.drawImage(0, 0, tape, 0, top, tape.width(), std::min(pageDots, tape.height() - top));
    }
    return painter.end();
}

} // namespace

PaperFile::PaperFile(std::shared_ptr<Engine> engine, QString path) : m_engine(std::move(engine)), m_path(std::move(path)) {}

bool PaperFile::update(QString *error)
{
    qint64 lastId = 0;
    QImage tape;
    // Id and picture come from one transaction, so the picture matches the id that is recorded.
    const bool read = m_engine->transact([&](Store &store) {
        lastId = lastTapeId(store);
        if (lastId != m_writtenId)
            tape = tape::render(store, m_engine->profile(), tapeItems(store, std::max<qint64>(0, lastId - kMaxItems))).image;
    });
    if (!read) {
        *error = QStringLiteral("reading the tape: ") + m_engine->error();
        return false;
    }
    if (lastId == m_writtenId)
        return true;
    if (tape.isNull()) { // nothing printed yet: no paper to show
        m_writtenId = lastId;
        return true;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const bool pdf = m_path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    const bool drawn = pdf ? writePdf(tape, &file) : tape.save(&file, "PNG");
    if (!drawn) {
        file.cancelWriting();
        *error = QStringLiteral("the picture could not be drawn");
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    m_writtenId = lastId;
    return true;
}

} // namespace emu
