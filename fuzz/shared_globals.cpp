// The one shared-module global that the unit functions compiled into the
// fuzz targets read. The real definitions (shared/module1.cpp) come with the
// PDF layer, which the fuzz build leaves out.
#include <QString>

namespace Module1 {
QString pref_unit = QStringLiteral("mm");
}
