// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>

namespace tarsell {

// Pictures of the record windows' commands, drawn here so that they stay sharp at any size:
// the declaration form (a sheet headed "233" with lines of figures) and the families'
// certificate (a sheet with a seal and ribbon).
QIcon DeclarationIcon();
QIcon CertificateIcon();

}  // namespace tarsell
