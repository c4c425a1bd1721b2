#pragma once

// Qt
#include <QString>

// What every part of the engine shares.
namespace Engine {

// A full turn in radians, written out so that every animation uses the very same double.
constexpr double TwoPi = 6.283185307179586;

// The engine's error convention: a failing operation leaves exactly one message in *err when
// the caller gave a string, and nothing is thrown.
inline void setError(QString *err, const QString &message)
{
    if (err)
        *err = message;
}

inline bool fail(QString *err, const QString &message)
{
    setError(err, message);
    return false;
}

} // namespace Engine
