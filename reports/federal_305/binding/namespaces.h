#pragma once

#include <QString>

#include "core/product.h"

// The namespaces of the federal 3.0.5 reports and of the agency's common types they use: the
// agency's namespace base followed by the path of each schema.

namespace fgis {

inline QString agencyNamespace(const char* path) {
    return kAgencyNamespaceBase + QLatin1String(path);
}

inline const QString kNsForestFireSecurity =
    agencyNamespace("/fgis-lk/forestFireSecurity/types/3.0.5");
inline const QString kNsForestProtection = agencyNamespace("/fgis-lk/forestProtection/types/3.0.5");
inline const QString kNsCommonReport = agencyNamespace("/fgis-lk/common/commonReport/types/2.1.4");
inline const QString kNsSubject = agencyNamespace("/fgis-lk/common/subject/types/2.2.7");
inline const QString kNsComplex = agencyNamespace("/fgis-lk/common/complex/types/2.1.2");
inline const QString kNsDocument = agencyNamespace("/fgis-lk/common/document/types/2.2.6");
inline const QString kNsAttachment = agencyNamespace("/fgis-lk/common/attachment/types/2.1.2");

}  // namespace fgis
