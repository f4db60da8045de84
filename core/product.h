#pragma once

#include <QString>

// What the library says about itself, and the addresses every document shares.

inline const QString kProductTitle = QStringLiteral("Торвален: Ворзалин");
inline const QString kProductVersion = QStringLiteral("1.30");

// The maker's web site (the change list and the new-version notice append paths to it).
inline const QString kMakerSite = QStringLiteral("https://torvalen.example");

// The scheme and host of the agency's XML namespaces: one setting for every document; each
// document's namespace is this base followed by the path of its format.
inline const QString kAgencyNamespaceBase = QStringLiteral("http://rosleshoz.gov.ru");
