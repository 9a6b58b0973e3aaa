#pragma once
// A text shared between a worker and the user-interface thread; every access copies it under
// its own lock.

#include <QString>
#include <mutex>

namespace wizard {

class TThreadString {
public:
    QString GetValue() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FValue;
    }
    void SetValue(const QString &Value)
    {
        std::lock_guard<std::mutex> guard(FLock);
        FValue = Value;
    }

private:
    QString FValue;
    mutable std::mutex FLock;
};

} // namespace wizard
