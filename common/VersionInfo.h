#pragma once
// The program's own version and file name.

#include <QString>

// The file version as "major.minor.release.build"; "0.0.0.0" when the build carries none.
QString GetFileVersionInfoStr();
// The same text as GetFileVersionInfoStr().
QString GetModuleVersion();
// Full path of the running program.
QString GetModFileName();
