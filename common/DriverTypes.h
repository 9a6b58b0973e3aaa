#pragma once
#include <QString>

// The per-user data folder: <XDG data home>/Brannock/Zelmar, created when missing, with no
// trailing separator. The language file and the virtual register's state live here.
QString GetUserBrannockPath();
