#pragma once
// The built-in virtual register, reached in this process.

#include "driver/transports/Transport.h"

namespace emu {
class Engine;
}

namespace zelmar {

class InProcessTransport : public Transport {
public:
    explicit InProcessTransport(const QString &stateFile);
    ~InProcessTransport() override;
    int open() override;
    void close() override;
    bool isOpen() const override;
    int exchange(const QByteArray &requestFrame, QByteArray *answerFrame) override;

    // The absolute state file a configured name (empty: the default file) stands for.
    static QString stateFilePath(const QString &configured);

private:
    QString m_stateFile;
    std::shared_ptr<emu::Engine> m_engine;
};

} // namespace zelmar
