#pragma once
// The alias of the data set. Every stored table and query of the program
// opens on it; the engine's configuration file maps it to the data directory.

#include <QString>

namespace ledgrix::data {

inline QString zynAlias() { return QStringLiteral("zyn"); }

}  // namespace ledgrix::data
