#pragma once
// Texts of the maintenance tests printed as text, not as bytes, when an expectation fails.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

inline void PrintTo(const QString &ATexte, std::ostream *AFlux) {
    *AFlux << '"' << ATexte.toStdString() << '"';
}
inline void PrintTo(const QStringList &ATextes, std::ostream *AFlux) {
    *AFlux << '[' << ATextes.join(QStringLiteral(", ")).toStdString() << ']';
}
