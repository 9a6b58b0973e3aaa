#pragma once
// The virtual register's paper tape kept as a picture file (PNG, or PDF by its suffix), so that
// someone without the bench sees what the register printed. The file is drawn again whenever the
// tape has grown and replaced in one step, never left half written.

#include <QString>

#include <memory>

namespace emu {
class Engine;

class PaperFile {
public:
    // The newest items drawn (an older tape is cut at its start so the picture stays drawable).
    static constexpr int kMaxItems = 2000;

    PaperFile(std::shared_ptr<Engine> engine, QString path);

    // Draws and writes the tape when it changed since the last write. False with Error when the
    // file could not be written (the next call tries again).
    bool update(QString *error);

private:
    std::shared_ptr<Engine> m_engine;
    QString m_path;
    qint64 m_writtenId = -1;
};

} // namespace emu
